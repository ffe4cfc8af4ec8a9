/*
 * Turns the crate's delta-coded integer arrays back into values. The compressed entry point works
 * out the largest coded form the count allows, has the LZ4 layer unpack into that bound, and hands
 * the bytes to the plain decoder, which picks the delta widths for one shared template. Failure
 * travels as an empty optional, and a count of zero succeeds before the input is looked at.
 */
#include <cstring>

#include "Platform/Usd/CrateCompression.h"

namespace orvane::platform::usd {

namespace {

template <typename T>
T readLittle(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The input is laid out as the common delta, the packed codes, then the explicit deltas. With a
// 32-bit common delta of 1, a code byte of 0x04 and one delta byte of 5, three integers decode to
// 1, 6 and 7.
template <typename Common, typename Small, typename Medium, typename Large>
std::optional<std::vector<std::int64_t>> decode(std::span<const std::uint8_t> coded, std::size_t count) {
    const std::size_t codeBytes = (count * 2 + 7) / 8;
    // Capping the count at four per input byte comes before the reserve below, so a huge count
    // cannot ask for memory.
    if (count > coded.size() * 4 || coded.size() < sizeof(Common) + codeBytes) return std::nullopt;
    const std::int64_t common = readLittle<Common>(coded.data());
    const std::uint8_t* codes = coded.data() + sizeof(Common);
    std::size_t at = sizeof(Common) + codeBytes;
    std::vector<std::int64_t> out;
    out.reserve(count);
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int code = (codes[i / 4] >> ((i % 4) * 2)) & 3;
        std::int64_t delta = common;
        const std::size_t width = code == 1 ? sizeof(Small) : code == 2 ? sizeof(Medium) : code == 3 ? sizeof(Large) : 0;
        if (width > coded.size() - at) return std::nullopt;
        if (code == 1) delta = readLittle<Small>(coded.data() + at);
        if (code == 2) delta = readLittle<Medium>(coded.data() + at);
        if (code == 3) delta = readLittle<Large>(coded.data() + at);
        at += width;
        // Wrapping addition, as the values were coded in their own width.
        previous = static_cast<std::int64_t>(static_cast<std::uint64_t>(previous) + static_cast<std::uint64_t>(delta));
        // 32-bit arrays wrap at 32 bits and are sign-extended: 2147483647 plus 1 gives
        // -2147483648.
        if constexpr (sizeof(Common) == 4) previous = static_cast<std::int32_t>(static_cast<std::uint32_t>(previous));
        out.push_back(previous);
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::int64_t>> decodeCrateIntegers(std::span<const std::uint8_t> coded, std::size_t count,
                                                             bool wide) {
    if (count == 0) return std::vector<std::int64_t>{};
    return wide ? decode<std::int64_t, std::int16_t, std::int32_t, std::int64_t>(coded, count)
                : decode<std::int32_t, std::int8_t, std::int16_t, std::int32_t>(coded, count);
}

std::optional<std::vector<std::int64_t>> decompressCrateIntegers(std::span<const std::uint8_t> compressed,
                                                                 std::size_t count, bool wide) {
    if (count == 0) return std::vector<std::int64_t>{};
    // The coded form of `count` integers is at most a common value, the codes
    // and one full-width delta each.
    const std::size_t width = wide ? 8 : 4;
    // Keeps the worst-case sum below from overflowing; for 32-bit integers the limit is 53687091.
    if (count > kMaxDecompressedBytes / (width + 1)) return std::nullopt;
    const std::size_t worst = width + (count * 2 + 7) / 8 + count * width;
    // The real coded size is unknown up front; decompress into the worst case.
    auto coded = decompressCrateBlocksUpTo(compressed, worst);
    if (!coded) return std::nullopt;
    return decodeCrateIntegers(*coded, count, wide);
}

}  // namespace orvane::platform::usd
