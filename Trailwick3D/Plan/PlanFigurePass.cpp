/*
 * Computes a plan's axle and wheel loads, trip stages, daily energy and warnings, all into one set
 * of figures that is reused from call to call. The wiring comes first because its copper is a mass
 * in both the loads and the trip stages. The rating warnings then compare what those two steps
 * left behind, and the placement warnings, gathered in lists of their own, are spliced in by rank.
 * The working lists keep their capacity between calls, so repeated passes over a similar plan need
 * little new memory.
 */
#include "Trailwick3D/Plan/PlanFigurePass.h"

#include <algorithm>
#include <cmath>

#include "Trailwick3D/VanFigures.h"

namespace trailwick::plan {

namespace {

/// Fixings are fitted with the build, not with the people and gear aboard.
bool takesFixings(const PartSpec& spec) { return spec.category != PartCategory::crew; }

// Water tanks follow the stage and ignore their own fill level; every other part keeps its own.
// Fresh and grey run opposite ways: 100 L fresh and 80 L grey carry 100 L at departure, 90 L at
// mid-trip and 80 L at the end.
double fillFor(const PartSpec& spec, TripStage stage) {
    const bool fresh = spec.fluid == FluidKind::freshWater;
    const bool grey = spec.fluid == FluidKind::greyWater;
    if (!fresh && !grey) return spec.fillLevel01;
    switch (stage) {
        case TripStage::departure:
            return fresh ? 1.0 : 0.0;
        case TripStage::midTrip:
            return 0.5;
        case TripStage::end:
            return fresh ? 0.0 : 1.0;
    }
    return spec.fillLevel01;
}

/// Worst first: the kind's rank, then the smallest margin.
int rank(WarningKind kind) {
    // compute relies on these numbers: the placement kinds must stay together as 4 to 6, in door,
    // overlap, zone order, because they are inserted as one block and never sorted. A kind not
    // listed gets 9 and goes last.
    switch (kind) {
        case WarningKind::overRating:
            return 0;
        case WarningKind::wheelOverTyre:
            return 1;
        case WarningKind::wheelOverHalfAxle:
            return 2;
        case WarningKind::scenarioOverRating:
            return 3;
        case WarningKind::blocksDoor:
            return 4;
        case WarningKind::overlap:
            return 5;
        case WarningKind::outsideZone:
            return 6;
        case WarningKind::withinBuffer:
            return 7;
        case WarningKind::sideImbalance:
            return 8;
    }
    return 9;
}

void addWarning(std::vector<PlanWarning>& list, WarningKind kind, RatedItem item, const RatedLoad& r) {
    PlanWarning w;
    w.kind = kind;
    w.item = item;
    w.valueKg = r.loadKg;
    w.limitKg = r.ratingKg;
    w.marginPercent = r.marginPercent;
    list.push_back(w);
}

}  // namespace

// With a rating of zero the percentage is set to 0 rather than divided, while any positive load
// still counts as over.
RatedLoad rate(double loadKg, double ratingKg, double buffer01) {
    RatedLoad r;
    r.loadKg = loadKg;
    r.ratingKg = ratingKg;
    r.marginKg = ratingKg - loadKg;
    r.marginPercent = ratingKg > 0 ? r.marginKg / ratingKg * 100.0 : 0.0;
    // For a rating of 2000 kg and a buffer of 0.1, a load of 1750 leaves 250 and is clear, 1850
    // leaves 150 and is in the buffer, and 2001 is over. Exactly 2000 is not over; it is in the
    // buffer.
    r.status = r.marginKg < 0                     ? LimitStatus::over
               : r.marginKg < buffer01 * ratingKg ? LimitStatus::buffer
                                                  : LimitStatus::clear;
    return r;
}

// Returns the member itself, so the next call overwrites what the caller holds; copy it to keep
// it.
const PlanFigures& PlanFigurePass::compute(const BuildPlan& plan) {
    auto& warnings = figures_.warnings;
    warnings.clear();
    // clear keeps the capacity, so this reserves only when the plan outgrows it. Ten parts ask for
    // room for 72 warnings.
    if (warnings.capacity() < 4 * plan.parts.size() + 32) warnings.reserve(4 * plan.parts.size() + 32);
    // The circuits first: their copper is a mass like any part's.
    if (wireTables_ != nullptr) {
        figures_.wiring = wiring_.compute(plan, plan.wiring, *wireTables_);
    } else {
        // The figures outlive a call, so circuits from an earlier pass must be emptied here. Zero
        // copper also makes the old copper centre count for nothing.
        figures_.wiring.circuits.clear();
        figures_.wiring.warnings.clear();
        figures_.wiring.copperKg = 0;
    }
    loads(plan);
    scenarios(plan);
    energy(plan);
    ratingWarnings(plan);
    // The few rating warnings are sorted worst first (std::sort works in
    // place; std::stable_sort may allocate)...
    std::sort(warnings.begin(), warnings.end(), [](const PlanWarning& a, const PlanWarning& b) {
        // The item breaks ties, which matters because std::sort does not keep equal elements in
        // order. Within a kind, a margin of -5% comes before -2%.
        if (a.kind != b.kind) return rank(a.kind) < rank(b.kind);
        if (a.marginPercent != b.marginPercent) return a.marginPercent < b.marginPercent;
        return a.item < b.item;
    });
    // ...and the placement checks, which may be many, come out of their
    // loops already in order: by kind, then by part. They rank between the
    // loads over a rating and those only inside the buffer.
    placementChecks(plan);
    const std::size_t placed = doorWarnings_.size() + overlapWarnings_.size() + zoneWarnings_.size();
    // Asks for about twice what is needed, so a slowly growing list seldom reallocates.
    if (warnings.capacity() < warnings.size() + placed) warnings.reserve(2 * (warnings.size() + placed) + 16);
    // Finds the first warning that ranks below the placement kinds, or the end if there is none.
    auto at = std::find_if(warnings.begin(), warnings.end(),
                           [](const PlanWarning& w) { return rank(w.kind) > rank(WarningKind::outsideZone); });
    // Inserted in reverse: each insert returns its first new element and the next list goes in
    // front of it. A list of overRating, withinBuffer becomes overRating, doors, overlaps, zones,
    // withinBuffer.
    at = warnings.insert(at, zoneWarnings_.begin(), zoneWarnings_.end());
    at = warnings.insert(at, overlapWarnings_.begin(), overlapWarnings_.end());
    warnings.insert(at, doorWarnings_.begin(), doorWarnings_.end());
    return figures_;
}

// --- loads: moments about the axles -----------------------------------------

void PlanFigurePass::loads(const BuildPlan& plan) {
    // The sums rest on these axes: x runs back from the front axle, y is positive to the right of
    // the centre line, and z is measured up from the floor.
    const VanProfile& van = plan.profile;
    const PlanSettings& s = plan.settings;
    const double wb = van.wheelbaseM;
    const double fixings = 1.0 + s.fixingsAllowance01;

    double parts = 0, fixed = 0;
    double rear = 0, frontRight = 0, rearRight = 0;
    double momentX = 0, momentY = 0, momentZ = 0;
    for (const PlacedPart& p : plan.parts) {
        const double own = p.spec.massKg();
        // With an allowance of 0.05 a 40 kg cabinet counts as 42 kg, but 80 kg of crew stays 80.
        // Both sums are kept, so that the fixings can be shown as their difference.
        const double m = takesFixings(p.spec) ? own * fixings : own;
        parts += own;
        fixed += m;
        const Vec3 at = p.positionM;
        // Rear axle = Σ m·x / wheelbase; a part behind the rear axle takes
        // more than its mass there and lifts the front.
        const double onRear = m * at.x / wb;
        // Taken as the remainder, so the two shares add up to the part's mass. With a 3.6 m
        // wheelbase, 100 kg at x = 4.5 puts 125 kg on the rear and -25 kg on the front.
        const double onFront = m - onRear;
        rear += onRear;
        // A side's share on an axle: half, moved by y over that axle's track.
        frontRight += onFront * (0.5 + at.y / van.frontTrackM);
        // With 100 kg on this axle, y = 0.4 and a track of 1.6 m, the right side takes 0.5 + 0.25
        // of it, or 75 kg. Beyond half the track the share passes 1 and the left side is relieved.
        rearRight += onRear * (0.5 + at.y / van.rearTrackM);
        momentX += m * at.x;
        momentY += m * at.y;
        // The floor height is added so that this moment can be summed with the empty van's, which
        // uses emptyCgHeightM.
        momentZ += m * (van.floorHeightM + at.z);
    }
    // The copper, on its own line, where its runs lie.
    const double copper = figures_.wiring.copperKg;
    // Treated as a single mass at its centre and given no fixings allowance. Without copper the
    // centre is not read.
    if (copper > 0) {
        const Vec3 at = figures_.wiring.copperCentreM;
        const double onRear = copper * at.x / wb;
        rear += onRear;
        frontRight += (copper - onRear) * (0.5 + at.y / van.frontTrackM);
        rearRight += onRear * (0.5 + at.y / van.rearTrackM);
        momentX += copper * at.x;
        momentY += copper * at.y;
        momentZ += copper * (van.floorHeightM + at.z);
    }
    PlanFigures& f = figures_;
    f.partsKg = parts;
    f.wiringKg = copper;
    // Parts, fixings and wiring add up to this figure. Leaving the copper out of `fixed` keeps it
    // from showing up as fixings.
    f.addedKg = fixed + copper;
    f.fixingsKg = fixed - parts;
    f.curbKg = van.curbKg();
    const double total = f.curbKg + f.addedKg;
    const double front = f.addedKg - rear;
    const double buffer = s.safetyBuffer01;

    f.front.addedKg = front;
    f.rear.addedKg = rear;
    f.front.axle = rate(van.curbFrontKg + front, van.frontAxleRatingKg, buffer);
    f.rear.axle = rate(van.curbRearKg + rear, van.rearAxleRatingKg, buffer);
    f.gross = rate(total, van.grossRatingKg, buffer);
    f.payloadLeftKg = van.grossRatingKg - f.curbKg - f.addedKg;

    // Needs axle.axle rated first, since the left side is what remains of that load. The empty
    // van's weight is split evenly and only the added mass is skewed: a curb weight of 1000 kg,
    // 100 kg added and 60 of it on the right give 560 right and 540 left.
    auto wheels = [&](AxleFigures& axle, double curbKg, double addedRightKg, double ratingKg) {
        const double right = curbKg / 2 + addedRightKg;
        const double left = axle.axle.loadKg - right;
        axle.left.loadKg = left;
        axle.right.loadKg = right;
        axle.left.againstHalfAxle = rate(left, ratingKg / 2, buffer);
        axle.right.againstHalfAxle = rate(right, ratingKg / 2, buffer);
        axle.left.againstTyre = rate(left, van.tyreRatingKg, buffer);
        axle.right.againstTyre = rate(right, van.tyreRatingKg, buffer);
    };
    wheels(f.front, van.curbFrontKg, frontRight, van.frontAxleRatingKg);
    wheels(f.rear, van.curbRearKg, rearRight, van.rearAxleRatingKg);

    // The empty van's centre sits where its axle weights balance, on the centre line.
    const double curbX = f.curbKg > 0 ? wb * van.curbRearKg / f.curbKg : 0;
    // No curb term is needed in y, as the empty van is taken to be centred. As an example of
    // curbX, 1800 kg front and 1200 kg rear on a 3.5 m wheelbase put the empty centre at 1.4 m.
    if (total > 0) {
        f.centreOfGravityM = {(momentX + f.curbKg * curbX) / total, momentY / total,
                              (momentZ + f.curbKg * van.emptyCgHeightM) / total};
    } else {
        f.centreOfGravityM = {};
    }
    // ΔW = W·h·a / wheelbase.
    f.brakingShiftKg = total * f.centreOfGravityM.z * s.brakingG / wb;
    // Braking moves weight without adding any: 3000 kg with its centre at 0.9 m, braking at 0.8 g
    // on a 3.6 m wheelbase, shifts 600 kg to the front.
    f.frontUnderBrakingKg = f.front.axle.loadKg + f.brakingShiftKg;
}

// --- trip scenarios ---------------------------------------------------------

void PlanFigurePass::scenarios(const BuildPlan& plan) {
    // Repeats the rear-axle sum of loads for each stage, because the water changes both the total
    // and where it lies. Sides are not worked out here.
    const VanProfile& van = plan.profile;
    const double fixings = 1.0 + plan.settings.fixingsAllowance01;
    constexpr TripStage stages[] = {TripStage::departure, TripStage::midTrip, TripStage::end};
    for (std::size_t i = 0; i < 3; ++i) {
        double added = 0, rear = 0;
        for (const PlacedPart& p : plan.parts) {
            const PartSpec& spec = p.spec;
            // Built from the spec's terms so that the stage's fill can replace the planned one. A
            // 5 kg tank holding 100 L at 1 kg/L weighs 105, 55 and 5 kg over the trip if it is for
            // fresh water. The fixings allowance then applies to the whole, fluid included.
            const double own = spec.dryMassKg + spec.capacityAh / 100.0 * spec.massPer100AhKg +
                               spec.fluidCapacityL * fillFor(spec, stages[i]) * spec.fluidDensityKgPerL;
            const double m = takesFixings(spec) ? own * fixings : own;
            added += m;
            rear += m * p.positionM.x / van.wheelbaseM;
        }
        const double copper = figures_.wiring.copperKg;
        added += copper;
        rear += copper * figures_.wiring.copperCentreM.x / van.wheelbaseM;
        TripScenario& sc = figures_.scenarios[i];
        sc.stage = stages[i];
        sc.totalKg = van.curbKg() + added;
        sc.rearKg = van.curbRearKg + rear;
        sc.frontKg = sc.totalKg - sc.rearKg;
    }
    // The two axles can peak at different stages: a fresh tank behind the rear axle lifts the
    // front when full, so the front may be heaviest at the end. On a tie the earlier stage is
    // kept.
    std::size_t worstFront = 0, worstRear = 0;
    for (std::size_t i = 1; i < 3; ++i) {
        if (figures_.scenarios[i].frontKg > figures_.scenarios[worstFront].frontKg) worstFront = i;
        if (figures_.scenarios[i].rearKg > figures_.scenarios[worstRear].rearKg) worstRear = i;
    }
    figures_.worstFrontScenario = worstFront;
    figures_.worstRearScenario = worstRear;
}

// --- energy and water -------------------------------------------------------

void PlanFigurePass::energy(const BuildPlan& plan) {
    // All energy figures are watt-hours per day, apart from the battery's storage. They are summed
    // in a fresh local, so nothing from an earlier call is added to.
    const PlanSettings& s = plan.settings;
    EnergyFigures e;
    // An efficiency of 1 means no conversion loss without an inverter. As only positive values
    // replace it, the division after the loop cannot meet zero.
    double inverterEfficiency = 1, inverterIdleWh = 0;
    bool haveInverter = false;
    double peakW = 0, freshL = 0;
    for (const PlacedPart& p : plan.parts) {
        const PartSpec& spec = p.spec;
        switch (spec.power) {
            case PowerRole::load: {
                // 60 W for 24 hours at a duty of 0.4 is 576 Wh. The two sums stay apart because
                // only the inverter-fed one carries a conversion loss.
                const double wh = spec.drawW * spec.hoursPerDay * spec.dutyCycle01;
                (spec.viaInverter ? e.inverterFedWh : e.directWh) += wh;
                break;
            }
            case PowerRole::inverter:
                // One inverter feeds the AC loads; a second only adds its idle draw.
                if (!haveInverter && spec.efficiency01 > 0) inverterEfficiency = spec.efficiency01;
                haveInverter = true;
                inverterIdleWh += spec.idleW * spec.hoursPerDay;
                break;
            case PowerRole::panel:
                peakW += spec.peakW;
                break;
            case PowerRole::battery: {
                // 200 Ah at 12.8 V stores 2560 Wh, of which a usable share of 0.8 gives 2048. The
                // share is applied per battery so that mixed banks add up; any chemistry other
                // than AGM takes the lithium figure.
                const double wh = spec.capacityAh * spec.nominalV;
                e.storageWh += wh;
                const double usable = spec.chemistry == BatteryChemistry::agm ? s.agmUsable01 : s.lfpUsable01;
                e.usableWh += wh * usable;
                break;
            }
            case PowerRole::dcDcCharger:
                e.alternatorWh += spec.chargeA * spec.nominalV * s.hoursDrivenPerDay;
                break;
            case PowerRole::shoreCharger:
                e.shoreWh += spec.chargeA * spec.nominalV * s.shoreHoursPerDay;
                break;
            default:
                break;
        }
        // Outside the switch because a tank counts whatever its power role. It uses the planned
        // fill, not a trip stage's: 100 L at 0.5 gives 50 L.
        if (spec.fluid == FluidKind::freshWater) freshL += spec.fluidCapacityL * spec.fillLevel01;
    }
    // At an efficiency of 0.9, loads of 900 Wh draw 1000 Wh from the bank, so 100 Wh is lost, plus
    // the idle draw.
    e.inverterLossWh = e.inverterFedWh / inverterEfficiency - e.inverterFedWh + inverterIdleWh;
    e.useWh = e.directWh + e.inverterFedWh + e.inverterLossWh;
    const double hours[] = {s.winterSunHours, s.springAutumnSunHours, s.summerSunHours};
    constexpr Season seasons[] = {Season::winter, Season::springAutumn, Season::summer};
    for (std::size_t i = 0; i < 3; ++i) {
        SeasonEnergy& season = e.seasons[i];
        season.season = seasons[i];
        season.sunHours = hours[i];
        season.harvestWh = peakW * hours[i];
        // Positive is the daily shortfall the bank must cover; zero or negative means the season
        // pays for itself.
        season.netWh = e.useWh - season.harvestWh - e.alternatorWh - e.shoreWh;
        season.covered = season.netWh <= 0;
        // 2048 Wh usable against a shortfall of 512 Wh lasts 4 days. A covered season also stores
        // 0, so read `covered` before taking 0 for an empty bank.
        season.autonomyDays = season.covered ? 0 : e.usableWh / season.netWh;
    }
    figures_.energy = e;
    figures_.freshWaterL = freshL;
    // Gallons become litres by way of kilograms, taking a litre of water as one kilogram. With no
    // daily use the days are given as 0, not as endless.
    const double perDayL = s.waterUseGallonsPerDay * van::kWaterKgPerGallon;
    figures_.freshWaterDays = perDayL > 0 ? freshL / perDayL : 0;
}

// --- ratings ------------------------------------------------------------------

void PlanFigurePass::ratingWarnings(const BuildPlan& plan) {
    // Warnings are only appended here, in any order; compute sorts them afterwards.
    PlanFigures& f = figures_;
    auto& list = f.warnings;
    auto rated = [&](const RatedLoad& r, RatedItem item) {
        if (r.status == LimitStatus::over) addWarning(list, WarningKind::overRating, item, r);
        if (r.status == LimitStatus::buffer) addWarning(list, WarningKind::withinBuffer, item, r);
    };
    rated(f.front.axle, RatedItem::frontAxle);
    rated(f.rear.axle, RatedItem::rearAxle);
    rated(f.gross, RatedItem::gross);

    // One wheel can raise both warnings, since half the axle rating and the tyre rating are
    // separate limits. A wheel merely inside the buffer raises none.
    auto wheel = [&](const WheelFigures& w, RatedItem item) {
        if (w.againstHalfAxle.status == LimitStatus::over)
            addWarning(list, WarningKind::wheelOverHalfAxle, item, w.againstHalfAxle);
        if (w.againstTyre.status == LimitStatus::over)
            addWarning(list, WarningKind::wheelOverTyre, item, w.againstTyre);
    };
    wheel(f.front.left, RatedItem::frontLeft);
    wheel(f.front.right, RatedItem::frontRight);
    wheel(f.rear.left, RatedItem::rearLeft);
    wheel(f.rear.right, RatedItem::rearRight);

    // An axle legal as planned may be over at one stage of the trip.
    auto worst = [&](std::size_t index, bool isFront) {
        const TripScenario& sc = f.scenarios[index];
        const double load = isFront ? sc.frontKg : sc.rearKg;
        const double rating = isFront ? plan.profile.frontAxleRatingKg : plan.profile.rearAxleRatingKg;
        const RatedLoad& planned = isFront ? f.front.axle : f.rear.axle;
        const RatedLoad r = rate(load, rating, plan.settings.safetyBuffer01);
        // An axle already over as planned has its overRating warning, so the trip stage would only
        // repeat it.
        if (r.status == LimitStatus::over && planned.status != LimitStatus::over) {
            PlanWarning w;
            w.kind = WarningKind::scenarioOverRating;
            w.item = isFront ? RatedItem::frontAxle : RatedItem::rearAxle;
            w.stage = sc.stage;
            w.valueKg = load;
            w.limitKg = rating;
            w.marginPercent = r.marginPercent;
            list.push_back(w);
        }
    };
    // Checking the heaviest stage is enough to tell whether any stage is over, and gives at most
    // one such warning per axle.
    worst(f.worstFrontScenario, true);
    worst(f.worstRearScenario, false);

    auto imbalance = [&](const AxleFigures& axle, RatedItem item) {
        // An unloaded axle has no sides to compare, and the share below would divide by zero.
        if (axle.axle.loadKg <= 0) return;
        const double heavier = std::max(axle.left.loadKg, axle.right.loadKg) / axle.axle.loadKg;
        if (heavier - 0.5 > plan.settings.sideImbalance01) {
            PlanWarning w;
            w.kind = WarningKind::sideImbalance;
            w.item = item;
            // For this kind both Kg fields hold shares of the axle load, not kilograms. With 560
            // of 1000 kg on one side and an allowance of 0.05, the value is 0.56, the limit 0.55
            // and the margin -1.
            w.valueKg = heavier;
            w.limitKg = 0.5 + plan.settings.sideImbalance01;
            w.marginPercent = (0.5 + plan.settings.sideImbalance01 - heavier) * 100.0;
            list.push_back(w);
        }
    };
    imbalance(f.front, RatedItem::frontAxle);
    imbalance(f.rear, RatedItem::rearAxle);
}

// --- placement checks -------------------------------------------------------

void PlanFigurePass::placementChecks(const BuildPlan& plan) {
    zoneWarnings_.clear();
    doorWarnings_.clear();
    overlapWarnings_.clear();
    // Room for a warning per part of each kind from the start, so that a move
    // that makes the first overlap does not allocate either.
    const std::size_t room = plan.parts.size() + 16;
    for (auto* list : {&zoneWarnings_, &doorWarnings_, &overlapWarnings_}) {
        if (list->capacity() < room) list->reserve(room);
    }
    if (pairs_.capacity() < room) pairs_.reserve(room);
    const std::size_t n = plan.parts.size();
    // Both lists run parallel to plan.parts: a pair found in the outlines is used to index the
    // boxes and is stored as part numbers.
    topDown_.resize(n);
    boxes_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PlacedPart& p = plan.parts[i];
        const Box3 box = boxes_[i] = p.boxM();
        // The kit's critic counts an overlap of 2 units or less as a hairline:
        // in millimetres, parts that touch are not overlapping.
        topDown_[i] = {box.min.x * 1000, box.min.y * 1000, (box.max.x - box.min.x) * 1000,
                       (box.max.y - box.min.y) * 1000};

        const Box3* zone = plan.profile.zoneBox(p.spec.zone);
        // A profile with no box for the part's zone gives the same warning as a part that sticks
        // out of it.
        if (!zone || !zone->contains(box, kPlacementSlackM)) {
            PlanWarning w;
            w.kind = WarningKind::outsideZone;
            w.partA = static_cast<int>(i);
            zoneWarnings_.push_back(w);
        }
        for (std::size_t d = 0; d < plan.profile.doors.size(); ++d) {
            // Each blocked door has its own warning, so one part can add several and this list can
            // outgrow the room reserved above.
            if (plan.profile.doors[d].clearM.overlaps(box, kPlacementSlackM)) {
                PlanWarning w;
                w.kind = WarningKind::blocksDoor;
                w.partA = static_cast<int>(i);
                w.door = static_cast<int>(d);
                doorWarnings_.push_back(w);
            }
        }
    }
    orvane::LayoutOverlapCritic::findOverlappingPairs(topDown_, pairs_);
    for (const auto& [i, j] : pairs_) {
        // Overlapping from above is only a clash where the heights meet too:
        // a battery under the bed is not one.
        const Box3& a = boxes_[i];
        const Box3& b = boxes_[j];
        // The shared height is the lower top minus the higher bottom. Heights of 0 to 0.4 and 0.5
        // to 0.6 give -0.1, a gap, and are passed over; 0 to 0.4 and 0.3 to 0.9 share 0.1, which
        // is compared with the slack.
        if (std::min(a.max.z, b.max.z) - std::max(a.min.z, b.min.z) <= kPlacementSlackM) continue;
        PlanWarning w;
        w.kind = WarningKind::overlap;
        w.partA = static_cast<int>(i);
        w.partB = static_cast<int>(j);
        overlapWarnings_.push_back(w);
    }
}

}  // namespace trailwick::plan
