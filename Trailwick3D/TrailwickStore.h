#pragma once
// The live model of one camper-van build and every figure derived from it.
// Observable property by property: a tracked reader of a stored property is
// told before that property changes; derived values register the stored
// properties they read. Main thread only.

#include <cstdint>
#include <string>

#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "OrvaneNextKit/Physics/SpringAndLoadPhysics.h"
#include "OrvaneNextKit/Voice/VoiceCommandResolution.h"
#include "Platform/Core/Observation.h"
#include "Trailwick3D/VanFigures.h"

namespace trailwick {

class TrailwickStore {
public:
    /// The stored properties, in declaration order (observation keys).
    enum class Property : std::uint32_t {
        murphyBedDown,
        waterTankGallons,
        batteryAh,
        solarCloudCover,
        sunElevationDeg,
        murphyBedSpring,
        loadPhysics,
        simTime,
        statusBanner,
    };

    /// Initial values, the 48-step pre-roll of bed and sag, then the banner.
    TrailwickStore();
    TrailwickStore(const TrailwickStore&) = delete;
    TrailwickStore& operator=(const TrailwickStore&) = delete;

    // --- stored properties ---------------------------------------------
    bool murphyBedDown() const { return murphyBedDown_.get(); }
    double waterTankGallons() const { return waterTankGallons_.get(); }
    double batteryAh() const { return batteryAh_.get(); }
    bool solarCloudCover() const { return solarCloudCover_.get(); }
    double sunElevationDeg() const { return sunElevationDeg_.get(); }
    const orvane::HydraulicDoorSpring& murphyBedSpring() const { return murphyBedSpring_.get(); }
    const orvane::DynamicLoadMassPhysics& loadPhysics() const { return loadPhysics_.get(); }
    float simTime() const { return simTime_.get(); }
    const std::string& statusBanner() const { return statusBanner_.get(); }

    // Whole-value assignments: notify only when the value differs.
    void setMurphyBedDown(bool value) { murphyBedDown_.set(value); }
    void setWaterTankGallons(double value) { waterTankGallons_.set(value); }
    void setBatteryAh(double value) { batteryAh_.set(value); }
    void setSolarCloudCover(bool value) { solarCloudCover_.set(value); }
    void setSunElevationDeg(double value) { sunElevationDeg_.set(value); }
    void setMurphyBedSpring(const orvane::HydraulicDoorSpring& value) { murphyBedSpring_.set(value); }
    void setLoadPhysics(const orvane::DynamicLoadMassPhysics& value) { loadPhysics_.set(value); }
    void setSimTime(float value) { simTime_.set(value); }

    // --- derived values --------------------------------------------------
    double waterMassKg() const;
    double batteryMassKg() const;
    static constexpr double galleyAndBedKg() { return van::kGalleyAndBedKg; }
    double totalBuildMassKg() const;
    int rearAxlePercent() const;
    int frontAxlePercent() const;
    bool isAxleBalanced() const;
    int liveSolarWatts() const;
    double offGridDays() const;

    // --- operations ------------------------------------------------------
    /// One frame: clamps dt to 4…33 ms, advances time, bed spring and sag.
    void step(float dt);
    void toggleMurphyBed();
    void cycleWaterTank();
    void toggleClouds();
    void refreshStatus();

    // --- voice and blueprint operations (TrailwickStoreVoiceAndBlueprints.cpp)
    /// Runs the build action a resolved voice command names; anything else is ignored.
    void handleVoice(const orvane::VoiceCommandResolution& resolution);
    /// The current build as a blueprint, also saved as "van_latest" in the workspace ledger.
    orvane::Orvane3DBlueprint makeBlueprint();
    /// Takes over the known keys of an imported blueprint, clamped to the build's ranges.
    void applyBlueprint(const orvane::Orvane3DBlueprint& blueprint);

    /// The observation registrar (for tracked readers).
    const orvane::platform::ObservationRegistrar& registrar() const { return registrar_; }

private:
    template <class T>
    using Tracked = orvane::platform::Tracked<T>;
    static constexpr std::uint32_t key(Property p) { return static_cast<std::uint32_t>(p); }

    float loadFigureKg() const;

    orvane::platform::ObservationRegistrar registrar_;
    Tracked<bool> murphyBedDown_{registrar_, key(Property::murphyBedDown), true};
    Tracked<double> waterTankGallons_{registrar_, key(Property::waterTankGallons), van::kStartWaterTankGallons};
    Tracked<double> batteryAh_{registrar_, key(Property::batteryAh), van::kStartBatteryAh};
    Tracked<bool> solarCloudCover_{registrar_, key(Property::solarCloudCover), false};
    Tracked<double> sunElevationDeg_{registrar_, key(Property::sunElevationDeg), van::kStartSunElevationDeg};
    Tracked<orvane::HydraulicDoorSpring> murphyBedSpring_{registrar_, key(Property::murphyBedSpring),
                                                          orvane::HydraulicDoorSpring(1.54f, 22.0f, 6.4f)};
    Tracked<orvane::DynamicLoadMassPhysics> loadPhysics_{registrar_, key(Property::loadPhysics), {}};
    Tracked<float> simTime_{registrar_, key(Property::simTime), 0.0f};
    Tracked<std::string> statusBanner_{registrar_, key(Property::statusBanner), {}};
};

}  // namespace trailwick
