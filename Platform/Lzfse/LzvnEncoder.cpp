#include "Platform/Lzfse/Lzvn.h"
namespace orvane::platform::lzfse::lzvn {
std::vector<std::uint8_t> encode(std::span<const std::uint8_t>) { return {}; }
}
