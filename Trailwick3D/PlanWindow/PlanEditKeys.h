#pragma once
// The keys that edit the plan in plan mode, offered before the kit's
// keyboard router: arrows nudge the selected part 1 cm (10 cm with Shift),
// R turns it a quarter, Delete removes it, Escape deselects it; Ctrl+Z
// undoes, Ctrl+Shift+Z and Ctrl+Y redo. With nothing selected, R and Escape
// are left to what they mean elsewhere (R resets the orbit).
//
// The arrows move in the van's frame: up forward, down rearward, left and
// right to the van's sides.

#include "Platform/UI/Element.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"

namespace trailwick {

/// How far an arrow moves a part, and with Shift.
inline constexpr double kNudgeM = 0.01;
inline constexpr double kShiftNudgeM = 0.10;

orvane::platform::ui::KeyResult planEditKey(plan::PlanSession& session, const orvane::platform::ui::KeyPress& press);

}  // namespace trailwick
