// The loads page: axles, gross and corners against their ratings, the trip
// scenarios with the worst case per axle, braking, the fixings and the
// copper on their own lines, and the rating warnings worst first.

#include <fmt/format.h>

#include "Trailwick3D/BuildSheet/PlanSheetLayout.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/PlanReport.h"

namespace trailwick::plan_sheet {

using namespace plan;
using plan::RatedLoad;
using plan::Season;
using namespace sheet;

namespace {

// These kinds are listed on the checks page instead, so the loads page passes over them.
bool isPlacementCheck(WarningKind kind) {
    return kind == WarningKind::outsideZone || kind == WarningKind::overlap || kind == WarningKind::blocksDoor;
}

// The words complete "front axle ... kg at ...", which is why the last stage reads "the end".
const char* stageWords(TripStage stage) {
    switch (stage) {
        case TripStage::departure:
            return "departure";
        case TripStage::midTrip:
            return "mid-trip";
        case TripStage::end:
            return "the end";
    }
    return "";
}

// The cells follow the order of the `rated` columns in loadsPage: name, load, rating, margin,
// margin percent, status. A clear row keeps the ordinary ink, so colour appears only where a load
// is in the buffer or over its rating.
TableRow ratedRow(const std::string& name, const RatedLoad& r) {
    return {{name, kg(r.loadKg), fmt::format("{:.0f}", r.ratingKg), kg(r.marginKg), fmt::format("{:.1f}", r.marginPercent),
             statusWord(r.status)},
            false,
            r.status == LimitStatus::clear ? kInk : statusColour(r.status)};
}

}  // namespace

// Everything here is laid out from the figures already computed; only the trip margins are worked
// out on the page. Each block starts at the y the one before it returned, so a longer table pushes
// the rest down.
void loadsPage(Pen& pen, const PlanSheetContent& content) {
    const BuildPlan& plan = content.plan;
    const PlanFigures& fig = content.figures;
    double y = sectionTitle(pen, kTop, "Axles, gross and corners");
    const std::vector<Column> rated{{"load", kMargin, Align::left}, {"kg", kMargin + 250},
                                    {"rating kg", kMargin + 320},    {"margin kg", kMargin + 390},
                                    {"margin %", kMargin + 450},     {"status", kMargin + 470, Align::left}};
    std::vector<TableRow> rows{ratedRow("Front axle", fig.front.axle), ratedRow("Rear axle", fig.rear.axle),
                               ratedRow("Gross vehicle", fig.gross)};
    const std::pair<const char*, const WheelFigures*> wheels[] = {{"Front left", &fig.front.left},
                                                                  {"Front right", &fig.front.right},
                                                                  {"Rear left", &fig.rear.left},
                                                                  {"Rear right", &fig.rear.right}};
    // Each wheel is held against two ratings, half its axle's and its tyre's, so four wheels give
    // eight rows after the three for axles and gross.
    for (const auto& [name, w] : wheels) {
        rows.push_back(ratedRow(std::string(name) + " / half its axle", w->againstHalfAxle));
        rows.push_back(ratedRow(std::string(name) + " / its tyre", w->againstTyre));
    }
    y = table(pen, y, rated, rows);
    y = note(pen, y,
             fmt::format("Safety buffer {:.0f} %: a load within {:.0f} % of its rating is flagged. Curb weight {} kg.",
                         plan.settings.safetyBuffer01 * 100, plan.settings.safetyBuffer01 * 100, kg(fig.curbKg)));

    y = sectionTitle(pen, y + 12, "Over a trip");
    const std::vector<Column> trip{{"stage", kMargin, Align::left}, {"total kg", kMargin + 200},
                                   {"front kg", kMargin + 270},      {"front margin", kMargin + 340},
                                   {"rear kg", kMargin + 400},       {"rear margin", kMargin + 465},
                                   {"worst for", kMargin + 475, Align::left}};
    std::vector<TableRow> stages;
    // These names are matched to fig.scenarios by position, so the scenarios must come as
    // departure, mid-trip, end. The worst-case sentence below goes by each scenario's own stage
    // instead.
    const char* names[] = {"Departure (fresh full, grey empty)", "Mid-trip (both half)", "End (fresh empty, grey full)"};
    for (std::size_t i = 0; i < 3; ++i) {
        const TripScenario& s = fig.scenarios[i];
        // A scenario's loads are rated here against the same axle ratings and buffer the plan
        // carries, to get the margin and status for its row.
        const RatedLoad front = rate(s.frontKg, plan.profile.frontAxleRatingKg, plan.settings.safetyBuffer01);
        const RatedLoad rear = rate(s.rearKg, plan.profile.rearAxleRatingKg, plan.settings.safetyBuffer01);
        const bool worstFront = i == fig.worstFrontScenario, worstRear = i == fig.worstRearScenario;
        // If the front is worst in scenario 0 and the rear in scenario 2, the first row says
        // "front axle" and the last "rear axle". If both are worst in scenario 2, that row says
        // "both axles" and the others stay blank.
        const std::string worst = worstFront && worstRear ? "both axles" : worstFront ? "front axle"
                                                                      : worstRear  ? "rear axle"
                                                                                   : "";
        // The row takes the worse of its two axles. Using std::max for this relies on LimitStatus
        // being declared from mildest to worst: clear, buffer, over.
        const LimitStatus status = std::max(front.status, rear.status);
        // Bold and shading mark the worst case for an axle even when it is well within its rating;
        // the text colour alone tells the status.
        stages.push_back({{names[i], kg(s.totalKg), kg(s.frontKg), kg(front.marginKg), kg(s.rearKg), kg(rear.marginKg),
                           worst},
                          !worst.empty(),
                          status == LimitStatus::clear ? kInk : statusColour(status),
                          !worst.empty()});
    }
    y = table(pen, y, trip, stages);
    const TripScenario& wf = fig.scenarios[fig.worstFrontScenario];
    const TripScenario& wr = fig.scenarios[fig.worstRearScenario];
    pen.font(9.5, true).colour(kInk);
    pen.write(kMargin, y,
              fmt::format("Worst case: front axle {} kg at {}, rear axle {} kg at {}", kg(wf.frontKg),
                          stageWords(wf.stage), kg(wr.rearKg), stageWords(wr.stage)),
              Align::left, kContentWidth);
    y += 16;
    pen.font(9.5).colour(kInk);
    const std::string lines[] = {
        fmt::format("Hard braking at {:.1f} g: {} kg moves onto the front axle ({} kg under braking, rating {:.0f} kg)",
                    plan.settings.brakingG, kg(fig.brakingShiftKg), kg(fig.frontUnderBrakingKg),
                    plan.profile.frontAxleRatingKg),
        fmt::format("Fixings allowance: {} kg ({:.0f} % of the parts the build fits; crew and gear take none)",
                    kg(fig.fixingsKg), plan.settings.fixingsAllowance01 * 100),
        fmt::format("Wiring copper: {} kg in {} runs, placed along them", kg(fig.wiringKg), fig.wiring.circuits.size()),
    };
    for (const std::string& line : lines) {
        pen.write(kMargin, y, line, Align::left, kContentWidth);
        y += 14;
    }

    y = sectionTitle(pen, y + 12, "Load warnings, worst first");
    int shown = 0;
    // Keeps the order of fig.warnings, leaving out the placement kinds.
    for (const PlanWarning& w : fig.warnings) {
        if (isPlacementCheck(w.kind)) continue;
        // Amber is for a load inside the buffer or an uneven side-to-side load; every other kind
        // printed here is red.
        pen.font(9).colour(w.kind == WarningKind::withinBuffer || w.kind == WarningKind::sideImbalance ? kAmber : kRed);
        pen.write(kMargin, y, "\u25B2 " + warningText(plan, w), Align::left, kContentWidth);
        y += 13;
        ++shown;
    }
    // Counts the lines printed rather than testing fig.warnings for emptiness, since that list may
    // hold placement warnings alone.
    if (shown == 0) note(pen, y, "No load comes within the safety buffer of its rating.", kGreen, 9);
}

}  // namespace trailwick::plan_sheet
