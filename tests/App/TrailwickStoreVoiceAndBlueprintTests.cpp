/*
 * Checks the two indirect ways of changing a build, voice commands and blueprints. The voice tests
 * pass a resolution to handleVoice and compare the cues heard and a snapshot of the build with
 * what each action should do. The blueprint tests save through makeBlueprint and decode the entry
 * found in the workspace ledger, then apply hand-made blueprints to new stores and read the values
 * back. Cues are observed on the shared OrvaneSoundFab3Foley, which also shows that applying a
 * blueprint requests none.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "Trailwick3D/TrailwickStore.h"
#include "tests/Stores/Support/TempFolder.h"

using orvane::Orvane3DBlueprint;
using orvane::OrvaneSoundFab3Foley;
using orvane::SoundFab3FoleyCue;
using orvane::SoundFab3PlayRequest;
using orvane::VoiceCommandResolution;
using trailwick::TrailwickStore;

namespace {

// Everything but the action is a fixed filler, so differences between the voice rows come from the
// action alone.
VoiceCommandResolution resolution(std::string action) {
    return {"phrase", orvane::VoiceAppDomain::trailwick, std::move(action), "", "reply", 0.94f, 0.1};
}

// The banner is part of the snapshot, so a mere refresh of its text counts as a change. Numbers
// are compared exactly.
struct Build {
    bool bed;
    double water, battery, sun;
    bool clouds;
    std::string banner;
    bool operator==(const Build&) const = default;
};

Build buildOf(const TrailwickStore& s) {
    return {s.murphyBedDown(), s.waterTankGallons(), s.batteryAh(), s.sunElevationDeg(), s.solarCloudCover(),
            s.statusBanner()};
}

// presetID stays "clear" even in the row whose flags turn clouds on. That row expects a cloudy
// build, so the flag decides and not the preset.
Orvane3DBlueprint blueprintWith(std::map<std::string, double> parameters, std::map<std::string, bool> flags) {
    return {1, orvane::BlueprintSceneKind::roomLayout, "Imported", "clear", std::move(parameters), std::move(flags), {}};
}

}  // namespace

TEST(TrailwickStoreVoice, EachActionRunsItsBuildActionAndNothingElseDoes) {
    struct Row {
        const char* action;
        std::vector<SoundFab3FoleyCue> cues;
        bool bedFlips, cloudsFlip, waterChanges;
    };
    // The last row differs from the first in letter case alone and must do nothing: actions are
    // matched exactly.
    const Row rows[] = {
        {"toggle_murphy_bed", {SoundFab3FoleyCue::hydraulicDoor}, true, false, false},
        {"toggle_clouds", {SoundFab3FoleyCue::rainRoof}, false, true, false},
        {"toggle_water", {SoundFab3FoleyCue::softCloseLatch}, false, false, true},
        {"check_axle", {}, false, false, false},
        {"unknown", {}, false, false, false},
        {"", {}, false, false, false},
        {"Toggle_Murphy_Bed", {}, false, false, false},
    };
    for (const Row& row : rows) {
        TrailwickStore s;
        const Build before = buildOf(s);
        std::vector<SoundFab3FoleyCue> heard;
        auto observer = OrvaneSoundFab3Foley::shared().observeRequests(
            [&](const SoundFab3PlayRequest& r) { heard.push_back(r.cue); });
        s.handleVoice(resolution(row.action));
        EXPECT_EQ(heard, row.cues) << row.action;
        EXPECT_EQ(s.murphyBedDown() != before.bed, row.bedFlips) << row.action;
        EXPECT_EQ(s.solarCloudCover() != before.clouds, row.cloudsFlip) << row.action;
        EXPECT_EQ(s.waterTankGallons() != before.water, row.waterChanges) << row.action;
        // check_axle belongs here although it refreshes the banner, because a new store's banner
        // is already up to date and the text stays the same.
        if (row.cues.empty()) {
            EXPECT_EQ(buildOf(s), before) << row.action;
        }
    }
}

TEST(TrailwickStoreVoice, CheckAxleRefreshesAStaleBanner) {
    TrailwickStore s;
    s.setWaterTankGallons(8);  // a plain assignment leaves the banner as it was
    const std::string stale = s.statusBanner();
    // The stale banner still gives the mass for 36 gallons, 502 kg; for 8 gallons it is 396 kg, so
    // the refreshed text has to differ.
    s.handleVoice(resolution("check_axle"));
    EXPECT_NE(s.statusBanner(), stale);
    EXPECT_EQ(s.waterTankGallons(), 8.0);
}

TEST(TrailwickStoreBlueprint, NewStoreBlueprintIsSavedAsVanLatest) {
    // Created before the store, and alive until the end of the test, because makeBlueprint writes
    // to the ledger. The count of one entry further down relies on a ledger that held nothing
    // else.
    orvane::testing::ScopedSettingsEnvironment environment;
    TrailwickStore s;
    const Build before = buildOf(s);
    const Orvane3DBlueprint b = s.makeBlueprint();

    EXPECT_EQ(b.schemaVersion, 1);
    EXPECT_EQ(b.kind, orvane::BlueprintSceneKind::roomLayout);
    EXPECT_EQ(b.title, "Sprinter 170\" Overland \u00B7 600Ah");
    EXPECT_EQ(b.presetID, "clear");
    EXPECT_EQ(b.parameters, (std::map<std::string, double>{{"waterGal", 36}, {"batteryAh", 600}, {"sunDeg", 58}}));
    EXPECT_EQ(b.flags, (std::map<std::string, bool>{{"murphyBed", true}, {"clouds", false}}));
    EXPECT_TRUE(b.nodes.empty());
    // Making a blueprint must leave the build as it was, banner included.
    EXPECT_EQ(buildOf(s), before);

    // Read through a sync object made just for this, so the check covers what was saved and not
    // what the store holds in memory.
    const auto ledger = orvane::OrvaneCloudWorkspaceSync(orvane::OrvaneAppID::brightmoor3D).currentLedger();
    // ASSERT rather than EXPECT, because at() on the next line would throw if the entry were
    // missing.
    ASSERT_EQ(ledger.savedBlueprintsByID.count("van_latest"), 1u);
    EXPECT_EQ(orvane::OrvaneUGCShareCodec::decode(ledger.savedBlueprintsByID.at("van_latest")), b);

    // The next blueprint replaces the entry.
    s.toggleClouds();
    // The title cuts the capacity and does not round it: 812.9 becomes "812Ah".
    s.setBatteryAh(812.9);
    const Orvane3DBlueprint cloudy = s.makeBlueprint();
    EXPECT_EQ(cloudy.title, "Sprinter 170\" Overland \u00B7 812Ah");
    EXPECT_EQ(cloudy.presetID, "cloudy");
    // `ledger` is a copy from before the second save, so the ledger is fetched again.
    const auto after = orvane::OrvaneCloudWorkspaceSync(orvane::OrvaneAppID::brightmoor3D).currentLedger();
    EXPECT_EQ(after.savedBlueprintsByID.size(), 1u);
    EXPECT_EQ(orvane::OrvaneUGCShareCodec::decode(after.savedBlueprintsByID.at("van_latest")), cloudy);
}

TEST(TrailwickStoreBlueprint, ApplyClampsAndSkipsWhatIsMissing) {
    struct Row {
        const char* name;
        Orvane3DBlueprint blueprint;
        bool bed;
        double water, battery, sun;
        bool clouds;
    };
    // The ranges are 0 to 45 gallons, 200 to 1000 Ah and 15 to 85 degrees. In the first two rows
    // the battery goes the opposite way to water and sun: 50 is raised to 200 and 5000 cut to
    // 1000. Infinity is skipped, not clamped to 1000, so the battery keeps its 600.
    const Row rows[] = {
        {"above every range", blueprintWith({{"waterGal", 60}, {"batteryAh", 50}, {"sunDeg", 90}}, {}), true, 45, 200,
         85, false},
        {"below every range", blueprintWith({{"waterGal", -3}, {"batteryAh", 5000}, {"sunDeg", 0}}, {}), true, 0, 1000,
         15, false},
        {"inside the ranges with flags",
         blueprintWith({{"waterGal", 12.5}, {"batteryAh", 400}, {"sunDeg", 30}}, {{"murphyBed", false}, {"clouds", true}}),
         false, 12.5, 400, 30, true},
        {"empty maps change nothing", blueprintWith({}, {}), true, 36, 600, 58, false},
        {"unknown keys are ignored", blueprintWith({{"roofRack", 1}}, {{"awning", true}}), true, 36, 600, 58, false},
        {"non-finite numbers are ignored",
         blueprintWith({{"waterGal", std::numeric_limits<double>::quiet_NaN()},
                        {"batteryAh", std::numeric_limits<double>::infinity()}},
                       {}),
         true, 36, 600, 58, false},
    };
    for (const Row& row : rows) {
        // A new store per row, so a key left out shows up as the starting value: 36, 600, 58, bed
        // down, clear sky.
        TrailwickStore s;
        std::vector<SoundFab3PlayRequest> heard;
        auto observer = OrvaneSoundFab3Foley::shared().observeRequests([&](const auto& r) { heard.push_back(r); });
        s.applyBlueprint(row.blueprint);
        EXPECT_EQ(s.murphyBedDown(), row.bed) << row.name;
        EXPECT_EQ(s.waterTankGallons(), row.water) << row.name;
        EXPECT_EQ(s.batteryAh(), row.battery) << row.name;
        EXPECT_EQ(s.sunElevationDeg(), row.sun) << row.name;
        EXPECT_EQ(s.solarCloudCover(), row.clouds) << row.name;
        // Applying is silent even in the row that flips both the bed and the clouds, whereas the
        // toggles for them request cues.
        EXPECT_TRUE(heard.empty()) << row.name;
        // The banner always matches the applied build.
        TrailwickStore reference;
        // Plain setters leave the banner alone, hence the refresh at the end. The bed is not set
        // on the reference, so the comparison also requires that the bed's position has no effect
        // on the text.
        reference.setWaterTankGallons(row.water);
        reference.setBatteryAh(row.battery);
        reference.setSunElevationDeg(row.sun);
        reference.setSolarCloudCover(row.clouds);
        reference.refreshStatus();
        EXPECT_EQ(s.statusBanner(), reference.statusBanner()) << row.name;
    }
}

TEST(TrailwickStoreBlueprint, ApplyingABedFlagLeavesTheSpringTargetToTheFrames) {
    TrailwickStore s;
    const float target = s.murphyBedSpring().targetAngleRad;
    s.applyBlueprint(blueprintWith({}, {{"murphyBed", false}}));
    EXPECT_FALSE(s.murphyBedDown());
    // Unlike toggleMurphyBed, applying the flag does not touch the spring; the target follows
    // during the steps below.
    EXPECT_EQ(s.murphyBedSpring().targetAngleRad, target);
    // 120 frames of 1/60 s are 2 s, time enough for the bed to swing up and settle near 0.
    for (int i = 0; i < 120; ++i) s.step(1.0f / 60.0f);
    EXPECT_LT(s.murphyBedSpring().angleRad, 0.05f);
}
