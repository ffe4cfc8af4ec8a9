#pragma once
// How `orvane profile` and `orvane ledger` report one store's copy of a
// record: its state (absent, present, damaged, unreachable) and why, as a
// text line and as JSON. Used by verbs that link the stores.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Platform/Core/Settings.h"
#include "Platform/Stores/Stores.h"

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

}  // namespace orvane::tool
