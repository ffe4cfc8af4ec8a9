#pragma once
// The side panel of plan mode, on the leading side of the window: the parts
// catalog with its search, the selected part's figures, the plan's figures
// with the store's quick estimate beside them, the wiring, the plan code
// and the top view. Everything it shows is the session's (never a figure of
// its own); everything it changes is a step of the session's history.
//
// Index (PlanPanel*.cpp)
//   PlanPanel.cpp          the panel as a whole, its header, what it says, the plan code
//   PlanPanelParts.cpp     Parts: the catalog by category, the search
//   PlanPanelSelected.cpp  Selected part: position, turn, the fields that apply
//   PlanPanelFigures.cpp   Figures: loads, corners, energy, water, warnings
//   PlanPanelWiring.cpp    Wiring: the circuit table and its warnings
//   PlanPanelShowcase.cpp  Showcase video: the clip's choices, Export video, its progress

#include <memory>
#include <string>

#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Element.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"
#include "Trailwick3D/PlanWindow/PlanStoreLink.h"
#include "Trailwick3D/Showcase/ShowcaseExportController.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick {

class PlanPanel {
 public:
    using Element = orvane::platform::ui::Element;
    using BuildContext = orvane::platform::ui::BuildContext;

    /// The panel's width at every window size (the rest of the window keeps
    /// the dock, the telemetry row and the pill at the 960-point minimum).
    static constexpr float kWidth = 300;

    /// Made afresh at each evaluation; what its controls do holds only the
    /// session, the store and the link, which outlive it.
    PlanPanel(plan::PlanSession& session, TrailwickStore& store, PlanStoreLink& link);

    /// The whole panel, as tall as it is offered, its sections scrolling.
    Element body(BuildContext& ctx);

    /// The window's showcase renders (kept by the window, so closing the
    /// panel keeps a render going); without one, no Showcase video section.
    showcase::ShowcaseExportController* showcaseExport = nullptr;

 private:
    struct Notice {
        std::string text;
        bool refused = false;
        bool operator==(const Notice&) const = default;
    };

    static std::shared_ptr<orvane::platform::ui::State<Notice>> noticeState(BuildContext& ctx);
    Element header();
    Element noticeLine(BuildContext& ctx);
    Element partsSection(BuildContext& ctx);
    Element partEntry(const plan::PartSpec& spec);
    /// "17.0 kg · 60 W": the mass and, where it applies, the draw or capacity.
    static std::string partDetail(const plan::PartSpec& spec);
    Element selectedSection(BuildContext& ctx);
    Element figuresSection();
    /// Red for a warning of something over a limit or misplaced; amber for
    /// one close to a limit.
    static bool isSevere(plan::WarningKind kind);
    Element wiringSection();
    Element codeRow(BuildContext& ctx);
    Element showcaseSection();

    plan::PlanSession& session_;
    TrailwickStore& store_;
    PlanStoreLink& link_;
};

}  // namespace trailwick
