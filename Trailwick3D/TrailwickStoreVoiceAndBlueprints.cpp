// The store's operations for the kit: resolved voice commands, and the
// build as a portable blueprint (made, saved to the workspace ledger, and
// applied when imported).

#include <algorithm>
#include <cmath>
#include <string>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "Trailwick3D/TrailwickStore.h"
#include "Trailwick3D/VanFigures.h"

namespace trailwick {

namespace {

/// Upper bound first, then the lower one.
double clampToBuild(double value, double low, double high) { return std::max(std::min(value, high), low); }

/// The parameter under `key`, when it is there and a usable number.
std::optional<double> parameter(const orvane::Orvane3DBlueprint& blueprint, const char* key) {
    auto it = blueprint.parameters.find(key);
    // A non-finite number would spread through every derived figure.
    if (it == blueprint.parameters.end() || !std::isfinite(it->second)) return std::nullopt;
    return it->second;
}

std::optional<bool> flag(const orvane::Orvane3DBlueprint& blueprint, const char* key) {
    auto it = blueprint.flags.find(key);
    if (it == blueprint.flags.end()) return std::nullopt;
    return it->second;
}

}  // namespace

void TrailwickStore::handleVoice(const orvane::VoiceCommandResolution& resolution) {
    const std::string& action = resolution.actionID;
    if (action == "toggle_murphy_bed") {
        toggleMurphyBed();
    } else if (action == "toggle_clouds") {
        toggleClouds();
    } else if (action == "toggle_water") {
        cycleWaterTank();
    } else if (action == "check_axle") {
        refreshStatus();
    }
}

orvane::Orvane3DBlueprint TrailwickStore::makeBlueprint() {
    const double ah = batteryAh();
    const long long wholeAh = std::isfinite(ah) ? static_cast<long long>(std::trunc(ah)) : 0;
    orvane::Orvane3DBlueprint blueprint{
        1,
        orvane::BlueprintSceneKind::roomLayout,
        "Sprinter 170\" Overland \u00B7 " + std::to_string(wholeAh) + "Ah",
        solarCloudCover() ? "cloudy" : "clear",
        {{"waterGal", waterTankGallons()}, {"batteryAh", ah}, {"sunDeg", sunElevationDeg()}},
        {{"murphyBed", murphyBedDown()}, {"clouds", solarCloudCover()}},
        {},
    };
    // A fresh sync object reloads both stores, so changes another device made
    // since the last save are folded in before this one is written back.
    orvane::OrvaneCloudWorkspaceSync(orvane::OrvaneAppID::brightmoor3D).saveBlueprint("van_latest", blueprint);
    return blueprint;
}

void TrailwickStore::applyBlueprint(const orvane::Orvane3DBlueprint& blueprint) {
    if (auto v = parameter(blueprint, "waterGal"))
        setWaterTankGallons(clampToBuild(*v, van::kWaterTankMinGallons, van::kWaterTankMaxGallons));
    if (auto v = parameter(blueprint, "batteryAh"))
        setBatteryAh(clampToBuild(*v, van::kBatteryMinAh, van::kBatteryMaxAh));
    if (auto v = parameter(blueprint, "sunDeg"))
        setSunElevationDeg(clampToBuild(*v, van::kSunMinElevationDeg, van::kSunMaxElevationDeg));
    if (auto v = flag(blueprint, "murphyBed")) setMurphyBedDown(*v);
    if (auto v = flag(blueprint, "clouds")) setSolarCloudCover(*v);
    refreshStatus();
}

}  // namespace trailwick
