#pragma once
// The rows that export the showcase clip from the window (under the plan
// panel's "Showcase video" header): the clip's size and length as choices, "Export video"
// (Cancel while it renders), a progress bar and how the last render ended.
// Built from the controller each frame; the render runs on its own thread,
// so the window stays responsive while it does.

#include <functional>

#include "Platform/UI/Element.h"
#include "Trailwick3D/Showcase/ShowcaseExportController.h"

namespace trailwick::showcase {

/// The width of the progress bar, in points (the panel is 300 wide).
inline constexpr float kProgressBarWidth = 240;

/// `exportNow` starts the render with the plan and figures the caller has
/// (the panel's session), through `controller`.
orvane::platform::ui::Element showcaseExportSection(ShowcaseExportController& controller,
                                                    std::function<void()> exportNow);

}  // namespace trailwick::showcase
