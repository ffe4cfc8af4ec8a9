// Deflate backend over zlib: windowBits -15 selects the raw stream format.
#include "Platform/Deflate/Deflate.h"

#include <zlib.h>

#include <limits>
#include <memory>

namespace orvane::platform {

namespace {
constexpr int kRawWindowBits = -15;
constexpr int kMemLevel = 8;  // zlib's default
}  // namespace

std::string deflateRaw(std::string_view input, std::size_t capacity, int level) {
    if (input.size() > std::numeric_limits<uInt>::max() || capacity > std::numeric_limits<uInt>::max()) return {};
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(capacity, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return {};  // did not fit
    out.resize(produced);
    return out;
}

std::optional<std::string> inflateRaw(std::string_view input, std::size_t limit) {
    if (input.size() > std::numeric_limits<uInt>::max() || limit > std::numeric_limits<uInt>::max()) {
        return std::nullopt;
    }
    z_stream stream{};
    if (inflateInit2(&stream, kRawWindowBits) != Z_OK) return std::nullopt;
    // One spare byte tells "exactly limit bytes" apart from "more than limit".
    // Left uninitialised: clearing 64 KiB per decode would cost more than the
    // inflate of a typical code.
    auto buffer = std::make_unique_for_overwrite<char[]>(limit + 1);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(buffer.get());
    stream.avail_out = static_cast<uInt>(limit + 1);
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    const bool trailingBytes = stream.avail_in != 0;
    inflateEnd(&stream);
    // Bytes after the end of the stream mean the text was altered or is not
    // a stream at all; either way it is not what the producer compressed.
    if (status != Z_STREAM_END || produced > limit || trailingBytes) return std::nullopt;
    return std::string(buffer.get(), produced);
}

}  // namespace orvane::platform
