// The van scene with the plan session: with plan mode off it draws exactly
// the picture of a view without a plan; in plan mode it draws the plan and
// looks down from above in the top view; the ray the pointer casts through a
// part's picture runs through that part, from either camera, so a press
// there takes the part while a press on the sky is left to the camera; and
// a plan at rest is not drawn again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "PlanTestSupport.h"
#include "Platform/Render/SceneRenderer.h"
#include "Trailwick3D/PlanScene/PlanSceneFrame.h"
#include "Trailwick3D/PlanScene/PlanSceneNodes.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"
#include "Trailwick3D/TrailwickSceneView.h"
#include "tests/Render/HeadlessGlTest.h"

using namespace orvane;
using namespace orvane::platform;
using trailwick::SceneResources;
using trailwick::TrailwickSceneView;
using trailwick::TrailwickStore;
namespace tp = trailwick::plan;
namespace ps = trailwick::plan_scene;
using ui_kind = orvane::platform::ui::PointerEvent::Kind;

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 255;

int mostDifferent(const RgbaImage& a, const RgbaImage& b) {
    if (a.width != b.width || a.height != b.height) return 255;
    int most = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
    return most;
}

class PlanSceneGpu : public orvane::testing::HeadlessGlTest {
protected:
    void SetUp() override {
        HeadlessGlTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        session_ = std::make_unique<tp::PlanSession>(plan_test::shippedCatalog(),
                                                     plan_test::sourceResources().loadWireTables(error),
                                                     plan_test::defaultPlan());
        view_ = make(session_.get(), coordinator_);
    }
    void TearDown() override {
        view_.reset();
        plainView_.reset();
    }
    std::unique_ptr<SceneView> make(tp::PlanSession* plan, std::shared_ptr<TrailwickSceneView::Coordinator>& out) {
        TrailwickSceneView sceneView(store_, plan);
        TrailwickSceneView::Context context{sceneView.makeCoordinator(SceneResources::standard(), queue_)};
        auto view = sceneView.makeSCNView(context);
        out = context.coordinator;
        return view;
    }
    /// Draws the view's next picture; the store is not stepped (the posted
    /// steps are left in the queue), so two views show the same van.
    RgbaImage draw(SceneView& view) {
        time_ += 1.0 / 60;
        EXPECT_TRUE(view.drawFrame(time_, kWidth, kHeight));
        return view.snapshot();
    }
    /// Where the plan's point `p` is drawn, in pixels from the top-left.
    Float2 pixelOf(tp::Vec3 p) const {
        const NodeHandle& eye = view_->pointOfView;
        const Camera& camera = *eye->camera;
        const Float4x4 projection = glm::perspective(glm::radians(camera.fieldOfViewDeg),
                                                     float(kWidth) / float(kHeight), camera.zNear, camera.zFar);
        const Float4 world = coordinator_->vanChassisRoot()->worldTransform() * Float4(ps::toScene(p), 1);
        const Float4 clip = projection * glm::inverse(eye->worldTransform()) * world;
        const Float2 ndc = Float2(clip) / clip.w;
        return {(ndc.x + 1) / 2 * kWidth, (1 - ndc.y) / 2 * kHeight};
    }
    void expectRayThroughEachBox() {
        const auto& parts = session_->plan().parts;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(parts[i].partId);
            const Float2 pixel = pixelOf(parts[i].positionM);
            const auto ray = coordinator_->planRayAt(pixel, {kWidth, kHeight});
            ASSERT_TRUE(ray);
            EXPECT_TRUE(ps::hitBox(*ray, parts[i].boxM())) << "at pixel " << pixel.x << ", " << pixel.y;
        }
    }

    MainQueue queue_{[] { return MainQueue::Clock::time_point{}; }};
    TrailwickStore store_;
    std::unique_ptr<tp::PlanSession> session_;
    std::shared_ptr<TrailwickSceneView::Coordinator> coordinator_, plainCoordinator_;
    std::unique_ptr<SceneView> view_, plainView_;
    double time_ = 0;
};

}  // namespace

TEST_F(PlanSceneGpu, WithPlanModeOffThePictureIsTheOneOfAViewWithoutAPlan) {
    plainView_ = make(nullptr, plainCoordinator_);
    const RgbaImage plain = draw(*plainView_);
    EXPECT_EQ(mostDifferent(draw(*view_), plain), 0);

    // On and off again: the same picture once more.
    session_->setPlanMode(true);
    coordinator_->syncVisuals();
    const RgbaImage planned = draw(*view_);
    EXPECT_GT(mostDifferent(planned, plain), 40) << "plan mode draws the plan";
    session_->setPlanMode(false);
    coordinator_->syncVisuals();
    EXPECT_EQ(mostDifferent(draw(*view_), plain), 0);
}

TEST_F(PlanSceneGpu, TheTopViewLooksDownAndTheSceneCameraComesBack) {
    session_->setPlanMode(true);
    session_->setTopView(true);
    coordinator_->syncVisuals();
    EXPECT_EQ(view_->pointOfView, coordinator_->topCamera());
    const Float3 forward = -Float3(view_->pointOfView->worldTransform()[2]);
    EXPECT_LT(forward.y, -0.999f) << "straight down";
    const RgbaImage above = draw(*view_);
    session_->setTopView(false);
    coordinator_->syncVisuals();
    EXPECT_EQ(view_->pointOfView, coordinator_->sceneCamera());
    EXPECT_GT(mostDifferent(draw(*view_), above), 40);
}

TEST_F(PlanSceneGpu, ARayThroughAPartsPictureRunsThroughThatPart) {
    session_->setPlanMode(true);
    coordinator_->syncVisuals();
    draw(*view_);
    {
        SCOPED_TRACE("the scene camera");
        expectRayThroughEachBox();
    }
    session_->setTopView(true);
    coordinator_->syncVisuals();
    draw(*view_);
    {
        SCOPED_TRACE("from above");
        expectRayThroughEachBox();
    }
    // With the van sunk and pitched under a heavier load, the ray follows the body.
    store_.setWaterTankGallons(45);
    for (int i = 0; i < 240; ++i) store_.step(1.0f / 60);
    coordinator_->syncVisuals();
    ASSERT_NE(coordinator_->vanChassisRoot()->position.y, 0.0f);
    expectRayThroughEachBox();
}

TEST_F(PlanSceneGpu, APlanAtRestIsNotDrawnAgainAndEachEditIsDrawnOnce) {
    // Settled, as the window is a few seconds after it opens.
    for (int i = 0; i < 600; ++i) store_.step(1.0f / 60);
    session_->setPlanMode(true);
    // A part on another, so that a model is tinted every frame.
    std::size_t fridge = 0, galley = 0;
    const auto& parts = session_->plan().parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].partId == "fridge-12v-65l") fridge = i;
        if (parts[i].partId == "galley-run-1200") galley = i;
    }
    ASSERT_TRUE(session_->movePart(fridge, parts[galley].positionM));
    auto frame = [this] {
        time_ += 1.0 / 60;
        EXPECT_TRUE(view_->drawFrame(time_, kWidth, kHeight));
        queue_.drain();  // the store's step, and the plan's nodes after it
        return view_->redrewLastFrame();
    };
    int frames = 0;
    while (!view_->isPictureAtRest() && frames < 600) {
        frame();
        ++frames;
    }
    ASSERT_LT(frames, 600);
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(frame()) << "frame " << i << ": nothing changed";

    session_->select(fridge);
    coordinator_->syncVisuals();  // as the host's update does after the event
    EXPECT_TRUE(frame()) << "the outline is drawn at the next frame";
    const std::uint64_t revision = session_->revision();
    int redrawn = 0;
    for (int i = 0; i < 30; ++i) redrawn += frame() ? 1 : 0;
    EXPECT_EQ(session_->revision(), revision);
    EXPECT_LE(redrawn, 1) << "then at most the full-quality picture once it rests";
}

TEST_F(PlanSceneGpu, APressOnAPartsPictureTakesItAndAPressOnTheSkyIsTheCamerasOrbit) {
    session_->setPlanMode(true);
    coordinator_->syncVisuals();
    draw(*view_);
    const auto& parts = session_->plan().parts;
    std::size_t tank = 0;
    while (tank < parts.size() && parts[tank].partId != "fresh-tank-45gal") ++tank;
    ASSERT_LT(tank, parts.size());
    // Its side that faces the camera.
    const auto box = parts[tank].boxM();
    const tp::Vec3 grip{parts[tank].positionM.x, box.max.y - 0.01, parts[tank].positionM.z};
    auto event = [](ui_kind kind) {
        orvane::platform::ui::PointerEvent e;
        e.kind = kind;
        return e;
    };
    const Float2 size{kWidth, kHeight};
    EXPECT_TRUE(coordinator_->pointer(event(ui_kind::down), pixelOf(grip), size));
    EXPECT_EQ(session_->selection(), std::optional<std::size_t>(tank));
    // At this small size a few centimetres are less than the few pixels a
    // press moves before it is a drag: the second move is one.
    const tp::Vec3 to{grip.x + 0.22, grip.y, grip.z};
    EXPECT_TRUE(coordinator_->pointer(event(ui_kind::move), pixelOf({grip.x + 0.02, grip.y, grip.z}), size));
    EXPECT_TRUE(coordinator_->pointer(event(ui_kind::move), pixelOf(to), size));
    EXPECT_TRUE(coordinator_->pointer(event(ui_kind::up), pixelOf(to), size));
    EXPECT_GT(session_->plan().parts[tank].positionM.x, plan_test::defaultPlan().parts[tank].positionM.x + 0.1)
        << "moved rearward with the pointer";

    EXPECT_FALSE(coordinator_->pointer(event(ui_kind::down), {kWidth * 0.5f, 4}, size)) << "the sky: an orbit";
    EXPECT_FALSE(coordinator_->pointer(event(ui_kind::up), {kWidth * 0.5f, 4}, size));
    EXPECT_EQ(session_->selection(), std::optional<std::size_t>(tank)) << "a click on the sky keeps the selection";
}
