#pragma once
// One kind of part a builder fits, as the catalog describes it and as a
// placed part carries it after its own edits: what it weighs, its size,
// where it goes, and the fluid, electrical and price figures that apply.
// The terminal point, voltage, efficiency, critical flag and the panels'
// Vmp/Isc are read now so that circuits can be planned from them later.

#include <array>
#include <string>
#include <string_view>

#include "Platform/Core/RawEnum.h"
#include "Trailwick3D/Plan/PlanGeometry.h"

namespace trailwick::plan {

enum class PartCategory { sleeping, galley, fridge, water, electrical, climate, seating, storage, outside, crew };

/// Where in or on the van a part belongs.
enum class Zone { cargo, roof, rearOutside, underFloor };

/// What a part's fluid is: fresh water counts for the water days and the
/// trip's fresh fill, grey water for its grey fill.
enum class FluidKind { none, freshWater, greyWater, fuel };

/// What a part does in the energy budget.
enum class PowerRole { none, load, panel, battery, inverter, solarController, dcDcCharger, shoreCharger, distribution };

enum class BatteryChemistry { none, lithiumIronPhosphate, agm };

struct PartSpec {
    std::string id;
    std::string name;
    PartCategory category = PartCategory::storage;
    Zone zone = Zone::cargo;
    double dryMassKg = 0;
    Vec3 sizeM;  // along the van's x, y, z before it is turned

    // Fluid: capacity × fill × density.
    FluidKind fluid = FluidKind::none;
    double fluidCapacityL = 0;
    double fluidDensityKgPerL = 0;
    double fillLevel01 = 0;

    // Energy.
    PowerRole power = PowerRole::none;
    double drawW = 0;        // loads: while on
    double hoursPerDay = 0;  // loads: hours on; inverters: hours switched on (idle draw)
    double dutyCycle01 = 1;  // share of the on hours it draws (a fridge's compressor)
    bool viaInverter = false;
    double peakW = 0;           // panels
    double capacityAh = 0;      // batteries, at nominalV
    double massPer100AhKg = 0;  // batteries weigh dryMassKg + capacityAh / 100 × this
    BatteryChemistry chemistry = BatteryChemistry::none;
    double nominalV = 0;
    double efficiency01 = 1;  // inverters and chargers
    double idleW = 0;         // inverters: drawn while switched on
    double chargeA = 0;       // DC-DC, shore and solar chargers: output at nominalV
    double ratedW = 0;        // inverters: continuous output

    // For circuits.
    Vec3 terminalM;  // from the part's centre, before it is turned
    bool critical = false;
    double vmpV = 0;  // panels
    double iscA = 0;  // panels

    double price = 0;  // typical, in the plan's currency

    bool operator==(const PartSpec&) const = default;

    /// Dry mass plus the bank's cells plus the fluid at its fill.
    double massKg() const {
        return dryMassKg + capacityAh / 100.0 * massPer100AhKg + fluidCapacityL * fillLevel01 * fluidDensityKgPerL;
    }
};

/// A number member of a part: its name in JSON and its valid range.
struct PartNumberField {
    std::string_view name;
    double PartSpec::*member;
    double minimum;
    double maximum;
};
/// Every number member a catalog entry and a placed part's edits may hold.
const std::array<PartNumberField, 18>& partNumberFields();

}  // namespace trailwick::plan

template <>
struct orvane::RawEnumNames<trailwick::plan::PartCategory> {
    static constexpr std::array<std::string_view, 10> names{"sleeping", "galley",  "fridge",  "water",   "electrical",
                                                            "climate",  "seating", "storage", "outside", "crew"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::Zone> {
    static constexpr std::array<std::string_view, 4> names{"cargo", "roof", "rearOutside", "underFloor"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::FluidKind> {
    static constexpr std::array<std::string_view, 4> names{"none", "freshWater", "greyWater", "fuel"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::PowerRole> {
    static constexpr std::array<std::string_view, 9> names{"none",        "load",         "panel",
                                                           "battery",     "inverter",     "solarController",
                                                           "dcDcCharger", "shoreCharger", "distribution"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::BatteryChemistry> {
    static constexpr std::array<std::string_view, 3> names{"none", "lithiumIronPhosphate", "agm"};
};
