#pragma once
// The rows of the plan's sheet that the figure pass keeps as sums: each
// part's mass and its share on each axle, each consumer's daily energy, and
// the bill of materials. Worked from the plan by the same levers as the pass
// (Trailwick3D/Plan/PlanFigurePass.cpp), so the rows add up to its figures.

#include <string>
#include <vector>

#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PlanFigures.h"

namespace trailwick {

struct PlanPartRow {
    int index = 0;     // in the plan's parts, 0-based
    std::string name;  // control characters escaped
    double dryKg = 0;  // without its fluid (a bank's cells count as dry)
    double massKg = 0; // with its fluid at its fill
    double xM = 0;     // behind the front axle
    double frontKg = 0;
    double rearKg = 0;  // m·x / wheelbase of massKg
    bool operator==(const PlanPartRow&) const = default;
};

struct PlanAxleShare {
    double frontKg = 0;
    double rearKg = 0;
};

struct PlanPartsTable {
    std::vector<PlanPartRow> rows;
    PlanAxleShare fixings;  // the allowance, where the parts that take it sit
    PlanAxleShare wiring;   // the copper, where its runs lie
};

PlanPartsTable planPartsTable(const plan::BuildPlan& plan, const plan::PlanFigures& figures);

struct PlanConsumerRow {
    std::string name;
    double drawW = 0;
    double hoursPerDay = 0;
    double dutyCycle01 = 1;
    bool viaInverter = false;
    double dailyWh = 0;
};

/// Every load of the plan with its daily energy, in the plan's order.
std::vector<PlanConsumerRow> planConsumers(const plan::BuildPlan& plan);

struct BomRow {
    std::string partId;
    std::string name;  // as the plan holds it (the CSV quotes it; the page escapes it)
    int count = 0;
    double unitKg = 0;  // with its fluid at its fill
    double unitPrice = 0;
    double totalKg() const { return unitKg * count; }
    double totalPrice() const { return unitPrice * count; }
};

struct BillOfMaterials {
    std::vector<BomRow> rows;  // alike parts (same id, name, mass and price) on one row, first placed first
    int count = 0;
    double massKg = 0;
    double price = 0;
    std::string currency;
};

BillOfMaterials billOfMaterials(const plan::BuildPlan& plan);

}  // namespace trailwick
