/*
 * Paints a gradient between two circles with one centre directly into premultiplied pixels. The
 * stops are first turned into a table of ready-made colours, so each pixel needs only its distance
 * from the centre, a table lookup and a blend. Every row is handled in two passes over a shared
 * index buffer: one computes table positions, the other blends. The caller must make sure that
 * nothing else has drawing pending on the same memory.
 */
#include "Platform/Canvas/ConcentricGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::platform::detail {

namespace {

constexpr int kRampSize = 2048;
// One past the last colour; it must stay within 16 bits because positions are stored as uint16_t.
constexpr std::uint16_t kOutside = kRampSize;  // ramp entry that paints nothing

// Premultiplied colour at t in 0…1 packed as a native B, G, R, A word: stops
// sorted by location, straight colours interpolated, then premultiplied. One
// extra transparent entry stands for "outside the gradient".
std::vector<std::uint32_t> buildRamp(std::span<const GradientStop> stops) {
    std::vector<GradientStop> sorted(stops.begin(), stops.end());
    // Stable, so stops at the same location keep the caller's order. Two stops at 0.5 make a hard
    // edge: the first ends the blend below it, the second starts the one above.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
    std::vector<std::uint32_t> ramp(kRampSize + 1, 0);
    for (int i = 0; i < kRampSize; ++i) {
        const double t = static_cast<double>(i) / (kRampSize - 1);
        CanvasColor c = sorted.front().color;
        if (t >= sorted.back().location) {
            c = sorted.back().color;
        } else if (t > sorted.front().location) {
            // Finds the first stop beyond t. As t lies strictly between the first and last
            // locations here, that stop and the one before it both exist. With stops at 0.2 and
            // 0.6, t = 0.3 gives f = 0.25.
            auto upper = std::upper_bound(sorted.begin(), sorted.end(), t,
                                          [](double v, const GradientStop& s) { return v < s.location; });
            const GradientStop& hi = *upper;
            const GradientStop& lo = *(upper - 1);
            const double span = hi.location - lo.location;
            const double f = span > 0 ? (t - lo.location) / span : 1;
            auto mix = [&](double a, double b) { return a + (b - a) * f; };
            c = {mix(lo.color.red, hi.color.red), mix(lo.color.green, hi.color.green),
                 mix(lo.color.blue, hi.color.blue), mix(lo.color.alpha, hi.color.alpha)};
        }
        auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        const double alpha = std::clamp(c.alpha, 0.0, 1.0);
        ramp[i] = byte(c.blue * alpha) | byte(c.green * alpha) << 8 | byte(c.red * alpha) << 16 | byte(alpha) << 24;
    }
    return ramp;
}

// source + destination × (255 − source alpha) / 255, two channels per multiply.
inline std::uint32_t over(std::uint32_t source, std::uint32_t destination) {
    const std::uint32_t keep = 255 - (source >> 24);
    // Each channel sits in its own 16-bit lane, and 255 × 255 + 128 = 65153 still fits, so
    // neighbours do not disturb each other.
    std::uint32_t rb = (destination & 0x00FF00FFu) * keep + 0x00800080u;
    // Adding the high byte and shifting divides by 255 with rounding: 200 × 127 = 25400 becomes
    // 25528, then 25627, then 100.
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((destination >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
    // Alpha and green already stand in the upper byte of their lanes, so masking replaces the
    // final shift.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    // No channel carries into the next as long as the source is premultiplied, with no component
    // above its alpha.
    return source + (rb | ag);
}

}  // namespace

void paintConcentricGradient(std::uint8_t* pixels, int width, int height, int bytesPerRow, bool bottomLeftOrigin,
                             CanvasPoint centre, double startRadius, double endRadius,
                             std::span<const GradientStop> stops) {
    // Rules out a division by zero in the scale and an empty stop list in buildRamp.
    if (stops.empty() || endRadius <= startRadius || width <= 0) return;
    const auto ramp = buildRamp(stops);
    // Table steps per pixel of distance: radii 10 and 110 give 20.47, so a pixel 35 from the
    // centre gets 25 × 20.47 + 0.5 = 512.25, entry 512.
    const float scale = static_cast<float>((kRampSize - 1) / (endRadius - startRadius));
    const float r0 = static_cast<float>(startRadius);
    const float r0Squared = r0 * r0;
    const float r1Squared = static_cast<float>(endRadius * endRadius);
    std::vector<float> dxSquared(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double dx = (x + 0.5) - centre.x;
        // Horizontal distances are the same for every row, so they are computed once.
        dxSquared[x] = static_cast<float>(dx * dx);
    }
    std::vector<std::uint16_t> index(static_cast<std::size_t>(width));

    for (int row = 0; row < height; ++row) {
        // Pixel centres, in the canvas's own coordinates.
        const double y = bottomLeftOrigin ? height - (row + 0.5) : row + 0.5;
        const float dySquared = static_cast<float>((y - centre.y) * (y - centre.y));
        // The whole row lies above or below the end circle.
        if (dySquared > r1Squared) continue;
        // Kept free of branches so the compiler can vectorise the square roots.
        for (int x = 0; x < width; ++x) {
            const float dSquared = dxSquared[x] + dySquared;
            const float t = (std::sqrt(dSquared) - r0) * scale + 0.5f;
            const int ramped = std::min(static_cast<int>(t), kRampSize - 1);
            // Compares squares, with both circles' edges counted as inside. Positions computed for
            // pixels outside are simply discarded.
            const bool inside = dSquared >= r0Squared && dSquared <= r1Squared;
            index[x] = inside ? static_cast<std::uint16_t>(std::max(ramped, 0)) : kOutside;
        }
        // Widened before multiplying, since the offset of a late row in a large picture can exceed
        // an int.
        auto* p = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(row) * bytesPerRow);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t source = ramp[index[x]];
            // Zero stands for outside as well as for fully transparent colours; blending it would
            // leave the pixel as it is.
            if (source != 0) p[x] = over(source, p[x]);
        }
    }
}

}  // namespace orvane::platform::detail
