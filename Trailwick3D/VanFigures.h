#pragma once
// The van's fixed figures, in one place: what the store weighs, how it splits
// the build over the axles, its daily energy model and the ranges of its
// sliders. The store, the build sheet and the build plan read them here, so
// changing one changes every page that states it.

namespace trailwick::van {

// --- masses --------------------------------------------------------------------
/// The galley and the Murphy bed (with everything else the store does not weigh
/// on its own), kg.
inline constexpr double kGalleyAndBedKg = 295.0;
/// Fresh water, kg per US gallon (also litres per gallon, to the sheet's precision).
inline constexpr double kWaterKgPerGallon = 3.785;
/// The battery bank, kg per 100 Ah.
inline constexpr double kBatteryKgPer100Ah = 11.8;

// --- the store's axle split (percent of the build on the rear axle) -----------
inline constexpr double kRearAxleBasePercent = 48.0;
inline constexpr double kRearAxlePercentPerWaterKg = 0.032;
inline constexpr double kRearAxlePercentPerBatteryKg = 0.028;
inline constexpr double kRearAxleMinPercent = 42.0;
inline constexpr double kRearAxleMaxPercent = 68.0;
/// The split counts as balanced up to this rear share.
inline constexpr int kBalancedRearAxleMaxPercent = 58;

// --- the roof's live harvest -----------------------------------------------------
inline constexpr double kArrayPeakWatts = 600.0;
inline constexpr double kLowestSunElevationDeg = 12.0;
inline constexpr double kClearSkyFactor = 0.96;
inline constexpr double kCloudySkyMeanFactor = 0.34;
inline constexpr double kCloudySkyDriftFactor = 0.14;
inline constexpr float kCloudySkyDriftRadPerSecond = 0.7f;
inline constexpr double kLeastLiveWatts = 35.0;

// --- the daily energy model ---------------------------------------------------
/// The bank's nominal voltage: stored kWh = Ah × 12.8 V / 1000.
inline constexpr double kPackVolts = 12.8;
/// The sun-hours a day the roof harvests its watts over.
inline constexpr double kStoreSunHours = 4.8;
/// What the van draws a day.
inline constexpr double kDailyDrawKWh = 2.2;
/// At least this much of each day comes from the battery.
inline constexpr double kMinimumDailyNetKWh = 0.6;
/// The off-grid count stops here.
inline constexpr double kHorizonDays = 14;

// --- the suspension's load ------------------------------------------------------
inline constexpr double kSuspensionShareOfBuild = 0.22;
inline constexpr double kSuspensionLoadMaxKg = 200.0;

// --- the build's ranges (sliders, imported blueprints) and the water action ---
inline constexpr double kWaterTankMinGallons = 0.0;
inline constexpr double kWaterTankMaxGallons = 45.0;
inline constexpr double kBatteryMinAh = 200.0;
inline constexpr double kBatteryMaxAh = 1000.0;
inline constexpr double kBatteryStepAh = 100.0;
inline constexpr double kSunMinElevationDeg = 15.0;
inline constexpr double kSunMaxElevationDeg = 85.0;
/// The water action empties a tank above 25 gal to 8 gal, and fills one at or below it to 42.
inline constexpr double kWaterActionThresholdGallons = 25.0;
inline constexpr double kWaterActionLowGallons = 8.0;
inline constexpr double kWaterActionHighGallons = 42.0;

// --- the build at start ----------------------------------------------------------
inline constexpr double kStartWaterTankGallons = 36.0;
inline constexpr double kStartBatteryAh = 600.0;
inline constexpr double kStartSunElevationDeg = 58.0;

}  // namespace trailwick::van
