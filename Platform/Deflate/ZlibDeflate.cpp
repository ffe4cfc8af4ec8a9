// Deflate backend over zlib: windowBits -15 selects the raw stream format.
//
// Each thread keeps one compressor and one decompressor and resets them per
// call. Setting up a fresh compressor allocates and clears about 256 KiB,
// which costs far more than compressing a share code; the reset keeps the
// allocation and clears only what zlib needs cleared.
#include "Platform/Deflate/Deflate.h"

#include <zlib.h>

#include <limits>
#include <vector>

namespace orvane::platform {

namespace {

constexpr int kRawWindowBits = -15;
constexpr int kMemLevel = 8;  // zlib's default

class Compressor {
public:
    ~Compressor() {
        if (ready_) deflateEnd(&stream_);
    }
    /// A reset stream at `level`, or nullptr when zlib cannot set one up.
    z_stream* acquire(int level) {
        if (ready_ && level != level_) {
            deflateEnd(&stream_);
            ready_ = false;
        }
        if (!ready_) {
            stream_ = z_stream{};
            if (deflateInit2(&stream_, level, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
                return nullptr;
            }
            ready_ = true;
            level_ = level;
        } else if (deflateReset(&stream_) != Z_OK) {
            deflateEnd(&stream_);
            ready_ = false;
            return nullptr;
        }
        return &stream_;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    int level_ = 0;
};

class Decompressor {
public:
    ~Decompressor() {
        if (ready_) inflateEnd(&stream_);
    }
    z_stream* acquire() {
        if (!ready_) {
            stream_ = z_stream{};
            if (inflateInit2(&stream_, kRawWindowBits) != Z_OK) return nullptr;
            ready_ = true;
        } else if (inflateReset(&stream_) != Z_OK) {
            inflateEnd(&stream_);
            ready_ = false;
            return nullptr;
        }
        return &stream_;
    }
    /// Scratch output of at least `bytes`, left uninitialised between uses.
    char* scratch(std::size_t bytes) {
        if (scratch_.size() < bytes) scratch_.resize(bytes);
        return scratch_.data();
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    std::vector<char> scratch_;
};

thread_local Compressor compressor;
thread_local Decompressor decompressor;

}  // namespace

std::string deflateRaw(std::string_view input, std::size_t capacity, int level) {
    if (input.size() > std::numeric_limits<uInt>::max() || capacity > std::numeric_limits<uInt>::max()) return {};
    z_stream* stream = compressor.acquire(level);
    if (stream == nullptr) return {};
    std::string out(capacity, '\0');
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream->avail_in = static_cast<uInt>(input.size());
    stream->next_out = reinterpret_cast<Bytef*>(out.data());
    stream->avail_out = static_cast<uInt>(out.size());
    const int status = deflate(stream, Z_FINISH);
    if (status != Z_STREAM_END) return {};  // did not fit
    out.resize(stream->total_out);
    return out;
}

std::optional<std::string> inflateRaw(std::string_view input, std::size_t limit) {
    if (input.size() > std::numeric_limits<uInt>::max() || limit >= std::numeric_limits<uInt>::max()) {
        return std::nullopt;
    }
    z_stream* stream = decompressor.acquire();
    if (stream == nullptr) return std::nullopt;
    // One spare byte tells "exactly limit bytes" apart from "more than limit".
    char* buffer = decompressor.scratch(limit + 1);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream->avail_in = static_cast<uInt>(input.size());
    stream->next_out = reinterpret_cast<Bytef*>(buffer);
    stream->avail_out = static_cast<uInt>(limit + 1);
    const int status = inflate(stream, Z_FINISH);
    const std::size_t produced = stream->total_out;
    // Bytes after the end of the stream mean the text was altered or is not
    // a stream at all; either way it is not what the producer compressed.
    if (status != Z_STREAM_END || produced > limit || stream->avail_in != 0) return std::nullopt;
    return std::string(buffer, produced);
}

}  // namespace orvane::platform
