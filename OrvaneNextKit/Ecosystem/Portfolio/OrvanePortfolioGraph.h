#pragma once
// Owns the studio profile in memory (one process-wide instance, `shared`),
// keeps it merged with the local and cloud copies, records the events of
// this application and evaluates the profile into rewards and discovery
// cards. Changes the cloud store reports from elsewhere are folded in as they
// arrive, on whatever thread delivers them. Thread-safe; the counter events
// are raised from one thread (the main thread).

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/PortfolioGraphSnapshot.h"
#include "Platform/Stores/Stores.h"

namespace orvane {

class OrvanePortfolioGraph {
public:
    /// The process-wide graph, loaded from the process's stores on first use.
    static OrvanePortfolioGraph& shared();

    /// Without a profile, loads and merges both stored copies (writing nothing).
    explicit OrvanePortfolioGraph(std::optional<OrvaneStudioProfile> initialProfile = std::nullopt);
    /// Explicit stores and prefix (tools and tests).
    OrvanePortfolioGraph(std::optional<OrvaneStudioProfile> initialProfile, platform::StoreSet stores,
                         std::string makerPrefix);
    /// Stops listening for changes, waiting for a change being folded in.
    ~OrvanePortfolioGraph();
    OrvanePortfolioGraph(const OrvanePortfolioGraph&) = delete;
    OrvanePortfolioGraph& operator=(const OrvanePortfolioGraph&) = delete;

    /// Storage key in both stores, the same for every application.
    const std::string key;
    static std::string storageKey(std::string_view makerPrefix);

    OrvaneStudioProfile currentProfile() const;

    /// Loads both stores and merges what they hold into the profile.
    OrvaneStudioProfile syncFromCloud();

    /// Merges `incoming` into the profile (and into the local store's copy as
    /// it stands, in one update of that store), writes every unlocked reward
    /// into the profile and stores the result in both stores. Returns it.
    OrvaneStudioProfile mergeAndSave(const OrvaneStudioProfile& incoming);

    /// A metric is recorded only when both its key and a finite value are given.
    PortfolioGraphSnapshot recordVisit(OrvaneAppID app, std::optional<std::string> milestone = std::nullopt,
                                       std::optional<std::string> metricKey = std::nullopt,
                                       std::optional<double> metricValue = std::nullopt);
    PortfolioGraphSnapshot recordBlueprintShared(OrvaneAppID app);
    PortfolioGraphSnapshot recordVoiceCommand(OrvaneAppID app);

    /// Rewards, unlocked count and discovery cards of `profile` seen from
    /// `currentApp`. Pure.
    static PortfolioGraphSnapshot evaluate(const OrvaneStudioProfile& profile, OrvaneAppID currentApp);
    static PortfolioGraphSnapshot evaluate(const OrvaneStudioProfile& profile, OrvaneAppID currentApp,
                                           std::string_view makerPrefix, std::string_view storeWebBase);

    /// The 12 rewards with `isUnlocked` set for `profile`. Pure.
    static std::vector<CrossAppReward> buildRewards(const OrvaneStudioProfile& profile);
    static std::vector<CrossAppReward> buildRewards(const OrvaneStudioProfile& profile, std::string_view makerPrefix);

    /// The copy in one store; nothing when absent or unreadable.
    static std::optional<OrvaneStudioProfile> readProfile(platform::KeyValueStore& store, const std::string& key);

private:
    /// The incoming profile of an event, given the profile it is merged into.
    using IncomingFor = std::function<OrvaneStudioProfile(const OrvaneStudioProfile& current)>;

    OrvaneStudioProfile loadMerged() const;
    OrvaneStudioProfile incomingFor(OrvaneAppID app) const;
    OrvaneStudioProfile mergeAndSave(const IncomingFor& incomingFor);
    PortfolioGraphSnapshot snapshotAfter(const IncomingFor& incomingFor, OrvaneAppID app);
    void onOutsideChange(const std::vector<std::string>& keys);

    platform::StoreSet stores_;
    const std::string makerPrefix_;
    mutable std::mutex lock_;  // guards cached_
    OrvaneStudioProfile cached_;
    // Orders the store writes of concurrent saves, so the newest merge is the last one written.
    std::mutex writing_;
    platform::StoreSubscription subscription_;
};

}  // namespace orvane
