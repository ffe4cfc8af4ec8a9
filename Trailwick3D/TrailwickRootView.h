#pragma once
// The window's content: the van scene under everything, and over it the top
// bar (title, status banner, off-grid badge), the telemetry row (axle split
// and solar harvest, with the kit's control pill at its trailing end), and
// the bottom dock with the three build buttons and the water and battery
// sliders. Key presses reach the store through the kit's keyboard router.
//
// With a plan session, the top bar has the plan-mode button (and P opens and
// closes plan mode too); in plan mode the side panel stands on the leading
// side beside the telemetry row and the dock, and the plan's editing keys
// come before the router's.

#include <functional>
#include <optional>
#include <string>

#include "OrvaneNextKit/Shell/OrvaneMacInputRouter.h"
#include "OrvaneNextKit/Shell/OrvaneNextControlPill.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Element.h"
#include "Platform/UI/SceneHost.h"
#include "Trailwick3D/PlanWindow/PlanEditKeys.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"
#include "Trailwick3D/PlanWindow/PlanStoreLink.h"
#include "Trailwick3D/Showcase/ShowcaseExportController.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick {

class TrailwickRootView {
public:
    using Element = orvane::platform::ui::Element;
    using BuildContext = orvane::platform::ui::BuildContext;

    /// The colour behind the van: the scene's clear colour, what stands in
    /// while no scene is hosted, and the window's backdrop.
    static constexpr orvane::platform::ui::Color kSceneBackdrop{0.14f, 0.24f, 0.36f, 1.0f};

    /// `scene` is the hosted van scene; without one a plain backdrop stands
    /// in. `plan` is the plan the window edits; without one there is no
    /// plan mode.
    explicit TrailwickRootView(TrailwickStore& store, orvane::platform::ui::SceneHost* scene = nullptr,
                               plan::PlanSession* plan = nullptr);

    Element body(BuildContext& ctx);

    /// Builds what sits at the trailing end of the telemetry row (the kit's
    /// control pill); nothing until one is installed.
    std::function<Element(BuildContext&)> trailingControls;

    /// Puts the kit's control pill at the trailing end of the telemetry row,
    /// wired to the store: blueprints are made and applied by it, resolved
    /// voice commands handled by it; there is no snapshot for reels.
    void installControlPill(orvane::OrvaneNextControlPill::Services services = {});

    /// The absolute wall-clock time in seconds for key presses that carry no
    /// time of their own (replaceable so that debouncing can be tested
    /// without waiting).
    std::function<double()> wallClock;

    /// A notice for the user from the start (a link that could not be
    /// applied), shown under the status banner until it is pressed.
    std::string startNotice;

    /// The window's showcase renders, offered in the plan panel; none: not offered.
    showcase::ShowcaseExportController* showcaseExport = nullptr;

    /// Which way the arrow keys move a selected part, from the camera the
    /// 3D view shows; none: up is forward.
    std::function<ArrowAxes()> arrowAxes;

    static constexpr float kMinimumWidth = 960;
    static constexpr float kMinimumHeight = 680;

private:
    Element topBar();
    Element planModeButton();
    Element startNoticeLine();
    Element telemetryPill();
    Element bottomDock(BuildContext& ctx);
    Element pillBtn(std::string title, std::string icon, bool active, std::function<void()> action);
    orvane::platform::ui::KeyResult handleKey(const orvane::platform::ui::KeyPress& press,
                                              orvane::OrvaneMacInputRouter& keyRouter);

    TrailwickStore& store_;
    orvane::platform::ui::SceneHost* scene_;
    plan::PlanSession* plan_;
    std::optional<PlanStoreLink> planLink_;
};

}  // namespace trailwick
