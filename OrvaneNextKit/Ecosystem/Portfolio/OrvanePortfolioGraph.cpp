/*
 * Every change to the studio profile runs through one path here. An event or an outside change
 * becomes an incoming profile, which mergeAndSave merges with the cached copy and the local
 * store's copy, then writes to the local store and after it to the cloud. Event methods then
 * evaluate the merged result into a snapshot of rewards and discovery cards. Because merging takes
 * maxima and unions, an event only has to carry what it adds. Two mutexes are involved: writing_
 * orders whole saves, lock_ covers the cached profile, and writing_ is taken first.
 */
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Platform/Core/Settings.h"

// [SECTION] Construction and storage
// [SECTION] Events
// [SECTION] Evaluation

namespace orvane {

namespace {

// Wall-clock seconds with a fraction. A steady clock would not do, because the stamps are stored
// and compared with those of other processes and devices.
double nowEpochSec() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Construction and storage
// ---------------------------------------------------------------------------

OrvanePortfolioGraph& OrvanePortfolioGraph::shared() {
    // Built once, by the first caller, even if several threads arrive together. Stores and prefix
    // are picked up at that moment and kept, so they must be set up before the first call.
    static OrvanePortfolioGraph graph;
    return graph;
}

// Joined without a separator: prefix "acme_" gives "acme_studio_portfolio_graph_crdt_v2". A
// different result would leave existing records unread.
std::string OrvanePortfolioGraph::storageKey(std::string_view makerPrefix) {
    return std::string(makerPrefix) + "studio_portfolio_graph_crdt_v2";
}

OrvanePortfolioGraph::OrvanePortfolioGraph(std::optional<OrvaneStudioProfile> initialProfile)
    : OrvanePortfolioGraph(std::move(initialProfile), platform::currentStores(),
                           platform::Settings::current().makerPrefix) {}

// Members initialise in declaration order, and `key` is declared ahead of makerPrefix_, so it
// reads the prefix before the move empties it. Moving `key` below makerPrefix_ in the class would
// break this.
OrvanePortfolioGraph::OrvanePortfolioGraph(std::optional<OrvaneStudioProfile> initialProfile,
                                           platform::StoreSet stores, std::string makerPrefix)
    : key(storageKey(makerPrefix)), stores_(std::move(stores)), makerPrefix_(std::move(makerPrefix)) {
    cached_ = initialProfile ? std::move(*initialProfile) : loadMerged();
    // Subscribed last, since a change may arrive on another thread at once and the handler needs
    // `key`, the stores and a filled cached_.
    subscription_ = stores_.cloud->subscribe([this](const std::vector<std::string>& keys) { onOutsideChange(keys); });
}

// The handler uses this object's members, so the subscription has to end before any of them is
// destroyed.
OrvanePortfolioGraph::~OrvanePortfolioGraph() { subscription_.reset(); }

void OrvanePortfolioGraph::onOutsideChange(const std::vector<std::string>& keys) {
    // Other records (workspace ledgers) share the store; only ours matters here.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return;
    mergeAndSave(loadMerged());
}

std::optional<OrvaneStudioProfile> OrvanePortfolioGraph::readProfile(platform::KeyValueStore& store,
                                                                     const std::string& key) {
    auto bytes = store.read(key);
    if (!bytes) return std::nullopt;
    return OrvaneStudioProfile::fromJSON(*bytes);
}

// An unreadable copy counts as absent, so the other store's copy is used alone; a new profile is
// made only when neither can be read.
OrvaneStudioProfile OrvanePortfolioGraph::loadMerged() const {
    auto local = readProfile(*stores_.local, key);
    auto cloud = readProfile(*stores_.cloud, key);
    if (local && cloud) return OrvaneStudioProfile::mergeCRDT(*local, *cloud);
    if (local) return *local;
    if (cloud) return *cloud;
    return OrvaneStudioProfile::fresh(nowEpochSec());
}

// The copy is made while the lock is held, so a caller never sees a half-assigned profile and can
// keep the result as long as it likes.
OrvaneStudioProfile OrvanePortfolioGraph::currentProfile() const {
    std::lock_guard lock(lock_);
    return cached_;
}

// The local record is read here and again inside the save. That does no harm, as merging the same
// copy twice changes nothing.
OrvaneStudioProfile OrvanePortfolioGraph::syncFromCloud() { return mergeAndSave(loadMerged()); }

OrvaneStudioProfile OrvanePortfolioGraph::mergeAndSave(const OrvaneStudioProfile& incoming) {
    return mergeAndSave([&](const OrvaneStudioProfile&) { return incoming; });
}

// `incomingFor` runs with both writing_ and lock_ held, and neither mutex is recursive, so it must
// not call currentProfile or mergeAndSave.
OrvaneStudioProfile OrvanePortfolioGraph::mergeAndSave(const IncomingFor& incomingFor) {
    // The change handler saves from its own thread while events save from the
    // main thread; taking turns and writing the newest merge keeps an older
    // merge from landing last in a store.
    std::lock_guard turn(writing_);
    OrvaneStudioProfile merged;
    std::optional<std::string> bytes;
    // Other processes of the portfolio update the same local record: the
    // merge starts from what it holds at this moment, inside the local
    // store's update, so an event counted by another process since this one
    // loaded is counted on, not overwritten.
    stores_.local->update(key, [&](const std::optional<std::string>& stored) {
        const auto storedProfile = stored ? OrvaneStudioProfile::fromJSON(*stored) : std::nullopt;
        std::lock_guard lock(lock_);
        // With 4 shares cached and 6 stored, `current` holds 6, a counter event brings 7, and the
        // merge keeps 7. Counting from the cached 4 would bring 5, and the maximum would stay 6,
        // losing the event.
        const OrvaneStudioProfile current = storedProfile ? OrvaneStudioProfile::mergeCRDT(cached_, *storedProfile)
                                                          : cached_;
        merged = OrvaneStudioProfile::mergeCRDT(current, incomingFor(current));
        // Runs after the merge so that unlocks made possible by either side are found. Storing the
        // ids makes an unlock last by itself, as buildRewards accepts a stored id without any
        // other condition.
        for (const CrossAppReward& reward : buildRewards(merged, makerPrefix_)) {
            if (reward.isUnlocked) merged.unlockedRewardIDs.insert(reward.id);
        }
        cached_ = merged;
        bytes = merged.toJSON();
        return bytes;
    });
    // Without JSON the cloud copy is left alone, though cached_ already holds the merge. lock_ is
    // free again by now, so readers of the profile do not wait for the cloud.
    if (bytes) {
        stores_.cloud->write(key, *bytes);
        stores_.cloud->synchronize();
    }
    return merged;
}

// ---------------------------------------------------------------------------
// [SECTION] Events
// ---------------------------------------------------------------------------

OrvaneStudioProfile OrvanePortfolioGraph::incomingFor(OrvaneAppID app) const {
    // Counters at zero and sets otherwise empty leave the existing values untouched in the merge;
    // only the visit and the newer time stamp count.
    OrvaneStudioProfile incoming = OrvaneStudioProfile::fresh(nowEpochSec());
    incoming.visitedApps.insert(rawValue(app, makerPrefix_));
    return incoming;
}

PortfolioGraphSnapshot OrvanePortfolioGraph::snapshotAfter(const IncomingFor& incomingFor, OrvaneAppID app) {
    // `incomingFor` is the parameter here, hiding the method of the same name. The snapshot uses
    // the profile this save returned, not cached_, which another thread may have moved on since.
    const OrvaneStudioProfile profile = mergeAndSave(incomingFor);
    return evaluate(profile, app, makerPrefix_, platform::Settings::current().storeWebBase);
}

PortfolioGraphSnapshot OrvanePortfolioGraph::recordVisit(OrvaneAppID app, std::optional<std::string> milestone,
                                                         std::optional<std::string> metricKey,
                                                         std::optional<double> metricValue) {
    OrvaneStudioProfile incoming = incomingFor(app);
    if (milestone) incoming.milestones.insert(std::move(*milestone));
    // A non-finite value could never be written, and once merged it would
    // keep the whole profile from being saved again.
    if (metricKey && metricValue && std::isfinite(*metricValue)) {
        // The merge keeps the larger value per key: recording 9 against a stored 12.5 leaves 12.5.
        incoming.bestMetrics.emplace(std::move(*metricKey), *metricValue);
    }
    return snapshotAfter([&](const OrvaneStudioProfile&) { return incoming; }, app);
}

// The counters count on from the profile as it stands when the event is
// saved (this process's and the local store's), not from an older copy.
PortfolioGraphSnapshot OrvanePortfolioGraph::recordBlueprintShared(OrvaneAppID app) {
    return snapshotAfter(
        [&](const OrvaneStudioProfile& current) {
            OrvaneStudioProfile incoming = incomingFor(app);
            incoming.milestones.insert(std::string(sharedFirstBlueprintMilestone));
            // The new total, not a step of 1: the merge takes the maximum, so a bare 1 would
            // vanish beside a stored 6.
            incoming.sharedBlueprintCount = current.sharedBlueprintCount + 1;
            return incoming;
        },
        app);
}

PortfolioGraphSnapshot OrvanePortfolioGraph::recordVoiceCommand(OrvaneAppID app) {
    return snapshotAfter(
        [&](const OrvaneStudioProfile& current) {
            OrvaneStudioProfile incoming = incomingFor(app);
            incoming.milestones.insert(std::string(usedHandsfreeVoiceMilestone));
            incoming.voiceCommandsExecuted = current.voiceCommandsExecuted + 1;
            return incoming;
        },
        app);
}

// ---------------------------------------------------------------------------
// [SECTION] Evaluation
// ---------------------------------------------------------------------------

std::vector<CrossAppReward> OrvanePortfolioGraph::buildRewards(const OrvaneStudioProfile& profile) {
    return buildRewards(profile, platform::Settings::current().makerPrefix);
}

// Any one of three conditions unlocks a reward, so merely visiting its source application is
// enough. The prefix must be the one the visits were recorded with, or the raw ids will not match.
std::vector<CrossAppReward> OrvanePortfolioGraph::buildRewards(const OrvaneStudioProfile& profile,
                                                               std::string_view makerPrefix) {
    const auto& table = crossAppRewardDefinitions();
    std::vector<CrossAppReward> rewards(table.begin(), table.end());
    for (CrossAppReward& reward : rewards) {
        reward.isUnlocked = profile.milestones.count(reward.milestoneKey) != 0 ||
                            profile.visitedApps.count(rawValue(reward.sourceApp, makerPrefix)) != 0 ||
                            profile.unlockedRewardIDs.count(reward.id) != 0;
    }
    return rewards;
}

PortfolioGraphSnapshot OrvanePortfolioGraph::evaluate(const OrvaneStudioProfile& profile, OrvaneAppID currentApp) {
    const auto& settings = platform::Settings::current();
    return evaluate(profile, currentApp, settings.makerPrefix, settings.storeWebBase);
}

PortfolioGraphSnapshot OrvanePortfolioGraph::evaluate(const OrvaneStudioProfile& profile, OrvaneAppID currentApp,
                                                      std::string_view makerPrefix, std::string_view storeWebBase) {
    PortfolioGraphSnapshot snapshot;
    snapshot.profile = profile;
    snapshot.rewards = buildRewards(profile, makerPrefix);
    snapshot.unlockedCount = static_cast<int>(
        std::count_if(snapshot.rewards.begin(), snapshot.rewards.end(), [](const auto& r) { return r.isUnlocked; }));
    // List order decides which applications get a card once the limit is reached. The current
    // application is skipped without using up a place.
    for (OrvaneAppID app : discoveryList) {
        if (app == currentApp) continue;
        if (snapshot.discoveryCards.size() == maxDiscoveryCards) break;
        std::string perk(shortTagline(app));
        // The first reward in table order that names the application as source or target supplies
        // the perk, whether or not it is already unlocked. With no match the tagline stays, and
        // the subtitle shows it twice.
        for (const CrossAppReward& reward : crossAppRewardDefinitions()) {
            if (reward.sourceApp == app || reward.targetApp == app) {
                perk = reward.rewardTitle;
                break;
            }
        }
        CrossAppDiscoveryCard card;
        card.id = "card_" + rawValue(app, makerPrefix);
        card.app = app;
        card.perkSubtitle = std::string(shortTagline(app)) + " \u00B7 Unlocks: " + perk;
        card.appStoreURL = appStoreURL(app, storeWebBase);
        card.usesIDFA = false;
        snapshot.discoveryCards.push_back(std::move(card));
    }
    snapshot.usesIDFA = false;
    return snapshot;
}

}  // namespace orvane
