// The image half of the quality gate: thumbnail, per-pixel counts, Sobel
// sharpness, luminance percentiles and the three gates.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "OrvaneNextKit/Audit/OrvaneRealismAndOCRGate.h"

namespace orvane::OrvaneRealismAndOCRGate {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Per-byte tables
// ---------------------------------------------------------------------------

// Each channel's share of the luminance and its threshold tests, per byte
// value. Looking them up gives exactly the values the formulas give (the
// same products, summed in the same order) at a fraction of the cost.
struct ChannelTables {
    std::array<double, 256> red{}, green{}, blue{};
    std::array<bool, 256> above98{}, above90{}, below12{};

    ChannelTables() {
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            red[i] = 0.2126 * v;
            green[i] = 0.7152 * v;
            blue[i] = 0.0722 * v;
            above98[i] = v > 0.98;
            above90[i] = v > 0.9;
            below12[i] = v < 0.12;
        }
    }
};

const ChannelTables& tables() {
    static const ChannelTables t;
    return t;
}

constexpr double kCrushedLuminance = 0.012;

// ---------------------------------------------------------------------------
// [SECTION] Measuring a thumbnail
// ---------------------------------------------------------------------------

struct Counts {
    std::int64_t blown = 0;
    std::int64_t crushed = 0;
    std::int64_t magenta = 0;
    double luminanceSum = 0;
};

// `bgra` holds w × h premultiplied B, G, R, A pixels, rows top to bottom.
Counts countPixels(const std::uint8_t* bgra, std::size_t n, std::vector<double>& luminance) {
    const ChannelTables& t = tables();
    Counts c;
    luminance.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bgra[4 * i], g = bgra[4 * i + 1], r = bgra[4 * i + 2];
        const double y = t.red[r] + t.green[g] + t.blue[b];
        luminance[i] = y;
        c.luminanceSum += y;
        c.blown += t.above98[r] && t.above98[g] && t.above98[b];
        c.crushed += y < kCrushedLuminance;
        c.magenta += t.above90[r] && t.above90[b] && t.below12[g];
    }
    return c;
}

double sobelSharpness(const std::vector<double>& y, std::int64_t w, std::int64_t h) {
    if (w < 3 || h < 3) return 0;
    double sum = 0;
    for (std::int64_t row = 1; row + 1 < h; ++row) {
        const double* up = y.data() + (row - 1) * w;
        const double* mid = y.data() + row * w;
        const double* down = y.data() + (row + 1) * w;
        for (std::int64_t x = 1; x + 1 < w; ++x) {
            const double a = up[x - 1], b = up[x], c = up[x + 1];
            const double d = mid[x - 1], e = mid[x + 1];
            const double f = down[x - 1], g = down[x], k = down[x + 1];
            const double gx = (c + 2 * e + k) - (a + 2 * d + f);
            const double gy = (f + 2 * g + k) - (a + 2 * b + c);
            sum += std::sqrt(gx * gx + gy * gy);
        }
    }
    return sum / static_cast<double>((w - 2) * (h - 2));
}

// The 2nd and 98th percentiles as a full ascending sort would place them;
// selecting the two ranks costs linear time instead of a sort.
double luminanceRange(std::vector<double>& y) {
    if (y.empty()) return 0;
    const auto last = static_cast<double>(y.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(0.02 * last));
    const auto high = static_cast<std::size_t>(std::floor(0.98 * last));
    std::nth_element(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(high), y.end());
    const double p98 = y[high];
    if (low == high) return 0;
    // Everything before rank `high` is now no larger than it.
    const auto end = y.begin() + static_cast<std::ptrdiff_t>(high);
    std::nth_element(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(low), end);
    const double p2 = y[low];
    return std::max(p98 - p2, 0.0);
}

PhotorealismAuditMetrics finish(const platform::CanvasImage& image, double maxBlowoutPercent, std::int64_t pixels,
                                const Counts& c, double sharpness, double range) {
    const double n = static_cast<double>(std::max<std::int64_t>(pixels, 1));
    PhotorealismAuditMetrics m;
    m.width = image.width();
    m.height = image.height();
    // Multiplying before dividing keeps exact shares exact (1 in 2000 is
    // precisely 0.05 %), so a boundary value lands on its gate's side.
    m.blowoutPercent = static_cast<double>(c.blown) * 100 / n;
    m.crushedBlackPercent = static_cast<double>(c.crushed) * 100 / n;
    m.meanLuminance = c.luminanceSum / n;
    m.dynamicRange = range;
    m.sobelSharpness = sharpness;
    m.magentaErrorPercent = static_cast<double>(c.magenta) * 100 / n;
    m.passedBlowoutGate = m.blowoutPercent <= maxBlowoutPercent;
    m.passedMagentaGate = m.magentaErrorPercent <= maxMagentaErrorPercent;
    m.passedDynamicRangeGate = m.dynamicRange >= minDynamicRange;
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Public operations
// ---------------------------------------------------------------------------

ThumbnailSize thumbnailSize(std::int64_t width, std::int64_t height) {
    ThumbnailSize size;
    size.width = width < 96 ? 32 : std::min<std::int64_t>(width / 3, 320);
    const double scaled =
        static_cast<double>(height) / static_cast<double>(std::max<std::int64_t>(width, 1)) * size.width;
    size.height = std::max<std::int64_t>(static_cast<std::int64_t>(scaled), 32);
    return size;
}

PhotorealismAuditMetrics auditPhotorealism(const platform::CanvasImage& image, double maxBlowoutPercent) {
    const ThumbnailSize size = thumbnailSize(image.width(), image.height());
    const std::int64_t pixels = size.width * size.height;

    // Sizes the drawing surface cannot take leave the thumbnail at its
    // initial all-zero state: black everywhere, known without drawing it.
    platform::CanvasImage thumbnail(static_cast<int>(std::min<std::int64_t>(size.width, 1 << 30)),
                                    static_cast<int>(std::min<std::int64_t>(size.height, 1 << 30)));
    auto canvas = platform::Canvas::onImage(thumbnail, platform::CanvasOrigin::topLeft);
    if (!canvas) {
        Counts black;
        black.crushed = pixels;
        return finish(image, maxBlowoutPercent, pixels, black, 0, 0);
    }
    canvas->drawImage(image,
                      {0, 0, static_cast<double>(size.width), static_cast<double>(size.height)},
                      platform::ScalingQuality::medium);
    canvas->flush();

    std::vector<double> luminance;
    const Counts counts = countPixels(thumbnail.data(), static_cast<std::size_t>(pixels), luminance);
    const double sharpness = sobelSharpness(luminance, size.width, size.height);
    const double range = luminanceRange(luminance);
    return finish(image, maxBlowoutPercent, pixels, counts, sharpness, range);
}

}  // namespace orvane::OrvaneRealismAndOCRGate
