#pragma once
// Where a point of the plan is drawn in the app's window at start: the
// app's own scene, built here without drawing (the same store settled as the
// window's is, the same plan), seen from its camera or from the top view's.
// For the real-window tests and the benchmark, which point at parts.

#include <memory>

#include "Platform/Core/MainQueue.h"
#include "Trailwick3D/PlanScene/PlanSceneFrame.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"
#include "Trailwick3D/TrailwickSceneView.h"

namespace plan_scene_test {

class ScenePoints {
public:
    /// A window of `width` × `height` points showing `plan`.
    ScenePoints(trailwick::plan::BuildPlan plan, const trailwick::plan::PartsCatalog& catalog, float width,
                float height, bool topView = false)
        : width_(width), height_(height), session_(catalog, std::nullopt, std::move(plan)) {
        // The window's store a few seconds after it opens.
        for (int i = 0; i < 600; ++i) store_.step(1.0f / 60);
        session_.setPlanMode(true);
        session_.setTopView(topView);
        trailwick::TrailwickSceneView sceneView(store_, &session_);
        context_.coordinator = sceneView.makeCoordinator(trailwick::SceneResources::standard(), queue_);
        view_ = sceneView.makeSCNView(context_);
        context_.coordinator->syncVisuals();
    }

    /// The window point (from its top-left) where the plan's `p` is drawn.
    orvane::Float2 windowPoint(trailwick::plan::Vec3 p) const {
        const auto& eye = view_->pointOfView;
        const auto& camera = *eye->camera;
        const orvane::Float4x4 projection =
            glm::perspective(glm::radians(camera.fieldOfViewDeg), width_ / height_, camera.zNear, camera.zFar);
        const orvane::Float4 world = context_.coordinator->vanChassisRoot()->worldTransform() *
                                     orvane::Float4(trailwick::plan_scene::toScene(p), 1);
        const orvane::Float4 clip = projection * glm::inverse(eye->worldTransform()) * world;
        const orvane::Float2 ndc = orvane::Float2(clip) / clip.w;
        return {(ndc.x + 1) / 2 * width_, (1 - ndc.y) / 2 * height_};
    }
    const trailwick::plan::PlanSession& session() const { return session_; }

private:
    float width_, height_;
    trailwick::TrailwickStore store_;
    trailwick::plan::PlanSession session_;
    orvane::platform::MainQueue queue_;
    trailwick::TrailwickSceneView::Context context_;
    std::unique_ptr<orvane::platform::SceneView> view_;
};

}  // namespace plan_scene_test
