// Feeds arbitrary bytes to the LZFSE decoder. Whatever decodes must also
// survive our own encoder: re-encoding and decoding again gives it back
// (for outputs up to 64 KiB, to keep the fuzzer fast).

#include <cstdint>
#include <cstdlib>
#include <span>

#include "Platform/Lzfse/Lzfse.h"

namespace lzfse = orvane::platform::lzfse;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kLimit = 1u << 20;
    std::vector<std::uint8_t> out;
    if (lzfse::decode(std::span(data, size), kLimit, out) != lzfse::DecodeStatus::ok) {
        if (!out.empty()) std::abort();  // a failed decode leaves nothing behind
        return 0;
    }
    if (out.size() > kLimit) std::abort();
    if (out.size() > (1u << 16)) return 0;
    const auto again = lzfse::decode(lzfse::encode(out), kLimit);
    if (!again || *again != out) std::abort();
    return 0;
}
