#pragma once
// The pointer's hands in the 3D view in plan mode. A press on a part
// selects it and a drag moves it along the floor (at the height it stands
// at, snapped to the grid unless Alt is held), as one step; a click on the
// empty floor clears the selection, and a press anywhere but on a part is
// left to the camera (an orbit). A part dragged in from the panel is a ghost
// on the floor under the pointer until it is dropped. While the pointer
// rests over a part, its name is the label beside it.
//
// It works on rays in the plan's frame, whoever casts them (the scene view
// from its camera, a test from wherever it likes).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Math/SimdTypes.h"
#include "Trailwick3D/PlanScene/PlanPicking.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"

namespace trailwick::plan_scene {

class PlanPointerTool {
 public:
    /// A press moves this many pixels before it is a drag rather than a click.
    static constexpr float kDragStartPixels = 4;

    explicit PlanPointerTool(plan::PlanSession& session) : session_(session) {}

    struct Pointer {
        orvane::Float2 pixel{0};
        std::optional<Ray> ray;  // none where the view cannot cast one
        int button = 0;          // 0 left
        bool alt = false;
    };
    /// Each returns whether it takes the event from the camera.
    bool down(const Pointer& p);
    bool move(const Pointer& p);
    bool up(const Pointer& p);
    /// Whether a press on a part is held (its moves and release are ours).
    bool holdsPress() const { return grab_.has_value(); }

    // --- a part dragged in from the panel ----------------------------------------
    void dragOver(std::string_view partId, const std::optional<Ray>& ray, bool alt);
    void dragOut();
    void drop(std::string_view partId, const std::optional<Ray>& ray, bool alt);
    void cancelDrag();

    /// The name of the part under the resting pointer (control characters
    /// escaped), or nothing.
    std::string hoverLabel() const;

 private:
    std::optional<PartHit> pick(const std::optional<Ray>& ray) const;
    /// Where the ghost stands for a ray: on the floor under it.
    std::optional<plan::Vec3> floorUnder(const std::optional<Ray>& ray) const;

    plan::PlanSession& session_;
    struct Grab {
        std::size_t index;
        plan::Vec3 centreM;   // the part's centre when pressed
        plan::Vec3 grabbedM;  // the point of it under the pointer
        orvane::Float2 pixel;
        bool moving = false;
    };
    std::optional<Grab> grab_;
    // A press on nothing, left to the camera: a click if it does not move.
    struct EmptyPress {
        orvane::Float2 pixel;
        bool onFloor = false;
        bool moved = false;
    };
    std::optional<EmptyPress> emptyPress_;
    std::optional<std::size_t> hovered_;
};

}  // namespace trailwick::plan_scene
