#pragma once
// The plan's build sheet (`--build-sheet FILE --plan PLAN`): A4 pages drawn
// with Cairo from one figure pass of the plan. Page 1 is the floor plan, then
// the parts table (over as many pages as it needs), the loads by moments with
// the trip scenarios and the warnings, the energy budget with its chart, the
// placement and wiring checks, the wiring (a one-line diagram and the
// circuits), and the bill of materials.

#include <cairo.h>

#include <string>
#include <vector>

#include "Trailwick3D/BuildSheet/BuildSheetCharts.h"
#include "Trailwick3D/BuildSheet/PlanSheetTables.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PlanFigures.h"

namespace trailwick {

struct PlanSheetContent {
    plan::BuildPlan plan;
    plan::PlanFigures figures;
    std::string madeAt;    // "2026-12-16 14:05 UTC"
};

enum class PlanPageKind { floorPlan, parts, loads, energy, checks, wiring, materials };

/// One page: what it shows and, for a table that runs over pages, which rows.
struct PlanPage {
    PlanPageKind kind = PlanPageKind::floorPlan;
    std::size_t firstRow = 0;
    std::size_t rowCount = 0;
};

/// The pages `content` takes, in order.
std::vector<PlanPage> planSheetPages(const PlanSheetContent& content);

/// Draws `pages[page]` into `cr` (units: the page's points). False, with the
/// reason, when its chart cannot be drawn.
bool drawPlanSheetPage(cairo_t* cr, const std::vector<PlanPage>& pages, std::size_t page,
                       const PlanSheetContent& content, std::string& error);

/// Where page 1 draws the floor plan (for the reader who measures it).
ChartArea planSheetFloorArea();

}  // namespace trailwick
