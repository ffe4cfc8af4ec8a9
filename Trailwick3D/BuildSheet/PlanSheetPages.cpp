// [SECTION] index
//   Pages        which pages a plan takes, and drawing one
//   Floor plan   page 1: the van from above, its mass and loads in brief
//   Parts        the parts table, over as many pages as it needs

#include "Trailwick3D/BuildSheet/PlanSheetPages.h"

#include <fmt/format.h>

#include <algorithm>

#include "Trailwick3D/BuildSheet/PlanFloorPlan.h"
#include "Trailwick3D/BuildSheet/PlanSheetLayout.h"
#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick {

using namespace plan_sheet;
using namespace sheet;

namespace {

constexpr std::size_t kPartRowsPerPage = 54;
// Check lines are 13.5 points apart, not a table row's 12.5, so a full page takes 52 x 13.5 = 702
// points.
constexpr std::size_t kCheckRowsPerPage = 52;
constexpr std::size_t kMaterialRowsPerPage = 52;
// Beyond this many parts the floor plan page drops its key of names and points to the parts table.
constexpr std::size_t kKeyParts = 40;
// The first wiring page gives the diagram half the page.
constexpr std::size_t kFirstCircuitRows = 24;
constexpr std::size_t kCircuitRowsPerPage = 52;

// Splits `rows` into consecutive ranges, one page each: 120 rows at 54 a page give (0, 54), (54,
// 54) and (108, 12). The body runs once before the test, so zero rows still yield one page with a
// count of 0, which the checks page and the tables depend on. An exact multiple such as 108 adds
// no empty page at the end.
void addRowPages(std::vector<PlanPage>& pages, PlanPageKind kind, std::size_t rows, std::size_t perPage) {
    std::size_t first = 0;
    do {
        const std::size_t count = std::min(perPage, rows - first);
        pages.push_back({kind, first, count});
        first += count;
    } while (first < rows);
}

}  // namespace

// ============================================================================
// [SECTION] Pages
// ============================================================================

std::vector<PlanPage> planSheetPages(const PlanSheetContent& content) {
    // The order of the pushes is the order of the printed pages. The floor plan page tells the
    // reader that the parts table starts on page 2, so the parts have to stay directly after it.
    std::vector<PlanPage> pages{{PlanPageKind::floorPlan, 0, 0}};
    addRowPages(pages, PlanPageKind::parts, content.plan.parts.size(), kPartRowsPerPage);
    pages.push_back({PlanPageKind::loads, 0, 0});
    pages.push_back({PlanPageKind::energy, 0, 0});
    addRowPages(pages, PlanPageKind::checks, checkLines(content).size(), kCheckRowsPerPage);
    const std::size_t circuits = content.figures.wiring.circuits.size();
    // One wiring page is always made, even without circuits; the rest follow only when the first
    // one's rows run out.
    pages.push_back({PlanPageKind::wiring, 0, std::min(circuits, kFirstCircuitRows)});
    if (circuits > kFirstCircuitRows) {
        const std::size_t before = pages.size();
        addRowPages(pages, PlanPageKind::wiring, circuits - kFirstCircuitRows, kCircuitRowsPerPage);
        // addRowPages counts from 0, so the later pages are moved past the rows already on the
        // first. With 100 circuits the first page has (0, 24), and the added (0, 52) and (52, 24)
        // become (24, 52) and (76, 24).
        for (std::size_t i = before; i < pages.size(); ++i) pages[i].firstRow += kFirstCircuitRows;
    }
    // Counted from the same bill that materialsPage builds again when it draws.
    addRowPages(pages, PlanPageKind::materials, billOfMaterials(content.plan).rows.size(), kMaterialRowsPerPage);
    return pages;
}

ChartArea planSheetFloorArea() { return {kMargin, 96, kContentWidth, 400}; }

namespace {

void floorPlanPage(Pen& pen, const PlanSheetContent& content) {
    const auto& fig = content.figures;
    sectionTitle(pen, kTop, "Floor plan, to scale from above");
    const ChartArea area = planSheetFloorArea();
    drawFloorPlan(pen.context(), area, content.plan, fig);
    // The layout is worked out again from the same plan and area to learn where the drawing ends.
    // The text then starts 70 points beneath the drawn van rather than beneath the whole area, so
    // it moves up when the van does not use the full height.
    const FloorPlanLayout layout = floorPlanLayout(content.plan, area);
    double y = layout.drawing.y + layout.drawing.height + 70;
    y = sectionTitle(pen, y, "In brief");
    const std::vector<Column> columns{{"", kMargin, Align::left},
                                      {"load kg", kMargin + 250},
                                      {"rating kg", kMargin + 320},
                                      {"margin kg", kMargin + 390},
                                      {"margin %", kMargin + 450},
                                      {"status", kMargin + 470, Align::left}};
    // The columns and number forms match the first table of the loads page, so a figure reads the
    // same in both places.
    auto rated = [](const std::string& name, const plan::RatedLoad& r) {
        return TableRow{{name, kg(r.loadKg), fmt::format("{:.0f}", r.ratingKg), kg(r.marginKg),
                         fmt::format("{:.1f}", r.marginPercent), statusWord(r.status)},
                        false,
                        r.status == plan::LimitStatus::clear ? kInk : statusColour(r.status)};
    };
    y = table(pen, y, columns,
              {rated("Front axle", fig.front.axle), rated("Rear axle", fig.rear.axle),
               rated("Gross vehicle", fig.gross)});
    // The sign is printed on the sideways figure because its direction matters: -0.020 m to the
    // right means 20 mm to the left.
    y = note(pen, y,
             fmt::format("{} parts, {} kg as listed; {} kg added with the fixings and the wiring copper; centre of "
                         "gravity {:.3f} m behind the front axle, {:+.3f} m to the right, {:.3f} m above the ground.",
                         content.plan.parts.size(), kg(fig.partsKg), kg(fig.addedKg), fig.centreOfGravityM.x,
                         fig.centreOfGravityM.y, fig.centreOfGravityM.z),
             kInk, 9);
    // The count adds the plan's warnings to the wiring's, which are spread over the two pages
    // named.
    y = note(pen, y + 4,
         fig.allChecksPass() ? "Every check passes."
                             : fmt::format("{} warnings: see the loads and the checks pages.",
                                           fig.warnings.size() + fig.wiring.warnings.size()),
         fig.allChecksPass() ? kGreen : kRed, 9);
    // A key for as many parts as the page has room for; the parts table
    // numbers them all.
    if (content.plan.parts.size() > kKeyParts) {
        note(pen, y + 8, "The parts table, from page 2, names each part by its number.", kMuted, 8.5);
        return;
    }
    std::string key;
    for (std::size_t i = 0; i < content.plan.parts.size(); ++i) {
        key += fmt::format("{}{} {}", i == 0 ? "" : "  \u00B7  ", i + 1,
                           plan::escapedControls(content.plan.parts[i].spec.name));
    }
    // A plan without parts has an empty key, and then the heading is left out as well.
    if (!key.empty()) note(pen, sectionTitle(pen, y + 14, "Key"), key, kInk, 8);
}

}  // namespace

// ============================================================================
// [SECTION] Parts
// ============================================================================

namespace plan_sheet {

// Draws one slice of the parts table and, on the last page, the rows that lead to the added mass.
// The slices were counted from plan.parts, so planPartsTable must give one row for each part for
// the indexing and the last-page test to hold.
void partsPage(Pen& pen, const PlanSheetContent& content, const PlanPage& page) {
    const PlanPartsTable parts = planPartsTable(content.plan, content.figures);
    const bool first = page.firstRow == 0;
    double y = sectionTitle(pen, kTop, first ? "Parts" : "Parts (continued)");
    const std::vector<Column> columns{{"#", kMargin + 16},
                                      {"name", kMargin + 24, Align::left},
                                      {"dry kg", kMargin + 290},
                                      {"with fluid kg", kMargin + 350},
                                      {"x m", kMargin + 395},
                                      {"front kg", kMargin + 455},
                                      {"rear kg", kMargin + kContentWidth}};
    std::vector<TableRow> rows;
    for (std::size_t i = page.firstRow; i < page.firstRow + page.rowCount; ++i) {
        const PlanPartRow& r = parts.rows[i];
        rows.push_back({{std::to_string(r.index + 1), r.name, kg(r.dryKg), kg(r.massKg), fmt::format("{:.2f}", r.xM),
                         kg(r.frontKg), kg(r.rearKg)}});
    }
    // Also true for a plan without parts (0 + 0 == 0), whose one page then shows only the summary
    // rows.
    const bool last = page.firstRow + page.rowCount == parts.rows.size();
    if (last) {
        const auto& fig = content.figures;
        rows.push_back({{"", fmt::format("Fixings allowance ({:.0f} %)", content.plan.settings.fixingsAllowance01 * 100),
                         "", kg(fig.fixingsKg), "", kg(parts.fixings.frontKg), kg(parts.fixings.rearKg)},
                        false,
                        kMuted});
        // The copper is placed along its runs, so it has a centre to print under x; the fixings
        // row leaves that cell blank.
        rows.push_back({{"", fmt::format("Wiring copper ({} runs)", fig.wiring.circuits.size()), "", kg(fig.wiringKg),
                         fmt::format("{:.2f}", fig.wiring.copperCentreM.x), kg(parts.wiring.frontKg),
                         kg(parts.wiring.rearKg)},
                        false,
                        kMuted});
        rows.push_back({{"", "Added to the van", "", kg(fig.addedKg), "", kg(fig.front.addedKg), kg(fig.rear.addedKg)},
                        true});
    }
    y = table(pen, y, columns, rows);
    if (last) {
        // By this rule a 100 kg part at x = 4.4 m on a 4.0 m wheelbase puts 110 kg on the rear and
        // -10 kg on the front.
        note(pen, y,
             "x is the part's centre behind the front axle's centre line. Rear = m\u00B7x / wheelbase, front = m "
             "\u2212 rear: a part behind the rear axle lightens the front.");
    }
}

}  // namespace plan_sheet

// `page` is an index from 0 and must be below pages.size(); it is not checked here. `pages` must
// come from planSheetPages for this same content, since each page function trusts its row range.
bool drawPlanSheetPage(cairo_t* cr, const std::vector<PlanPage>& pages, std::size_t page,
                       const PlanSheetContent& content, std::string& error) {
    Pen pen(cr);
    // The white ground has to be painted first, as everything else on the page is drawn over it.
    pen.box(0, 0, kSheetPageWidth, kSheetPageHeight, kWhite);
    const PlanPage& p = pages[page];
    // Looked up by the numeric value of PlanPageKind, so the texts must stay in the order the
    // kinds are declared, and a new kind needs its own entry here.
    static constexpr const char* subtitles[] = {
        "The floor plan: every part where it sits",    "The parts: masses, positions and axle shares",
        "Loads by moments, over a trip",                "The energy budget, by season",
        "Placement and wiring checks",                  "Wiring: the circuits and how they connect",
        "Bill of materials"};
    header(pen, content, subtitles[static_cast<int>(p.kind)]);
    bool drawn = true;
    switch (p.kind) {
        case PlanPageKind::floorPlan:
            floorPlanPage(pen, content);
            break;
        case PlanPageKind::parts:
            partsPage(pen, content, p);
            break;
        case PlanPageKind::loads:
            loadsPage(pen, content);
            break;
        case PlanPageKind::energy:
            // The only page that can report failure, through its chart; the others return nothing
            // and leave `drawn` true.
            drawn = energyPage(pen, content, error);
            break;
        case PlanPageKind::checks:
            checksPage(pen, content, p);
            break;
        case PlanPageKind::wiring:
            wiringPage(pen, content, p);
            break;
        case PlanPageKind::materials:
            materialsPage(pen, content, p);
            break;
    }
    // The footer is drawn even after a failed chart. The caller learns of the failure from the
    // return value, with the reason in `error`.
    footer(pen, page, pages.size());
    return drawn;
}

}  // namespace trailwick
