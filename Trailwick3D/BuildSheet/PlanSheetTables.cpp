/*
 * Turns the plan's placed parts into the rows behind the sheet's tables: masses with axle shares,
 * daily energy per load, and a bill of materials. The three functions share no state, and each
 * walks the plan's parts in order, so their rows keep that order. The parts table also needs the
 * finished figures, from which it takes the copper's mass and centre.
 */
#include "Trailwick3D/BuildSheet/PlanSheetTables.h"

#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick {

using namespace plan;

PlanPartsTable planPartsTable(const BuildPlan& plan, const PlanFigures& figures) {
    PlanPartsTable table;
    const double wb = plan.profile.wheelbaseM;
    const double allowance = plan.settings.fixingsAllowance01;
    // Moments about the front axle: 40 kg at x = 3 m on a 4 m wheelbase puts 30 kg on the rear and
    // 10 kg on the front. Behind the rear axle the front share goes negative. The wheelbase must
    // not be zero.
    auto share = [wb](double kg, double x) { return PlanAxleShare{kg - kg * x / wb, kg * x / wb}; };
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const PlacedPart& p = plan.parts[i];
        PlanPartRow row;
        row.index = static_cast<int>(i);
        row.name = escapedControls(p.spec.name);
        row.massKg = p.spec.massKg();
        // 100 L at a fill of 0.5 and 1 kg/L takes 50 kg off the full mass.
        row.dryKg = row.massKg - p.spec.fluidCapacityL * p.spec.fillLevel01 * p.spec.fluidDensityKgPerL;
        row.xM = p.positionM.x;
        const PlanAxleShare own = share(row.massKg, row.xM);
        row.frontKg = own.frontKg;
        row.rearKg = own.rearKg;
        table.rows.push_back(row);
        // Crew and loose gear take no fixings (as the figure pass counts them).
        if (p.spec.category != PartCategory::crew) {
            const PlanAxleShare f = share(row.massKg * allowance, row.xM);
            table.fixings.frontKg += f.frontKg;
            table.fixings.rearKg += f.rearKg;
        }
    }
    table.wiring = share(figures.wiringKg, figures.wiring.copperCentreM.x);
    return table;
}

std::vector<PlanConsumerRow> planConsumers(const BuildPlan& plan) {
    std::vector<PlanConsumerRow> rows;
    for (const PlacedPart& p : plan.parts) {
        const PartSpec& s = p.spec;
        if (s.power != PowerRole::load) continue;
        rows.push_back({escapedControls(s.name), s.drawW, s.hoursPerDay, s.dutyCycle01, s.viaInverter,
                        s.drawW * s.hoursPerDay * s.dutyCycle01});
    }
    return rows;
}

BillOfMaterials billOfMaterials(const BuildPlan& plan) {
    BillOfMaterials bom;
    bom.currency = plan.settings.currency;
    for (const PlacedPart& p : plan.parts) {
        const double kg = p.spec.massKg();
        BomRow* row = nullptr;
        for (BomRow& r : bom.rows) {
            // Exact comparison of the doubles: the same part at another mass or price gets its own
            // row.
            if (r.partId == p.partId && r.name == p.spec.name && r.unitKg == kg && r.unitPrice == p.spec.price) {
                row = &r;
                break;
            }
        }
        // The pointer serves this part only, since a later emplace_back may move the rows.
        if (!row) row = &bom.rows.emplace_back(BomRow{p.partId, p.spec.name, 0, kg, p.spec.price});
        ++row->count;
        ++bom.count;
        bom.massKg += kg;
        bom.price += p.spec.price;
    }
    return bom;
}

}  // namespace trailwick
