// The plan panel's Showcase video section: the clip of the plan's van with
// its figures, rendered beside the window (ShowcaseExportSection) into the
// Videos folder.

#include <chrono>
#include <string>

#include "Trailwick3D/PlanWindow/PlanPanel.h"
#include "Trailwick3D/Showcase/ShowcaseExportSection.h"

namespace trailwick {

PlanPanel::Element PlanPanel::showcaseSection() {
    showcase::ShowcaseExportController& controller = *showcaseExport;
    plan::PlanSession& session = session_;
    // The plan and figures as they stand when the button is pressed.
    Element rows = showcase::showcaseExportSection(controller, [&controller, &session] {
        std::string why;
        const auto output = showcase::ShowcaseExportController::suggestedOutput(std::chrono::system_clock::now());
        controller.start(session.plan(), session.figures(), output, why);  // a refusal is on its status line
    });
    return orvane::platform::ui::section("SHOWCASE VIDEO", orvane::platform::ui::items(std::move(rows)));
}

}  // namespace trailwick
