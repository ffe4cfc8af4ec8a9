#pragma once
// Constants of the LZFSE stream format shared by the decoder and the encoder:
// block magics, FSE table sizes and the L / M / D value classes.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvane::platform::lzfse {

// ---------------------------------------------------------------------------
// [SECTION] Block magics ("bvx" + kind, little-endian)
// ---------------------------------------------------------------------------
inline constexpr std::uint32_t kEndOfStreamMagic = 0x24787662;   // bvx$
inline constexpr std::uint32_t kStoredMagic = 0x2d787662;        // bvx-
inline constexpr std::uint32_t kCompressedV1Magic = 0x31787662;  // bvx1
inline constexpr std::uint32_t kCompressedV2Magic = 0x32787662;  // bvx2
inline constexpr std::uint32_t kLzvnMagic = 0x6e787662;          // bvxn

// ---------------------------------------------------------------------------
// [SECTION] FSE alphabets and state counts
// ---------------------------------------------------------------------------
inline constexpr int kLiteralSymbols = 256;
inline constexpr int kLSymbols = 20;
inline constexpr int kMSymbols = 20;
inline constexpr int kDSymbols = 64;
inline constexpr int kLiteralStates = 1024;
inline constexpr int kLStates = 64;
inline constexpr int kMStates = 64;
inline constexpr int kDStates = 256;
inline constexpr int kFrequencyCount = kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols;  // 360

inline constexpr std::uint32_t kMaxLValue = 315;
inline constexpr std::uint32_t kMaxMValue = 2359;
inline constexpr std::uint32_t kMaxDValue = 262139;

// Sizes of the two compressed headers.
inline constexpr std::size_t kV1HeaderSize = 772;
inline constexpr std::size_t kV2FixedHeaderSize = 32;

// A hostile header may claim up to 2^32 literals or matches; no encoder puts
// more than a few tens of thousands in a block, so anything past 2^20 (the
// width of the v2 fields) is refused before allocating or looping.
inline constexpr std::uint32_t kMaxLiteralsPerBlock = (1u << 20) - 1;
inline constexpr std::uint32_t kMaxMatchesPerBlock = (1u << 20) - 1;

// ---------------------------------------------------------------------------
// [SECTION] Value classes: symbol s stands for base[s] + (extra bits)
// ---------------------------------------------------------------------------
template <std::size_t N>
struct ValueClasses {
    std::array<std::uint8_t, N> extraBits;
    std::array<std::uint32_t, N> base;
};

template <std::size_t N>
constexpr ValueClasses<N> makeValueClasses(const std::array<std::uint8_t, N>& extra) {
    ValueClasses<N> classes{extra, {}};
    std::uint32_t next = 0;
    for (std::size_t s = 0; s < N; ++s) {
        classes.base[s] = next;
        next += 1u << extra[s];
    }
    return classes;
}

inline constexpr auto kLClasses = makeValueClasses<kLSymbols>(
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8});
inline constexpr auto kMClasses = makeValueClasses<kMSymbols>(
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11});
// Distances: four symbols per extra-bit count, 0 to 15.
inline constexpr auto kDClasses = makeValueClasses<kDSymbols>([] {
    std::array<std::uint8_t, kDSymbols> extra{};
    for (int s = 0; s < kDSymbols; ++s) extra[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s / 4);
    return extra;
}());

static_assert(kLClasses.base[kLSymbols - 1] + (1u << 8) - 1 == kMaxLValue);
static_assert(kMClasses.base[kMSymbols - 1] + (1u << 11) - 1 == kMaxMValue);
static_assert(kDClasses.base[kDSymbols - 1] + (1u << 15) - 1 == kMaxDValue);

// ---------------------------------------------------------------------------
// [SECTION] Little-endian access
// ---------------------------------------------------------------------------
inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline void store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

static_assert(std::endian::native == std::endian::little, "the codec reads and writes little-endian words directly");

}  // namespace orvane::platform::lzfse
