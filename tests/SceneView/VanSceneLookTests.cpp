// The look of the full-quality van frame held against reference renders
// (tests/data/van-look/, made by the renderer as it was before its CPU
// rasteriser savings): the scene camera and two orbit angles, with and
// without clouds. Small differences from changed shading order are allowed;
// a region that visibly changes is not.
//
// ORVANE_LOOK_WRITE=DIR writes each render as DIR/<row>.png, to remake the
// references or to look at a change side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Platform/Image/PngFile.h"
#include "Trailwick3D/TrailwickSceneView.h"
#include "tests/Render/HeadlessGlTest.h"

using namespace orvane;
using namespace orvane::platform;
using trailwick::SceneResources;
using trailwick::TrailwickSceneView;
using trailwick::TrailwickStore;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 340;
constexpr int kTile = 32;
// In 8-bit levels, averaged over R, G and B.
constexpr double kMostMeanDifference = 1.0;
constexpr double kMostTileDifference = 3.0;

struct LookRow {
    const char* name;
    Float2 orbitDragPixels;  // zero: the scene camera
    bool clouds;
};

const LookRow kRows[] = {
    {"scene_camera", {0, 0}, false},
    {"scene_camera_clouds", {0, 0}, true},
    {"orbit_left", {-220, 0}, false},
    {"orbit_left_clouds", {-220, 0}, true},
    {"orbit_high_right", {160, 70}, false},
    {"orbit_high_right_clouds", {160, 70}, true},
};

struct Difference {
    double mean = 0;
    double worstTile = 0;
    int worstTileX = 0, worstTileY = 0;
};

Difference compare(const RgbaImage& a, const RgbaImage& b) {
    Difference result;
    double total = 0;
    for (int ty = 0; ty < kHeight; ty += kTile) {
        for (int tx = 0; tx < kWidth; tx += kTile) {
            double tile = 0;
            const int w = std::min(kTile, kWidth - tx), h = std::min(kTile, kHeight - ty);
            for (int y = ty; y < ty + h; ++y) {
                for (int x = tx; x < tx + w; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
                    for (int c = 0; c < 3; ++c) tile += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
                }
            }
            total += tile;
            tile /= 3.0 * w * h;
            if (tile > result.worstTile) result = {0, tile, tx, ty};
        }
    }
    result.mean = total / (3.0 * kWidth * kHeight);
    return result;
}

class VanSceneLook : public orvane::testing::HeadlessGlTest, public ::testing::WithParamInterface<LookRow> {
protected:
    void SetUp() override {
        HeadlessGlTest::SetUp();
        if (HasFatalFailure()) return;
        if (GetParam().clouds) store_.toggleClouds();
        // The bed, the sag and the clouds' drift where a few seconds leave them.
        for (int i = 0; i < 300; ++i) store_.step(1.0f / 60);
        TrailwickSceneView sceneView(store_);
        TrailwickSceneView::Context context{sceneView.makeCoordinator(SceneResources::standard(), queue_)};
        view_ = sceneView.makeSCNView(context);
        context.coordinator->syncVisuals();
        // The store stands still while the frames are drawn.
        view_->delegate.reset();
    }
    void TearDown() override { view_.reset(); }

    RgbaImage render() {
        const Float2 drag = GetParam().orbitDragPixels;
        if (drag != Float2(0)) {
            // One frame first so the view knows its size for the drag.
            EXPECT_TRUE(view_->drawFrame(1, kWidth, kHeight));
            const Float2 start{kWidth * 0.5f, kHeight * 0.5f};
            view_->mouseDown(MouseButton::left, start, {});
            view_->mouseMoved(start + drag);
            view_->mouseUp(MouseButton::left);
        }
        EXPECT_TRUE(view_->drawFrame(2, kWidth, kHeight));
        return view_->snapshot();
    }

    MainQueue queue_{[] { return MainQueue::Clock::time_point{}; }};
    TrailwickStore store_;
    std::unique_ptr<SceneView> view_;
};

}  // namespace

TEST_P(VanSceneLook, FullQualityFrameLooksAsTheReference) {
    const RgbaImage now = render();
    ASSERT_EQ(now.width, kWidth);
    ASSERT_EQ(now.height, kHeight);
    const std::string file = std::string(GetParam().name) + ".png";
    if (const char* dir = std::getenv("ORVANE_LOOK_WRITE")) {
        std::string error;
        EXPECT_TRUE(writePng(now, std::filesystem::path(dir) / file, &error)) << error;
    }
    const std::optional<RgbaImage> reference = readPng(std::filesystem::path(ORVANE_TESTDATA_DIR) / "van-look" / file);
    ASSERT_TRUE(reference.has_value()) << file;
    ASSERT_EQ(reference->width, kWidth);
    ASSERT_EQ(reference->height, kHeight);

    const Difference d = compare(now, *reference);
    EXPECT_LE(d.mean, kMostMeanDifference);
    EXPECT_LE(d.worstTile, kMostTileDifference)
        << "worst " << kTile << " px tile at " << d.worstTileX << "," << d.worstTileY;
    RecordProperty("meanDifference", std::to_string(d.mean));
    RecordProperty("worstTileDifference", std::to_string(d.worstTile));
    std::printf("%s: mean %.3f, worst tile %.3f at %d,%d\n", GetParam().name, d.mean, d.worstTile, d.worstTileX,
                d.worstTileY);
}

INSTANTIATE_TEST_SUITE_P(Views, VanSceneLook, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<LookRow>& row) { return std::string(row.param.name); });
