// The energy page: each consumer's daily Wh, charging, storage, and for each
// season the harvest, the net draw and the days of autonomy, as a table and
// a PLplot bar chart drawn the way the store's sheet draws its charts.

#include <fmt/format.h>

#include <algorithm>

#include "Trailwick3D/BuildSheet/BuildSheetCharts.h"
#include "Trailwick3D/BuildSheet/PlanSheetLayout.h"

namespace trailwick::plan_sheet {

using namespace plan;
using plan::RatedLoad;
using plan::Season;
using namespace sheet;

namespace {

// More consumers than this are folded into one row. With the losses and the total, the table then
// has at most 22 + 1 + 2 = 25 rows, which bounds how far the season table and the chart are pushed
// down.
constexpr std::size_t kConsumerRows = 22;

std::string wh(double value) { return fmt::format("{:.0f}", value); }

// The days figure is read only for a season that needs the bank; a covered one gets the word
// instead.
std::string daysText(const SeasonEnergy& s) {
    return s.covered ? "covered" : fmt::format("{:.1f} days", s.autonomyDays);
}

}  // namespace

// Works down the page by handing y from each block to the next: use table, charging and storage
// lines, season table, note, chart. Only the chart can fail, and its result is returned with the
// text above already drawn.
bool energyPage(Pen& pen, const PlanSheetContent& content, std::string& error) {
    const BuildPlan& plan = content.plan;
    const EnergyFigures& e = content.figures.energy;
    double y = sectionTitle(pen, kTop, "Use a day");
    // Columns without an explicit alignment are right-aligned, so their number is a right edge.
    // "via" is left-aligned and starts 15 points after the right edge of "duty".
    const std::vector<Column> use{{"consumer", kMargin, Align::left}, {"W", kMargin + 270},
                                  {"h a day", kMargin + 320},         {"duty", kMargin + 365},
                                  {"via", kMargin + 380, Align::left}, {"Wh a day", kMargin + kContentWidth}};
    const std::vector<PlanConsumerRow> consumers = planConsumers(plan);
    std::vector<TableRow> rows;
    for (std::size_t i = 0; i < consumers.size() && i < kConsumerRows; ++i) {
        const PlanConsumerRow& c = consumers[i];
        rows.push_back({{c.name, fmt::format("{:g}", c.drawW), fmt::format("{:g}", c.hoursPerDay),
                         fmt::format("{:.0f} %", c.dutyCycle01 * 100), c.viaInverter ? "inverter" : "DC",
                         fmt::format("{:.0f}", c.dailyWh)}});
    }
    // With 25 consumers, 22 get their own rows and the next reads "3 more consumers" with the sum
    // of the last three. The total further down comes from the computed figures, not from these
    // rows, so folding cannot change it.
    if (consumers.size() > kConsumerRows) {
        double rest = 0;
        for (std::size_t i = kConsumerRows; i < consumers.size(); ++i) rest += consumers[i].dailyWh;
        rows.push_back({{fmt::format("{} more consumers", consumers.size() - kConsumerRows), "", "", "", "", wh(rest)},
                        false,
                        kMuted});
    }
    rows.push_back({{"Inverter losses and idle draw", "", "", "", "", wh(e.inverterLossWh)}, false, kMuted});
    rows.push_back({{"Used a day", "", "", "", "", wh(e.useWh)}, true});
    y = table(pen, y, use, rows);
    pen.font(9).colour(kInk);
    pen.write(kMargin, y,
              fmt::format("Charging a day: {} Wh from the alternator ({:g} h driven), {} Wh from shore power ({:g} h).",
                          wh(e.alternatorWh), plan.settings.hoursDrivenPerDay, wh(e.shoreWh),
                          plan.settings.shoreHoursPerDay),
              Align::left, kContentWidth);
    y += 13;
    pen.write(kMargin, y, fmt::format("Storage: {} Wh, {} Wh usable", wh(e.storageWh), wh(e.usableWh)), Align::left,
              kContentWidth);
    y += 20;

    y = sectionTitle(pen, y, "By season");
    const std::vector<Column> seasons{{"season", kMargin, Align::left}, {"sun-hours", kMargin + 200},
                                      {"harvest Wh", kMargin + 280},    {"net Wh", kMargin + 350},
                                      {"days of autonomy", kMargin + kContentWidth}};
    rows.clear();
    for (const SeasonEnergy& s : e.seasons) {
        rows.push_back({{seasonName(s.season), fmt::format("{:.1f}", s.sunHours), wh(s.harvestWh), wh(s.netWh),
                         daysText(s)},
                        false,
                        s.covered ? kGreen : kInk});
    }
    y = table(pen, y, seasons, rows);
    y = note(pen, y,
             "Net = use \u2212 harvest \u2212 alternator \u2212 shore; a season whose net is not above zero is covered "
             "without the bank. Days of autonomy = usable storage \u00F7 net.");

    BarChart chart;
    chart.title = "A day's energy by season";
    chart.yLabel = "Wh a day";
    BarSeries used{"used", {196, 92, 22}, {}, {}};
    BarSeries harvest{"solar harvest", {230, 159, 0}, {}, {}};
    BarSeries charged{"alternator + shore", {0, 114, 178}, {}, {}};
    // Starting at 1 rather than 0 keeps the axis from having no height when every value in the
    // plan is zero.
    double top = 1;
    // Use and charging are the same in each season and are repeated per group so that all three
    // series have one value per season. Only the harvest differs from group to group.
    for (const SeasonEnergy& s : e.seasons) {
        chart.groups.push_back(fmt::format("{} ({})", seasonName(s.season), daysText(s)));
        used.values.push_back(e.useWh);
        harvest.values.push_back(s.harvestWh);
        charged.values.push_back(e.alternatorWh + e.shoreWh);
        top = std::max({top, e.useWh, s.harvestWh, e.alternatorWh + e.shoreWh});
    }
    // Labels are made from the finished values, so the two lists match in length and order. This
    // has to come before chart.series is filled, because that copies the three series.
    for (BarSeries* series : {&used, &harvest, &charged}) {
        for (double v : series->values) series->labels.push_back(wh(v));
    }
    // Leaves a fifth of headroom over the tallest bar: a top of 2000 Wh gives an axis to 2400.
    chart.yMax = top * 1.2;
    chart.series = {used, harvest, charged};
    const double chartTop = y + 8;
    // The chart takes what is left of the page, up to 260 points. The 44 points kept at the bottom
    // clear the footer, whose rule lies 31 points above the page edge.
    const double height = std::min(260.0, kSheetPageHeight - 44 - chartTop);
    return drawBarChart(pen.context(), {kMargin, chartTop, kContentWidth, height}, chart, error);
}

}  // namespace trailwick::plan_sheet
