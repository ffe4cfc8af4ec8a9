// A second process for the record tests, run with the settings environment
// of the test that starts it:
//
//   helper hammer-ledger                saves ledgers without end, printing
//                                       each finished generation
//   helper profile-elsewhere MILESTONE  writes a profile holding MILESTONE
//                                       into the cloud store only, as another
//                                       device would
//   helper save-blueprint ID            saves a blueprint under ID in the
//                                       workspace ledger, as the app does

#include <chrono>
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "Platform/Core/Settings.h"
#include "Platform/Stores/Stores.h"

namespace {

int hammerLedger() {
    // Generations continue from what an earlier (killed) run left behind.
    long first = 1;
    if (auto earlier = orvane::OrvaneCloudWorkspaceSync(orvane::OrvaneAppID::brightmoor3D).currentLedger();
        earlier.highScores.count("generation") != 0) {
        first = static_cast<long>(earlier.highScores.at("generation")) + 1;
    }
    for (long generation = first;; ++generation) {
        orvane::OrvaneCloudWorkspaceSync sync(orvane::OrvaneAppID::brightmoor3D);
        orvane::UniversalWorkspaceLedger incoming{sync.currentLedger().appID, orvane::wallClockEpochSec(), {}, {}, {}};
        incoming.highScores["generation"] = generation;
        for (int i = 0; i < 2000; ++i) {
            incoming.preferences["p" + std::to_string(i)] = "generation " + std::to_string(generation);
        }
        sync.mergeAndPersist(incoming);
        std::printf("%ld\n", generation);
        std::fflush(stdout);
    }
}

int profileElsewhere(const std::string& milestone) {
    const auto& settings = orvane::platform::Settings::current();
    auto stores = orvane::platform::openStores(settings);
    auto profile = orvane::OrvaneStudioProfile::fresh(orvane::wallClockEpochSec());
    profile.milestones.insert(milestone);
    const auto bytes = profile.toJSON();
    if (!bytes) return 1;
    return stores.cloud->write(orvane::OrvanePortfolioGraph::storageKey(settings.makerPrefix), *bytes) ? 0 : 1;
}

int saveBlueprint(const std::string& id) {
    const orvane::Orvane3DBlueprint blueprint{
        1, orvane::BlueprintSceneKind::roomLayout, "Van " + id, "clear", {{"batteryAh", 200}}, {}, {}};
    const auto ledger = orvane::OrvaneCloudWorkspaceSync(orvane::OrvaneAppID::brightmoor3D).saveBlueprint(id, blueprint);
    return ledger.savedBlueprintsByID.count(id) == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Each save is in both stores before the next one starts, as in a verb.
    orvane::platform::setCloudWaitLimit(std::chrono::seconds(60));
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "hammer-ledger" && argc == 2) return hammerLedger();
    if (verb == "profile-elsewhere" && argc == 3) return profileElsewhere(argv[2]);
    if (verb == "save-blueprint" && argc == 3) return saveBlueprint(argv[2]);
    std::fprintf(stderr, "usage: see the head of RecordTestHelper.cpp\n");
    return 2;
}
