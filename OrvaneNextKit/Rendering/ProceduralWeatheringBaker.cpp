// Weathering bakes: value noise, the per-preset texel rules and the normal
// pass. Every formula runs in 32-bit floats in a fixed order so a bake is
// byte-for-byte repeatable.

#include "OrvaneNextKit/Rendering/ProceduralWeatheringBaker.h"

#include <cmath>

namespace orvane::ProceduralWeatheringBaker {

namespace {

// The value of π the finishes were tuned with; keep it, the bytes depend on it.
constexpr float kPi = 3.1415925f;

// Hashed lattice value in 0…1 (wrapping unsigned 32-bit arithmetic).
float latticeValue(std::uint32_t i, std::uint32_t j, std::uint32_t seed) {
    // Each axis and the seed are mixed by wrapping multiplication, and the shifts below carry high
    // bits down into the low 16, the ones kept at the end. Dividing by 65535 makes both 0 and 1
    // reachable.
    std::uint32_t h = seed + i * 374761393u + j * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h = h ^ (h >> 16);
    return static_cast<float>(h % 65536u) / 65535.0f;
}

// Lattice index taken into 0 … period−1, and its right / lower neighbour.
// One integer division per axis: the bake calls this twice per texel.
std::uint32_t wrapLattice(std::int32_t i, std::int32_t period) {
    // The remainder takes the sign of i, so -1 with period 8 gives -1 and is moved up to 7. The
    // period must be positive.
    const std::int32_t m = i % period;
    return static_cast<std::uint32_t>(m < 0 ? m + period : m);
}

// Expects i already wrapped; with period 8, index 7 is followed by 0.
std::uint32_t nextLattice(std::uint32_t i, std::int32_t period) {
    return i + 1 == static_cast<std::uint32_t>(period) ? 0u : i + 1;
}

// ⌊x⌋ as an integer without a library call; out-of-range and NaN give 0.
std::int32_t floorToInt(float x) {
    // Written as a negated comparison so that NaN also lands here. The bound lies below 2^31,
    // which keeps the cast defined.
    if (!(std::abs(x) < 2.0e9f)) return 0;
    const auto i = static_cast<std::int32_t>(x);
    // The cast truncates toward zero, so -2.3 becomes -2 and needs the extra step to -3, while
    // -2.0 stays.
    return x < static_cast<float>(i) ? i - 1 : i;
}

float mix(float a, float b, float t) { return a + (b - a) * t; }

// --- per-preset texel rules ----------------------------------------------------

struct Texel {
    float r, g, b;
    // Feeds only the normal pass, which uses differences, so a constant offset would not show.
    float height;
    float roughness;
};

// Turns one position into colour, height and roughness. A is the coarse noise with 8 cells across
// the map, B the finer one with 32; both lie in 0…1.
Texel texel(WeatheringMaterialPreset preset, float u, float v, float A, float B, std::uint32_t seed) {
    switch (preset) {
    case WeatheringMaterialPreset::brushedTitanium: {
        // The stretched coordinates give 8 cells along u but 128 along v, so the noise forms long
        // streaks in the u direction.
        const float S = valueNoise(u * 0.25f, v * 4.0f, 32, seed + 19u);
        const float b = 0.62f + 0.14f * S - 0.05f * B;
        return {0.96f * b, 0.98f * b, 1.02f * b, 0.5f + 0.18f * S, 0.22f + 0.14f * S};
    }
    case WeatheringMaterialPreset::pouredConcrete: {
        // Where the fine noise is below 0.22 the same factor darkens and lowers the texel, forming
        // pits. With A = 0.5 the base tone drops from 0.55 to 0.374.
        const float f = B < 0.22f ? 0.68f : 1.0f;
        const float c = (0.48f + 0.14f * A) * f;
        return {c, 0.99f * c, 0.96f * c, (0.45f + 0.25f * A) * f, 0.72f + 0.18f * B};
    }
    case WeatheringMaterialPreset::warmBrickHearth: {
        const float rows = 8.0f * v;
        const float course = std::floor(rows);
        // Odd courses shift by half a brick. At v = 0.2, rows is 1.6 and the course is 1, so u =
        // 0.125 gives across = 1.0, the start of a brick and therefore mortar.
        const float offset = static_cast<std::int64_t>(course) % 2 == 0 ? 0.0f : 0.5f;
        const float across = 4.0f * u + offset;
        const bool mortar = rows - course < 0.1f || across - std::floor(across) < 0.06f;
        if (mortar) return {0.55f, 0.52f, 0.48f, 0.15f, 0.92f};
        return {0.56f + 0.12f * A, 0.23f + 0.06f * B, 0.16f + 0.04f * A, 0.72f + 0.15f * B, 0.68f + 0.14f * B};
    }
    case WeatheringMaterialPreset::flutedWalnut: {
        // The u term gives nine light and dark bands across the map, and A bends them by up to 1.2
        // bands. Larger g is lighter, higher and smoother.
        const float g = 0.5f + 0.5f * std::sin((2.4f * A + 18.0f * u) * kPi);
        return {0.28f + 0.14f * g, 0.16f + 0.09f * g, 0.09f + 0.05f * g, 0.45f + 0.22f * g,
                0.34f + 0.16f * (1.0f - g)};
    }
    case WeatheringMaterialPreset::carbonFiberWeave: {
        const auto k = static_cast<std::int64_t>(std::floor(24.0f * u)) + static_cast<std::int64_t>(std::floor(24.0f * v));
        // The parity of column plus row makes a 24 × 24 checkerboard. Column 1 and row 2 sum to 3,
        // which is odd and gives the darker, lower, rougher square.
        const bool even = k % 2 == 0;
        const float t = even ? 0.24f : 0.11f;
        return {t, 1.03f * t, 1.08f * t, even ? 0.68f : 0.34f, even ? 0.18f : 0.36f};
    }
    case WeatheringMaterialPreset::artisanPorcelain: {
        const float w = 0.9f + 0.06f * A;
        return {w, 0.98f * w, 0.94f * w, 0.5f + 0.06f * A, 0.1f + 0.06f * B};
    }
    }
    // Reached only by a value outside the listed presets: plain white at middle height and
    // roughness.
    return {1, 1, 1, 0.5f, 0.5f};
}

// value × 255, truncated toward zero, clamped to a byte (NaN gives 0).
std::uint8_t toByte(float value) {
    const float scaled = value * 255.0f;
    // The negated test sends NaN, negatives and small values to 0 before the cast. Truncation
    // makes 0.5 come out as 127, not 128.
    if (!(scaled >= 1.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(scaled));
}

}  // namespace

// --- value noise ---------------------------------------------------------------

float valueNoise(float x, float y, std::int32_t period, std::uint32_t seed) {
    // Also keeps wrapLattice() from dividing by zero.
    if (period < 1) return 0.0f;
    const float fx = x * static_cast<float>(period);
    const float fy = y * static_cast<float>(period);
    const std::int32_t x0 = floorToInt(fx);
    const std::int32_t y0 = floorToInt(fy);
    // Only the hash indices are wrapped; the fractions below use the unwrapped x0 and y0. With
    // period 8, x = 0.99 lies between columns 7 and 0 at fraction 0.92, so it runs smoothly into
    // the next tile.
    const std::uint32_t ix0 = wrapLattice(x0, period);
    const std::uint32_t ix1 = nextLattice(ix0, period);
    const std::uint32_t iy0 = wrapLattice(y0, period);
    const std::uint32_t iy1 = nextLattice(iy0, period);
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    // This easing curve has zero slope at 0 and 1, so neighbouring cells meet without a crease.
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const float top = mix(latticeValue(ix0, iy0, seed), latticeValue(ix1, iy0, seed), sx);
    const float bottom = mix(latticeValue(ix0, iy1, seed), latticeValue(ix1, iy1, seed), sx);
    return mix(top, bottom, sy);
}

// --- bake ----------------------------------------------------------------------

BakedPBRTextureSet bake(WeatheringMaterialPreset preset, std::int64_t dimension, std::uint32_t seed) {
    BakedPBRTextureSet set;
    if (dimension <= 0) return set;
    const std::int64_t n = dimension;
    const auto texels = static_cast<std::size_t>(n * n);
    set.dimension = n;
    // The fill supplies the albedo alpha, since the loop below writes only R, G and B.
    set.albedoRGBA.assign(texels * 4, 255);
    set.normalRGBA.assign(texels * 4, 128);
    set.roughnessRGBA.assign(texels * 4, 180);
    std::vector<float> height(texels, 0.5f);

    const float side = static_cast<float>(n);
    for (std::int64_t r = 0; r < n; ++r) {
        // Dividing by n rather than n - 1 keeps v below 1, so the last row does not duplicate the
        // first when tiled. For n = 4 the rows are 0, 0.25, 0.5 and 0.75.
        const float v = static_cast<float>(r) / side;
        for (std::int64_t c = 0; c < n; ++c) {
            const float u = static_cast<float>(c) / side;
            const float A = valueNoise(u, v, 8, seed);
            const float B = valueNoise(u, v, 32, seed + 71u);
            const Texel t = texel(preset, u, v, A, B, seed);
            const auto i = static_cast<std::size_t>(r * n + c);
            height[i] = t.height;
            set.albedoRGBA[i * 4 + 0] = toByte(t.r);
            set.albedoRGBA[i * 4 + 1] = toByte(t.g);
            set.albedoRGBA[i * 4 + 2] = toByte(t.b);
            const std::uint8_t rough = toByte(t.roughness);
            set.roughnessRGBA[i * 4 + 0] = rough;
            set.roughnessRGBA[i * 4 + 1] = rough;
            set.roughnessRGBA[i * 4 + 2] = rough;
            set.roughnessRGBA[i * 4 + 3] = 255;
        }
    }

    // Central differences with wrap-around neighbours, so the normal map tiles
    // like the height it comes from.
    for (std::int64_t r = 0; r < n; ++r) {
        // This pass needs the finished height array, since each texel reads neighbours on all four
        // sides. With n = 1 every neighbour is the texel itself and the normal is flat.
        const std::int64_t up = r == 0 ? n - 1 : r - 1;
        const std::int64_t down = r + 1 == n ? 0 : r + 1;
        for (std::int64_t c = 0; c < n; ++c) {
            const std::int64_t left = c == 0 ? n - 1 : c - 1;
            const std::int64_t right = c + 1 == n ? 0 : c + 1;
            const float dx = height[static_cast<std::size_t>(r * n + right)] - height[static_cast<std::size_t>(r * n + left)];
            const float dy = height[static_cast<std::size_t>(down * n + c)] - height[static_cast<std::size_t>(up * n + c)];
            // The normal leans away from rising height. With dx = 0.25 and dy = 0, nx is -0.6 and
            // the stored bytes are 61, 127 and 236.
            const float nx = -2.4f * dx;
            const float ny = -2.4f * dy;
            const float nz = 1.0f;
            const float inverseLength = 1.0f / std::sqrt(nx * nx + ny * ny + nz * nz);
            const auto i = static_cast<std::size_t>(r * n + c);
            set.normalRGBA[i * 4 + 0] = toByte(nx * inverseLength * 0.5f + 0.5f);
            set.normalRGBA[i * 4 + 1] = toByte(ny * inverseLength * 0.5f + 0.5f);
            set.normalRGBA[i * 4 + 2] = toByte(nz * inverseLength * 0.5f + 0.5f);
            set.normalRGBA[i * 4 + 3] = 255;
        }
    }
    return set;
}

std::optional<platform::RgbaImage> makeCGImage(const std::vector<std::uint8_t>& rgba, std::int64_t dimension) {
    if (dimension <= 0) return std::nullopt;
    return platform::RgbaImage::make(dimension, dimension, rgba, /*premultipliedAlpha*/ true);
}

}  // namespace orvane::ProceduralWeatheringBaker
