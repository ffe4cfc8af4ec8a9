#pragma once
// The bit streams under the FSE payloads. The encoder writes forward, low
// bits first; the decoder reads the same stream backward from its end, so
// the last symbol written is the first one read.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/Lzfse/LzfseFormat.h"

namespace orvane::platform::lzfse {

// ---------------------------------------------------------------------------
// [SECTION] Backward reader
// ---------------------------------------------------------------------------
// Bytes below the stream's first byte read as zeros: a stream may legally be
// shorter than the reader's 8-byte window. Whether real bits ran out is
// checked once at the end (consumedWithinStream), not on every read.
class BackwardBitReader {
public:
    /// `lastByteBits` is 0 (the last byte is full) down to -7 (7 bits unused).
    /// False when the unused bits are not zero.
    bool init(const std::uint8_t* begin, std::size_t size, int lastByteBits) {
        begin_ = begin;
        size_ = static_cast<std::ptrdiff_t>(size);
        if (lastByteBits != 0) {
            pos_ = size_ - 8;
            accum_ = loadAt(pos_);
            nbits_ = 64 + lastByteBits;
        } else {
            pos_ = size_ - 7;
            accum_ = loadAt(pos_) & 0x00ff'ffff'ffff'ffffULL;
            nbits_ = 56;
        }
        return nbits_ >= 64 || (accum_ >> nbits_) == 0;
    }

    /// Tops the window up to at least 56 bits.
    void refill() {
        const int bytes = (63 - nbits_) >> 3;
        if (bytes == 0) return;
        pos_ -= bytes;
        const int shift = bytes * 8;
        const std::uint64_t incoming = loadAt(pos_);
        accum_ = (accum_ << shift) | (incoming & ((std::uint64_t{1} << shift) - 1));
        nbits_ += shift;
    }

    /// Takes the next n bits (n <= the bits in the window).
    std::uint32_t pull(int n) {
        nbits_ -= n;
        const auto result = static_cast<std::uint32_t>(accum_ >> nbits_);
        accum_ &= (std::uint64_t{1} << nbits_) - 1;
        return result;
    }

    /// True while everything pulled came from the stream itself.
    bool consumedWithinStream() const { return pos_ * 8 + nbits_ >= 0; }

private:
    std::uint64_t loadAt(std::ptrdiff_t offset) const {
        if (offset >= 0 && offset + 8 <= size_) return load64(begin_ + offset);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            const std::ptrdiff_t at = offset + i;
            if (at >= 0 && at < size_) v |= static_cast<std::uint64_t>(begin_[at]) << (8 * i);
        }
        return v;
    }

    const std::uint8_t* begin_ = nullptr;
    std::ptrdiff_t size_ = 0;
    std::ptrdiff_t pos_ = 0;  // bytes below this offset are not yet in the window
    std::uint64_t accum_ = 0;
    int nbits_ = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] Forward writer
// ---------------------------------------------------------------------------
// Writes whole 8-byte words and advances by the completed bytes, so the
// buffer needs 8 bytes of room past the current position.
class ForwardBitWriter {
public:
    explicit ForwardBitWriter(std::uint8_t* out) : out_(out), begin_(out) {}

    void push(int n, std::uint64_t bits) {
        accum_ |= bits << nbits_;
        nbits_ += n;
    }

    /// Writes out complete bytes; call when up to 56 more bits may be pushed.
    void flush() {
        store64(out_, accum_);
        const int bytes = nbits_ >> 3;
        out_ += bytes;
        accum_ = bytes == 8 ? 0 : accum_ >> (bytes * 8);
        nbits_ &= 7;
    }

    /// Writes the last partial byte. Returns the unused bits of that byte as
    /// 0 down to -7, the form the block header stores.
    int finish() {
        flush();
        if (nbits_ == 0) return 0;
        store64(out_, accum_);
        out_ += 1;
        const int unused = nbits_ - 8;
        nbits_ = 0;
        accum_ = 0;
        return unused;
    }

    std::size_t size() const { return static_cast<std::size_t>(out_ - begin_); }

private:
    std::uint8_t* out_;
    std::uint8_t* begin_;
    std::uint64_t accum_ = 0;
    int nbits_ = 0;
};

}  // namespace orvane::platform::lzfse
