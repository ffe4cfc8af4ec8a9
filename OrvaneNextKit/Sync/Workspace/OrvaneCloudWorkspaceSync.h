#pragma once
// Owns one application's workspace ledger in memory. Construction loads the
// local and the cloud copy and merges them (writing nothing); every change
// is a small ledger merged into the one in memory (and into the local copy
// as it stands, in one update of the local store, so processes saving at
// once lose nothing) and written back to both stores. The lock guards only
// the in-memory merge; the cloud write happens after it is released.
// Thread-safe.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Sync/Workspace/UniversalWorkspaceLedger.h"
#include "Platform/Stores/Stores.h"

namespace orvane {

class OrvaneCloudWorkspaceSync {
public:
    /// The process's stores and maker prefix (Settings::current()).
    explicit OrvaneCloudWorkspaceSync(OrvaneAppID appID);
    /// Explicit stores and prefix (tools and tests).
    OrvaneCloudWorkspaceSync(OrvaneAppID appID, platform::StoreSet stores, std::string makerPrefix);
    OrvaneCloudWorkspaceSync(const OrvaneCloudWorkspaceSync&) = delete;
    OrvaneCloudWorkspaceSync& operator=(const OrvaneCloudWorkspaceSync&) = delete;

    const OrvaneAppID appID;
    /// Storage key, the same in both stores: prefix + "workspace_crdt." + raw id.
    const std::string key;

    UniversalWorkspaceLedger currentLedger() const;

    /// Saves the blueprint's share code under `id`. An unshareable blueprint
    /// is not saved; the ledger comes back unchanged.
    UniversalWorkspaceLedger saveBlueprint(const std::string& id, const Orvane3DBlueprint& blueprint);

    /// Records a score; the stored best never decreases.
    UniversalWorkspaceLedger recordHighScore(const std::string& scoreKey, std::int64_t value);

    /// Merges `incoming` (second argument, so a change stamped now wins its
    /// entries) and writes the result to both stores. Returns the merge.
    UniversalWorkspaceLedger mergeAndPersist(const UniversalWorkspaceLedger& incoming);

    static std::string storageKey(OrvaneAppID appID, std::string_view makerPrefix);

    /// The copy in one store; nothing when absent or unreadable.
    static std::optional<UniversalWorkspaceLedger> readLedger(platform::KeyValueStore& store, const std::string& key);

private:
    UniversalWorkspaceLedger load() const;
    UniversalWorkspaceLedger emptyIncoming() const;

    platform::StoreSet stores_;
    const std::string rawAppID_;
    mutable std::mutex lock_;  // guards ledger_
    UniversalWorkspaceLedger ledger_;
    // Orders the store writes of concurrent saves (see mergeAndPersist).
    std::mutex writing_;
};

/// Seconds since 1970-01-01 UTC, with fraction.
double wallClockEpochSec();

}  // namespace orvane
