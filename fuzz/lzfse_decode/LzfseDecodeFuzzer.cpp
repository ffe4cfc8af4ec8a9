// Feeds arbitrary bytes to the LZFSE decoder. The piecewise decoder must
// agree with the whole-buffer one (status, bytes, where the stream ends),
// and so must a walk that reads each block's header alone and decodes a
// block at a time, as `orvane lzfse decode` reads files.
// Whatever decodes must also survive our own encoder: re-encoding and
// decoding again gives it back (for outputs up to 64 KiB, to keep the
// fuzzer fast).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Platform/Lzfse/Lzfse.h"

namespace lzfse = orvane::platform::lzfse;

namespace {

/// Walks `input` a header at a time (each header read from no more bytes
/// than it says it takes) and decodes it a block at a time: the walk must
/// find what measure() found, and the decode what decode() made.
bool blockwiseAgrees(std::span<const std::uint8_t> input, std::size_t limit, const lzfse::StreamExtent& extent,
                     lzfse::DecodeStatus status, const std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> bytes;
    auto walked = lzfse::DecodeStatus::ok;
    auto decoded = lzfse::DecodeStatus::ok;
    std::uint64_t declared = 0;
    std::size_t at = 0;
    bool ended = false;
    {
        lzfse::BlockDecoder decoder(
            [&](std::span<const std::uint8_t> piece) {
                bytes.insert(bytes.end(), piece.begin(), piece.end());
                return true;
            },
            limit);
        while (!ended) {
            const auto rest = input.subspan(at);
            const std::size_t headerBytes =
                lzfse::blockHeaderBytes(rest.first(std::min(rest.size(), lzfse::kBlockStartBytes)));
            const auto frame = lzfse::frameBlock(rest.first(std::min(rest.size(), headerBytes)), rest.size());
            walked = frame.status != lzfse::DecodeStatus::ok ? frame.status
                     : frame.decodedBytes > limit - declared ? lzfse::DecodeStatus::outputTooLarge
                                                             : lzfse::DecodeStatus::ok;
            if (walked != lzfse::DecodeStatus::ok) break;
            declared += frame.decodedBytes;
            if (decoded == lzfse::DecodeStatus::ok) decoded = decoder.add(rest.first(frame.streamBytes));
            at += frame.streamBytes;
            ended = frame.end;
        }
        if (ended && decoded == lzfse::DecodeStatus::ok && !decoder.ended()) return false;
    }
    if (walked != extent.status) return false;
    if (walked != lzfse::DecodeStatus::ok) return true;
    if (at != extent.streamBytes || declared != extent.decodedBytes) return false;
    return decoded == status && (status != lzfse::DecodeStatus::ok || bytes == out);
}

}  // namespace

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
    if (!blockwiseAgrees(std::span(data, size), kLimit, extent, status, out)) std::abort();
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
