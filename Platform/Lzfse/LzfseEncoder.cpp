#include "Platform/Lzfse/Lzfse.h"
#include "Platform/Lzfse/LzfseFormat.h"
namespace orvane::platform::lzfse {
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> out(8);
    store32(out.data(), kStoredMagic);
    store32(out.data() + 4, static_cast<std::uint32_t>(input.size()));
    out.insert(out.end(), input.begin(), input.end());
    out.resize(out.size() + 4);
    store32(out.data() + out.size() - 4, kEndOfStreamMagic);
    return out;
}
}
