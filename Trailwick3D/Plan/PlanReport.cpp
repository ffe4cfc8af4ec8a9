/*
 * Puts one plan and its computed figures into words, a text table and a JSON document. Nearly all
 * numbers come straight from PlanFigures; only margins, percentages and the larger of two wire
 * sizes are worked out here. Both outputs take their warning sentences from warningText and
 * wiringWarningText, so they read the same in each. Figures and warnings refer to parts, doors and
 * circuits by index, so the PlanFigures passed in must have been computed from the same plan,
 * unchanged since.
 */
#include "Trailwick3D/Plan/PlanReport.h"

#include <fmt/format.h>

#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick::plan {

using orvane::platform::JsonValue;

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new item
// without a name. The last return covers a value outside the enum. RatedItem::none gives an empty
// name, for warnings that concern no load.
std::string itemName(RatedItem item) {
    switch (item) {
        case RatedItem::none:
            return "";
        case RatedItem::frontAxle:
            return "Front axle";
        case RatedItem::rearAxle:
            return "Rear axle";
        case RatedItem::gross:
            return "Gross vehicle";
        case RatedItem::frontLeft:
            return "Front left wheel";
        case RatedItem::frontRight:
            return "Front right wheel";
        case RatedItem::rearLeft:
            return "Rear left wheel";
        case RatedItem::rearRight:
            return "Rear right wheel";
    }
    return "";
}

std::string stageName(TripStage stage) {
    switch (stage) {
        case TripStage::departure:
            return "departure (fresh full, grey empty)";
        case TripStage::midTrip:
            return "mid-trip (both half)";
        case TripStage::end:
            return "the end (fresh empty, grey full)";
    }
    return "";
}

std::string statusText(LimitStatus status) {
    switch (status) {
        case LimitStatus::clear:
            return "OK";
        case LimitStatus::buffer:
            return "within buffer";
        case LimitStatus::over:
            return "OVER";
    }
    return "";
}

// Indexes start at 0 and the printed numbers at 1: index 2 gives "#3 Fridge". An index below 0 or
// past the end gives "?" instead of reading outside the list. The name goes through
// escapedControls, since a line break in it would split a table row.
std::string partName(const BuildPlan& plan, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= plan.parts.size()) return "?";
    return fmt::format("#{} {}", index + 1, escapedControls(plan.parts[static_cast<std::size_t>(index)].spec.name));
}

// Enums enter the JSON as their rawValue strings, not as the names worded above, so rewording
// those names leaves the enum fields that scripts read as they are.
template <class E>
JsonValue raw(E value) {
    return JsonValue(std::string(orvane::rawValue(value)));
}

JsonValue f(double v) { return JsonValue::f64(v); }

JsonValue ratedJson(const RatedLoad& r) {
    return JsonValue::Object{{"loadKg", f(r.loadKg)},
                             {"ratingKg", f(r.ratingKg)},
                             {"marginKg", f(r.marginKg)},
                             {"marginPercent", f(r.marginPercent)},
                             {"status", raw(r.status)}};
}

JsonValue wheelJson(const WheelFigures& w) {
    return JsonValue::Object{{"loadKg", f(w.loadKg)},
                             {"againstHalfAxle", ratedJson(w.againstHalfAxle)},
                             {"againstTyre", ratedJson(w.againstTyre)}};
}

std::string sizeName(const wiring::ConductorSize* size) { return size ? size->name : "none"; }

// The larger of what the current and what the drop ask for.
const wiring::ConductorSize* neededSize(const CircuitFigures& c) {
    // Without both sizes there is no larger one to name, so the answer is null, which sizeName
    // prints as "none".
    if (!c.byAmpacitySize || !c.byDropSize) return nullptr;
    // Compares cross-sections, since AWG numbers do not grow with the wire: 2.5 mm² by current and
    // 6 mm² by drop gives the 6 mm² size. Equal areas give the size by current.
    return c.byAmpacitySize->areaMm2 >= c.byDropSize->areaMm2 ? c.byAmpacitySize : c.byDropSize;
}

std::string circuitName(const BuildPlan& plan, const CircuitFigures& c) {
    return fmt::format("{} to {}", partName(plan, c.part), partName(plan, c.to));
}

}  // namespace

// The circuit index is used as it comes, so the warning must belong to the WiringFigures passed
// with it. Each sentence opens with the circuit's two parts, then gives the figure that the kind
// is about.
std::string wiringWarningText(const BuildPlan& plan, const WiringFigures& wiring, const WiringWarning& w) {
    const CircuitFigures& c = wiring.circuits[w.circuit];
    const std::string name = circuitName(plan, c);
    switch (w.kind) {
        case WiringWarningKind::noSizeCarriesIt:
            return fmt::format("{}: no single wire of the series carries {:.0f} A", name, c.currentA);
        // With 2.5 mm² fitted, 4 mm² asked for by the current and 6 mm² by the drop, the sentence
        // names the 6 mm² size as the one needed.
        case WiringWarningKind::sizeBelowNeeded:
            return fmt::format("{}: {} is below the {} it needs", name, sizeName(c.fittedSize), sizeName(neededSize(c)));
        case WiringWarningKind::fuseAboveWire:
            return fmt::format("{}: a {:g} A fuse is above what {} carries", name, c.fuseA, sizeName(c.fittedSize));
        // The drop is already in percent while the limits are shares, so only the limits are
        // multiplied: 0.03 prints as 3 %. Which limit applies depends on whether the circuit is
        // critical.
        case WiringWarningKind::dropOverLimit:
            return fmt::format("{}: {:.1f} % drop, over its {:.0f} % limit", name, c.fittedDropPercent,
                               c.critical ? wiring::kCriticalDropLimit * 100 : wiring::kOtherDropLimit * 100);
        case WiringWarningKind::unknownSize:
            return fmt::format("{}: the size chosen is not in the {} series", name,
                               wiring.series == wiring::WireSeries::awg ? "AWG" : "metric");
    }
    return "";
}

// Picks its fields by kind: item for loads, partA and partB for parts, door for doorways, stage
// for a trip. Part and door indexes are used directly on the plan's lists, so they must come from
// a pass over this same plan.
std::string warningText(const BuildPlan& plan, const PlanWarning& w) {
    // Negative once the value passes the limit, so the over-rating sentences print it with the
    // sign turned: a 2400 kg limit and a 2484 kg value give -84, shown as 84 kg over. The buffer
    // warning prints it as it is, since there the load is still under its limit.
    const double marginKg = w.limitKg - w.valueKg;
    switch (w.kind) {
        case WarningKind::overRating:
            return fmt::format("{} over its rating by {:.0f} kg ({:.1f} %)", itemName(w.item), -marginKg,
                               -w.marginPercent);
        case WarningKind::scenarioOverRating:
            return fmt::format("{} over its rating by {:.0f} kg ({:.1f} %) at {}", itemName(w.item), -marginKg,
                               -w.marginPercent, stageName(w.stage));
        case WarningKind::wheelOverHalfAxle:
            return fmt::format("{} over half its axle's rating by {:.0f} kg ({:.0f} kg of {:.0f} kg)", itemName(w.item),
                               -marginKg, w.valueKg, w.limitKg);
        case WarningKind::wheelOverTyre:
            return fmt::format("{} over its tyre's load rating by {:.0f} kg ({:.0f} kg of {:.0f} kg)", itemName(w.item),
                               -marginKg, w.valueKg, w.limitKg);
        case WarningKind::outsideZone: {
            // The zone is read from the part's own spec, so partA has to be a valid index here,
            // even though partName takes any.
            const auto& part = plan.parts[static_cast<std::size_t>(w.partA)];
            return fmt::format("{} is outside its zone ({})", partName(plan, w.partA),
                               orvane::rawValue(part.spec.zone));
        }
        case WarningKind::overlap:
            return fmt::format("{} and {} overlap", partName(plan, w.partA), partName(plan, w.partB));
        case WarningKind::blocksDoor:
            return fmt::format("{} blocks the {}", partName(plan, w.partA),
                               escapedControls(plan.profile.doors[static_cast<std::size_t>(w.door)].name));
        // Comes before the limit is reached: with safetyBuffer01 at 0.05 and 60 kg left of 2400
        // kg, it reads "within the 5 % safety buffer: 60 kg (2.5 %) to spare".
        case WarningKind::withinBuffer:
            return fmt::format("{} within the {:.0f} % safety buffer: {:.0f} kg ({:.1f} %) to spare", itemName(w.item),
                               plan.settings.safetyBuffer01 * 100, marginKg, w.marginPercent);
        // valueKg and limitKg hold shares of the load here, not kilograms: 0.56 prints as 56.0 %.
        // marginKg has no use for this kind.
        case WarningKind::sideImbalance:
            return fmt::format("{}: one side carries {:.1f} % of its load (more than {:.1f} %)", itemName(w.item),
                               w.valueKg * 100, w.limitKg * 100);
    }
    return "";
}

// Builds the table from top to bottom: mass, ratings, centre of gravity and braking, trip stages,
// energy and water, circuits, then warnings. Column widths are fixed by the format strings, so a
// heading and its rows must be changed together.
std::string reportTable(const BuildPlan& plan, const PlanFigures& fig) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };
    line(fmt::format("Plan on {}{}", escapedControls(plan.profile.name),
                     plan.profile.exampleFigures ? " (ratings are examples)" : ""));
    line("Figures from the placement of the plan's parts.");
    line("");
    line(fmt::format("{:<28}{:>12}", "Parts (" + std::to_string(plan.parts.size()) + ")",
                     fmt::format("{:.1f} kg", fig.partsKg)));
    line(fmt::format("{:<28}{:>12}",
                     fmt::format("Fixings allowance ({:.0f} %)", plan.settings.fixingsAllowance01 * 100),
                     fmt::format("{:.1f} kg", fig.fixingsKg)));
    line(fmt::format("{:<28}{:>12}", "Wiring copper (" + std::to_string(fig.wiring.circuits.size()) + " runs)",
                     fmt::format("{:.1f} kg", fig.wiringKg)));
    line(fmt::format("{:<28}{:>12}", "Added mass", fmt::format("{:.1f} kg", fig.addedKg)));
    line(fmt::format("{:<28}{:>12}", "Curb weight", fmt::format("{:.1f} kg", fig.curbKg)));
    line(fmt::format("{:<28}{:>12}", "Payload left", fmt::format("{:.1f} kg", fig.payloadLeftKg)));
    line("");
    line(fmt::format("{:<20}{:>10}{:>11}{:>11}{:>10}  {}", "Load", "kg", "rating", "margin", "margin %", "status"));
    // Label and figures fill 62 columns (20 + 10 + 11 + 11 + 10), matching the heading just above,
    // with the status after two spaces.
    auto rated = [&](const std::string& name, const RatedLoad& r) {
        line(fmt::format("{:<20}{:>10.1f}{:>11.0f}{:>11.1f}{:>10.1f}  {}", name, r.loadKg, r.ratingKg, r.marginKg,
                         r.marginPercent, statusText(r.status)));
    };
    rated("Front axle", fig.front.axle);
    rated("Rear axle", fig.rear.axle);
    rated("Gross vehicle", fig.gross);
    // Each wheel gives two rows, one against half its axle's rating and one against its tyre's,
    // because it may pass one and not the other. The longest labels, such as "Front right / half",
    // have 18 characters and fit the column of 20.
    auto wheel = [&](const std::string& name, const WheelFigures& w) {
        rated(name + " / half", w.againstHalfAxle);
        rated(name + " / tyre", w.againstTyre);
    };
    wheel("Front left", fig.front.left);
    wheel("Front right", fig.front.right);
    wheel("Rear left", fig.rear.left);
    wheel("Rear right", fig.rear.right);
    line("");
    // The sideways figure has its sign even when positive: y runs to the right, so -0.050 means to
    // the left. z is given as height above the ground, not from the cargo floor as in the plan's
    // frame.
    line(
        fmt::format("Centre of gravity: {:.3f} m behind the front axle, {:+.3f} m to the right, {:.3f} m above the "
                    "ground",
                    fig.centreOfGravityM.x, fig.centreOfGravityM.y, fig.centreOfGravityM.z));
    line(fmt::format("Hard braking at {:.1f} g: {:.1f} kg moves onto the front axle ({:.1f} kg under braking)",
                     plan.settings.brakingG, fig.brakingShiftKg, fig.frontUnderBrakingKg));
    line("");
    line(fmt::format("{:<12}{:>12}{:>12}{:>12}", "Trip", "total kg", "front kg", "rear kg"));
    // Must keep the order of fig.scenarios, because worstFrontScenario and worstRearScenario index
    // this list too. The JSON reads the stage from the scenario itself.
    const char* names[] = {"Departure", "Mid-trip", "End"};
    for (std::size_t i = 0; i < 3; ++i) {
        const TripScenario& s = fig.scenarios[i];
        line(fmt::format("{:<12}{:>12.1f}{:>12.1f}{:>12.1f}", names[i], s.totalKg, s.frontKg, s.rearKg));
    }
    line(fmt::format("Worst for the front axle: {}; for the rear axle: {}", names[fig.worstFrontScenario],
                     names[fig.worstRearScenario]));
    line("");
    const EnergyFigures& e = fig.energy;
    line(
        fmt::format("Energy a day: {:.0f} Wh used ({:.0f} Wh DC, {:.0f} Wh through the inverter, {:.0f} Wh its losses)",
                    e.useWh, e.directWh, e.inverterFedWh, e.inverterLossWh));
    line(
        fmt::format("Charging a day: {:.0f} Wh from the alternator ({:.1f} h driven), {:.0f} Wh from shore power "
                    "({:.1f} h)",
                    e.alternatorWh, plan.settings.hoursDrivenPerDay, e.shoreWh, plan.settings.shoreHoursPerDay));
    line(fmt::format("Storage: {:.0f} Wh, {:.0f} Wh usable", e.storageWh, e.usableWh));
    line(fmt::format("{:<16}{:>8}{:>14}{:>12}{:>16}", "Season", "sun-h", "harvest Wh", "net Wh", "autonomy"));
    for (const SeasonEnergy& s : e.seasons) {
        // Days of autonomy are shown only for a season that is not covered; the JSON gives both
        // fields in either case.
        line(fmt::format("{:<16}{:>8.1f}{:>14.0f}{:>12.0f}{:>16}", seasonName(s.season), s.sunHours, s.harvestWh,
                         s.netWh, s.covered ? "covered" : fmt::format("{:.1f} days", s.autonomyDays)));
    }
    line(fmt::format("Fresh water: {:.1f} L, {:.1f} days at {:.1f} gal a day", fig.freshWaterL, fig.freshWaterDays,
                     plan.settings.waterUseGallonsPerDay));
    line("");
    const WiringFigures& wiring = fig.wiring;
    // A plan with no circuits skips the whole block, main fuse included; the JSON still has its
    // wiring object, with an empty list.
    if (!wiring.circuits.empty()) {
        // The drop limits stand here as plain text, so they must be kept in step with
        // kCriticalDropLimit and kOtherDropLimit, which wiringWarningText uses.
        line(fmt::format("Circuits (copper at 30 °C; drop limits 3 % critical, 10 % others; fuse 1.25 x the current):"));
        line(fmt::format("  {:>8}{:>9}{:>10}{:>10}{:>10}{:>8}{:>8}{:>9}  {}", "one-way", "current", "ampacity", "drop",
                         "fitted", "drop %", "fuse", "", "from - to"));
        for (const CircuitFigures& c : wiring.circuits) {
            line(fmt::format("  {:>7.2f}m{:>8.1f}A{:>10}{:>10}{:>10}{:>8.2f}{:>7g}A{:>9}  {}", c.lengthM, c.currentA,
                             sizeName(c.byAmpacitySize), sizeName(c.byDropSize), sizeName(c.fittedSize),
                             c.fittedDropPercent, c.fuseA, c.critical ? "critical" : "", circuitName(plan, c)));
        }
        line(fmt::format("  Main fuse at the bank: {:g} A", wiring.mainFuseA));
        line("");
    }
    if (fig.allChecksPass()) {
        line("Every check passes.");
    } else {
        // The count takes in both lists. Each is printed in the order it arrives in, the wiring
        // warnings after the plan's, so any sorting has to happen before this point.
        line(fmt::format("Warnings, worst first ({}):", fig.warnings.size() + wiring.warnings.size()));
        for (const PlanWarning& w : fig.warnings) line("  WARNING: " + warningText(plan, w));
        for (const WiringWarning& w : wiring.warnings) line("  WARNING: " + wiringWarningText(plan, wiring, w));
    }
    return out;
}

// Carries the figures unrounded where the table rounds them, along with the same warning
// sentences. The arrays are filled first and then moved into the document, so none of them may be
// used after that.
JsonValue reportJson(const BuildPlan& plan, const PlanFigures& fig) {
    JsonValue::Array scenarios;
    for (const TripScenario& s : fig.scenarios) {
        scenarios.emplace_back(JsonValue::Object{
            {"stage", raw(s.stage)}, {"totalKg", f(s.totalKg)}, {"frontKg", f(s.frontKg)}, {"rearKg", f(s.rearKg)}});
    }
    JsonValue::Array seasons;
    for (const SeasonEnergy& s : fig.energy.seasons) {
        seasons.emplace_back(JsonValue::Object{{"season", raw(s.season)},
                                               {"sunHours", f(s.sunHours)},
                                               {"harvestWh", f(s.harvestWh)},
                                               {"netWh", f(s.netWh)},
                                               {"covered", s.covered},
                                               {"autonomyDays", f(s.autonomyDays)}});
    }
    JsonValue::Array warnings;
    for (const PlanWarning& w : fig.warnings) {
        // The keys added below appear only when they apply, so a script should test for them. Part
        // indexes start at 0 here while the text counts from 1: partA 2 goes with "#3 Fridge".
        JsonValue::Object o{{"kind", raw(w.kind)}, {"text", warningText(plan, w)}};
        if (w.item != RatedItem::none) o.emplace("item", raw(w.item));
        if (w.partA >= 0) o.emplace("partA", JsonValue::i64(w.partA));
        if (w.partB >= 0) o.emplace("partB", JsonValue::i64(w.partB));
        if (w.door >= 0) o.emplace("door", plan.profile.doors[static_cast<std::size_t>(w.door)].name);
        if (w.kind == WarningKind::scenarioOverRating) o.emplace("stage", raw(w.stage));
        warnings.emplace_back(std::move(o));
    }
    JsonValue::Array circuits;
    for (const CircuitFigures& c : fig.wiring.circuits) {
        // from and to are indexes starting at 0 into the plan's parts, while text holds the
        // readable label. Sizes are given by name, or as "none".
        circuits.emplace_back(JsonValue::Object{{"kind", raw(c.kind)},
                                                {"from", JsonValue::i64(c.part)},
                                                {"to", JsonValue::i64(c.to)},
                                                {"text", circuitName(plan, c)},
                                                {"routedM", f(c.routedM)},
                                                {"lengthM", f(c.lengthM)},
                                                {"loopM", f(c.loopM)},
                                                {"currentA", f(c.currentA)},
                                                {"systemV", f(c.systemV)},
                                                {"critical", c.critical},
                                                {"sizeByAmpacity", sizeName(c.byAmpacitySize)},
                                                {"sizeByDrop", sizeName(c.byDropSize)},
                                                {"size", sizeName(c.fittedSize)},
                                                {"otherSeriesEquivalent", sizeName(c.equivalentSize)},
                                                {"dropPercent", f(c.fittedDropPercent)},
                                                {"fuseA", f(c.fuseA)},
                                                {"copperKg", f(c.copperKg)}});
    }
    JsonValue::Array wiringWarnings;
    for (const WiringWarning& w : fig.wiring.warnings) {
        // circuit is the position in the circuits array above, which keeps the order of
        // fig.wiring.circuits.
        wiringWarnings.emplace_back(JsonValue::Object{{"kind", raw(w.kind)},
                                                      {"circuit", JsonValue::i64(static_cast<std::int64_t>(w.circuit))},
                                                      {"text", wiringWarningText(plan, fig.wiring, w)}});
    }
    const EnergyFigures& e = fig.energy;
    // Settings ending in 01 are shares, so fixingsAllowance01 stays 0.1 where the table prints 10
    // %. checksPass comes from allChecksPass, as the table's closing choice does.
    return JsonValue::Object{
        {"profile",
         JsonValue::Object{
             {"id", plan.profile.id}, {"name", plan.profile.name}, {"exampleFigures", plan.profile.exampleFigures}}},
        {"parts", JsonValue::i64(static_cast<std::int64_t>(plan.parts.size()))},
        {"mass", JsonValue::Object{{"partsKg", f(fig.partsKg)},
                                   {"fixingsKg", f(fig.fixingsKg)},
                                   {"fixingsAllowance01", f(plan.settings.fixingsAllowance01)},
                                   {"wiringKg", f(fig.wiringKg)},
                                   {"addedKg", f(fig.addedKg)},
                                   {"curbKg", f(fig.curbKg)},
                                   {"payloadLeftKg", f(fig.payloadLeftKg)}}},
        {"axles",
         JsonValue::Object{
             {"front", JsonValue::Object{{"addedKg", f(fig.front.addedKg)}, {"rated", ratedJson(fig.front.axle)}}},
             {"rear", JsonValue::Object{{"addedKg", f(fig.rear.addedKg)}, {"rated", ratedJson(fig.rear.axle)}}}}},
        {"gross", ratedJson(fig.gross)},
        {"corners", JsonValue::Object{{"frontLeft", wheelJson(fig.front.left)},
                                      {"frontRight", wheelJson(fig.front.right)},
                                      {"rearLeft", wheelJson(fig.rear.left)},
                                      {"rearRight", wheelJson(fig.rear.right)}}},
        {"centreOfGravityM", JsonValue::Object{{"x", f(fig.centreOfGravityM.x)},
                                               {"y", f(fig.centreOfGravityM.y)},
                                               {"heightAboveGround", f(fig.centreOfGravityM.z)}}},
        {"braking", JsonValue::Object{{"g", f(plan.settings.brakingG)},
                                      {"shiftKg", f(fig.brakingShiftKg)},
                                      {"frontUnderBrakingKg", f(fig.frontUnderBrakingKg)}}},
        {"scenarios", std::move(scenarios)},
        {"worstScenario", JsonValue::Object{{"front", raw(fig.scenarios[fig.worstFrontScenario].stage)},
                                            {"rear", raw(fig.scenarios[fig.worstRearScenario].stage)}}},
        {"energy", JsonValue::Object{{"useWh", f(e.useWh)},
                                     {"directWh", f(e.directWh)},
                                     {"inverterFedWh", f(e.inverterFedWh)},
                                     {"inverterLossWh", f(e.inverterLossWh)},
                                     {"alternatorWh", f(e.alternatorWh)},
                                     {"shoreWh", f(e.shoreWh)},
                                     {"storageWh", f(e.storageWh)},
                                     {"usableWh", f(e.usableWh)},
                                     {"seasons", std::move(seasons)}}},
        {"water", JsonValue::Object{{"freshL", f(fig.freshWaterL)},
                                    {"days", f(fig.freshWaterDays)},
                                    {"useGallonsPerDay", f(plan.settings.waterUseGallonsPerDay)}}},
        {"wiring", JsonValue::Object{{"series", fig.wiring.series == wiring::WireSeries::awg ? "awg" : "metric"},
                                     {"mainFuseA", f(fig.wiring.mainFuseA)},
                                     {"copperKg", f(fig.wiring.copperKg)},
                                     {"circuits", std::move(circuits)},
                                     {"warnings", std::move(wiringWarnings)}}},
        {"checksPass", fig.allChecksPass()},
        {"warnings", std::move(warnings)},
    };
}

}  // namespace trailwick::plan
