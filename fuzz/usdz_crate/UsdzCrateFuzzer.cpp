// Feeds arbitrary bytes to the binary crate reader and, when a layer comes
// out, to the scene conversion. Inputs that start like a zip archive or a
// text layer go through those readers instead, so the corpus may mix them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Usd/LayerReaders.h"
#include "Platform/Usd/StageToScene.h"
#include "Platform/Usd/Usdz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::platform;
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        loadUsdzScene(bytes, &error);
        return 0;
    }
    std::optional<usd::Layer> layer =
        usd::looksLikeCrate(bytes) ? usd::readCrateLayer(bytes, &error)
                                   : usd::readTextLayer(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (layer) usd::buildSceneFromLayer(*layer, {}, "fuzz.usdc", &error);
    return 0;
}
