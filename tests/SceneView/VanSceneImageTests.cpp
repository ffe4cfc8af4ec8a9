// Headless renders of the van scene, checked on regions and differences so
// that real faults (blank frames, missing sky, flat ground, clouds or bed
// not following the store) show without pixel-exact goldens.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "Platform/Usd/ModelBounds.h"
#include "Trailwick3D/TrailwickSceneView.h"
#include "tests/Render/HeadlessGlTest.h"

using namespace orvane;
using namespace orvane::platform;
using trailwick::SceneResources;
using trailwick::TrailwickSceneView;
using trailwick::TrailwickStore;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 226;

struct Lum {
    double mean = 0, stdev = 0;
};

int channel(const RgbaImage& image, int x, int y, int c) {
    return image.rgba[static_cast<std::size_t>((static_cast<std::int64_t>(y) * image.width + x) * 4 + c)];
}
double luma(const RgbaImage& image, int x, int y) {
    return 0.299 * channel(image, x, y, 0) + 0.587 * channel(image, x, y, 1) + 0.114 * channel(image, x, y, 2);
}
Lum lumaStats(const RgbaImage& image, int x0, int y0, int w, int h) {
    double sum = 0, squares = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const double l = luma(image, x, y);
            sum += l;
            squares += l * l;
        }
    }
    const double n = static_cast<double>(w) * h;
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}
// Mean over a block of the largest channel difference between two images.
double meanDifference(const RgbaImage& a, const RgbaImage& b, int x0, int y0, int w, int h) {
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(channel(a, x, y, c) - channel(b, x, y, c)));
            sum += d;
        }
    }
    return sum / (static_cast<double>(w) * h);
}

class VanSceneImages : public orvane::testing::HeadlessGlTest {
protected:
    void SetUp() override {
        HeadlessGlTest::SetUp();
        if (HasFatalFailure()) return;
        TrailwickSceneView sceneView(store_);
        SceneResources resources{"/nonexistent", {}};
        TrailwickSceneView::Context context{sceneView.makeCoordinator(resources, queue_)};
        view_ = sceneView.makeSCNView(context);
        coordinator_ = context.coordinator;
    }
    void TearDown() override { view_.reset(); }

    RgbaImage render() {
        EXPECT_TRUE(view_->drawFrame(++time_, kWidth, kHeight));
        queue_.drain();
        return view_->snapshot();
    }
    // Lets the store's springs settle and puts the result on the nodes.
    void settle() {
        for (int i = 0; i < 400; ++i) store_.step(1.0f / 60);
        coordinator_->syncVisuals();
    }
    // Where a world point lands in the frame (pixels from the top-left).
    glm::ivec2 project(Float3 world) const {
        const Float4x4 view = glm::inverse(view_->pointOfView->worldTransform());
        const Float4x4 projection =
            glm::perspective(glm::radians(46.0f), float(kWidth) / float(kHeight), 0.1f, 140.0f);
        const Float3 p = glm::project(world, view, projection, Float4(0, 0, kWidth, kHeight));
        return {static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y)};
    }

    MainQueue queue_{[] { return MainQueue::Clock::time_point{}; }};
    TrailwickStore store_;
    std::shared_ptr<TrailwickSceneView::Coordinator> coordinator_;
    std::unique_ptr<SceneView> view_;
    double time_ = 0;
};


}  // namespace

TEST_F(VanSceneImages, FrameIsNotBlankAndTheSkyFillsTheTopRows) {
    const RgbaImage image = render();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    EXPECT_GT(lumaStats(image, 0, 0, kWidth, kHeight).stdev, 10);
    // The scene background (0.2, 0.34, 0.5) across the top rows.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_NEAR(channel(image, x, y, 0), 51, 2) << x << "," << y;
            ASSERT_NEAR(channel(image, x, y, 1), 87, 2) << x << "," << y;
            ASSERT_NEAR(channel(image, x, y, 2), 128, 2) << x << "," << y;
        }
    }
    // The ground is lit: brighter than black, not the sky colour.
    const Lum ground = lumaStats(image, 100, kHeight - 20, 120, 16);
    EXPECT_GT(ground.mean, 25);
}

TEST_F(VanSceneImages, GroundShowsTheConcreteTexture) {
    const RgbaImage textured = render();
    // The same ground with plain slots: what is left is lighting alone.
    const NodeHandle ground = view_->scene->rootNode()->childNodes()[4];
    Material& concrete = *ground->geometry->firstMaterial();
    concrete.diffuse.setColor({0.55f, 0.54f, 0.53f, 1});
    concrete.normal.clear();
    concrete.roughness.setNumber(0.8f);
    concrete.shaderModifiers.clear();
    const RgbaImage plain = render();

    const Lum withTexture = lumaStats(textured, 40, kHeight - 40, 240, 36);
    const Lum without = lumaStats(plain, 40, kHeight - 40, 240, 36);
    EXPECT_GT(withTexture.stdev, 2 * without.stdev + 1.0)
        << "textured " << withTexture.stdev << " plain " << without.stdev;
}

TEST_F(VanSceneImages, CloudsChangeTheUpperPartOfTheFrame) {
    const RgbaImage clear = render();
    store_.toggleClouds();
    coordinator_->syncVisuals();
    const RgbaImage cloudy = render();
    int changed = 0;
    for (int y = 0; y < kHeight / 2; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(channel(clear, x, y, c) - channel(cloudy, x, y, c)));
            changed += d > 40 ? 1 : 0;
        }
    }
    EXPECT_GT(changed, kWidth * kHeight / 2 / 20) << "cloud puffs cover at least 5 % of the upper half";
}

TEST_F(VanSceneImages, LoweringTheBedChangesTheRegionWhereItStands) {
    store_.toggleMurphyBed();  // up
    settle();
    const RgbaImage up = render();
    store_.toggleMurphyBed();  // down again
    settle();
    const RgbaImage down = render();

    // The middle of the upright bed, in the chassis's frame.
    const Float4x4 chassis = coordinator_->vanChassisRoot()->worldTransform();
    const glm::ivec2 bed = project(Float3(chassis * Float4(-0.84f, 1.05f + 0.78f, 1.32f, 1)));
    ASSERT_GT(bed.x, 10);
    ASSERT_LT(bed.x, kWidth - 10);
    ASSERT_GT(bed.y, 10);
    ASSERT_LT(bed.y, kHeight - 10);
    EXPECT_GT(meanDifference(up, down, bed.x - 4, bed.y - 4, 9, 9), 20);
    // The ground in front of the camera and the sky do not change.
    EXPECT_LT(meanDifference(up, down, 40, kHeight - 16, 240, 12), 1.0);
    EXPECT_LT(meanDifference(up, down, 0, 0, kWidth, 6), 0.5);
}

TEST_F(VanSceneImages, TheStowedBedStaysUnderTheRoof) {
    // The van with its own shell, the bed stowed upright and painted a colour
    // nothing else has. Seen from the scene camera no bed shows on the roof;
    // seen along the roof from its own height no bed rises above it.
    TrailwickSceneView sceneView(store_);
    TrailwickSceneView::Context context{sceneView.makeCoordinator(SceneResources::standard(), queue_)};
    view_ = sceneView.makeSCNView(context);
    coordinator_ = context.coordinator;
    ASSERT_EQ(coordinator_->vanChassisRoot()->childNodes().size(), 5u) << "shell, galley and rack loaded";
    const auto shellBounds = modelBounds(*coordinator_->vanChassisRoot()->childNodes()[0]);
    ASSERT_TRUE(shellBounds);
    const float roof = shellBounds->upper.y;  // the roof's top, in the chassis's frame
    store_.toggleMurphyBed();  // stowed
    settle();
    for (const NodeHandle& part : coordinator_->murphyBedPivot()->childNodes()) {
        Material& m = *part->geometry->firstMaterial();
        m.diffuse.setColor({1, 0, 1, 1});
        m.emission.setColor({1, 0, 1, 1});
    }
    auto isBed = [](const RgbaImage& image, int x, int y) {
        return channel(image, x, y, 0) > 170 && channel(image, x, y, 1) < 100 && channel(image, x, y, 2) > 170;
    };

    // From the scene camera: the roof's top face, projected, holds no bed.
    const Float4x4 chassis = coordinator_->vanChassisRoot()->worldTransform();
    const glm::ivec2 quad[] = {project(Float3(chassis * Float4(-0.9f, roof, -1.8f, 1))),
                               project(Float3(chassis * Float4(0.9f, roof, -1.8f, 1))),
                               project(Float3(chassis * Float4(0.9f, roof, 2.35f, 1))),
                               project(Float3(chassis * Float4(-0.9f, roof, 2.35f, 1)))};
    auto insideQuad = [&](int x, int y) {
        int left = 0, right = 0;
        for (int i = 0; i < 4; ++i) {
            const glm::ivec2 a = quad[i], b = quad[(i + 1) % 4];
            const int side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            left += side < 0;
            right += side > 0;
        }
        return left == 0 || right == 0;
    };
    const RgbaImage fromScene = render();
    int onRoof = 0, seen = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!isBed(fromScene, x, y)) continue;
            ++seen;
            onRoof += insideQuad(x, y);
        }
    }
    EXPECT_GT(seen, 20) << "the stowed bed shows through the open side";
    EXPECT_EQ(onRoof, 0) << "bed pixels on the roof";

    // Along the roof from behind, the eye level with the roof's top: the
    // horizon row is the roof line, and nothing of the bed is above it.
    const Float3 roofTop(chassis * Float4(0, roof, 0, 1));
    view_->pointOfView->position = {roofTop.x, roofTop.y, 14};
    view_->pointOfView->look({roofTop.x, roofTop.y, -10});
    const RgbaImage alongRoof = render();
    int above = 0;
    for (int y = 0; y < kHeight / 2 - 1; ++y) {
        for (int x = 0; x < kWidth; ++x) above += isBed(alongRoof, x, y);
    }
    EXPECT_EQ(above, 0) << "bed pixels above the roof line";
}
