/*
 * Works out a plan's electrical circuits from its parts. compute() first picks the bank, the fuse
 * box and the solar controller, then gives a part a circuit by its power role: current, other end,
 * routed length, wire, fuse and copper. The main feeder comes last, because it carries the sum
 * gathered from the loads and inverters before it. Stored choices override single figures on the
 * way; one that cannot be used falls back to the default. Circuits and choices name parts by their
 * index in the plan, so forgetPartInWiring() has to follow a removal.
 */
#include "Trailwick3D/Plan/PlanWiring.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trailwick::plan {

namespace {

using wiring::CircuitDemand;
using wiring::ConductorSize;

// Turns about the z axis in whole quarters by swapping and negating x and y, which brings in no
// rounding. The double remainder maps negative turns into 0 to 3: -1 % 4 is -1, plus 4 is 3, so
// one turn back equals three forward.
Vec3 turned(Vec3 v, int quarterTurns) {
    switch (((quarterTurns % 4) + 4) % 4) {
        case 1:
            return {-v.y, v.x, v.z};
        case 2:
            return {-v.x, -v.y, v.z};
        case 3:
            return {v.y, -v.x, v.z};
        default:
            return v;
    }
}

bool isCharger(PowerRole role) { return role == PowerRole::dcDcCharger || role == PowerRole::shoreCharger; }

// Charging sources, the inverter, the fridge and whatever the catalog marks
// critical keep to 3 %; everything else to 10 %.
bool criticalByDefault(const PlacedPart& part) {
    const PowerRole role = part.spec.power;
    return part.spec.critical || role == PowerRole::inverter || role == PowerRole::panel ||
           role == PowerRole::solarController || isCharger(role) || part.spec.category == PartCategory::fridge;
}

double lowestWorkingVolts(const PlacedPart& bank, const WiringSettings& settings) {
    return bank.spec.chemistry == BatteryChemistry::agm ? settings.agmLowestV : settings.lfpLowestV;
}

// The first choice wins if several name the part. The pointer leads into settings.choices and
// holds until that vector changes.
const CircuitChoice* choiceFor(const WiringSettings& settings, int part) {
    for (const CircuitChoice& c : settings.choices) {
        if (c.part == part) return &c;
    }
    return nullptr;
}

// Compares names exactly and within one series, so a choice stored under the other series may come
// back empty.
std::optional<std::size_t> sizeNamed(const wiring::WireTables& tables, wiring::WireSeries series,
                                     const std::string& name) {
    const auto& sizes = tables.series(series);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].name == name) return i;
    }
    return std::nullopt;
}

}  // namespace

void forgetPartInWiring(WiringSettings& wiring, int index) {
    auto& choices = wiring.choices;
    // Erasing comes before renumbering: with part 3 removed, the choice for part 4 becomes 3 and
    // would be erased too in the reverse order.
    choices.erase(std::remove_if(choices.begin(), choices.end(), [&](const CircuitChoice& c) { return c.part == index; }),
                  choices.end());
    for (CircuitChoice& c : choices) {
        if (c.part > index) --c.part;
        // With part 3 removed, an end at 3 is cleared, one at 7 becomes 6 and one at 2 stays.
        if (c.to && *c.to == index) c.to.reset();
        else if (c.to && *c.to > index) --*c.to;
    }
}

Vec3 terminalPosition(const PlacedPart& part) {
    const Vec3& t = part.spec.terminalM;
    // A zero offset counts as no terminal given. A part centred at z 0.4 and 0.6 high then ends
    // its run at z 0.1.
    if (t == Vec3{}) return {part.positionM.x, part.positionM.y, part.positionM.z - part.placedSizeM().z / 2};
    const Vec3 offset = turned(t, part.quarterTurns);
    return {part.positionM.x + offset.x, part.positionM.y + offset.y, part.positionM.z + offset.z};
}

RouteCorners routeCorners(const PlacedPart& a, const PlacedPart& b, const VanProfile& profile) {
    // The route as corner points: across the roof to a wall where one end is
    // on the roof, then down or up, along the van, across it, and to the end.
    RouteCorners route;
    auto& points = route.points;
    std::size_t& count = route.count;
    const PlacedPart* from = &a;
    const PlacedPart* to = &b;
    // A roof end becomes the start, so that the leg to the wall comes first. The corners may
    // therefore run from b to a.
    if (to->spec.zone == Zone::roof && from->spec.zone != Zone::roof) std::swap(from, to);
    Vec3 at = terminalPosition(*from);
    const Vec3 end = terminalPosition(*to);
    points[count++] = at;
    if (from->spec.zone == Zone::roof) {
        // The centre line counts as the positive side. In a van 1.8 m wide, a part at y 0.3 runs
        // out to 0.9 and one at -0.3 to -0.9.
        const double wall = at.y >= 0 ? profile.cargoWidthM / 2 : -profile.cargoWidthM / 2;
        at.y = wall;
        points[count++] = at;
    }
    // One axis changes per leg: height, then x, then y. With the start and the roof corner that
    // makes at most five points, within the array's six. Where a coordinate already matches, the
    // corner repeats and adds no length.
    at.z = end.z;
    points[count++] = at;
    at.x = end.x;
    points[count++] = at;
    at.y = end.y;
    points[count++] = at;
    return route;
}

double routedLength(const PlacedPart& a, const PlacedPart& b, const VanProfile& profile, Vec3& middle) {
    const RouteCorners route = routeCorners(a, b, profile);
    const auto& points = route.points;
    const std::size_t count = route.count;
    double length = 0;
    Vec3 weighted;
    for (std::size_t i = 1; i < count; ++i) {
        const Vec3 &p = points[i - 1], &q = points[i];
        // A leg runs along one axis, so this sum is its true length: legs of 0.8, 2 and 1 m give
        // 3.8 m. Midpoints are weighted by leg length, which makes the middle the centre of mass
        // of evenly laid wire.
        const double d = std::abs(q.x - p.x) + std::abs(q.y - p.y) + std::abs(q.z - p.z);
        length += d;
        weighted.x += d * (p.x + q.x) / 2;
        weighted.y += d * (p.y + q.y) / 2;
        weighted.z += d * (p.z + q.z) / 2;
    }
    // Two terminals at the same point give no length to divide by, so the start is the middle.
    middle = length > 0 ? Vec3{weighted.x / length, weighted.y / length, weighted.z / length} : points[0];
    return length;
}

const WiringFigures& PlanWiring::compute(const BuildPlan& plan, const WiringSettings& settings,
                                         const wiring::WireTables& tables) {
    WiringFigures& w = figures_;
    // Everything is reset before the early return below, so a plan without a battery does not show
    // the last plan's circuits.
    w.circuits.clear();
    w.warnings.clear();
    w.series = settings.series;
    w.bank = w.fuseBox = -1;
    w.mainFuseA = w.copperKg = 0;
    w.copperCentreM = {};
    int controller = -1;
    const int count = static_cast<int>(plan.parts.size());
    for (int i = 0; i < count; ++i) {
        const PowerRole role = plan.parts[i].spec.power;
        // The first of a kind is kept. Further batteries and distribution parts get no circuit.
        if (role == PowerRole::battery && w.bank < 0) w.bank = i;
        if (role == PowerRole::distribution && w.fuseBox < 0) w.fuseBox = i;
        if (role == PowerRole::solarController && controller < 0) controller = i;
    }
    if (w.bank < 0) return w;  // nothing to wire to
    const PlacedPart& bank = plan.parts[w.bank];
    // The fallback also keeps the divisions by bankV away from zero.
    const double bankV = bank.spec.nominalV > 0 ? bank.spec.nominalV : 12.8;
    const int hub = w.fuseBox >= 0 ? w.fuseBox : w.bank;

    const auto add = [&](CircuitKind kind, int part, int defaultTo, double currentA, double systemV) {
        const CircuitChoice* choice = choiceFor(settings, part);
        CircuitFigures c;
        c.kind = kind;
        c.part = part;
        // A stored end counts when it is an index in this plan and not the part itself. It indexes
        // plan.parts below, so the range check has to come first.
        c.to = choice && choice->to && *choice->to >= 0 && *choice->to < count && *choice->to != part ? *choice->to
                                                                                                      : defaultTo;
        c.currentA = currentA;
        c.systemV = systemV;
        // The main feeder is critical whatever its choice says. Elsewhere a stored true or false
        // outranks the default.
        c.critical = kind == CircuitKind::mainFeeder || (choice && choice->critical ? *choice->critical
                                                                                    : criticalByDefault(plan.parts[part]));
        Vec3 middle;
        c.routedM = routedLength(plan.parts[part], plan.parts[c.to], plan.profile, middle);
        // A builder's length is taken as given, without allowances. A routed 3.8 m with 0.15 m at
        // both ends gives 4.1 m, and a loop of 8.2 m.
        c.lengthM = choice && choice->lengthM ? *choice->lengthM : c.routedM + 2 * settings.endAllowanceM;
        c.loopM = 2 * c.lengthM;
        c.sizing = wiring::sizeCircuit(tables, settings.series,
                                       CircuitDemand{c.currentA, c.loopM, c.systemV, c.critical, settings.conditions});
        // The slot this circuit will take when it is pushed at the end; warnings refer to it by
        // this index.
        const std::size_t index = w.circuits.size();
        c.fitted = c.sizing.chosen;
        if (choice && !choice->size.empty()) {
            const auto named = sizeNamed(tables, settings.series, choice->size);
            if (named) {
                c.fitted = named;
            } else {
                w.warnings.push_back({WiringWarningKind::unknownSize, index});
            }
        }
        c.fuseA = choice && choice->fuseA > 0 ? choice->fuseA : c.sizing.fuseA;
        const auto& sizes = tables.series(settings.series);
        const auto& others =
            tables.series(settings.series == wiring::WireSeries::awg ? wiring::WireSeries::metric : wiring::WireSeries::awg);
        // These pointers lead into `tables`, which must stay alive and unchanged while the figures
        // are in use.
        if (c.sizing.byAmpacity) c.byAmpacitySize = &sizes[*c.sizing.byAmpacity];
        if (c.sizing.byDrop) c.byDropSize = &sizes[*c.sizing.byDrop];
        if (c.fitted) c.fittedSize = &sizes[*c.fitted];
        if (c.sizing.equivalent) c.equivalentSize = &others[*c.sizing.equivalent];
        if (c.fitted) {
            const ConductorSize& size = sizes[*c.fitted];
            c.fittedDropPercent = wiring::dropPercent(size, c.currentA, c.loopM, c.systemV);
            c.copperKg = wiring::copperKgPerMetre(size) * c.loopM;
            c.copperCentreM = middle;
            const double limit = (c.critical ? wiring::kCriticalDropLimit : wiring::kOtherDropLimit) * 100;
            // Sizes are compared by index, which needs a series listed from thin to thick. A size
            // below the chosen one gets this warning in place of the drop warning. The 1e-12
            // margin keeps rounding from flagging a drop that sits right on its limit.
            if (c.sizing.chosen && *c.fitted < *c.sizing.chosen) {
                w.warnings.push_back({WiringWarningKind::sizeBelowNeeded, index});
            } else if (c.fittedDropPercent > limit * (1 + 1e-12)) {
                w.warnings.push_back({WiringWarningKind::dropOverLimit, index});
            }
            if (c.fuseA > wiring::allowableAmps(tables, size, settings.conditions) * (1 + 1e-12)) {
                w.warnings.push_back({WiringWarningKind::fuseAboveWire, index});
            }
        } else {
            // The circuit is still listed, but its copper stays zero and adds nothing to the
            // plan's weight.
            w.warnings.push_back({WiringWarningKind::noSizeCarriesIt, index});
        }
        w.copperKg += c.copperKg;
        // Sums of mass times position, which become a centre once divided by the total after the
        // loop.
        w.copperCentreM.x += c.copperKg * c.copperCentreM.x;
        w.copperCentreM.y += c.copperKg * c.copperCentreM.y;
        w.copperCentreM.z += c.copperKg * c.copperCentreM.z;
        w.circuits.push_back(c);
    };

    double throughHubA = 0;  // what can run at once through the fuse box
    for (int i = 0; i < count; ++i) {
        const PartSpec& spec = plan.parts[i].spec;
        switch (spec.power) {
            case PowerRole::load:
                if (spec.viaInverter || spec.drawW <= 0) break;  // AC loads hang off the inverter
                // A 240 W load on a 12.8 V bank draws 18.75 A.
                add(CircuitKind::load, i, hub, spec.drawW / bankV, bankV);
                throughHubA += spec.drawW / bankV;
                break;
            case PowerRole::inverter: {
                // Current is worked at the bank's lowest voltage, while the drop stays a share of
                // the nominal one. 1800 W at 0.9 efficiency takes 2000 W, which at 12.0 V is about
                // 167 A. The 0.01 floor prevents a division by zero.
                const double amps = spec.ratedW / std::max(spec.efficiency01, 0.01) / lowestWorkingVolts(bank, settings);
                add(CircuitKind::inverter, i, hub, amps, bankV);
                throughHubA += amps;
                break;
            }
            case PowerRole::dcDcCharger:
            case PowerRole::shoreCharger:
                // Charging current stays out of throughHubA, which sums what is drawn.
                add(CircuitKind::charger, i, hub, spec.chargeA, bankV);
                break;
            case PowerRole::solarController:
                add(CircuitKind::solarController, i, w.bank, spec.chargeA, bankV);
                break;
            // A short-circuit current of 10 A is sized as 12.5 A. The drop is a share of the
            // panel's own vmpV where it is known, since the string does not run at bank voltage.
            case PowerRole::panel:
                // A panel's string current is its short-circuit current with
                // the 25 % the solar rules add for bright sun.
                add(CircuitKind::solarString, i, controller >= 0 ? controller : hub, spec.iscA * 1.25,
                    spec.vmpV > 0 ? spec.vmpV : bankV);
                break;
            default:
                break;
        }
    }
    // Has to follow the loop, when throughHubA is complete. Without a fuse box the hub is the bank
    // itself and there is no feeder.
    if (w.fuseBox >= 0) add(CircuitKind::mainFeeder, w.fuseBox, w.bank, throughHubA, bankV);
    const auto main = wiring::standardFuseAtLeast(tables, throughHubA * wiring::kFuseFactor);
    // 0 here means the tables gave no fuse for this current.
    w.mainFuseA = main.value_or(0);
    if (w.copperKg > 0) {
        w.copperCentreM = {w.copperCentreM.x / w.copperKg, w.copperCentreM.y / w.copperKg,
                           w.copperCentreM.z / w.copperKg};
    }
    return w;
}

}  // namespace trailwick::plan
