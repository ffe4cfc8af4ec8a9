/*
 * Draws small scenes through a Canvas and checks the bytes that end up in the memory beneath it.
 * Outside the wrapping cases, a test builds a Fixture, draws in canvas coordinates, calls flush
 * and only then reads pixels from the CanvasImage, so that drawing is finished before it is
 * judged. The wrapping cases do the same with a plain byte vector. Parameterised tests take both
 * input and expected outcome from a row struct, so another case is usually just another row. Most
 * expectations are fixed colours, but the shared-centre gradient test compares two canvases with
 * each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Canvas/Canvas.h"

using namespace orvane::platform;

namespace {

using Bgra = std::array<std::uint8_t, 4>;

// Pixels come back as bytes in the order blue, green, red, alpha, whereas CanvasColor takes red
// first with components from 0 to 1. Opaque red is therefore {0, 0, 255, 255} here and {1, 0, 0,
// 1} as a drawing colour.
constexpr Bgra kTransparent{0, 0, 0, 0};
constexpr Bgra kOpaqueRed{0, 0, 255, 255};
const CanvasColor kRed{1, 0, 0, 1};

// Pixel at canvas coordinates with y counted from the bottom edge.
Bgra pixelFromBottom(const CanvasImage& image, int x, int y) { return image.pixelBGRA(x, image.height() - 1 - y); }

// Member order matters: image is declared before canvas, so it exists when the canvas is created
// on it and is destroyed after the canvas. The result of onImage is dereferenced unchecked, so a
// test must pass a size that onImage accepts.
struct Fixture {
    explicit Fixture(int width, int height, CanvasOrigin origin = CanvasOrigin::bottomLeft)
        : image(width, height), canvas(*Canvas::onImage(image, origin)) {}
    CanvasImage image;
    Canvas canvas;
};

}  // namespace

// ---------------------------------------------------------------------------

struct OriginRow {
    const char* name;
    CanvasOrigin origin;
    // Counted from the top because pixelBGRA does so. In a 10-row image a rectangle of height 2 at
    // y = 0 covers rows 8 and 9 with a bottom-left origin, and rows 0 and 1 with a top-left one.
    int firstPaintedRowFromTop;
};

class CanvasOriginTest : public testing::TestWithParam<OriginRow> {};

TEST_P(CanvasOriginTest, RectanglesAndImagesLandWhereTheOriginSays) {
    const auto& row = GetParam();
    Fixture f(10, 10, row.origin);
    f.canvas.fillRect({0, 0, 4, 2}, kRed);
    f.canvas.flush();
    EXPECT_EQ(f.image.pixelBGRA(0, row.firstPaintedRowFromTop), kOpaqueRed);
    EXPECT_EQ(f.image.pixelBGRA(3, row.firstPaintedRowFromTop + 1), kOpaqueRed);
    EXPECT_EQ(f.image.pixelBGRA(4, row.firstPaintedRowFromTop), kTransparent);
    // The row just past the rectangle on its inner side: 2 when rows 0 and 1 are painted, 7 when 8
    // and 9 are. Together with x = 4 above, it catches a rectangle that is one pixel too large.
    const int untouchedRow = row.firstPaintedRowFromTop == 0 ? 2 : 7;
    EXPECT_EQ(f.image.pixelBGRA(0, untouchedRow), kTransparent);

    // A 2 × 2 picture (red, green / blue, white) stays upright whatever the origin.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto picture = CanvasImage::fromRGBA(rgba, 2, 2, false);
    ASSERT_TRUE(picture);
    Fixture g(20, 20, row.origin);
    // Each source pixel becomes a 10 × 10 block, and with ScalingQuality::none the blocks stay
    // unmixed. Coordinates 2 and 17 lie well inside the first and second block, so exact colours
    // can be expected.
    g.canvas.drawImage(*picture, {0, 0, 20, 20}, ScalingQuality::none);
    g.canvas.flush();
    EXPECT_EQ(g.image.pixelBGRA(2, 2), kOpaqueRed);
    EXPECT_EQ(g.image.pixelBGRA(17, 2), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(g.image.pixelBGRA(2, 17), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(g.image.pixelBGRA(17, 17), (Bgra{255, 255, 255, 255}));
}

// The last argument names each case after its row. GoogleTest needs these names to be unique
// within the suite and made of letters, digits and underscores, so keep spaces and punctuation out
// of the name field.
INSTANTIATE_TEST_SUITE_P(Origins, CanvasOriginTest,
                         testing::Values(OriginRow{"bottomLeft", CanvasOrigin::bottomLeft, 8},
                                         OriginRow{"topLeft", CanvasOrigin::topLeft, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(CanvasFill, TranslucentColoursArePremultipliedAndBlendOver) {
    Fixture f(4, 4);
    // Half-transparent red on an empty canvas is stored multiplied by its alpha: 0.5 × 255 =
    // 127.5, which rounds to 128 for both red and alpha.
    f.canvas.fillRect({0, 0, 2, 4}, {1, 0, 0, 0.5});
    f.canvas.fillRect({2, 0, 2, 4}, {0, 0, 1, 1});
    // Over opaque blue, the result keeps half the blue and adds half the red, about 127.5 each,
    // hence the tolerance of 1. Alpha is 0.5 + 1 × 0.5 = 1, so it must stay exactly 255.
    f.canvas.fillRect({2, 0, 2, 4}, {1, 0, 0, 0.5});
    f.canvas.flush();
    EXPECT_EQ(pixelFromBottom(f.image, 0, 0), (Bgra{0, 0, 128, 128}));
    const Bgra blended = pixelFromBottom(f.image, 3, 0);
    EXPECT_NEAR(blended[0], 128, 1);
    EXPECT_NEAR(blended[2], 128, 1);
    EXPECT_EQ(blended[3], 255);
}

struct FillRuleRow {
    const char* name;
    FillRule rule;
    bool overlapFilled;
};

class CanvasFillRuleTest : public testing::TestWithParam<FillRuleRow> {};

TEST_P(CanvasFillRuleTest, OverlappingSubpathsFollowTheRule) {
    Fixture f(40, 20);
    CanvasPath path;
    // The rectangles span x 0 to 20 and 10 to 30 and run in the same direction, so the strip from
    // 10 to 20 has winding number 2. That is non-zero and gets filled, but it is also even, so the
    // even-odd rule leaves a hole at x = 15.
    path.addRect({0, 0, 20, 20}).addRect({10, 0, 20, 20});
    f.canvas.fill(path, kRed, GetParam().rule);
    f.canvas.flush();
    EXPECT_EQ(pixelFromBottom(f.image, 5, 10), kOpaqueRed);
    EXPECT_EQ(pixelFromBottom(f.image, 25, 10), kOpaqueRed);
    EXPECT_EQ(pixelFromBottom(f.image, 15, 10), GetParam().overlapFilled ? kOpaqueRed : kTransparent);
    EXPECT_EQ(pixelFromBottom(f.image, 35, 10), kTransparent);
}

INSTANTIATE_TEST_SUITE_P(Rules, CanvasFillRuleTest,
                         testing::Values(FillRuleRow{"nonZero", FillRule::nonZero, true},
                                         FillRuleRow{"evenOdd", FillRule::evenOdd, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasFill, RoundedRectangleLeavesItsCornersOpen) {
    Fixture f(120, 80);
    // The shape spans x 10 to 110 and y 10 to 70, and with radius 30 the two left arcs meet at y =
    // 40. The bottom-left arc is centred on (40, 40): the middle of pixel (11, 11) is about 40.3
    // away and stays open, while that of (20, 20) is about 27.6 away and is filled.
    f.canvas.fill(CanvasPath().addRoundedRect({10, 10, 100, 60}, 30), kRed);
    f.canvas.flush();
    EXPECT_EQ(pixelFromBottom(f.image, 11, 11), kTransparent);     // outside the bottom-left arc
    EXPECT_EQ(pixelFromBottom(f.image, 108, 68), kTransparent);    // outside the top-right arc
    EXPECT_EQ(pixelFromBottom(f.image, 60, 11), kOpaqueRed);       // straight bottom edge
    EXPECT_EQ(pixelFromBottom(f.image, 11, 40), kOpaqueRed);       // left edge at the middle
    EXPECT_EQ(pixelFromBottom(f.image, 20, 20), kOpaqueRed);       // inside the arc
    EXPECT_EQ(pixelFromBottom(f.image, 60, 75), kTransparent);     // above
}

TEST(CanvasStroke, LinesAreCentredOnTheirPathWithButtEnds) {
    Fixture f(100, 100);
    CanvasPath lines;
    // The second moveTo must start a separate subpath. A line joining (90, 50) to (10, 20) would
    // pass through (50, 35), which is why y = 35 is among the rows expected to be empty.
    lines.moveTo({10, 50}).lineTo({90, 50}).moveTo({10, 20}).lineTo({90, 20});
    // Width 2 around y = 50 covers 49 to 51, exactly the pixel rows 49 and 50, so no row is partly
    // covered. Butt ends stop at x = 10 and x = 90; caps reaching past the ends would colour
    // pixels 9 and 90.
    f.canvas.stroke(lines, kRed, 2);
    f.canvas.flush();
    for (int y : {49, 50, 19, 20}) EXPECT_EQ(pixelFromBottom(f.image, 50, y), kOpaqueRed) << "y " << y;
    for (int y : {48, 51, 35}) EXPECT_EQ(pixelFromBottom(f.image, 50, y), kTransparent) << "y " << y;
    EXPECT_EQ(pixelFromBottom(f.image, 9, 50), kTransparent);
    EXPECT_EQ(pixelFromBottom(f.image, 90, 50), kTransparent);
}

// ---------------------------------------------------------------------------

struct GradientRow {
    const char* name;
    bool extend;
    // Pixels to the right of the shared centre at (100, 100), with the circles at radii 20 and 80.
    // Keep it below 100, or the sample falls outside the 200-pixel image.
    double distance;
    bool painted;
};

class CanvasRadialGradientTest : public testing::TestWithParam<GradientRow> {};

TEST_P(CanvasRadialGradientTest, PaintsOnlyBetweenTheCirclesUnlessExtended) {
    const auto& row = GetParam();
    Fixture f(200, 200);
    // The black backdrop makes red zero wherever the gradient paints nothing. The weakest painted
    // red is at the end stop, 0.5 × 255 or about 128, so the threshold of 100 separates the two
    // outcomes.
    f.canvas.fillRect({0, 0, 200, 200}, {0, 0, 0, 1});
    const GradientStop stops[] = {{0, {1, 0, 0, 1}}, {1, {1, 0, 0, 0.5}}};
    f.canvas.drawRadialGradient({100, 100}, 20, {100, 100}, 80, stops, row.extend);
    f.canvas.flush();
    const Bgra pixel = pixelFromBottom(f.image, 100 + static_cast<int>(row.distance), 100);
    EXPECT_EQ(pixel[2] > 100, row.painted) << "red " << int(pixel[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, CanvasRadialGradientTest,
    testing::Values(GradientRow{"centreWithoutExtension", false, 0, false},
                    GradientRow{"insideStartCircle", false, 15, false},
                    GradientRow{"betweenCircles", false, 50, true}, GradientRow{"beyondEnd", false, 90, false},
                    GradientRow{"centreExtended", true, 0, true}, GradientRow{"beyondEndExtended", true, 90, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

struct ScalingRow {
    const char* name;
    ScalingQuality quality;
    // True when the filter mixes source pixels into grey, false when each result is a copy of one
    // source pixel.
    bool averages;
};

class CanvasScalingTest : public testing::TestWithParam<ScalingRow> {};

TEST_P(CanvasScalingTest, ShrinkingAFineCheckerboard) {
    // One-pixel black and white squares, shrunk eightfold: a smoothing filter
    // gives grey, nearest-pixel sampling keeps black or white.
    std::vector<std::uint8_t> rgba(64 * 64 * 4);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            std::uint8_t* p = rgba.data() + (y * 64 + x) * 4;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    auto checkerboard = CanvasImage::fromRGBA(rgba, 64, 64, true);
    ASSERT_TRUE(checkerboard);
    Fixture f(8, 8);
    f.canvas.drawImage(*checkerboard, {0, 0, 8, 8}, GetParam().quality);
    f.canvas.flush();
    // Each target pixel stands for an 8 × 8 block with 32 black and 32 white squares, averaging
    // 127.5, well within the 64 to 192 window. The outermost ring is skipped so that a filter's
    // treatment of the picture's edge does not decide the result.
    for (int y = 1; y < 7; ++y) {
        for (int x = 1; x < 7; ++x) {
            const int grey = pixelFromBottom(f.image, x, y)[1];
            const bool isGrey = grey > 64 && grey < 192;
            EXPECT_EQ(isGrey, GetParam().averages) << x << "," << y << " = " << grey;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Qualities, CanvasScalingTest,
                         testing::Values(ScalingRow{"none", ScalingQuality::none, false},
                                         ScalingRow{"medium", ScalingQuality::medium, true},
                                         ScalingRow{"high", ScalingQuality::high, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(CanvasRobustness, RejectedValuesLeaveTheCanvasUsable) {
    Fixture f(10, 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN coordinate, a NaN path point, a negative radius and an empty target rectangle follow
    // one another on the same canvas. The opaque fill at the end then has to work normally, so a
    // bad call may not leave the canvas in a failed state.
    f.canvas.fillRect({nan, 0, 5, 5}, kRed);
    f.canvas.stroke(CanvasPath().moveTo({0, 0}).lineTo({10, nan}), kRed, 2);
    const GradientStop stops[] = {{0, kRed}};
    f.canvas.drawRadialGradient({5, 5}, -1, {5, 5}, 4, stops);
    f.canvas.drawImage(CanvasImage(2, 2), {0, 0, 0, 10});
    f.canvas.fillRect({0, 0, 10, 10}, kRed);
    f.canvas.flush();
    EXPECT_EQ(f.image.pixelBGRA(5, 5), kOpaqueRed);
}

struct WrapRow {
    const char* name;
    bool memory;
    int width;
    int height;
    // A row needs at least width × 4 bytes: at width 10, 40 is tight, 64 adds padding and 36 is
    // too short. The value 42 is long enough but not a multiple of the 4-byte pixel, so it is
    // refused as well.
    std::ptrdiff_t bytesPerRow;
    bool accepted;
};

class CanvasWrapTest : public testing::TestWithParam<WrapRow> {};

TEST_P(CanvasWrapTest, OnlyDrawableLayoutsAreWrapped) {
    const auto& row = GetParam();
    // 65536 bytes are ample for the accepted layouts, the largest needing 10 × 64 = 640. The
    // tooWide row would need 160000, so that case relies on wrap refusing it and nothing being
    // drawn.
    std::vector<std::uint8_t> memory(64 * 1024);
    auto canvas = Canvas::wrap(row.memory ? memory.data() : nullptr, row.width, row.height, row.bytesPerRow);
    EXPECT_EQ(canvas.has_value(), row.accepted);
    if (canvas) {
        canvas->fillRect({0, 0, 1, 1}, kRed);
        canvas->flush();
        // Bottom-left pixel lives on the last row, bytesPerRow apart from the first.
        const std::uint8_t* last = memory.data() + (row.height - 1) * row.bytesPerRow;
        EXPECT_EQ(last[2], 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CanvasWrapTest,
                         testing::Values(WrapRow{"paddedRows", true, 10, 10, 64, true},
                                         WrapRow{"tightRows", true, 10, 10, 40, true},
                                         WrapRow{"noMemory", false, 10, 10, 40, false},
                                         WrapRow{"rowsTooShort", true, 10, 10, 36, false},
                                         WrapRow{"unalignedRows", true, 10, 10, 42, false},
                                         WrapRow{"zeroWidth", true, 0, 10, 40, false},
                                         WrapRow{"tooWide", true, 40000, 1, 160000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasRadialGradient, SharedCentreMatchesTheGeneralTwoCircleGradient) {
    // A glow with one centre takes a shortcut; it must look like the general
    // case with the end circle nudged off centre by a hair.
    const GradientStop stops[] = {{0, {0.08, 0.88, 0.78, 0.52}}, {0.4, {0.9, 0.2, 0.1, 0.8}},
                                  {1, {0.04, 0.07, 0.12, 0}}};
    // The centre's y of 120.5 is not halfway up the 200-pixel canvas, so a shortcut that
    // mishandled the vertical flip would show up under one of the two origins.
    for (CanvasOrigin origin : {CanvasOrigin::bottomLeft, CanvasOrigin::topLeft}) {
        Fixture shared(300, 200, origin), general(300, 200, origin);
        for (Fixture* f : {&shared, &general}) f->canvas.fillRect({0, 0, 300, 200}, {0.04, 0.06, 0.1, 1});
        shared.canvas.drawRadialGradient({110.25, 120.5}, 12, {110.25, 120.5}, 160, stops);
        general.canvas.drawRadialGradient({110.25, 120.5}, 12, {110.25 + 1e-9, 120.5}, 160, stops);
        shared.canvas.flush();
        general.canvas.flush();
        int worst = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const auto a = shared.image.pixelBGRA(x, y);
                const auto b = general.image.pixelBGRA(x, y);
                // The bytes are promoted to int before subtracting, so a negative difference does
                // not wrap round. The largest difference over all pixels and channels is kept, and
                // 2 steps out of 255 are allowed for rounding.
                for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
            }
        }
        EXPECT_LE(worst, 2);
    }
}
