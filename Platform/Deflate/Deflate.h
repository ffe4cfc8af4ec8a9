#pragma once
// Raw DEFLATE streams (RFC 1951): no zlib or gzip header, no checksum.
// Both directions work on one buffer sized up front; there is no streaming.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

/// Compression level used for share codes.
inline constexpr int kDeflateLevel = 5;

/// Compresses `input` at `level` into at most `capacity` bytes.
/// Empty when the whole stream does not fit in `capacity` (or on any
/// compressor error), so callers can fall back to the uncompressed bytes.
std::string deflateRaw(std::string_view input, std::size_t capacity, int level = kDeflateLevel);

/// Inflates one complete raw stream that spans exactly `input` and produces
/// at most `limit` bytes. Nothing when the stream is malformed, truncated,
/// followed by further bytes, or would produce more than `limit` bytes.
std::optional<std::string> inflateRaw(std::string_view input, std::size_t limit);

}  // namespace orvane::platform
