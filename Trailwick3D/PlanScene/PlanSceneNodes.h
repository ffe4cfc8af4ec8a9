#pragma once
// What the 3D view shows of the plan in plan mode, as scene nodes under the
// van's body: every placed part at its true size (the parts the scene
// already has a model of keep that model, moved to where the part is; the
// others are rounded boxes coloured by category), an outline round the
// selected part, a red tint on a part that overlaps, sticks out or blocks a
// door, the axle lines and the centre of gravity on the floor, each wiring
// run along its route coloured by its drop against its limit, the ghost of a
// part being placed, and the van's body when the plan's profile is not the
// van the scene draws. Seen from above (the top view) the body has no roof
// and what stands on the roof is left out, so the cargo area shows.
//
// The nodes are made once and edited in place (a drag moves transforms, it
// does not make meshes), and brought up to date only when the session's
// revision moved on. With no session, or plan mode off, the scene is exactly
// the one it was before: every node of ours hidden, every model back home.
//
// Without the planning marks (a clip people post shows the build, not the
// planner's marks) only the parts and the body are drawn: no outline, red
// tint, floor marks, wiring or ghost.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Scene/SceneNode.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"

namespace trailwick::plan_scene {

class PlanVanBody;

class PlanSceneNodes {
 public:
    /// The scene's own models of the parts the default plan places (null
    /// where a model was not loaded), and the default van's body.
    struct Models {
        orvane::platform::NodeHandle galley;
        orvane::platform::NodeHandle bed;
        orvane::platform::NodeHandle freshTank;
        orvane::platform::NodeHandle solarRack;  // stands for the roof panels together
        orvane::platform::NodeHandle shell;
    };

    /// What is drawn besides the parts and the body.
    enum class Marks { shown, leftOut };

    explicit PlanSceneNodes(Models models, Marks marks = Marks::shown);
    ~PlanSceneNodes();
    PlanSceneNodes(const PlanSceneNodes&) = delete;
    PlanSceneNodes& operator=(const PlanSceneNodes&) = delete;

    /// Hang this under the van's body once.
    const orvane::platform::NodeHandle& root() const { return root_; }

    /// Brings the nodes up to what `session` shows (none: plan mode off).
    /// False, and nothing touched, when that is what they already show.
    bool update(const plan::PlanSession* session);
    /// Puts the models where their parts are, tinted red through their
    /// materials' multiply slot while flagged. Run after the store's own
    /// per-frame values (the bed's swing, the gauge's fill) are set on them:
    /// this sets only their place, turn and tint.
    void placeModels() const;

    // --- for the tests -----------------------------------------------------------
    /// The node drawn for placed part `index` (its box, or the model standing for it).
    orvane::platform::NodeHandle partNode(std::size_t index) const;
    bool isTintedRed(std::size_t index) const;
    const orvane::platform::NodeHandle& outline() const { return outline_; }
    const orvane::platform::NodeHandle& ghost() const { return ghost_; }
    const orvane::platform::NodeHandle& floorMarks() const { return floorMarks_; }
    const orvane::platform::NodeHandle& wiring() const { return wiring_; }
    /// The colour the wiring run of circuit `index` is drawn in.
    std::optional<orvane::Float4> wiringColour(std::size_t circuit) const;
    bool showsOwnBody() const;

    /// A run's colour at `dropShare` of its limit: green well within it,
    /// amber near it, red over it.
    static orvane::Float4 dropColour(double dropShare);
    static orvane::Float4 categoryColour(plan::PartCategory category);

 private:
    struct ModelSlot {
        orvane::platform::NodeHandle node;
        const char* partId;
        orvane::Float3 homePosition;  // where the scene put it
        orvane::Float3 homeEuler;
        orvane::Float3 homeCentre;    // the default placement it stands for
        bool homeHidden = false;
        // As the plan has it now.
        bool placed = false;
        orvane::Float3 centre{0};
        int quarterTurns = 0;
        bool leftOut = false;  // on the roof, seen from above
        bool red = false;      // a part it stands for is flagged
        // Every material of the model, with its own multiply slot.
        std::vector<std::pair<orvane::platform::MaterialHandle, orvane::platform::MaterialProperty>> materials{};
    };

    void showNothing();
    void updateParts(const plan::PlanSession& session);
    void updateOutline(const plan::PlanSession& session);
    void updateFloorMarks(const plan::PlanSession& session);
    void updateWiring(const plan::PlanSession& session);
    void updateGhost(const plan::PlanSession& session);
    void updateBody(const plan::BuildPlan& plan);
    /// Which model stands for part `index` of `plan`; none for a box.
    ModelSlot* modelFor(const plan::BuildPlan& plan, std::size_t index);
    /// A thin bar from `a` to `b` (scene coordinates, along one axis).
    void placeBar(const orvane::platform::NodeHandle& bar, orvane::Float3 a, orvane::Float3 b, float thickness) const;
    orvane::platform::NodeHandle makeBar(const orvane::platform::MaterialHandle& material) const;

    orvane::platform::NodeHandle root_ = orvane::platform::SceneNode::make("plan");
    orvane::platform::NodeHandle parts_ = orvane::platform::SceneNode::make("plan parts");
    orvane::platform::NodeHandle outline_ = orvane::platform::SceneNode::make("plan outline");
    orvane::platform::NodeHandle floorMarks_ = orvane::platform::SceneNode::make("plan floor marks");
    orvane::platform::NodeHandle wiring_ = orvane::platform::SceneNode::make("plan wiring");
    orvane::platform::NodeHandle ghost_ = orvane::platform::SceneNode::make("plan ghost");
    orvane::platform::NodeHandle shell_;
    bool shellHomeHidden_ = false;
    std::unique_ptr<PlanVanBody> body_;
    bool seenFromAbove_ = false;
    Marks marks_;

    std::vector<ModelSlot> models_;
    std::vector<orvane::platform::NodeHandle> partNodes_;  // one per placed part
    std::vector<int> partModel_;                           // -1: its box
    std::vector<bool> red_;
    std::vector<std::optional<orvane::Float4>> wiringColours_;

    std::optional<std::uint64_t> drawnRevision_;
    bool shown_ = false;

    std::vector<orvane::platform::MaterialHandle> categoryMaterials_;
    orvane::platform::MaterialHandle redMaterial_, outlineMaterial_, ghostMaterial_;
    orvane::platform::MaterialHandle axleMaterial_, gravityMaterial_;
    orvane::platform::MaterialHandle dropMaterials_[3];
};

}  // namespace trailwick::plan_scene
