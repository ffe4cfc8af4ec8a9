/*
 * Drives TrailwickStore directly, without a window, and pins down its starting figures, its limits
 * and the banner text. Tests build new stores, so their numbers start from the same 36 gallons,
 * 600 Ah and 58 degrees. The sound cues go through one shared OrvaneSoundFab3Foley, so a mute set
 * by a test has to be undone before the next one runs. The last two tests use the `notifies`
 * helper, which registers a reader, makes a change and tells whether that reader was told.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "Trailwick3D/TrailwickStore.h"

using orvane::OrvaneHapticSignature;
using orvane::OrvaneSoundFab3Foley;
using orvane::SoundFab3FoleyCue;
using orvane::SoundFab3PlayRequest;
using orvane::platform::ObservationHandle;
using orvane::platform::withObservationTracking;
using trailwick::TrailwickStore;

TEST(TrailwickStore, NewStoreFigures) {
    TrailwickStore s;
    EXPECT_TRUE(s.murphyBedDown());
    EXPECT_EQ(s.waterTankGallons(), 36.0);
    EXPECT_EQ(s.batteryAh(), 600.0);
    EXPECT_FALSE(s.solarCloudCover());
    EXPECT_EQ(s.sunElevationDeg(), 58.0);
    EXPECT_EQ(s.simTime(), 0.0f);
    EXPECT_EQ(s.statusBanner(), "Axle 46/54 \u00B7 502 kg Build \u00B7 488W MPPT");
    // The banner above shows this mass as 502 kg. Derived values get a tolerance, while values
    // stored as given are compared exactly.
    EXPECT_NEAR(s.totalBuildMassKg(), 502.06, 1e-9);
    EXPECT_EQ(s.rearAxlePercent(), 54);
    EXPECT_EQ(s.frontAxlePercent(), 46);
    EXPECT_TRUE(s.isAxleBalanced());
    EXPECT_EQ(s.liveSolarWatts(), 488);
    EXPECT_NEAR(s.offGridDays(), 12.8, 1e-9);
    // A new store's spring is not at rest: it stands about 0.059 rad past its 1.54 target and is
    // still moving.
    EXPECT_NEAR(s.murphyBedSpring().angleRad, 1.599f, 0.001f);
    EXPECT_NEAR(s.murphyBedSpring().angularVelocity, 0.265f, 0.002f);
    EXPECT_NEAR(s.murphyBedSpring().vaporBurst01, 0.78f, 0.005f);
    EXPECT_EQ(s.murphyBedSpring().targetAngleRad, 1.54f);
    EXPECT_NEAR(s.loadPhysics().currentLoadKg, 110.45f, 0.01f);
    EXPECT_NEAR(s.loadPhysics().smoothedSagMeters, 0.03998f, 0.00001f);
}

TEST(TrailwickStore, StepClampsTheFrameStep) {
    struct Row {
        float dt, advance;
    };
    // 0.5 is cut to the 0.033 ceiling, 0 and -1 are raised to the 0.004 floor, and 0.02 passes
    // unchanged. A new store per row makes simTime equal to that one advance.
    for (const Row& row : {Row{0.5f, 0.033f}, Row{0.0f, 0.004f}, Row{0.02f, 0.02f}, Row{-1.0f, 0.004f}}) {
        TrailwickStore s;
        s.step(row.dt);
        EXPECT_EQ(s.simTime(), row.advance) << row.dt;
    }
}

TEST(TrailwickStore, WaterCycleAlternatesAndUpdatesTheBanner) {
    TrailwickStore s;
    s.cycleWaterTank();
    EXPECT_EQ(s.waterTankGallons(), 8.0);
    // 28 gallons less take about 106 kg off the build: 502 becomes 396.
    EXPECT_EQ(s.statusBanner(), "Axle 49/51 \u00B7 396 kg Build \u00B7 488W MPPT");
    s.cycleWaterTank();
    EXPECT_EQ(s.waterTankGallons(), 42.0);
    s.cycleWaterTank();
    EXPECT_EQ(s.waterTankGallons(), 8.0);
    // The next level depends on the present one, not on the number of calls: 36 and 42 went to 8,
    // but 25 goes to 42.
    s.setWaterTankGallons(25);
    s.cycleWaterTank();
    EXPECT_EQ(s.waterTankGallons(), 42.0);
}

TEST(TrailwickStore, SolarUnderCloudsAndClamps) {
    TrailwickStore s;
    s.toggleClouds();
    EXPECT_EQ(s.liveSolarWatts(), 173);
    EXPECT_TRUE(s.statusBanner().ends_with("173W MPPT"));
    EXPECT_NEAR(s.offGridDays(), 5.61, 0.005);

    s.setSunElevationDeg(15);
    // sin(t * 0.7) = -1 at t = 3π/(2·0.7).
    s.setSimTime(static_cast<float>(3 * M_PI / 2 / 0.7));
    EXPECT_EQ(s.liveSolarWatts(), 35);

    TrailwickStore big;
    big.setBatteryAh(1000);
    EXPECT_EQ(big.offGridDays(), 14.0);
    big.setSunElevationDeg(-30);  // counts as 12°
    // sin(12°) * 576 is 119.8, rounded to 120. The same formula at 58° gives the new store's 488.
    EXPECT_EQ(big.liveSolarWatts(), static_cast<int>(std::round(std::sin(12 * M_PI / 180) * 600 * 0.96)));
}

TEST(TrailwickStore, AxleStaysBalancedOverTheReachableRange) {
    TrailwickStore s;
    // 91 water levels by 33 battery sizes make 3003 builds. Steps of 0.5 and 25 are exact in
    // binary, so both end values are included; ASSERT stops at the first bad build.
    for (double water = 0; water <= 45; water += 0.5) {
        for (double battery = 200; battery <= 1000; battery += 25) {
            s.setWaterTankGallons(water);
            s.setBatteryAh(battery);
            ASSERT_GE(s.rearAxlePercent(), 49);
            ASSERT_LE(s.rearAxlePercent(), 57);
            ASSERT_TRUE(s.isAxleBalanced());
        }
    }
    // The setter takes a level far beyond the tank's 45 gallons, which pushes the rear share out
    // of the band above; the share still stops at 68, and at 42 the other way.
    s.setWaterTankGallons(1000);
    EXPECT_EQ(s.rearAxlePercent(), 68);
    EXPECT_FALSE(s.isAxleBalanced());
    s.setWaterTankGallons(-1000);
    EXPECT_EQ(s.rearAxlePercent(), 42);
}

TEST(TrailwickStore, BedTogglesSwingTheSpring) {
    TrailwickStore s;
    s.toggleMurphyBed();
    EXPECT_FALSE(s.murphyBedDown());
    // 90 frames of 1/60 s give the spring 1.5 s to come to rest near 0.
    for (int i = 0; i < 90; ++i) s.step(1.0f / 60.0f);
    EXPECT_EQ(s.murphyBedSpring().targetAngleRad, 0.0f);
    EXPECT_LT(s.murphyBedSpring().angleRad, 0.05f);
    s.toggleMurphyBed();
    // Checked without a step in between: lowering the bed sets the spring's target at once.
    EXPECT_EQ(s.murphyBedSpring().targetAngleRad, 1.54f);
}

TEST(TrailwickStore, EachBuildActionRequestsItsCueAndHaptic) {
    TrailwickStore s;
    std::vector<SoundFab3PlayRequest> heard;
    auto observer = OrvaneSoundFab3Foley::shared().observeRequests([&](const auto& r) { heard.push_back(r); });
    s.toggleMurphyBed();
    s.cycleWaterTank();
    s.toggleClouds();
    EXPECT_EQ(heard, (std::vector<SoundFab3PlayRequest>{
                         {SoundFab3FoleyCue::hydraulicDoor, OrvaneHapticSignature::heavyLatch},
                         {SoundFab3FoleyCue::softCloseLatch, OrvaneHapticSignature::softClick},
                         {SoundFab3FoleyCue::rainRoof, OrvaneHapticSignature::windGust},
                     }));
    // While muted, the toggle adds no request, so the count below stays at 3. Unmuting restores
    // the shared object for the other tests.
    OrvaneSoundFab3Foley::shared().setMuted(true);
    s.toggleClouds();
    OrvaneSoundFab3Foley::shared().setMuted(false);
    EXPECT_EQ(heard.size(), 3u);
}

namespace {
// Which stored properties a reader of `read` is told about when `change` runs.
template <class Read, class Change>
bool notifies(TrailwickStore& s, Read read, Change change) {
    // The registration is cancelled with this frame, before `fired` goes.
    bool fired = false;
    ObservationHandle registration;
    // What `read` touches while it runs is what gets tracked, so a reader passed in should call
    // just the getter under test. The result says that a notification came, not how many.
    withObservationTracking(
        registration, [&] { read(s); }, [&fired] { fired = true; });
    change(s);
    return fired;
}
}  // namespace

TEST(TrailwickStore, StepNotifiesOnlyTimeSpringAndLoadReaders) {
    TrailwickStore s;
    auto step = [](TrailwickStore& st) { st.step(1.0f / 60.0f); };
    EXPECT_TRUE(notifies(s, [](auto& st) { (void)st.simTime(); }, step));
    EXPECT_TRUE(notifies(s, [](auto& st) { (void)st.murphyBedSpring(); }, step));
    EXPECT_TRUE(notifies(s, [](auto& st) { (void)st.loadPhysics(); }, step));
    EXPECT_FALSE(notifies(s, [](auto& st) { (void)st.statusBanner(); }, step));
    EXPECT_FALSE(notifies(s, [](auto& st) { (void)st.murphyBedDown(); }, step));
    EXPECT_FALSE(notifies(s, [](auto& st) { (void)st.totalBuildMassKg(); }, step));
    // Under a clear sky the watts do not depend on the time, so a step leaves this reader alone.
    // With clouds the output follows simTime, and the same getter is notified.
    EXPECT_FALSE(notifies(s, [](auto& st) { (void)st.liveSolarWatts(); }, step)) << "clear sky";
    s.toggleClouds();
    EXPECT_TRUE(notifies(s, [](auto& st) { (void)st.liveSolarWatts(); }, step)) << "clouds";
}

TEST(TrailwickStore, AssignmentsNotifyOnlyOnChange) {
    TrailwickStore s;
    auto readWater = [](auto& st) { (void)st.waterTankGallons(); };
    EXPECT_FALSE(notifies(s, readWater, [](auto& st) { st.setWaterTankGallons(36); }));
    EXPECT_TRUE(notifies(s, readWater, [](auto& st) { st.setWaterTankGallons(37); }));
    // NaN is unequal to every number, so it counts as a change.
    EXPECT_TRUE(notifies(s, readWater, [](auto& st) { st.setWaterTankGallons(std::nan("")); }));
    auto readBanner = [](auto& st) { (void)st.statusBanner(); };
    // A new store is needed here: `s` now holds NaN water, so refreshing its banner would no
    // longer give the same text.
    TrailwickStore t;
    EXPECT_FALSE(notifies(t, readBanner, [](auto& st) { st.refreshStatus(); })) << "same text";
    EXPECT_TRUE(notifies(t, readBanner, [](auto& st) { st.cycleWaterTank(); }));
    auto readSpring = [](auto& st) { (void)st.murphyBedSpring(); };
    EXPECT_FALSE(notifies(t, readSpring, [](auto& st) { st.setMurphyBedSpring(st.murphyBedSpring()); }));
    EXPECT_TRUE(notifies(t, [](auto& st) { (void)st.murphyBedDown(); }, [](auto& st) { st.toggleMurphyBed(); }));
}
