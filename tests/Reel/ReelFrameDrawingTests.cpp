/*
 * Draws reel frames into memory and measures the pixels, so the layout is checked by what appears
 * and not by the numbers passed in. Positions are given from the bottom, as the drawing has them,
 * and turned into image rows before reading. Pixels are read as blue, green, red, alpha, and the
 * measurements without a snapshot use green, which is strong in the mint colour. The snapshot
 * tests compare red with blue instead, and the last test checks the placement rectangle directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OrvaneNextKit/Media/Reel/ReelFrameDrawing.h"

using namespace orvane;
using platform::Canvas;
using platform::CanvasImage;

namespace {

constexpr int W = 1080;
constexpr int H = 1920;
constexpr std::array<double, 3> kMint{0.08, 0.88, 0.78};

CanvasImage drawFrame(const ReelFrameLook& look, std::int64_t index) {
    CanvasImage image(static_cast<int>(look.width), static_cast<int>(look.height));
    auto canvas = Canvas::onImage(image);
    drawReelFrame(*canvas, look, index);
    // Drawing has to reach the image before it is returned and read.
    canvas->flush();
    return image;
}

// Image rows count from the top. A height of 125 gives 1920 - 1 - 125 = row 1794.
int rowFromTop(double yFromBottom) { return H - 1 - static_cast<int>(std::floor(yFromBottom)); }

// Centre of the untouched disk the glow leaves around its centre: the dark
// run on the glow's own row with bright glow on both sides.
double glowCentreX(const CanvasImage& frame) {
    const int row = rowFromTop(0.55 * H);
    auto green = [&](int x) { return frame.pixelBGRA(x, row)[1]; };
    for (int x = 1; x < W; ++x) {
        // A run starts only where green falls from above 80 to below 40 between two neighbours, so
        // the dark backdrop at the frame's edge does not count.
        if (green(x) >= 40 || green(x - 1) <= 80) continue;
        int last = x;
        while (last + 1 < W && green(last + 1) < 40) ++last;
        // The right side needs the same sharp step. The added 0.5 turns pixel indexes into a
        // position: a run from 320 to 327 covers 320 to 328, and its centre is 323.5 + 0.5 = 324.
        if (last + 1 < W && green(last + 1) > 80) return (x + last) / 2.0 + 0.5;
        x = last;
    }
    // Far from any expected centre, so a missing glow fails the comparison.
    return -1;
}

// Width of the progress bar with partial edge pixels counted by coverage.
double barWidth(const CanvasImage& frame) {
    const int row = rowFromTop(125);
    // Reference levels for no bar and full bar. Column 74 must lie inside even the shortest bar.
    const double band = frame.pixelBGRA(40, row)[1];
    const double bar = frame.pixelBGRA(74, row)[1];
    double width = 0;
    // Each pixel adds its share between the two levels, so one halfway between them adds 0.5. This
    // lets widths such as 46.8 be measured.
    for (int x = 60; x < W; ++x) width += std::clamp((frame.pixelBGRA(x, row)[1] - band) / (bar - band), 0.0, 1.0);
    return width;
}

}  // namespace

struct GlowRow {
    const char* name;
    std::int64_t index;
    std::int64_t frameCount;
    double glowX;
    double barWidth;
};

class ReelGlowFrameTest : public testing::TestWithParam<GlowRow> {};

TEST_P(ReelGlowFrameTest, GlowCentreAndProgressBarMeasuredOnThePixels) {
    const auto& row = GetParam();
    const CanvasImage frame = drawFrame({kMint, nullptr, W, H, row.frameCount}, row.index);
    EXPECT_NEAR(glowCentreX(frame), row.glowX, 1.0);
    EXPECT_NEAR(barWidth(frame), row.barWidth, 0.6);
}

// The glow runs from 324 to 756 and the bar from 46.8 to 936 pixels. Index 45 of 91 is 45 / 90 =
// 0.5, giving 540 and 468. Counts of 1 and 0 leave no span to divide by and must draw the start.
INSTANTIATE_TEST_SUITE_P(Frames, ReelGlowFrameTest,
                         testing::Values(GlowRow{"firstOf90", 0, 90, 0.3 * W, 0.05 * (W - 144)},
                                         GlowRow{"middleOf91", 45, 91, 0.5 * W, 0.5 * (W - 144)},
                                         GlowRow{"lastOf90", 89, 90, 0.7 * W, W - 144},
                                         GlowRow{"onlyFrameDrawsStart", 0, 1, 0.3 * W, 0.05 * (W - 144)},
                                         GlowRow{"noFramesCountDrawsStart", 0, 0, 0.3 * W, 0.05 * (W - 144)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReelFrame, FixedElementsSitWhereTheyBelong) {
    const CanvasImage frame = drawFrame({kMint, nullptr, W, H, 90}, 0);
    auto green = [&](int x, double yFromBottom) { return frame.pixelBGRA(x, rowFromTop(yFromBottom))[1]; };
    const auto corner = frame.pixelBGRA(2, 2);  // top-left: opaque dark backdrop
    EXPECT_NEAR(corner[2], 10, 2);
    EXPECT_NEAR(corner[1], 15, 2);
    EXPECT_NEAR(corner[0], 25, 2);
    EXPECT_EQ(corner[3], 255);
    // A line at 0.15 H + 4 × 0.06 H, from x = 80 to W − 80.
    const double lineY = 0.15 * H + 4 * 0.06 * H;
    // The line is at 288 + 460.8 = 748.8 from the bottom. It must stand out against a point 6
    // higher, while at x = 70, left of its start, the two points must look alike.
    EXPECT_GT(green(540, lineY), green(540, lineY + 6) + 10);
    EXPECT_LT(std::abs(green(70, lineY) - green(70, lineY + 6)), 3);
    // The bottom band darkens what is under it.
    EXPECT_LT(green(900, 300), green(900, 340));
    // Pill: translucent inside, outlined at its edge, open beyond its corner.
    const int inside = green(240, 190);
    // x = 600 is at the same height but outside the pill, so the difference comes from its fill.
    EXPECT_GT(inside, green(600, 190) + 20);
    EXPECT_GT(green(240, 158.5), inside + 60);
    // This point is close to the pill's corner, where a square box would be filled but a rounded
    // one leaves the band visible.
    EXPECT_LT(green(74, 160), inside);
}

// Progress is index / (count - 1), so the last frame reaches exactly 1: 89 / 89. A single frame
// would divide by 0 and gives 0 instead.
TEST(ReelFrame, ProgressRunsFromZeroToOne) {
    EXPECT_DOUBLE_EQ(reelProgress(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(reelProgress(0, 90), 0.0);
    EXPECT_DOUBLE_EQ(reelProgress(89, 90), 1.0);
    EXPECT_DOUBLE_EQ(reelProgress(1, 2), 1.0);
    EXPECT_DOUBLE_EQ(reelProgress(1, 3), 0.5);
}

// ---------------------------------------------------------------------------

struct SnapshotRow {
    const char* name;
    std::int64_t index;
    double seamX;  // where the picture's red left half meets its blue right half
};

class ReelSnapshotFrameTest : public testing::TestWithParam<SnapshotRow> {};

TEST_P(ReelSnapshotFrameTest, WideSnapshotCoversThePortraitCanvasAndDrifts) {
    // 16:9, left half red, right half blue.
    std::vector<std::uint8_t> rgba(160 * 90 * 4);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Four bytes per pixel in rows of 160. Green is left at 0, so red minus blue alone
            // tells the halves apart.
            std::uint8_t* p = &rgba[(y * 160 + x) * 4];
            p[0] = x < 80 ? 255 : 0;
            p[2] = x < 80 ? 0 : 255;
            p[3] = 255;
        }
    }
    const auto snapshot = CanvasImage::fromRGBA(rgba, 160, 90, false);
    ASSERT_TRUE(snapshot);
    const CanvasImage frame = drawFrame({kMint, &*snapshot, W, H, 90}, GetParam().index);

    const int row = 600;
    double seam = -1;
    for (int x = 1; x < W; ++x) {
        const auto left = frame.pixelBGRA(x - 1, row), right = frame.pixelBGRA(x, row);
        const int before = left[2] - left[0], after = right[2] - right[0];
        // Red minus blue is positive in the left half and negative in the right, so the change of
        // sign marks the seam even where scaling has blended the colours.
        if (before > 0 && after <= 0) {
            seam = x - 0.5 + 0.5 * before / static_cast<double>(before - after) - 0.5;
            break;
        }
    }
    // The seam is the picture's left edge plus half its drawn width: -1050.0 + 1706.67 = 656.67
    // for the first frame.
    EXPECT_NEAR(seam, GetParam().seamX, 1.5);
    // Covered from edge to edge and top to bottom: no backdrop shows.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{W - 1, 0}, std::pair{0, 1500}, std::pair{W - 1, 1500}}) {
        // Either half gives red or blue close to 255, while the backdrop stays near 25 at most.
        // Row 1500 is 419 from the bottom, above the band that darkens the picture.
        const auto p = frame.pixelBGRA(x, y);
        EXPECT_GT(std::max(p[0], p[2]), 240) << x << "," << y;
    }
}

// Frame 0: drawn 3413.3 × 1920 at x = (1080 − 3413.3) × 0.45 = −1050.0.
// Frame 89: zoomed 9 %, 3720.5 × 2092.8 at x = (1080 − 3720.5) × 0.55 = −1452.3.
INSTANTIATE_TEST_SUITE_P(Frames, ReelSnapshotFrameTest,
                         testing::Values(SnapshotRow{"first", 0, 656.67}, SnapshotRow{"last", 89, 407.97}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReelFrame, TallSnapshotFillsTheWidth) {
    // Scaling by 1080 / 100 = 10.8 gives a height of 4320, so y is (1920 - 4320) × 0.5 = -1200.
    // Nothing hangs over at the sides, so x is 0.
    const auto rect = reelSnapshotRect(100, 400, W, H, 0);  // narrower than 9:16
    EXPECT_DOUBLE_EQ(rect.width, W);
    EXPECT_DOUBLE_EQ(rect.height, 4 * W);
    EXPECT_DOUBLE_EQ(rect.x, 0);
    EXPECT_DOUBLE_EQ(rect.y, (H - 4.0 * W) * 0.5);
    // Dividing by 1 instead of 0 gives an aspect of 100, so the height decides the scale. At
    // progress 1 the 9 % zoom makes it 1.09 × 1920 = 2092.8.
    const auto flat = reelSnapshotRect(100, 0, W, H, 1);  // no height: aspect taken over 1
    EXPECT_DOUBLE_EQ(flat.height, 1.09 * H);
}
