// The one reader of outside JSON against the library it is built on: for
// any bytes it reads the same document the library reads, or refuses what
// the library refuses (or what nests past the limit), with a reason that is
// safe to print, and never throws.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Json/JsonReader.h"
#include "Platform/Text/PrintableText.h"

namespace {

/// The deepest nesting of a document the library read.
std::size_t depthOf(const nlohmann::json& value) {
    if (!value.is_structured() || value.empty()) return value.is_structured() ? 1 : 0;
    std::size_t deepest = 0;
    for (const auto& element : value) deepest = std::max(deepest, depthOf(element));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace json = orvane::platform::json;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    json::ReadFailure failure;
    const auto read = json::readDocument(text, &failure);
    // The library's own parser, told not to throw, refuses syntax and
    // numbers out of range alike; its nesting is bounded by the input's
    // size, which the fuzzer keeps small enough to recurse over.
    const auto library = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (read) {
        if (library.is_discarded() || *read != library) std::abort();
        if (depthOf(*read) > json::kMaxNestingDepth) std::abort();
    } else {
        if (!library.is_discarded() && depthOf(library) <= json::kMaxNestingDepth) std::abort();
        if (failure.reason.empty() || !orvane::platform::isSafeToShow(failure.message())) std::abort();
    }
    return 0;
}
