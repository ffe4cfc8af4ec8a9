#pragma once
// Self-checking test values: the bytes of generation g can be recognised, so
// a torn value (half of one generation, half of another) is detected.

#include <charconv>
#include <optional>
#include <string>

namespace orvane::testing {

inline std::string payload(long generation, std::size_t size) {
    std::string out = "g=" + std::to_string(generation) + ";";
    for (std::size_t i = 0; out.size() < size; ++i) {
        out += static_cast<char>('a' + static_cast<char>((static_cast<std::size_t>(generation) + i) % 26));
    }
    return out + ";end";
}

/// The generation of an intact payload, or nothing for anything else.
inline std::optional<long> payloadGeneration(const std::string& bytes, std::size_t size) {
    if (!bytes.starts_with("g=")) return std::nullopt;
    long generation = 0;
    const auto [end, ec] = std::from_chars(bytes.data() + 2, bytes.data() + bytes.size(), generation);
    if (ec != std::errc() || end == bytes.data() + 2) return std::nullopt;
    if (payload(generation, size) != bytes) return std::nullopt;
    return generation;
}

}  // namespace orvane::testing
