// Hostile bytes as the live-ops document a server sends. A document that
// reads must write and read back to itself; one that does not says why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsCatalogPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::LiveOpsCatalogPayload;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto payload = LiveOpsCatalogPayload::fromJSON(text, &why);
    if (!payload) {
        if (why.empty()) std::abort();
        return 0;
    }
    const auto json = payload->toJSON();
    if (!json) std::abort();  // it was read from JSON, so its texts are UTF-8
    if (LiveOpsCatalogPayload::fromJSON(*json) != payload) std::abort();
    return 0;
}
