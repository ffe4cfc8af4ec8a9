#pragma once
// Enumerations with string raw values. An enumeration E declares its cases in
// order and specialises RawEnumNames<E> with the raw value of each case, by
// position:
//
//   enum class Fruit { apple, pear };
//   template <> struct orvane::RawEnumNames<Fruit> {
//       static constexpr std::array<std::string_view, 2> names{"apple", "pear"};
//   };
//
// Then allCases<Fruit>(), rawValue(Fruit::pear) and fromRaw<Fruit>("pear")
// work for it, and position(Fruit::pear) gives its index in allCases.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace orvane {

template <class E>
struct RawEnumNames;  // specialise per enumeration

template <class E>
constexpr std::size_t caseCount() {
    return RawEnumNames<E>::names.size();
}

template <class E>
constexpr std::array<E, caseCount<E>()> allCases() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<E, sizeof...(I)>{static_cast<E>(I)...};
    }(std::make_index_sequence<caseCount<E>()>{});
}

template <class E>
constexpr std::size_t position(E value) {
    return static_cast<std::size_t>(value);
}

template <class E>
constexpr std::string_view rawValue(E value) {
    return RawEnumNames<E>::names[static_cast<std::size_t>(value)];
}

template <class E>
constexpr std::optional<E> fromRaw(std::string_view raw) {
    const auto& names = RawEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == raw) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace orvane
