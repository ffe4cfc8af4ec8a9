// The panel's Wiring section: the plan's circuits (all of them, or the
// selected part's), each with its run, current, wire and fuse, the main
// fuse and the copper, and the wiring warnings. The session's figures.

#include <fmt/format.h>

#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/Plan/PlanReport.h"
#include "Trailwick3D/PlanWindow/PlanPanel.h"
#include "Trailwick3D/PlanWindow/PlanPanelStyle.h"

namespace trailwick {

namespace ui = orvane::platform::ui;
using plan::CircuitFigures;
using ui::Color;
using ui::Element;
using ui::HorizontalAlignment;
using ui::items;

namespace {

// Ends come as signed indices, so one below zero or past the parts reads "?" instead of indexing
// the list. A valid one is shown counting from 1: index 0 becomes "#1" and the part's name.
std::string endName(const plan::BuildPlan& plan, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= plan.parts.size()) return "?";
    return fmt::format("#{} {}", index + 1,
                       orvane::platform::printableText(plan.parts[static_cast<std::size_t>(index)].spec.name));
}

// Its run, current, wire, drop and fuse, each apart (no separating marks,
// which a reader at this size takes for digits).
Element circuitFigures(const CircuitFigures& c, const std::string& size, Color color) {
    auto figure = [&](std::string text) {
        return ui::text(std::move(text)).withFont(panel::detailFont()).foregroundColor(color).oneLine();
    };
    // The g format drops trailing zeros, so a 40 A fuse reads "40 A fuse" and a 7.5 A one "7.5 A
    // fuse".
    std::vector<Element> second =
        items(figure(fmt::format("{:.1f} % drop", c.fittedDropPercent)), figure(fmt::format("{:g} A fuse", c.fuseA)));
    if (c.critical) second.push_back(figure("critical"));
    return ui::vstack(2, HorizontalAlignment::leading,
                      items(ui::hstack(10, ui::VerticalAlignment::center,
                                       items(figure(fmt::format("{:.1f} m run", c.lengthM)),
                                             figure(fmt::format("{:.1f} A", c.currentA)), figure(size))),
                            ui::hstack(10, ui::VerticalAlignment::center, std::move(second))));
}

Element circuitRow(const plan::BuildPlan& plan, const CircuitFigures& c, const plan::WiringFigures& wiring) {
    bool warned = false;
    // A warning names its circuit by index, and the match is made by address. So c has to be the
    // element of wiring.circuits itself; a copy would match no warning and its row would stay in
    // the plain colour.
    for (const plan::WiringWarning& w : wiring.warnings) warned = warned || &wiring.circuits[w.circuit] == &c;
    const std::string size = c.fittedSize ? c.fittedSize->name : std::string("no size");
    return ui::vstack(2, HorizontalAlignment::leading,
                      items(ui::text(endName(plan, c.part) + " to " + endName(plan, c.to))
                                .withFont(panel::rowFont())
                                .foregroundColor(Color::white)
                                .withLineLimit(2),
                            circuitFigures(c, size, warned ? panel::kAmber : panel::kDetail)));
}

}  // namespace

Element PlanPanel::wiringSection() {
    const plan::BuildPlan& plan = session_.plan();
    const plan::WiringFigures& wiring = session_.figures().wiring;
    std::vector<Element> rows;
    // Without circuits this line is the whole section, whatever is selected: a fuse and copper
    // total would have nothing to describe.
    if (wiring.circuits.empty()) {
        rows.push_back(ui::text("No circuits: the plan has no bank, or no wire tables were read")
                           .withFont(panel::rowFont())
                           .foregroundColor(panel::kDetail));
        return ui::section("WIRING", std::move(rows));
    }
    const auto selected = session_.selection();
    std::size_t shown = 0;
    for (const CircuitFigures& c : wiring.circuits) {
        // A circuit belongs to the selected part when either end is that part, so a run between
        // parts 2 and 5 shows for both. With nothing selected every circuit passes.
        const bool its = !selected || c.part == static_cast<int>(*selected) || c.to == static_cast<int>(*selected);
        if (!its) continue;
        rows.push_back(circuitRow(plan, c, wiring));
        ++shown;
    }
    // The heading waits until the loop has counted the rows, since its wording depends on whether
    // there were any, and is then inserted above them.
    if (selected) {
        const std::string name = endName(plan, static_cast<int>(*selected));
        rows.insert(rows.begin(), ui::text(shown == 0 ? name + " is on no circuit" : "The circuits of " + name)
                                      .withFont(panel::detailFont())
                                      .foregroundColor(panel::kDetail));
    }
    rows.push_back(panel::figureRow("Main fuse at the bank", fmt::format("{:g} A", wiring.mainFuseA)));
    // The main fuse, the copper and the run count stay those of the whole plan even when the rows
    // above are narrowed to one part.
    rows.push_back(
        panel::figureRow("Copper", fmt::format("{:.1f} kg in {} runs", wiring.copperKg, wiring.circuits.size())));
    // Warnings are not narrowed by the selection either, so one about a circuit hidden above still
    // shows. Too much drop is amber; every other kind is red.
    for (const plan::WiringWarning& w : wiring.warnings) {
        const bool drop = w.kind == plan::WiringWarningKind::dropOverLimit;
        rows.push_back(ui::label(plan::wiringWarningText(plan, wiring, w), "exclamationmark.triangle.fill")
                           .withFont(panel::rowFont())
                           .foregroundColor(drop ? panel::kAmber : panel::kRed));
    }
    return ui::section("WIRING", std::move(rows));
}

}  // namespace trailwick
