// Feeds arbitrary bytes to the LZFSE decoder. The piecewise decoder must
// agree with the whole-buffer one (status, bytes, where the stream ends).
// Whatever decodes must also survive our own encoder: re-encoding and
// decoding again gives it back (for outputs up to 64 KiB, to keep the
// fuzzer fast).

#include <cstdint>
#include <cstdlib>
#include <span>

#include "Platform/Lzfse/Lzfse.h"

namespace lzfse = orvane::platform::lzfse;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kLimit = 1u << 20;
    std::vector<std::uint8_t> out;
    const auto status = lzfse::decode(std::span(data, size), kLimit, out);
    std::vector<std::uint8_t> pieces;
    std::size_t streamBytes = 0;
    const auto piecewise = lzfse::decode(
        std::span(data, size), kLimit,
        [&](std::span<const std::uint8_t> piece) {
            pieces.insert(pieces.end(), piece.begin(), piece.end());
            return true;
        },
        &streamBytes);
    if (piecewise != status) std::abort();
    const auto extent = lzfse::measure(std::span(data, size), kLimit);
    if (extent.status == lzfse::DecodeStatus::ok ? status == lzfse::DecodeStatus::outputTooLarge
                                                 : extent.status != status)
        std::abort();  // the header walk and the decode disagree
    if (status != lzfse::DecodeStatus::ok) {
        if (!out.empty()) std::abort();  // a failed decode leaves nothing behind
        return 0;
    }
    if (pieces != out || streamBytes != extent.streamBytes || extent.decodedBytes != out.size()) std::abort();
    if (out.size() > kLimit) std::abort();
    if (out.size() > (1u << 16)) return 0;
    const auto again = lzfse::decode(lzfse::encode(out), kLimit);
    if (!again || *again != out) std::abort();
    return 0;
}
