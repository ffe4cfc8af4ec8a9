// The van scene with the plan session: with plan mode off it draws exactly
// the picture of a view without a plan; in plan mode it draws the plan and
// looks down from above in the top view; and the ray the pointer casts
// through a part's picture runs through that part, from either camera.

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
