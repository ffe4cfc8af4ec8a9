#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "OrvaneNextKit/Audit/OrvaneRealismAndOCRGate.h"
#include "Platform/Canvas/Canvas.h"

namespace gate = orvane::OrvaneRealismAndOCRGate;
using orvane::platform::CanvasImage;

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kGrey{128, 128, 128};

// An opaque image whose pixel (x, y from the top) has the colour `at` gives.
CanvasImage makeImage(int width, int height, const std::function<Rgb(int x, int y)>& at) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = at(x, y);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    return *CanvasImage::fromRGBA(rgba, width, height, false);
}

CanvasImage uniform(int width, int height, Rgb colour) {
    return makeImage(width, height, [colour](int, int) { return colour; });
}

}  // namespace

TEST(PhotorealismThumbnail, SizeFollowsTheWidthRulesAndTheHeightFloor) {
    struct Row {
        const char* name;
        std::int64_t width, height;
        gate::ThumbnailSize expected;
    } rows[] = {
        {"landscape HD", 1920, 1080, {320, 180}},
        {"portrait reel frame", 1080, 1920, {320, 568}},
        {"small square below 96", 80, 80, {32, 32}},
        {"95 wide still the small rule", 95, 190, {32, 64}},
        {"96 wide takes a third", 96, 96, {32, 32}},
        {"a third below the cap", 600, 300, {200, 100}},
        {"strip raised to 32 high", 1000, 10, {320, 32}},
        {"height truncated, not rounded", 960, 959, {320, 319}},
        {"empty image", 0, 0, {32, 32}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(gate::thumbnailSize(row.width, row.height), row.expected) << row.name;
    }
}

// The thumbnail's pixel count shows in the shares: one thumbnail pixel's
// worth of magenta is 100 / (w × h) percent.
TEST(PhotorealismThumbnail, AuditMeasuresTheThumbnailNotTheImage) {
    struct Row {
        const char* name;
        CanvasImage image;
        double expectedMagentaPercent;
    } rows[] = {
        // 6 × 6 source pixels make one pixel of the 320 × 180 thumbnail.
        {"1920x1080 at 320x180", makeImage(1920, 1080, [](int x, int y) { return x < 6 && y < 6 ? kMagenta : kGrey; }),
         100.0 / (320 * 180)},
        // 80 wide is drawn 32 wide: a 40-column magenta half is 16 columns.
        {"80x80 at 32x32", makeImage(80, 80, [](int x, int) { return x < 40 ? kMagenta : kGrey; }), 50.0},
        // One black 3-pixel column of 960 leaves 319 of 320 thumbnail columns
        // magenta, over all 32 rows of the stretched strip.
        {"960x10 strip at 320x32",
         makeImage(960, 10, [](int x, int) { return x >= 477 && x < 480 ? kBlack : kMagenta; }), 100.0 * 319 / 320},
    };
    for (const auto& row : rows) {
        const auto m = gate::auditPhotorealism(row.image, 1);
        EXPECT_NEAR(m.magentaErrorPercent, row.expectedMagentaPercent, 1e-9) << row.name;
        EXPECT_EQ(m.width, row.image.width()) << row.name;
        EXPECT_EQ(m.height, row.image.height()) << row.name;
    }
}

TEST(PhotorealismAudit, UniformImages) {
    const auto white = gate::auditPhotorealism(uniform(1920, 1080, kWhite), 100);
    EXPECT_DOUBLE_EQ(white.blowoutPercent, 100);
    EXPECT_DOUBLE_EQ(white.meanLuminance, 1);
    EXPECT_DOUBLE_EQ(white.dynamicRange, 0);
    EXPECT_DOUBLE_EQ(white.sobelSharpness, 0);
    EXPECT_DOUBLE_EQ(white.crushedBlackPercent, 0);
    EXPECT_DOUBLE_EQ(white.magentaErrorPercent, 0);
    EXPECT_TRUE(white.passedBlowoutGate);
    EXPECT_TRUE(white.passedMagentaGate);
    EXPECT_FALSE(white.passedDynamicRangeGate);
    EXPECT_FALSE(white.isPhotorealPass());
    EXPECT_FALSE(gate::auditPhotorealism(uniform(1920, 1080, kWhite), 99.99).passedBlowoutGate);

    const auto magenta = gate::auditPhotorealism(uniform(1920, 1080, kMagenta), 1);
    EXPECT_DOUBLE_EQ(magenta.magentaErrorPercent, 100);
    EXPECT_FALSE(magenta.passedMagentaGate);
    EXPECT_NEAR(magenta.meanLuminance, 0.2848, 1e-12);
    EXPECT_DOUBLE_EQ(magenta.blowoutPercent, 0);
    EXPECT_DOUBLE_EQ(magenta.crushedBlackPercent, 0);

    const auto black = gate::auditPhotorealism(uniform(640, 480, kBlack), 1);
    EXPECT_DOUBLE_EQ(black.crushedBlackPercent, 100);
    EXPECT_DOUBLE_EQ(black.meanLuminance, 0);
    EXPECT_TRUE(black.passedBlowoutGate);
    EXPECT_FALSE(black.passedDynamicRangeGate);
}

TEST(PhotorealismAudit, BlackAndWhiteHalves) {
    const auto m = gate::auditPhotorealism(makeImage(1920, 1080, [](int x, int) { return x < 960 ? kBlack : kWhite; }), 60);
    EXPECT_DOUBLE_EQ(m.dynamicRange, 1);
    EXPECT_TRUE(m.passedDynamicRangeGate);
    // The thumbnail column on the edge may be blended; nothing else is.
    EXPECT_NEAR(m.crushedBlackPercent, 50, 100.0 / 320);
    EXPECT_NEAR(m.blowoutPercent, 50, 100.0 / 320);
    EXPECT_NEAR(m.meanLuminance, 0.5, 1.0 / 320);
    EXPECT_GT(m.sobelSharpness, 0);
    EXPECT_TRUE(m.isPhotorealPass());
}

// A 32-pixel-wide image is its own thumbnail, so the pixels measured are
// exactly the pixels made here.
TEST(PhotorealismAudit, SobelSharpnessOverInteriorPixels) {
    // Black | white at column 16: the two columns either side of the edge
    // see a gradient of 4 on each of the 30 interior rows; 30 × 30 interior
    // pixels in all.
    const auto edge = gate::auditPhotorealism(makeImage(32, 32, [](int x, int) { return x < 16 ? kBlack : kWhite; }), 1);
    EXPECT_DOUBLE_EQ(edge.sobelSharpness, 2 * 30 * 4.0 / (30 * 30));
    // A lone white pixel in a corner is not an interior pixel but still seen by
    // its interior neighbour (1, 1): gx = gy = -1.
    const auto corner =
        gate::auditPhotorealism(makeImage(32, 32, [](int x, int y) { return x == 0 && y == 0 ? kWhite : kBlack; }), 1);
    EXPECT_DOUBLE_EQ(corner.sobelSharpness, std::sqrt(2.0) / (30 * 30));
}

TEST(PhotorealismAudit, GatesHoldAtTheirExactBoundaries) {
    // 32 × 125 = 4000 pixels: 2 magenta pixels are exactly 0.05 %.
    struct MagentaRow {
        const char* name;
        int magentaPixels;
        double percent;
        bool passes;
    } magentaRows[] = {
        {"exactly 0.05 %", 2, 0.05, true},
        {"one pixel more", 3, 0.075, false},
        {"none", 0, 0, true},
    };
    for (const auto& row : magentaRows) {
        const int count = row.magentaPixels;
        const auto m = gate::auditPhotorealism(
            makeImage(32, 125, [count](int x, int y) { return y == 60 && x < count ? kMagenta : kGrey; }), 1);
        EXPECT_DOUBLE_EQ(m.magentaErrorPercent, row.percent) << row.name;
        EXPECT_EQ(m.passedMagentaGate, row.passes) << row.name;
    }

    // Black below a colour whose luminance is 0.35 exactly (80, 100, 10),
    // and one whose blue is a step lower.
    struct RangeRow {
        const char* name;
        Rgb bright;
        bool passes;
    } rangeRows[] = {
        {"range exactly 0.35", {80, 100, 10}, true},
        {"range just below 0.35", {80, 100, 9}, false},
    };
    for (const auto& row : rangeRows) {
        const Rgb bright = row.bright;
        const auto m = gate::auditPhotorealism(makeImage(32, 100, [bright](int, int y) { return y < 50 ? kBlack : bright; }), 1);
        EXPECT_EQ(m.passedDynamicRangeGate, row.passes) << row.name << ": range " << m.dynamicRange;
    }
    const auto exact = gate::auditPhotorealism(makeImage(32, 100, [](int, int y) { return y < 50 ? kBlack : Rgb{80, 100, 10}; }), 1);
    EXPECT_EQ(exact.dynamicRange, 0.35);

    // Blowout gate: at most the limit passes.
    const auto halfWhite = gate::auditPhotorealism(makeImage(32, 32, [](int x, int) { return x < 16 ? kGrey : kWhite; }), 50);
    EXPECT_DOUBLE_EQ(halfWhite.blowoutPercent, 50);
    EXPECT_TRUE(halfWhite.passedBlowoutGate);
    EXPECT_FALSE(gate::auditPhotorealism(makeImage(32, 32, [](int x, int) { return x < 16 ? kGrey : kWhite; }), 49.9)
                     .passedBlowoutGate);
}

// The percentiles are the values at ranks ⌊0.02 (n − 1)⌋ and ⌊0.98 (n − 1)⌋
// of the sorted luminances: with 1024 pixels, ranks 20 and 1002.
TEST(PhotorealismAudit, RangeUsesTheSecondAndNinetyEighthPercentileRanks) {
    struct Row {
        const char* name;
        int whitePixels;  // the brightest pixels, the rest black
        double range;
    } rows[] = {
        {"21 bright: rank 1002 still black", 21, 0},
        {"22 bright: rank 1002 is bright", 22, 1},
        {"1003 bright: rank 20 still black", 1003, 1},
        {"1004 bright: rank 20 is bright", 1004, 0},
    };
    for (const auto& row : rows) {
        const int count = row.whitePixels;
        const auto m =
            gate::auditPhotorealism(makeImage(32, 32, [count](int x, int y) { return y * 32 + x < count ? kWhite : kBlack; }), 100);
        EXPECT_DOUBLE_EQ(m.dynamicRange, row.range) << row.name;
    }
}

// A thumbnail too tall to draw stays black: every pixel crushed, no range.
TEST(PhotorealismAudit, UndrawableThumbnailCountsAsBlack) {
    const auto m = gate::auditPhotorealism(uniform(1, 32767, kWhite), 1);
    EXPECT_EQ(m.width, 1);
    EXPECT_EQ(m.height, 32767);
    EXPECT_DOUBLE_EQ(m.crushedBlackPercent, 100);
    EXPECT_DOUBLE_EQ(m.blowoutPercent, 0);
    EXPECT_DOUBLE_EQ(m.meanLuminance, 0);
    EXPECT_DOUBLE_EQ(m.dynamicRange, 0);
    EXPECT_FALSE(m.passedDynamicRangeGate);

    const auto empty = gate::auditPhotorealism(CanvasImage(), 1);
    EXPECT_EQ(empty.width, 0);
    EXPECT_DOUBLE_EQ(empty.crushedBlackPercent, 100);
}
