#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"

#include <chrono>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Core/Settings.h"

namespace orvane {

double wallClockEpochSec() {
    using namespace std::chrono;
    // Fractional seconds since the Unix epoch: 1500 ms after it gives 1.5.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Both stores use this same key. Changing any part of it would leave ledgers saved earlier
// unfound.
std::string OrvaneCloudWorkspaceSync::storageKey(OrvaneAppID appID, std::string_view makerPrefix) {
    std::string key(makerPrefix);
    key += "workspace_crdt.";
    key += rawValue(appID, makerPrefix);
    return key;
}

OrvaneCloudWorkspaceSync::OrvaneCloudWorkspaceSync(OrvaneAppID app)
    : OrvaneCloudWorkspaceSync(app, platform::currentStores(), platform::Settings::current().makerPrefix) {}

// load() reads key, stores_ and rawAppID_, so ledger_ must be declared after them in the class:
// members are initialised in declaration order.
OrvaneCloudWorkspaceSync::OrvaneCloudWorkspaceSync(OrvaneAppID app, platform::StoreSet stores,
                                                   std::string makerPrefix)
    : appID(app),
      key(storageKey(app, makerPrefix)),
      stores_(std::move(stores)),
      rawAppID_(rawValue(app, makerPrefix)),
      ledger_(load()) {}

std::optional<UniversalWorkspaceLedger> OrvaneCloudWorkspaceSync::readLedger(platform::KeyValueStore& store,
                                                                             const std::string& key) {
    auto bytes = store.read(key);
    if (!bytes) return std::nullopt;
    return UniversalWorkspaceLedger::fromJSON(*bytes);
}

// Takes no lock, as the constructor calls it before the object can be shared. A merge made here is
// not written back; it reaches the stores with the next mergeAndPersist().
UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::load() const {
    auto local = readLedger(*stores_.local, key);
    auto cloud = readLedger(*stores_.cloud, key);
    if (local && cloud) return UniversalWorkspaceLedger::mergeCRDT(*local, *cloud);
    if (local) return *local;
    if (cloud) return *cloud;
    return UniversalWorkspaceLedger{rawAppID_, wallClockEpochSec(), {}, {}, {}};
}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::currentLedger() const {
    std::lock_guard lock(lock_);
    return ledger_;
}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::emptyIncoming() const {
    return UniversalWorkspaceLedger{rawAppID_, wallClockEpochSec(), {}, {}, {}};
}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::mergeAndPersist(const UniversalWorkspaceLedger& incoming) {
    // Two saves at once could otherwise reach a store in the wrong order and
    // leave there the merge that lacks the other's entry. Saves take turns
    // and each writes the newest merge, which holds every entry so far.
    std::lock_guard turn(writing_);
    UniversalWorkspaceLedger merged;
    std::optional<std::string> bytes;
    // Another process may have saved this ledger since this object loaded
    // it: the merge takes in the local copy as it stands, inside the local
    // store's update, so that save is not overwritten.
    stores_.local->update(key, [&](const std::optional<std::string>& stored) {
        const auto storedLedger = stored ? UniversalWorkspaceLedger::fromJSON(*stored) : std::nullopt;
        std::lock_guard lock(lock_);
        if (storedLedger) {
            // The copy in memory wins ties, as it did before the other save;
            // a strictly newer save wins its entries.
            UniversalWorkspaceLedger folded = UniversalWorkspaceLedger::mergeCRDT(*storedLedger, ledger_);
            folded.appID = ledger_.appID;
            ledger_ = std::move(folded);
        }
        ledger_ = UniversalWorkspaceLedger::mergeCRDT(ledger_, incoming);
        merged = ledger_;
        bytes = merged.toJSON();
        return bytes;
    });
    if (bytes) {
        stores_.cloud->write(key, *bytes);
        stores_.cloud->synchronize();
    }
    return merged;
}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::saveBlueprint(const std::string& id,
                                                                 const Orvane3DBlueprint& blueprint) {
    const BlueprintSharePackage package = OrvaneUGCShareCodec::encode(blueprint);
    // A blueprint that cannot be encoded changes nothing: the current ledger comes back and no
    // store is written.
    if (!package.isValid) return currentLedger();
    UniversalWorkspaceLedger incoming = emptyIncoming();
    incoming.savedBlueprintsByID.emplace(id, package.shareCode);
    return mergeAndPersist(incoming);
}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::recordHighScore(const std::string& scoreKey, std::int64_t value) {
    UniversalWorkspaceLedger incoming = emptyIncoming();
    // No comparison with the existing score happens here; mergeCRDT() settles which value stays.
    incoming.highScores.emplace(scoreKey, value);
    return mergeAndPersist(incoming);
}

}  // namespace orvane
