#pragma once
// How `orvane profile` and `orvane ledger` report one store's copy of a
// record: its state (absent, present, damaged, unreachable) and why, as a
// text line and as JSON. Used by verbs that link the stores.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Platform/Core/Settings.h"
#include "Platform/Stores/Stores.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/VerbJson.h"

namespace orvane::tool {

struct StoreCopy {
    platform::StoreReading reading;
    bool readable = false;  // present and read as the record
};

/// What `store` holds under `key`. `readOnly` looks without changing
/// anything; otherwise the store is read as the applications read it
/// (which may replace a damaged file), and a cloud store that could not be
/// asked is reported with its problem.
inline platform::StoreReading readCopy(platform::KeyValueStore& store, const std::string& key, bool readOnly,
                                       const platform::CloudKeyValueStore* cloud = nullptr) {
    if (readOnly) return store.inspect(key);
    auto bytes = store.read(key);
    if (bytes) return {platform::StoreReading::State::present, std::move(*bytes), {}};
    if (auto problem = cloud != nullptr ? cloud->problem() : std::nullopt) {
        return {platform::StoreReading::State::unreachable, {}, *problem};
    }
    return {};
}

/// "present (12 B)", "unreadable, counted as absent (12 B)", "absent",
/// "damaged: WHY", "unreachable: WHY".
inline std::string storeLine(const StoreCopy& copy) {
    using State = platform::StoreReading::State;
    const auto& r = copy.reading;
    switch (r.state) {
        case State::present:
            return std::string(copy.readable ? "present" : "unreadable, counted as absent") + " (" +
                   std::to_string(r.bytes.size()) + " B)";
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
    nlohmann::json out = {{"state", platform::describe(copy.reading.state)}};
    if (copy.reading.state == State::present) {
        out["bytes"] = copy.reading.bytes.size();
        out["readable"] = copy.readable;
    }
    if (copy.reading.state == State::damaged || copy.reading.state == State::unreachable) {
        out["reason"] = copy.reading.reason;
    }
    return out;
}

/// Whether the store could not be read; says why on stderr (once per reason).
inline bool reportFailure(const StoreCopy& copy) {
    using State = platform::StoreReading::State;
    if (copy.reading.state != State::damaged && copy.reading.state != State::unreachable) return false;
    platform::warnOnce(copy.reading.reason);
    return true;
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
        std::printf("no %s stored yet\n", member);
    } else {
        std::printf("digest:  %s\n", record->canonicalSHA256().c_str());
        std::printf("%s\n", record->toJSON().value_or("").c_str());
    }
    return status;
}

}  // namespace orvane::tool
