/*
 * Draws a plan's van from above, to scale. extentOf finds the rectangle in metres that holds the
 * van and its parts, floorPlanLayout fits it into the given area, and drawFloorPlan paints through
 * that layout so that every shape shares one scale. Painting runs from back to front: cargo floor,
 * door openings, axles, cargo parts, roof parts, centre of gravity, then the scale bar below.
 */
#include "Trailwick3D/BuildSheet/PlanFloorPlan.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Trailwick3D/BuildSheet/SheetPen.h"
#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick {

using namespace plan;
using namespace sheet;

namespace {

// Margin in metres on each side of the extent; the axle lines reach into it.
constexpr double kPaddingM = 0.15;
constexpr double kScaleBarRoom = 34;  // points under the drawing
// Millimetres in one point, used to state the printed scale.
constexpr double kPointMm = 25.4 / 72;

struct Extent {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    void take(double x0, double x1, double y0, double y1) {
        minX = std::min(minX, x0);
        maxX = std::max(maxX, x1);
        minY = std::min(minY, y0);
        maxY = std::max(maxY, y1);
    }
};

// Plan x is 0 at the front axle and grows towards the rear; y is 0 on the centre line. The extent
// starts from the axles and tracks and only grows, so a part reaching outside the van enlarges the
// drawing instead of being cut off.
Extent extentOf(const BuildPlan& plan) {
    const VanProfile& van = plan.profile;
    const double halfTrack = std::max(van.frontTrackM, van.rearTrackM) / 2;
    Extent e{0, van.wheelbaseM, -halfTrack, halfTrack};
    e.take(van.cargoFromM, van.cargoToM, -van.cargoWidthM / 2, van.cargoWidthM / 2);
    for (const DoorOpening& d : van.doors) e.take(d.clearM.min.x, d.clearM.max.x, d.clearM.min.y, d.clearM.max.y);
    for (const PlacedPart& p : plan.parts) {
        const Box3 b = p.boxM();
        e.take(b.min.x, b.max.x, b.min.y, b.max.y);
    }
    return e;
}

// Page y grows downwards while plan y grows upwards, so the rectangle starts at y1, its upper edge
// on the page.
void rectangle(cairo_t* cr, const FloorPlanLayout& l, double x0, double x1, double y0, double y1) {
    cairo_rectangle(cr, l.pageX(x0), l.pageY(y1), (x1 - x0) * l.pointsPerMetre, (y1 - y0) * l.pointsPerMetre);
}

// A bar of a round length near a fifth of the drawing's width.
double scaleBarMetres(double widthM) {
    const double target = widthM / 5;
    double best = 0.1;
    // The steps must stay ascending, since the last one that fits wins. A 6 m wide drawing has a
    // target of 1.2 and gets a 1 m bar; below 0.5 m the 0.1 start value stands.
    for (double step : {0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0}) {
        if (step <= target) best = step;
    }
    return best;
}

void scaleBar(Pen& pen, cairo_t* cr, const FloorPlanLayout& l, const ChartArea& area) {
    const double metres = scaleBarMetres(l.drawing.width / l.pointsPerMetre);
    const double length = metres * l.pointsPerMetre;
    // The bar sits 16 points under the drawing and its figures 14 below that, 30 in all, which
    // stays within kScaleBarRoom.
    const double x = area.x, y = l.drawing.y + l.drawing.height + 16;
    cairo_save(cr);
    cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
    // Only the first half is filled, so the bar also marks half its length.
    cairo_rectangle(cr, x, y, length / 2, 4);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.8);
    cairo_rectangle(cr, x, y, length, 4);
    cairo_stroke(cr);
    cairo_restore(cr);
    pen.font(8).colour(kInk);
    pen.write(x, y + 14, "0");
    pen.write(x + length, y + 14, fmt::format("{:g} m", metres), Align::centre);
    // Real millimetres per printed millimetre: at 80 points per metre, a metre prints 28.2 mm
    // long, giving 1:35.
    const double ratio = 1000.0 / (l.pointsPerMetre * kPointMm);
    pen.colour(kMuted).write(x + length + 24, y + 6,
                             fmt::format("Scale 1:{:.0f} on A4. Front to the left, the right (sliding-door) side at "
                                         "the top; roof parts dashed.",
                                         ratio));
}

}  // namespace

FloorPlanLayout floorPlanLayout(const BuildPlan& plan, const ChartArea& area) {
    const Extent e = extentOf(plan);
    const double widthM = e.maxX - e.minX + 2 * kPaddingM;
    const double heightM = e.maxY - e.minY + 2 * kPaddingM;
    // Kept at 1 or more so that the scale stays positive even in an area shorter than the scale
    // bar's room.
    const double room = std::max(area.height - kScaleBarRoom, 1.0);
    FloorPlanLayout l;
    // The tighter direction sets the one scale. With 6.3 by 2.4 m in 523 by 250 points, the width
    // allows 83.0 points per metre and the height 104.2, so 83.0 is used.
    l.pointsPerMetre = std::min(area.width / widthM, room / heightM);
    l.minXM = e.minX - kPaddingM;
    l.maxYM = e.maxY + kPaddingM;
    // Anchored at the area's top left corner; space left over falls to the right or below.
    l.drawing = {area.x, area.y, widthM * l.pointsPerMetre, heightM * l.pointsPerMetre};
    return l;
}

void drawFloorPlan(cairo_t* cr, const ChartArea& area, const BuildPlan& plan, const PlanFigures& figures) {
    const FloorPlanLayout l = floorPlanLayout(plan, area);
    const VanProfile& van = plan.profile;
    Pen pen(cr);
    // Paired with the restore at the end, so colours, line widths and dashes set here do not reach
    // the caller's later drawing.
    cairo_save(cr);

    // The cargo area.
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.95);
    rectangle(cr, l, van.cargoFromM, van.cargoToM, -van.cargoWidthM / 2, van.cargoWidthM / 2);
    // Keeps the path, so the stroke below outlines the same rectangle.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, kMuted.r, kMuted.g, kMuted.b);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);

    // The door openings: the floor they must keep clear.
    for (const DoorOpening& d : van.doors) {
        cairo_set_source_rgba(cr, kOrange.r, kOrange.g, kOrange.b, 0.16);
        rectangle(cr, l, d.clearM.min.x, d.clearM.max.x, d.clearM.min.y, d.clearM.max.y);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, kOrange.r, kOrange.g, kOrange.b);
        cairo_set_line_width(cr, 0.8);
        const double dash[] = {2, 2};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        // Back to solid lines; otherwise the dash would carry over into later strokes.
        cairo_set_dash(cr, nullptr, 0, 0);
        pen.font(6.5, false, true).colour(kOrange);
        const double cx = (d.clearM.min.x + d.clearM.max.x) / 2;
        pen.write(l.pageX(cx), l.pageY(d.clearM.min.y) - 2, escapedControls(d.name), Align::centre,
                  (d.clearM.max.x - d.clearM.min.x) * l.pointsPerMetre);
    }

    // The axles, across their tracks.
    const double axleX[] = {0, van.wheelbaseM};
    const double track[] = {van.frontTrackM, van.rearTrackM};
    const char* axleName[] = {"Front axle", "Rear axle"};
    for (int i = 0; i < 2; ++i) {
        cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
        cairo_set_line_width(cr, 1);
        const double dash[] = {6, 3, 1.5, 3};
        cairo_set_dash(cr, dash, 4, 0);
        // The line overshoots the track by 0.8 * 0.15 = 0.12 m at each end, inside the 0.15 m
        // margin.
        cairo_move_to(cr, l.pageX(axleX[i]), l.pageY(track[i] / 2 + kPaddingM * 0.8));
        cairo_line_to(cr, l.pageX(axleX[i]), l.pageY(-track[i] / 2 - kPaddingM * 0.8));
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        pen.font(7, true).colour(kInk);
        pen.write(l.pageX(axleX[i]), l.pageY(-track[i] / 2 - kPaddingM * 0.8) + 9, axleName[i], Align::centre);
    }

    // The parts: cargo first, roof parts over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const PlacedPart& p : plan.parts) {
            const bool onRoof = p.spec.zone == Zone::roof;
            // Pass 0 takes the parts that are not on the roof, pass 1 the roof parts, whatever
            // their order in the plan.
            if (onRoof != (pass == 1)) continue;
            const Box3 b = p.boxM();
            const double w = (b.max.x - b.min.x) * l.pointsPerMetre;
            const double h = (b.max.y - b.min.y) * l.pointsPerMetre;
            // Roof parts get no fill, so the cargo parts beneath them stay visible.
            if (!onRoof) {
                cairo_set_source_rgba(cr, 0.78, 0.86, 0.96, 0.85);
                rectangle(cr, l, b.min.x, b.max.x, b.min.y, b.max.y);
                cairo_fill(cr);
            }
            cairo_set_source_rgb(cr, kFloorPlanPartOutline[0], kFloorPlanPartOutline[1], kFloorPlanPartOutline[2]);
            cairo_set_line_width(cr, 1.2);
            if (onRoof) {
                const double dash[] = {4, 2};
                cairo_set_dash(cr, dash, 2, 0);
            }
            rectangle(cr, l, b.min.x, b.max.x, b.min.y, b.max.y);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            // Its number and name where they fit at a readable size, else its
            // number (the key and the parts table name it).
            const double size = std::clamp(onRoof ? 6.5 : h * 0.45, 4.0, 7.5);
            // The part's place in plan.parts, counted from 1, taken from its address. `p` must
            // therefore stay a reference into the vector; with a copy the subtraction would be
            // meaningless. Numbers follow plan order, not painting order.
            const std::string number = std::to_string(&p - plan.parts.data() + 1);
            std::string label = number + " " + escapedControls(p.spec.name);
            pen.font(size).colour(kInk);
            // Tests the label as if set at 4.5 points, whatever the current size. A label 60
            // points wide at size 7.5 would be 36 at 4.5, so it is kept in a box 40 points wide
            // (37 after the 3 points of clearance); in a 38-point box only the number remains.
            if (pen.width(label) * 4.5 / size > w - 3) label = number;
            // A roof part's name along its top edge, clear of the names of
            // the parts beneath it.
            const double baseline =
                onRoof ? l.pageY(b.max.y) + size + 1.5 : l.pageY(p.positionM.y) + size * 0.35;
            // The width handed over never drops below 6 points, even where the box is narrower
            // than its clearance.
            pen.write(l.pageX(p.positionM.x), baseline, label, Align::centre, std::max(w - 3, 6.0));
        }
    }

    // The centre of gravity (the whole van, curb weight included).
    const double gx = l.pageX(figures.centreOfGravityM.x), gy = l.pageY(figures.centreOfGravityM.y);
    cairo_set_source_rgb(cr, kRed.r, kRed.g, kRed.b);
    cairo_set_line_width(cr, 1.2);
    cairo_arc(cr, gx, gy, 5, 0, 2 * M_PI);
    cairo_stroke(cr);
    // The cross reaches 8 points from the centre, 3 beyond the ring. Both are sized in points, so
    // the mark looks the same at every plan scale.
    cairo_move_to(cr, gx - 8, gy);
    cairo_line_to(cr, gx + 8, gy);
    cairo_move_to(cr, gx, gy - 8);
    cairo_line_to(cr, gx, gy + 8);
    cairo_stroke(cr);
    pen.font(7, true).colour(kRed).write(gx + 7, gy - 6, "CG");

    scaleBar(pen, cr, l, area);
    cairo_restore(cr);
}

}  // namespace trailwick
