#pragma once
// The plan seen from above, to scale, with Cairo: the cargo area's outline,
// the door openings, every part's outline with its name (roof parts
// dashed), the two axle lines, the centre of gravity and a scale bar. The
// front is to the left and the van's right (the sliding-door side) at the
// top, as a person sees the van from above with its nose to the left.

#include <cairo.h>

#include "Trailwick3D/BuildSheet/BuildSheetCharts.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PlanFigures.h"

namespace trailwick {

/// Where the van's frame lands on the page: one scale for both axes.
struct FloorPlanLayout {
    double pointsPerMetre = 0;
    double minXM = 0;  // the van's x at the drawing's left edge
    double maxYM = 0;  // the van's y at its top edge
    ChartArea drawing; // the part of the area the van fills, points

    double pageX(double xM) const { return drawing.x + (xM - minXM) * pointsPerMetre; }
    double pageY(double yM) const { return drawing.y + (maxYM - yM) * pointsPerMetre; }
};

/// The largest scale at which the cargo area, the axles, the doors and every
/// part fit in `area` (with room left beneath for the scale bar).
FloorPlanLayout floorPlanLayout(const plan::BuildPlan& plan, const ChartArea& area);

/// The colours a reader (and a test) tells the parts' outlines by.
inline constexpr double kFloorPlanPartOutline[3] = {0.09, 0.29, 0.62};

/// Draws the floor plan into `area`; the context's state is left as it was.
void drawFloorPlan(cairo_t* cr, const ChartArea& area, const plan::BuildPlan& plan, const plan::PlanFigures& figures);

}  // namespace trailwick
