#pragma once
// LZFSE streams: the compressed byte form of replay packages and of anything
// a user hands to `orvane lzfse`. A stream is a run of blocks (stored, LZVN,
// LZFSE v1/v2) closed by an end-of-stream block. Decoding never trusts the
// stream: every read is bounds-checked and the caller caps the output size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::platform::lzfse {

enum class DecodeStatus {
    ok,
    truncated,       // the stream ends before its end-of-stream block
    unknownBlock,    // a block starts with a magic we do not know
    corruptBlock,    // a block's header or payload is inconsistent
    outputTooLarge,  // the stream would decode to more than the caller accepts
};

/// Human-readable name of a status, for tools.
const char* describe(DecodeStatus status);

/// Compresses `input` into one complete stream. Never fails.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input);

/// Decodes one complete stream into `out` (replacing its contents). On any
/// failure `out` is left empty. Bytes after the end-of-stream block are ignored.
DecodeStatus decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes, std::vector<std::uint8_t>& out);

/// Convenience form: the decoded bytes, or nothing on any failure.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes);

}  // namespace orvane::platform::lzfse
