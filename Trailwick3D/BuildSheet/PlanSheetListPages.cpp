// The pages that are lists: the placement and wiring checks (or the line
// that says they all pass), and the bill of materials with its totals.

#include <fmt/format.h>

#include "Trailwick3D/BuildSheet/PlanSheetLayout.h"
#include "Trailwick3D/Plan/PlanReport.h"
#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick::plan_sheet {

using namespace plan;
using namespace sheet;

// Picks the three placement kinds out of the plan's warnings and adds every wiring warning after
// them. The loads page skips the same three kinds in isPlacementCheck, so the two lists must
// change together: a kind added only here would be printed on both pages, one added only there on
// neither. The page count is also taken from this function's result.
std::vector<std::string> checkLines(const PlanSheetContent& content) {
    std::vector<std::string> lines;
    for (const PlanWarning& w : content.figures.warnings) {
        if (w.kind == WarningKind::outsideZone || w.kind == WarningKind::overlap || w.kind == WarningKind::blocksDoor) {
            lines.push_back(warningText(content.plan, w));
        }
    }
    const WiringFigures& wiring = content.figures.wiring;
    for (const WiringWarning& w : wiring.warnings) lines.push_back(wiringWarningText(content.plan, wiring, w));
    return lines;
}

void checksPage(Pen& pen, const PlanSheetContent& content, const PlanPage& page) {
    // The lines are built afresh for each page. The page's row range was counted from the same
    // function, which is what keeps the indexes below within bounds for the same content.
    const std::vector<std::string> lines = checkLines(content);
    double y = sectionTitle(pen, kTop, page.firstRow == 0 ? "Placement and wiring checks" : "Checks (continued)");
    // A plan with no lines still gets one checks page, with zero rows, and this message is what
    // fills it.
    if (lines.empty()) {
        note(pen, y, "Every placement check passes: no part outside its zone, no two overlapping, no door blocked; "
                     "every circuit's wire, fuse and drop are within their limits.",
             kGreen, 9.5);
        return;
    }
    for (std::size_t i = page.firstRow; i < page.firstRow + page.rowCount; ++i) {
        pen.font(9).colour(kRed).write(kMargin, y, "\u25B2 " + lines[i], Align::left, kContentWidth);
        y += 13.5;
    }
}

// Rebuilds the bill for each page and prints only that page's slice of the rows, relying on the
// plan being the one the pages were counted from.
void materialsPage(Pen& pen, const PlanSheetContent& content, const PlanPage& page) {
    const BillOfMaterials bom = billOfMaterials(content.plan);
    double y = sectionTitle(pen, kTop, page.firstRow == 0 ? "Bill of materials" : "Bill of materials (continued)");
    const std::string currency = escapedControls(bom.currency);
    const std::vector<Column> columns{{"part", kMargin, Align::left},
                                      {"count", kMargin + 290},
                                      {"each kg", kMargin + 345},
                                      {"kg", kMargin + 395},
                                      {"each " + currency, kMargin + 460},
                                      {currency, kMargin + kContentWidth}};
    std::vector<TableRow> rows;
    for (std::size_t i = page.firstRow; i < page.firstRow + page.rowCount; ++i) {
        const BomRow& r = bom.rows[i];
        rows.push_back({{escapedControls(r.name), std::to_string(r.count), kg(r.unitKg), kg(r.totalKg()),
                         fmt::format("{:.2f}", r.unitPrice), fmt::format("{:.2f}", r.totalPrice())}});
    }
    // Only the page holding the last row gets the total, which covers the whole bill and not just
    // this page. An empty bill meets the condition too (0 + 0 == 0), so its single page shows the
    // total row alone.
    if (page.firstRow + page.rowCount == bom.rows.size()) {
        rows.push_back(
            {{"Total", std::to_string(bom.count), "", kg(bom.massKg), "", fmt::format("{:.2f}", bom.price)}, true});
    }
    y = table(pen, y, columns, rows);
    note(pen, y, "Masses with each part's fluid at its fill; typical prices, in the plan's currency. The same list: "
                 "trailwick3d --plan PLAN --bom FILE.csv");
}

}  // namespace trailwick::plan_sheet
