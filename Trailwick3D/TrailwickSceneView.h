#pragma once
// The full-window 3D view of the van build. `TrailwickSceneView` creates the
// 3D view; its `Coordinator` builds the scene once, owns the nodes that move
// and receives the renderer's per-frame callback, which hands one job per
// frame to the main queue to step the store and copy its state onto the
// nodes (the chassis sinks and pitches with the payload, the bed swings, the
// water gauge fills, the clouds drift).
//
// Given the plan the window edits, the view also shows it in plan mode (see
// PlanSceneNodes: the parts at true size, the selection, the checks, the
// wiring, the ghost, the top view) and lends the pointer's hands to it (see
// PlanPointerTool). Without a plan, or with plan mode off, it is the van
// scene alone, exactly.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Core/MainQueue.h"
#include "Platform/Render/SceneView.h"
#include "Platform/Scene/Scene.h"
#include "Platform/UI/Render/SceneViewHost.h"
#include "Trailwick3D/PlanScene/PlanPicking.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick::plan {
class PlanSession;
}
namespace trailwick::plan_scene {
class PlanPointerTool;
class PlanSceneNodes;
}

namespace trailwick {

/// Loads a USDZ file as a scene; nothing when the file cannot be loaded.
using SceneFileLoader = std::function<std::shared_ptr<orvane::platform::Scene>(const std::filesystem::path&)>;

/// Where the optional model resources live and how they are read.
struct SceneResources {
    /// The application's resource folder (models in "FabAssets" below it,
    /// or at its top level).
    std::filesystem::path directory;
    SceneFileLoader loadScene;

    /// The installed resources next to the executable when present, else
    /// the source tree's Trailwick3D folder; the loader of this build.
    static SceneResources standard();
};

class TrailwickSceneView {
public:
    class Coordinator;

    /// What the host keeps for the view's lifetime: the companion object.
    struct Context {
        std::shared_ptr<Coordinator> coordinator;
    };

    explicit TrailwickSceneView(TrailwickStore& store, plan::PlanSession* plan = nullptr, bool planMarks = true)
        : store(store), plan(plan), planMarks(planMarks) {}

    /// The model; not owned (the application keeps it for the whole run).
    TrailwickStore& store;
    /// The plan the window edits, or none; not owned, outlives the view.
    plan::PlanSession* plan;
    /// Plan mode draws the planner's marks (outline, red tints, floor marks,
    /// wiring, ghost) beside the parts; off for a clip of the build alone.
    bool planMarks = true;

    /// The companion object, created before the 3D view.
    std::shared_ptr<Coordinator> makeCoordinator(SceneResources resources = SceneResources::standard(),
                                                 orvane::platform::MainQueue& queue =
                                                     orvane::platform::MainQueue::main()) const;
    /// Creates the 3D view, builds its scene and makes the coordinator its
    /// renderer delegate.
    std::unique_ptr<orvane::platform::SceneView> makeSCNView(Context& context) const;
    /// The host's update: copies store state onto the nodes.
    void updateNSView(orvane::platform::SceneView& view, Context& context) const;
    /// Hands the host's pointer events, drags from the panel and hover label
    /// to the plan, before the camera control.
    void attachHands(orvane::platform::ui::SceneViewHost& host, Context& context) const;
};

class TrailwickSceneView::Coordinator : public orvane::platform::SceneRendererDelegate,
                                        public std::enable_shared_from_this<Coordinator> {
public:
    Coordinator(TrailwickStore& store, SceneResources resources, orvane::platform::MainQueue& queue,
                plan::PlanSession* plan = nullptr, bool planMarks = true);
    ~Coordinator() override;

    /// Builds the whole node tree once, ending with syncVisuals().
    void buildScene(orvane::platform::Scene& scene, orvane::platform::SceneView& view);
    /// Copies store state onto the nodes.
    void syncVisuals();
    /// The per-frame callback: posts one main-queue job (holding this
    /// coordinator weakly) that steps the store, and returns at once.
    void renderer(orvane::platform::SceneView& renderer, double updateAtTime) override;

    // --- plan mode -------------------------------------------------------------
    /// Brings the plan's nodes and the camera up to the session (when its
    /// revision moved on) and asks the view for a frame when they changed.
    void syncPlan();
    /// The ray through `pixel` of a view `viewPixels` in size, in the plan's
    /// frame (the van's body moves with its load); none before the scene.
    std::optional<plan_scene::Ray> planRayAt(orvane::Float2 pixel, orvane::Float2 viewPixels) const;
    /// A pointer event over the view; true when the plan took it.
    bool pointer(const orvane::platform::ui::PointerEvent& event, orvane::Float2 pixel, orvane::Float2 viewPixels);
    void drag(const orvane::platform::ui::SceneDrag& drag, orvane::Float2 pixel, orvane::Float2 viewPixels);
    std::string hoverLabel() const;
    const plan_scene::PlanSceneNodes* planNodes() const { return planNodes_.get(); }
    const orvane::platform::NodeHandle& sceneCamera() const { return sceneCamera_; }
    const orvane::platform::NodeHandle& topCamera() const { return topCamera_; }

    // --- the nodes that change (read access for the host and tests) -----------
    TrailwickStore& store() const { return store_; }
    const orvane::platform::NodeHandle& vanChassisRoot() const { return vanChassisRoot_; }
    const orvane::platform::NodeHandle& murphyBedPivot() const { return murphyBedPivot_; }
    const orvane::platform::NodeHandle& waterGaugeNode() const { return waterGaugeNode_; }
    const orvane::platform::NodeHandle& cloudsRoot() const { return cloudsRoot_; }
    const std::shared_ptr<orvane::platform::Light>& sunLight() const { return sunLight_; }
    double lastTime() const { return lastTime_; }

private:
    void stepFrame(double time);
    orvane::platform::NodeHandle loadFabUSDZ(const std::string& name);

    TrailwickStore& store_;
    orvane::platform::NodeHandle vanChassisRoot_ = orvane::platform::SceneNode::make();
    orvane::platform::NodeHandle murphyBedPivot_ = orvane::platform::SceneNode::make();
    orvane::platform::NodeHandle waterGaugeNode_ = orvane::platform::SceneNode::make();
    orvane::platform::NodeHandle cloudsRoot_ = orvane::platform::SceneNode::make();
    std::shared_ptr<orvane::platform::Light> sunLight_ = std::make_shared<orvane::platform::Light>();
    double lastTime_ = 0;

    SceneResources resources_;
    orvane::platform::MainQueue& queue_;

    /// Puts the top view's camera over the cargo area of `plan`'s van.
    void frameTopCamera();

    plan::PlanSession* plan_;
    bool planMarks_;
    // The view the scene was built for: a coordinator serves that one view,
    // whose host keeps it alive for as long as it calls the coordinator.
    orvane::platform::SceneView* view_ = nullptr;
    orvane::platform::NodeHandle sceneCamera_;
    orvane::platform::NodeHandle topCamera_;
    bool topViewShown_ = false;
    std::unique_ptr<plan_scene::PlanSceneNodes> planNodes_;
    std::unique_ptr<plan_scene::PlanPointerTool> tool_;
};

}  // namespace trailwick
