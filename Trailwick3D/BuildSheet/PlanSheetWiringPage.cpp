// The wiring page: a one-line diagram (the bank, its main fuse, the fuse
// box and each circuit off it with its fuse and wire; the runs to the bank
// itself beneath) and the circuit table, which runs over as many pages as
// the circuits need.

#include <fmt/format.h>

#include <algorithm>

#include "Trailwick3D/BuildSheet/PlanSheetLayout.h"
#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick::plan_sheet {

using namespace plan;
using namespace sheet;

namespace {

constexpr std::size_t kDiagramBranches = 18;  // more are counted in one line
// In page points; 18 branches span 17 × 12 = 204.
constexpr double kBranchStep = 12;

// Indexes count from 0 but print from 1, so index 0 reads "#1". A negative index or one past the
// parts gives "?" instead of reading outside the vector.
std::string partName(const BuildPlan& plan, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= plan.parts.size()) return "?";
    return fmt::format("#{} {}", index + 1, escapedControls(plan.parts[static_cast<std::size_t>(index)].spec.name));
}

// A null size means no conductor was fitted, and prints as "none".
std::string sizeName(const wiring::ConductorSize* size) { return size ? size->name : "none"; }

// Uses the context's current colour and line width, so callers set both first. cairo_stroke clears
// the path, which keeps successive lines unconnected.
void stroke(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// A box 28 points high with its top left corner at x, y. Both texts shrink to stay 2 points inside
// each side. Writing them changes the context's source colour, so the last line puts ink back for
// the strokes that follow.
void node(Pen& pen, double x, double y, double w, const std::string& title, const std::string& name) {
    cairo_t* cr = pen.context();
    cairo_rectangle(cr, x, y, w, 28);
    cairo_stroke(cr);
    pen.font(8, true).colour(kInk).write(x + w / 2, y + 12, title, Align::centre, w - 4);
    pen.font(6.5).colour(kMuted).write(x + w / 2, y + 22, name, Align::centre, w - 4);
    cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
}

// A branch off a bus at busX: its fuse, then its wire and what it feeds.
void branch(Pen& pen, double busX, double y, const BuildPlan& plan, const CircuitFigures& c) {
    cairo_t* cr = pen.context();
    // From the bus: 30 points of line, a fuse 12 wide centred on y, 20 more of line, then the
    // label after a gap of 4.
    stroke(cr, busX, y, busX + 30, y);
    cairo_rectangle(cr, busX + 30, y - 3, 12, 6);
    cairo_stroke(cr);
    stroke(cr, busX + 42, y, busX + 62, y);
    // The room given is what is left up to the content's right edge, so a long part name narrows
    // the label instead of leaving the page.
    pen.font(7).colour(kInk).write(busX + 66, y + 2.5,
                                   fmt::format("{:g} A \u00B7 {} \u00B7 {:.1f} m \u00B7 {}", c.fuseA,
                                               sizeName(c.fittedSize), c.lengthM, partName(plan, c.part)),
                                   Align::left, kMargin + kContentWidth - busX - 66);
    cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
}

// Draws downward from y and returns where the text beneath may start, 8 points under the space the
// branches took. The save and restore keep its line width and colour from reaching the table.
double diagram(Pen& pen, const PlanSheetContent& content, double y) {
    const BuildPlan& plan = content.plan;
    const WiringFigures& w = content.figures.wiring;
    cairo_t* cr = pen.context();
    cairo_save(cr);
    cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
    cairo_set_line_width(cr, 0.9);
    const double bankX = kMargin, boxW = 120, fuseBoxX = kMargin + 230;
    node(pen, bankX, y, boxW, "Bank", partName(plan, w.bank));
    std::vector<const CircuitFigures*> offFuseBox, offBank;
    for (const CircuitFigures& c : w.circuits) {
        // The main feeder is the link between the two boxes, drawn below, so it is no branch of
        // either bus.
        if (c.kind == CircuitKind::mainFeeder) continue;
        (w.fuseBox >= 0 && c.to == w.fuseBox ? offFuseBox : offBank).push_back(&c);
    }
    if (w.fuseBox >= 0) {
        const double mid = y + 14;
        // The gap between the boxes is 110 points: 35 of line, a fuse 16 wide, then 59 of line up
        // to the fuse box.
        stroke(cr, bankX + boxW, mid, bankX + boxW + 35, mid);
        cairo_rectangle(cr, bankX + boxW + 35, mid - 4, 16, 8);
        cairo_stroke(cr);
        stroke(cr, bankX + boxW + 51, mid, fuseBoxX, mid);
        pen.font(7).colour(kInk).write(bankX + boxW + 43, mid - 7, fmt::format("main fuse {:g} A", w.mainFuseA),
                                       Align::centre);
        for (const CircuitFigures& c : w.circuits) {
            if (c.kind != CircuitKind::mainFeeder) continue;
            pen.font(6.5).colour(kMuted).write(bankX + boxW + 43, mid + 12,
                                               fmt::format("{} \u00B7 {:.1f} m", sizeName(c.fittedSize), c.lengthM),
                                               Align::centre);
        }
        node(pen, fuseBoxX, y, boxW, "Fuse box", partName(plan, w.fuseBox));
    }
    // The fuse box's circuits on a bus down from it; the bank's beneath them.
    auto bus = [&](double busX, double top, const std::vector<const CircuitFigures*>& list, double firstY) {
        const std::size_t shown = std::min(list.size(), kDiagramBranches);
        double at = firstY;
        for (std::size_t i = 0; i < shown; ++i, at += kBranchStep) branch(pen, busX, at, plan, *list[i]);
        // After the loop `at` is one step past the last branch, so the bus ends a step higher:
        // three branches from 100 leave it at 136 and the bus stops at 124. With no branches
        // nothing is drawn.
        if (shown > 0) stroke(cr, busX, top, busX, at - kBranchStep);
        if (list.size() > shown) {
            pen.font(7, false, true).colour(kMuted).write(busX + 8, at + 2, fmt::format("and {} more circuits in the table",
                                                                                      list.size() - shown));
            cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
            at += kBranchStep;
        }
        return at;
    };
    // The bank's bus lies further left and its labels run across the page, so its branches start
    // only below the fuse box's; otherwise they would cross that bus and its labels. Each call
    // returns the first free height for the next.
    double end = bus(fuseBoxX + 20, y + 28, offFuseBox, y + 28 + kBranchStep);
    end = bus(bankX + 20, y + 28, offBank, std::max(end, y + 28 + kBranchStep));
    cairo_restore(cr);
    return end + 8;
}

}  // namespace

// Draws just the rows the page names and does not split them itself. The page that starts at row 0
// also carries the diagram, so it has less height left for rows.
void wiringPage(Pen& pen, const PlanSheetContent& content, const PlanPage& page) {
    const BuildPlan& plan = content.plan;
    const WiringFigures& w = content.figures.wiring;
    double y = kTop;
    if (page.firstRow == 0) {
        y = sectionTitle(pen, y, "One-line diagram");
        // Returns before the table, so a plan without circuits shows the title and this note
        // alone.
        if (w.circuits.empty()) {
            note(pen, y, "The plan has no circuits.", kMuted, 9);
            return;
        }
        y = diagram(pen, content, y);
        y = note(pen, y + 6,
                 fmt::format("{} runs, {:.2f} kg of copper; the wire series is {}. Fuse 1.25 \u00D7 the current; drop "
                             "limits 3 % for critical circuits, 10 % for others.",
                             w.circuits.size(), w.copperKg, w.series == wiring::WireSeries::awg ? "AWG" : "metric"));
        y += 10;
    }
    y = sectionTitle(pen, y, page.firstRow == 0 ? "Circuits" : "Circuits (continued)");
    const std::vector<Column> columns{{"from \u2192 to", kMargin, Align::left}, {"m", kMargin + 290},
                                      {"A", kMargin + 325},                      {"size", kMargin + 375},
                                      {"drop %", kMargin + 415},                 {"fuse A", kMargin + 455},
                                      {"copper kg", kMargin + kContentWidth}};
    std::vector<TableRow> rows;
    // Bounded by the page and by the list: firstRow 18 with rowCount 30 and 40 circuits draws rows
    // 18 to 39.
    for (std::size_t i = page.firstRow; i < page.firstRow + page.rowCount && i < w.circuits.size(); ++i) {
        const CircuitFigures& c = w.circuits[i];
        // The cells must keep the order of `columns`; the flag after them marks the critical
        // circuits that the note below explains.
        rows.push_back({{partName(plan, c.part) + " \u2192 " + partName(plan, c.to), fmt::format("{:.2f}", c.lengthM),
                         fmt::format("{:.1f}", c.currentA), sizeName(c.fittedSize),
                         fmt::format("{:.2f}", c.fittedDropPercent), fmt::format("{:g}", c.fuseA),
                         fmt::format("{:.2f}", c.copperKg)},
                        c.critical});
    }
    y = table(pen, y, columns, rows);
    note(pen, y, "Bold: a critical circuit (3 % drop).");
}

}  // namespace trailwick::plan_sheet
