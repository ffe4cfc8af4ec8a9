/*
 * Reads the payload one opcode at a time and appends the literals and matches it asks for through
 * copyLiterals and copyMatch, which check both ranges before they write. The last distance is
 * carried across opcodes, since some forms reuse it. Success comes only from the end marker; a
 * failed copy, an undefined opcode or exhausted input returns false and leaves the bytes written
 * so far in the output.
 */
#include <cstring>

#include "Platform/Lzfse/Lzvn.h"

namespace orvane::platform::lzfse::lzvn {

namespace {

bool copyLiterals(const std::uint8_t*& src, const std::uint8_t* srcEnd, std::uint8_t*& dst, std::uint8_t* dstEnd,
                  std::size_t count) {
    if (static_cast<std::size_t>(srcEnd - src) < count || static_cast<std::size_t>(dstEnd - dst) < count) return false;
    std::memcpy(dst, src, count);
    src += count;
    dst += count;
    return true;
}

// Distance zero is refused, which also catches an opcode that reuses the previous distance before
// any match has set one.
bool copyMatch(const std::uint8_t* outBegin, std::uint8_t*& dst, std::uint8_t* dstEnd, std::size_t distance,
               std::size_t count) {
    if (distance == 0 || distance > static_cast<std::size_t>(dst - outBegin)) return false;
    if (static_cast<std::size_t>(dstEnd - dst) < count) return false;
    const std::uint8_t* from = dst - distance;
    // Below this limit source and destination overlap, which memcpy does not allow. The forward
    // byte loop then repeats the pattern: distance 1 with count 5 writes the last byte five more
    // times.
    if (distance >= count) {
        std::memcpy(dst, from, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) dst[i] = from[i];
    }
    dst += count;
    return true;
}

}  // namespace

bool decode(const std::uint8_t* src, std::size_t srcSize, const std::uint8_t* outBegin, std::uint8_t* dst,
            std::uint8_t* dstEnd) {
    const std::uint8_t* const srcEnd = src + srcSize;
    std::size_t distance = 0;  // the previous distance; none before the first match
    auto need = [&](std::size_t n) { return static_cast<std::size_t>(srcEnd - src) >= n; };

    while (src < srcEnd) {
        const std::uint8_t op = *src;
        std::size_t literals = 0;
        std::size_t matchLength = 0;

        if (op >= 0xE0) {
            // Literal runs (1110LLLL) and matches at the previous distance (1111MMMM).
            const bool isMatch = op >= 0xF0;
            std::size_t count = op & 0x0F;
            // A zero nibble puts the count in the next byte, offset by 16: 0xE0 0x05 means 21
            // literals, and 271 is the most one opcode carries.
            if (count == 0) {
                if (!need(2)) return false;
                count = 16 + static_cast<std::size_t>(src[1]);
                src += 2;
            } else {
                src += 1;
            }
            if (isMatch) {
                if (!copyMatch(outBegin, dst, dstEnd, distance, count)) return false;
            } else {
                if (!copyLiterals(src, srcEnd, dst, dstEnd, count)) return false;
            }
            continue;
        }
        if (op >= 0xA0 && op < 0xC0) {
            // 101LLMMM DDDDDDMM DDDDDDDD: medium distance.
            if (!need(3)) return false;
            const std::uint32_t word = static_cast<std::uint32_t>(src[1]) | static_cast<std::uint32_t>(src[2]) << 8;
            literals = (op >> 3) & 3;
            // For the bytes A9 02 01 this gives one literal, length 3 + (4 | 2) = 9 and distance
            // 0x0102 >> 2 = 64.
            matchLength = 3 + ((static_cast<std::size_t>(op & 7) << 2) | (word & 3));
            src += 3;
            // Literals go first: the distance counts back from the position after them, so the
            // match may include them.
            if (!copyLiterals(src, srcEnd, dst, dstEnd, literals)) return false;
            distance = word >> 2;
            if (!copyMatch(outBegin, dst, dstEnd, distance, matchLength)) return false;
            continue;
        }
        // Refused here, as the code below would otherwise parse these two ranges as LLMMMDDD.
        if ((op >= 0x70 && op < 0x80) || (op >= 0xD0 && op < 0xE0)) return false;

        // LLMMMDDD forms: the low three bits pick the distance form.
        literals = op >> 6;
        matchLength = 3 + ((op >> 3) & 7);
        const int form = op & 7;
        if (form == 6) {
            if (literals == 0) {
                // 0x06 ends the payload; 0x0E and 0x16 are one-byte no-ops.
                if (op == 0x06) return dst == dstEnd;
                if (op == 0x0E || op == 0x16) {
                    src += 1;
                    continue;
                }
                return false;
            }
            src += 1;  // previous distance
        } else if (form == 7) {
            if (!need(3)) return false;
            distance = static_cast<std::size_t>(src[1]) | static_cast<std::size_t>(src[2]) << 8;
            src += 3;
        } else {
            if (!need(2)) return false;
            // Forms 0 to 5 are the high bits, so this reaches 0x5FF: 4A 10 is one literal, length
            // 4, distance 0x210.
            distance = static_cast<std::size_t>(form) << 8 | src[1];
            src += 2;
        }
        if (!copyLiterals(src, srcEnd, dst, dstEnd, literals)) return false;
        if (!copyMatch(outBegin, dst, dstEnd, distance, matchLength)) return false;
    }
    return false;  // ran out of payload before the end marker
}

}  // namespace orvane::platform::lzfse::lzvn
