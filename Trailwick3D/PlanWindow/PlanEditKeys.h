#pragma once
// The keys that edit the plan in plan mode, offered before the kit's
// keyboard router: arrows nudge the selected part 1 cm (10 cm with Shift),
// R turns it a quarter, Delete removes it, Escape deselects it; Ctrl+Z
// undoes, Ctrl+Shift+Z and Ctrl+Y redo. With nothing selected, R and Escape
// are left to what they mean elsewhere (R resets the orbit).
//
// The arrows move the part the way the view shows it: each along the van's
// axis nearest to its direction on screen (ArrowAxes, from the camera);
// without a camera, up is forward and right is the van's right side.

#include "Platform/UI/Element.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"

namespace trailwick {

/// How far an arrow moves a part, and with Shift.
inline constexpr double kNudgeM = 0.01;
inline constexpr double kShiftNudgeM = 0.10;

/// Which way the Right and Up arrows move a part in the plan's frame: unit
/// steps along x or y (Left and Down move the other way).
struct ArrowAxes {
    int rightX = 0, rightY = 1;
    int upX = -1, upY = 0;
    bool operator==(const ArrowAxes&) const = default;
};

/// The arrows for a camera whose right and up vectors and viewing direction
/// are given in the plan's frame: Right along the floor axis nearest to the
/// screen's right, Up along the one nearest to the screen's up laid on the
/// floor (for a camera level with the floor, the way it looks).
ArrowAxes arrowAxesFor(plan::Vec3 cameraRight, plan::Vec3 cameraUp, plan::Vec3 cameraForward);

orvane::platform::ui::KeyResult planEditKey(plan::PlanSession& session, const orvane::platform::ui::KeyPress& press,
                                            const ArrowAxes& arrows = {});

}  // namespace trailwick
