#pragma once
// The result of encoding a blueprint for sharing: the code, its deep link,
// sizes, hash prefix and whether every sharing rule holds, with readable
// notes in the order the rules were checked.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct BlueprintSharePackage {
    std::string shareCode;      // empty only when the blueprint has no JSON form
    std::string deepLinkURL;    // empty only when the blueprint has no JSON form
    std::int64_t compressedBytes;  // payload size (the JSON itself when it did not compress)
    std::int64_t rawJSONBytes;
    std::string sha256Prefix;   // 8 upper-case hex digits
    bool isValid;
    std::vector<std::string> validationNotes;

    bool operator==(const BlueprintSharePackage&) const = default;
};

}  // namespace orvane
