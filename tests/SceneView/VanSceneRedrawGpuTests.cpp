// The van scene drawn only when its picture changes, and at lower cost while
// it moves: the frame callback still steps the store every frame, every
// change the store makes to the picture is drawn, and once the camera
// rests the picture is the full-quality one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Render/SceneRenderer.h"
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
constexpr double kFrame = 1.0 / 60.0;

struct Difference {
    double mean = 0;  // of the largest channel difference per pixel
    int most = 0;
};

Difference difference(const RgbaImage& a, const RgbaImage& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) return {255, 255};
    double sum = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int pixel = 0;
        for (std::size_t c = 0; c < 3; ++c) pixel = std::max(pixel, std::abs(a.rgba[i + c] - b.rgba[i + c]));
        sum += pixel;
        d.most = std::max(d.most, pixel);
    }
    d.mean = sum / static_cast<double>(a.rgba.size() / 4);
    return d;
}

class VanSceneRedraw : public orvane::testing::HeadlessGlTest {
protected:
    void SetUp() override {
        HeadlessGlTest::SetUp();
        if (HasFatalFailure()) return;
        // Settled, as the window is a few seconds after it opens.
        for (int i = 0; i < 600; ++i) store_.step(1.0f / 60);
        TrailwickSceneView sceneView(store_);
        SceneResources resources{"/nonexistent", {}};
        TrailwickSceneView::Context context{sceneView.makeCoordinator(resources, queue_)};
        view_ = sceneView.makeSCNView(context);
        coordinator_ = context.coordinator;
    }
    void TearDown() override { view_.reset(); }

    /// One frame of the app: the view's frame, then the posted store step.
    /// True when the picture was drawn again.
    bool frame() {
        time_ += kFrame;
        EXPECT_TRUE(view_->drawFrame(time_, kWidth, kHeight));
        queue_.drain();
        return view_->redrewLastFrame();
    }
    /// Frames until the picture is at rest at full quality; how many.
    int untilAtRest(int most = 600) {
        int frames = 0;
        while (frames < most && !view_->isPictureAtRest()) {
            frame();
            ++frames;
        }
        return frames;
    }
    std::uint64_t drawn() const { return view_->renderer() ? view_->renderer()->frameCount() : 0; }

    MainQueue queue_{[] { return MainQueue::Clock::time_point{}; }};
    TrailwickStore store_;
    std::shared_ptr<TrailwickSceneView::Coordinator> coordinator_;
    std::unique_ptr<SceneView> view_;
    double time_ = 0;
};


}  // namespace

TEST_F(VanSceneRedraw, AStillSceneIsDrawnOnceWhileTheStoreStillStepsEveryFrame) {
    ASSERT_TRUE(frame()) << "the first frame is drawn";
    ASSERT_LT(untilAtRest(), 600);
    const std::uint64_t before = drawn();
    const float simTime = store_.simTime();
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(frame()) << "frame " << i;
    EXPECT_EQ(drawn(), before);
    EXPECT_NEAR(store_.simTime() - simTime, 30 * kFrame, 1e-3) << "the frame callback ran for every frame";
    EXPECT_NE(view_->blurredScene(), nullptr) << "the panels' blurred copy stays available";
}

TEST_F(VanSceneRedraw, EveryChangeTheStoreMakesToThePictureIsDrawn) {
    struct Row {
        const char* name;
        std::function<void(TrailwickStore&)> action;
    };
    const Row rows[] = {
        {"the bed folded up", [](TrailwickStore& s) { s.toggleMurphyBed(); }},
        {"the water tank cycled", [](TrailwickStore& s) { s.cycleWaterTank(); }},
        {"the tank filled", [](TrailwickStore& s) { s.setWaterTankGallons(45); }},
        {"the bed folded down", [](TrailwickStore& s) { s.toggleMurphyBed(); }},
    };
    frame();
    ASSERT_LT(untilAtRest(), 600);
    for (const Row& row : rows) {
        const RgbaImage before = view_->snapshot();
        row.action(store_);
        // A spring starts slowly: its first steps may move less than a
        // pixel. Within a few frames the change is drawn.
        int frames = 1;
        while (!frame() && frames < 30) ++frames;
        EXPECT_LT(frames, 30) << row.name;
        // Whatever settles afterwards is drawn too, and then it rests again.
        EXPECT_LT(untilAtRest(), 600) << row.name;
        EXPECT_GT(difference(before, view_->snapshot()).mean, 0.05) << row.name << ": the picture shows the change";
    }

    // Drifting clouds never rest: the picture follows them, a pixel at a
    // time (at this size about one frame in five).
    store_.toggleClouds();
    int redrawn = 0;
    for (int i = 0; i < 60; ++i) redrawn += frame() ? 1 : 0;
    EXPECT_GE(redrawn, 6) << "the drift is drawn as it moves";
    EXPECT_FALSE(view_->isPictureAtRest());
}

TEST_F(VanSceneRedraw, ADragIsDrawnAtLowerCostAndTheRestedPictureIsTheFullQualityOne) {
    view_->qualityAdaptation = QualityAdaptation::always;
    frame();
    ASSERT_LT(untilAtRest(), 600);
    const int fullSamples = view_->renderer()->samples();
    ASSERT_GT(fullSamples, 1);

    view_->mouseDown(MouseButton::left, {kWidth / 2.0f, kHeight / 2.0f}, {});
    for (int step = 1; step <= 12; ++step) {
        view_->mouseMoved({kWidth / 2.0f + 6.0f * static_cast<float>(step), kHeight / 2.0f + step});
        ASSERT_TRUE(frame()) << "every move of the drag is drawn";
        EXPECT_TRUE(view_->isPictureLowered());
        EXPECT_LT(view_->renderer()->width(), kWidth);
        EXPECT_LT(view_->renderer()->height(), kHeight);
        EXPECT_EQ(view_->renderer()->samples(), 1);
    }
    view_->mouseUp(MouseButton::left);
    const int restFrames = untilAtRest();
    EXPECT_LE(restFrames * kFrame, SceneView::kRestSeconds + 3 * kFrame) << "full quality as soon as it rests";
    EXPECT_FALSE(view_->isPictureLowered());
    EXPECT_EQ(view_->renderer()->width(), kWidth);
    EXPECT_EQ(view_->renderer()->samples(), fullSamples);
    const RgbaImage rested = view_->snapshot();

    // The same camera drawn at full quality without any adaptation.
    view_->qualityAdaptation = QualityAdaptation::never;
    view_->setNeedsDisplay();
    ASSERT_TRUE(frame());
    const Difference d = difference(rested, view_->snapshot());
    EXPECT_LT(d.mean, 0.1);
    EXPECT_LE(d.most, 3);
}

TEST_F(VanSceneRedraw, WithAdaptationOffADragKeepsFullQuality) {
    view_->qualityAdaptation = QualityAdaptation::never;
    frame();
    ASSERT_LT(untilAtRest(), 600);
    view_->mouseDown(MouseButton::left, {kWidth / 2.0f, kHeight / 2.0f}, {});
    for (int step = 1; step <= 4; ++step) {
        view_->mouseMoved({kWidth / 2.0f + 6.0f * static_cast<float>(step), kHeight / 2.0f});
        ASSERT_TRUE(frame());
        EXPECT_FALSE(view_->isPictureLowered());
        EXPECT_EQ(view_->renderer()->width(), kWidth);
        EXPECT_GT(view_->renderer()->samples(), 1);
    }
    view_->mouseUp(MouseButton::left);
}
