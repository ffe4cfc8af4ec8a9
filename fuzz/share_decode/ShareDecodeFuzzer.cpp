// Hostile text into the share-code decoder. Whatever decodes must encode
// again to a code that decodes to the same blueprint.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace codec = orvane::OrvaneUGCShareCodec;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto blueprint = codec::decode(text);
    if (!blueprint) return 0;
    const auto package = codec::encode(*blueprint);
    if (package.shareCode.empty()) std::abort();  // it was read from JSON, so it has a JSON form
    if (codec::decode(package.shareCode) != blueprint) std::abort();
    if (codec::decode(package.deepLinkURL + "&from=fuzz") != blueprint) std::abort();
    return 0;
}
