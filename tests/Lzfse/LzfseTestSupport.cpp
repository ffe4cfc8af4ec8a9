/*
 * Feeds the LZFSE tests: it reads reference files from disk, generates repeatable inputs, and
 * takes streams apart block by block. One walker works out each block's extent from its magic and
 * size fields. Listing the block kinds and rewriting the headers are both callbacks run over that
 * walker, so they agree on where blocks begin and end.
 */
#include "tests/Lzfse/LzfseTestSupport.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lzfse_test {

namespace lz = orvane::platform::lzfse;

Bytes readVector(const std::string& name) {
    std::ifstream in(std::string(ORVANE_TESTDATA_DIR) + "/lzfse/" + name, std::ios::binary);
    // Throwing makes a missing file fail the test by name instead of passing as an empty vector,
    // which would look like the valid empty input.
    if (!in) throw std::runtime_error("missing test vector " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// Reads a little-endian word whatever the host's byte order; i + 3 must be inside b. Each byte is
// widened before its shift, so a top byte of 0x80 or more does not land in the sign bit of an int.
std::uint32_t at32(const Bytes& b, std::size_t i) {
    return static_cast<std::uint32_t>(b[i]) | static_cast<std::uint32_t>(b[i + 1]) << 8 |
           static_cast<std::uint32_t>(b[i + 2]) << 16 | static_cast<std::uint32_t>(b[i + 3]) << 24;
}

// Walks a well-formed stream: calls visit(offset, size, magic) per block.
template <class Visit>
void walk(const Bytes& stream, Visit&& visit) {
    std::size_t p = 0;
    while (p + 4 <= stream.size()) {
        const std::uint32_t magic = at32(stream, p);
        // The end-of-stream block is its magic alone, so 4 is its full size.
        std::size_t size = 4;
        if (magic == lz::kStoredMagic) {
            // A stored block has an 8-byte header whose second word is the payload size: 100
            // payload bytes make a block of 108.
            size = 8 + at32(stream, p + 4);
        } else if (magic == lz::kLzvnMagic) {
            // Here the payload size is the third word, after a 12-byte header.
            size = 12 + at32(stream, p + 8);
        } else if (magic == lz::kCompressedV1Magic || magic == lz::kCompressedV2Magic) {
            // The header's length is known only after parsing, so the parser gets everything up to
            // the end of the stream.
            const std::span<const std::uint8_t> block(stream.data() + p, stream.size() - p);
            const auto parsed = magic == lz::kCompressedV1Magic ? lz::readV1Header(block) : lz::readV2Header(block);
            if (!parsed) throw std::runtime_error("unreadable header in test stream");
            size = parsed->headerBytes + parsed->header.nLiteralPayloadBytes + parsed->header.nLmdPayloadBytes;
        }
        // The visit comes before the end check so that callers see the end-of-stream block too;
        // bytes after that block are not walked.
        visit(p, size, magic);
        if (magic == lz::kEndOfStreamMagic) return;
        p += size;
    }
}

}  // namespace

std::vector<std::string> blockKinds(const Bytes& stream) {
    std::vector<std::string> kinds;
    walk(stream, [&](std::size_t p, std::size_t, std::uint32_t) {
        kinds.emplace_back(reinterpret_cast<const char*>(stream.data() + p), 4);
    });
    return kinds;
}

Bytes makeInput(Content content, std::size_t size, std::uint32_t seed) {
    // The generator's sequence is fixed by the C++ standard, and values are reduced with % rather
    // than a library distribution, so the same arguments give the same bytes on every platform.
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size);
    static const char* const kWords[] = {"van ", "solar ", "galley ", "murphy ", "bed ", "tank ", "battery ",
                                         "roof ", "axle ", "sprinter ", "water ", "hinge ", "\n"};
    switch (content) {
        case Content::random:
            while (out.size() < size) out.push_back(static_cast<std::uint8_t>(rng()));
            break;
        case Content::text:
            while (out.size() < size) {
                const char* w = kWords[rng() % std::size(kWords)];
                // The size check inside the word cuts the last word short, which keeps the output
                // at exactly the requested size.
                for (const char* c = w; *c != 0 && out.size() < size; ++c) out.push_back(static_cast<std::uint8_t>(*c));
            }
            break;
        case Content::lowEntropy:
            while (out.size() < size) out.push_back(static_cast<std::uint8_t>("ACGT"[rng() % 4]));
            break;
        case Content::runs:
            while (out.size() < size) {
                const auto value = static_cast<std::uint8_t>(rng());
                const std::size_t run = 1 + rng() % 5000;
                for (std::size_t k = 0; k < run && out.size() < size; ++k) out.push_back(value);
            }
            break;
        case Content::farRepeat: {
            // Random bytes repeated 200 000 bytes later: matches only at long distances.
            constexpr std::size_t kPeriod = 200'000;
            while (out.size() < size) {
                // Byte 200 000 copies byte 0, byte 200 001 copies byte 1, and so on; an input of
                // 200 000 bytes or fewer is therefore purely random.
                out.push_back(out.size() < kPeriod ? static_cast<std::uint8_t>(rng()) : out[out.size() - kPeriod]);
            }
            break;
        }
    }
    return out;
}

Bytes rewriteHeaders(const Bytes& stream, bool asV1,
                     const std::function<void(lz::CompressedBlockHeader&)>& mutate) {
    Bytes out;
    walk(stream, [&](std::size_t p, std::size_t size, std::uint32_t magic) {
        if (magic != lz::kCompressedV1Magic && magic != lz::kCompressedV2Magic) {
            out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(p),
                       stream.begin() + static_cast<std::ptrdiff_t>(p + size));
            return;
        }
        const std::span<const std::uint8_t> block(stream.data() + p, stream.size() - p);
        auto parsed = magic == lz::kCompressedV1Magic ? lz::readV1Header(block) : lz::readV2Header(block);
        auto header = parsed->header;
        // The default argument is an empty function, and calling that would throw.
        if (mutate) mutate(header);
        if (asV1) {
            lz::appendV1Header(out, header);
        } else {
            lz::appendV2Header(out, header);
        }
        // The payload starts after the old header, whose length can differ from the new one's. It
        // is copied unchanged, so a mutated header may no longer describe it.
        out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(p + parsed->headerBytes),
                   stream.begin() + static_cast<std::ptrdiff_t>(p + size));
    });
    return out;
}

}  // namespace lzfse_test
