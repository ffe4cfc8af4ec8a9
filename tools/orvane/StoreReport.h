#pragma once
// How `orvane profile` and `orvane ledger` report one store's copy of a
// record: its state (absent, present, damaged, unreachable) and why, as a
// text line and as JSON. Used by verbs that link the stores.

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Platform/Core/Settings.h"
#include "Platform/Stores/CloudStoreWorker.h"
#include "Platform/Stores/Stores.h"
#include "tools/orvane/Verb.h"

namespace orvane::tool {

/// How long, in all, a verb that reads or writes the stores waits for the
/// cloud store (its help says so); past it the cloud counts as unreachable.
inline constexpr std::chrono::seconds kCloudWaitLimit{5};
inline constexpr const char* kCloudWaitText = "5 s";

/// Called by such a verb before it first uses the stores.
inline void limitCloudWaits() { platform::setCloudWaitLimit(kCloudWaitLimit); }

struct StoreCopy {
    platform::StoreReading reading;
    bool readable = false;  // present and read as the record
    std::string store;      // which store, where ("local store PATH")
};

/// What `store` holds under `key`, looked at without creating, changing or
/// moving aside anything.
inline StoreCopy lookAt(platform::KeyValueStore& store, const std::string& key) {
    return {store.inspect(key), false, store.describe()};
}

/// "present (12 B)", "unreadable, counted as absent (12 B in STORE)",
/// "absent", "damaged: WHY", "unreachable: WHY".
inline std::string storeLine(const StoreCopy& copy) {
    using State = platform::StoreReading::State;
    const auto& r = copy.reading;
    switch (r.state) {
        case State::present:
            if (copy.readable) return "present (" + std::to_string(r.bytes.size()) + " B)";
            return "unreadable, counted as absent (" + std::to_string(r.bytes.size()) + " B in " + copy.store + ")";
        case State::absent:
            return "absent";
        case State::damaged:
        case State::unreachable:
            return std::string(platform::describe(r.state)) + ": " + r.reason;
    }
    return "absent";
}

inline nlohmann::json storeJson(const StoreCopy& copy) {
    using State = platform::StoreReading::State;
    nlohmann::json out = {{"state", platform::describe(copy.reading.state)}, {"store", copy.store}};
    if (copy.reading.state == State::present) {
        out["bytes"] = copy.reading.bytes.size();
        out["readable"] = copy.readable;
    }
    if (copy.reading.state == State::damaged || copy.reading.state == State::unreachable) {
        out["reason"] = copy.reading.reason;
    }
    return out;
}

/// Whether the store's copy could not be read (a damaged or unreachable
/// store, or bytes that are not a `record`); says which store and why on
/// stderr (once per reason).
inline bool reportFailure(const StoreCopy& copy, const std::string& record) {
    using State = platform::StoreReading::State;
    if (copy.reading.state == State::present && !copy.readable) {
        platform::warnOnce(copy.store + ": the " + record + " stored there (" +
                           std::to_string(copy.reading.bytes.size()) + " B) does not read as one; the applications " +
                           "count it as absent and replace it at their next save");
        return true;
    }
    if (copy.reading.state != State::damaged && copy.reading.state != State::unreachable) return false;
    platform::warnOnce(copy.reading.reason);
    return true;
}

/// After a verb wrote `record` to both stores: says on stderr which store
/// could not take it and why, or that the cloud store did not answer within
/// the verb's time. Returns whether both took it.
inline bool reportDelivery(const platform::StoreSet& stores, const std::string& record) {
    bool delivered = true;
    auto keptBy = [&](const std::string& store, const std::string& why) {
        platform::warnOnce(store + " could not take the " + record + ": " + why +
                           "; nothing was lost, run sync again later");
        delivered = false;
    };
    const std::string cloudStore = stores.cloud->describe();
    if (stores.local->unsentCount() != 0) {
        keptBy(stores.local->describe(), stores.local->problem().value_or("unknown reason"));
    }
    auto delivery = stores.cloud->unsentCount() == 0 ? platform::CloudStoreWorker::Delivery::delivered
                                                     : platform::CloudStoreWorker::Delivery::kept;
    if (auto* worker = dynamic_cast<platform::CloudStoreWorker*>(stores.cloud.get())) {
        delivery = worker->waitUntilDelivered();
    }
    if (delivery == platform::CloudStoreWorker::Delivery::noAnswer) {
        keptBy(cloudStore, std::string("no answer within ") + kCloudWaitText);
    } else if (delivery == platform::CloudStoreWorker::Delivery::kept) {
        keptBy(cloudStore, stores.cloud->problem().value_or("unknown reason"));
    }
    return delivered;
}

/// Prints both stores' copies of `key` and the record they add up to
/// (`Record` has toJSON() and canonicalSHA256()): as one JSON document whose
/// member `member` holds the record, or as lines of text. Returns `status`,
/// or 1 when standard output could not be written.
template <typename Record>
int printStoreReport(const std::string& key, const std::string& cloudStore, const StoreCopy& local,
                     const StoreCopy& cloud, const std::optional<Record>& record, const char* member, bool json,
                     int status) {
    if (json) {
        nlohmann::json body = nullptr, digest = nullptr;
        if (record) {
            body = nlohmann::json::parse(record->toJSON().value_or("null"), nullptr, false);
            digest = record->canonicalSHA256();
        }
        const nlohmann::json document = {
            {"key", key},   {"cloudStore", cloudStore}, {"local", storeJson(local)}, {"cloud", storeJson(cloud)},
            {member, body}, {"digest", digest}};
        return printJson(document) ? status : 1;
    }
    std::printf("key:     %s\n", key.c_str());
    std::printf("cloud:   %s\n", cloudStore.c_str());
    std::printf("local:   %s\n", storeLine(local).c_str());
    std::printf("cloud:   %s\n", storeLine(cloud).c_str());
    if (!record) {
        const bool unreadable = (local.reading.state == platform::StoreReading::State::present && !local.readable) ||
                                (cloud.reading.state == platform::StoreReading::State::present && !cloud.readable);
        std::printf(unreadable ? "no readable %s stored\n" : "no %s stored yet\n", member);
    } else {
        std::printf("digest:  %s\n", record->canonicalSHA256().c_str());
        std::printf("%s\n", record->toJSON().value_or("").c_str());
    }
    return status;
}

}  // namespace orvane::tool
