// Feeds arbitrary bytes to decodeReplay. Inputs starting with "{" are
// compressed first, so the fuzzer reaches the JSON reader with text it can
// mutate directly. A package that decodes must encode and decode back to
// itself whenever it fits the byte limit.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"
#include "Platform/Lzfse/Lzfse.h"

namespace seed = orvane::OrvaneDailyChallengeSeed;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> compressed;
    std::span<const std::uint8_t> bytes(data, size);
    if (size > 0 && data[0] == '{') {
        compressed = orvane::platform::lzfse::encode(bytes);
        bytes = compressed;
    }
    const auto package = seed::decodeReplay(bytes);
    if (!package) return 0;
    if (const auto again = seed::encodeReplayUnder50KB(*package)) {
        const auto back = seed::decodeReplay(*again);
        if (!back || *back != *package) std::abort();
    }
    return 0;
}
