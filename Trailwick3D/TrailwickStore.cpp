/*
 * Holds the van build's state, derives masses, axle shares, solar power and off-grid time from it,
 * and steps the bed spring and the load sag. Derived figures are computed afresh on each call from
 * the stored properties, so they can't go stale. The status banner is the exception: it is stored
 * text, rebuilt by refreshStatus(), which the constructor and the actions here call last.
 */
#include "Trailwick3D/TrailwickStore.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "Trailwick3D/VanFigures.h"

namespace trailwick {

using orvane::OrvaneHapticSignature;
using orvane::OrvaneSoundFab3Foley;
using orvane::SoundFab3FoleyCue;

namespace {
constexpr float kPreRollStep = 1.0f / 60.0f;
// 48 steps of 1/60 s settle the bed and the sag over 0.8 s of simulated time.
constexpr int kPreRollRounds = 48;
}  // namespace

TrailwickStore::TrailwickStore() {
    murphyBedSpring_.mutate([](auto& s) { s.targetAngleRad = s.maxOpenRad; });
    const float load = loadFigureKg();
    loadPhysics_.mutate([load](auto& l) { l.setLoad(load); });
    const bool holdOpen = murphyBedDown_.peek();
    // Steps the two bodies directly instead of through step(), so simTime is still 0 afterwards.
    for (int i = 0; i < kPreRollRounds; ++i) {
        murphyBedSpring_.mutate([holdOpen](auto& s) { s.step(kPreRollStep, holdOpen); });
        loadPhysics_.mutate([](auto& l) { l.step(kPreRollStep); });
    }
    refreshStatus();
}

// --- derived values ----------------------------------------------------------

double TrailwickStore::waterMassKg() const { return waterTankGallons() * van::kWaterKgPerGallon; }

double TrailwickStore::batteryMassKg() const { return batteryAh() / 100.0 * van::kBatteryKgPer100Ah; }

double TrailwickStore::totalBuildMassKg() const { return waterMassKg() + galleyAndBedKg() + batteryMassKg(); }

int TrailwickStore::rearAxlePercent() const {
    // Only water and battery shift the share; the galley and bed mass takes no part.
    const double x = van::kRearAxleBasePercent + waterMassKg() * van::kRearAxlePercentPerWaterKg +
                     batteryMassKg() * van::kRearAxlePercentPerBatteryKg;
    // std::round rounds halves away from zero.
    return static_cast<int>(std::clamp(std::round(x), van::kRearAxleMinPercent, van::kRearAxleMaxPercent));
}

// Taken from the rounded, clamped rear share, so the two always add up to 100.
int TrailwickStore::frontAxlePercent() const { return 100 - rearAxlePercent(); }

bool TrailwickStore::isAxleBalanced() const { return rearAxlePercent() <= van::kBalancedRearAxleMaxPercent; }

int TrailwickStore::liveSolarWatts() const {
    // Output follows the sine of the sun's height: 90 degrees gives the full array peak, 30
    // degrees half of it, provided the lower bound lies below that.
    const double base = std::sin(std::max(sunElevationDeg(), van::kLowestSunElevationDeg) * std::numbers::pi / 180.0) *
                        van::kArrayPeakWatts;
    // Reading simTime only under clouds keeps clear-sky readers off the per-frame path.
    const double factor =
        solarCloudCover()
            ? static_cast<double>(std::sin(simTime() * van::kCloudySkyDriftRadPerSecond)) * van::kCloudySkyDriftFactor +
                  van::kCloudySkyMeanFactor
            : van::kClearSkyFactor;
    return static_cast<int>(std::max(std::round(base * factor), van::kLeastLiveWatts));
}

double TrailwickStore::offGridDays() const {
    // Amp-hours times volts give watt-hours, hence the 1000 for kWh: 100 Ah at 12 V would be 1.2
    // kWh.
    const double stored = batteryAh() * van::kPackVolts / 1000.0;
    // When the sun covers the daily draw the difference reaches zero or below; the floor then
    // stands in as the divisor.
    const double net =
        std::max(van::kDailyDrawKWh - liveSolarWatts() * van::kStoreSunHours / 1000.0, van::kMinimumDailyNetKWh);
    return std::min(stored / net, van::kHorizonDays);
}

// --- operations --------------------------------------------------------------

float TrailwickStore::loadFigureKg() const {
    // The same sum as totalBuildMassKg(), but read through peek() instead of the tracked getters.
    // A change to how mass is counted belongs in both.
    const double total = waterTankGallons_.peek() * van::kWaterKgPerGallon + galleyAndBedKg() +
                         batteryAh_.peek() / 100.0 * van::kBatteryKgPer100Ah;
    return static_cast<float>(std::min(total * van::kSuspensionShareOfBuild, van::kSuspensionLoadMaxKg));
}

void TrailwickStore::step(float dt) {
    // A stall of 0.5 s advances the model by 0.033 s only, so simTime can fall behind the clock; a
    // dt of 0 still moves it by 0.004 s.
    dt = std::max(std::min(dt, 0.033f), 0.004f);
    simTime_.mutate([dt](float& t) { t += dt; });
    const bool holdOpen = murphyBedDown_.peek();
    murphyBedSpring_.mutate([dt, holdOpen](auto& s) { s.step(dt, holdOpen); });
    const float load = loadFigureKg();
    loadPhysics_.mutate([dt, load](auto& l) {
        // Setting the load before stepping lets a changed tank or battery act within the same
        // frame.
        l.setLoad(load);
        l.step(dt);
    });
}

void TrailwickStore::toggleMurphyBed() {
    murphyBedDown_.mutate([](bool& down) { down = !down; });
    // Only lowering the bed sets a target. Raising it just clears the flag, which step() passes to
    // the spring on the next frame.
    if (murphyBedDown_.peek()) {
        murphyBedSpring_.mutate([](auto& s) { s.targetAngleRad = s.maxOpenRad; });
    }
    OrvaneSoundFab3Foley::shared().play(SoundFab3FoleyCue::hydraulicDoor, OrvaneHapticSignature::heavyLatch);
    refreshStatus();
}

void TrailwickStore::cycleWaterTank() {
    // A level exactly at the threshold counts as low and goes to the high one.
    setWaterTankGallons(waterTankGallons_.peek() > van::kWaterActionThresholdGallons ? van::kWaterActionLowGallons
                                                                                     : van::kWaterActionHighGallons);
    OrvaneSoundFab3Foley::shared().play(SoundFab3FoleyCue::softCloseLatch, OrvaneHapticSignature::softClick);
    refreshStatus();
}

void TrailwickStore::toggleClouds() {
    solarCloudCover_.mutate([](bool& cloudy) { cloudy = !cloudy; });
    OrvaneSoundFab3Foley::shared().play(SoundFab3FoleyCue::rainRoof, OrvaneHapticSignature::windGust);
    refreshStatus();
}

void TrailwickStore::refreshStatus() {
    std::string banner = "Axle ";
    banner += std::to_string(frontAxlePercent());
    banner += '/';
    banner += std::to_string(rearAxlePercent());
    banner += " \u00B7 ";
    // Cuts the fraction off instead of rounding: 612.9 kg shows as 612.
    banner += std::to_string(static_cast<long long>(std::trunc(totalBuildMassKg())));
    banner += " kg Build \u00B7 ";
    banner += std::to_string(liveSolarWatts());
    banner += "W MPPT";
    statusBanner_.set(banner);
}

}  // namespace trailwick
