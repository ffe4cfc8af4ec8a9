#include "Platform/Stores/Stores.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <tuple>

#include "Platform/Core/Settings.h"
#include "Platform/Stores/CloudStoreWorker.h"
#include "Platform/Stores/HiredisCloudStore.h"
#include "Platform/Stores/SqliteEmbeddedCloudStore.h"
#include "Platform/Stores/SqliteLocalDefaultsStore.h"
#include "Platform/Stores/TlsClientContext.h"
#include "Platform/Stores/UnusableCloudStore.h"

namespace orvane::platform {

namespace {

std::shared_ptr<CloudKeyValueStore> unusable(const std::string& why) {
    const std::string problem =
        "the cloud store setting cannot be used: " + why + "; records stay on this machine until it is fixed";
    warnOnce(problem);
    return std::make_shared<UnusableCloudStore>(problem);
}

/// The scheme of an address-like setting, when it looks like one; nothing
/// else of the setting is ever quoted, since it may hold a password.
std::string schemeOf(std::string_view setting) {
    const auto end = setting.find("://");
    // With no separator, or with 0 or more than 16 characters before it, the text could be
    // anything, so nothing is returned for quoting. For example, "ftp" before the separator gives
    // end 3 and returns "ftp".
    if (end == std::string_view::npos || end == 0 || end > 16) return "";
    for (char c : setting.substr(0, end)) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                             c == '-' || c == '.';
        if (!allowed) return "";
    }
    return std::string(setting.substr(0, end));
}

std::atomic<long long> waitLimitMs{0};

/// The backend on a worker of its own, so that callers never wait on it
/// longer than the process's wait limit.
std::shared_ptr<CloudKeyValueStore> onWorker(std::shared_ptr<CloudKeyValueStore> backend) {
    CloudStoreWorker::Options options;
    options.waitLimit = cloudWaitLimit();
    return std::make_shared<CloudStoreWorker>(std::move(backend), options);
}

std::shared_ptr<CloudKeyValueStore> openCloudStore(const Settings& settings) {
    const std::string& choice = settings.cloudKeyValue;
    if (choice == "embedded") {
        return onWorker(std::make_shared<SqliteEmbeddedCloudStore>(
            settings.dataDir / SqliteEmbeddedCloudStore::fileName(), settings.userId));
    }
    if (!choice.starts_with("redis://") && !choice.starts_with("rediss://")) {
        const std::string scheme = schemeOf(choice);
        return unusable(scheme.empty() ? "it is neither embedded nor a redis:// or rediss:// address"
                                       : "unknown scheme \"" + scheme + "\" (use embedded, redis:// or rediss://)");
    }
    std::string why;
    auto address = RedisAddress::parse(choice, &why);
    if (!address) return unusable(why);
    // A password kept out of the settings file may come from the environment.
    if (address->password.empty()) {
        if (const char* password = std::getenv("ORVANE_CLOUD_KV_PASSWORD"); password != nullptr) {
            address->password = password;
        }
    }
    std::shared_ptr<const TlsClientContext> tls;
    if (address->tls) {
        tls = TlsClientContext::create(settings.cloudKeyValueCAFile, why);
        if (!tls) return unusable(why);
    } else if (!address->password.empty() && !address->onLoopback()) {
        warnOnce("cloud store " + address->describe() +
                 " gets the password unencrypted across the network; use rediss:// to protect it");
    }
    return onWorker(std::make_shared<HiredisCloudStore>(std::move(*address), settings.userId,
                                                        HiredisCloudStore::Options{}, std::move(tls)));
}

}  // namespace

void setCloudWaitLimit(std::chrono::milliseconds limit) { waitLimitMs = limit.count(); }

std::chrono::milliseconds cloudWaitLimit() { return std::chrono::milliseconds(waitLimitMs.load()); }

const char* describe(StoreReading::State state) {
    switch (state) {
        case StoreReading::State::absent:
            return "absent";
        case StoreReading::State::present:
            return "present";
        case StoreReading::State::damaged:
            return "damaged";
        case StoreReading::State::unreachable:
            return "unreachable";
    }
    // Reached only by a value outside the enum.
    return "absent";
}

StoreSet openStores(const Settings& settings) {
    StoreSet set;
    set.local = std::make_shared<SqliteLocalDefaultsStore>(settings.dataDir / SqliteLocalDefaultsStore::fileName());
    set.cloud = openCloudStore(settings);
    return set;
}

StoreSet currentStores() {
    static std::mutex mutex;
    static StoreSet stores;
    static std::tuple<std::filesystem::path, std::string, std::string, std::filesystem::path> openedFor;
    const Settings& settings = Settings::current();
    // Just these four settings decide a reopening. If openStores() comes to depend on another one,
    // it has to join this tuple and openedFor, or a change of it goes unnoticed.
    auto wanted =
        std::make_tuple(settings.dataDir, settings.userId, settings.cloudKeyValue, settings.cloudKeyValueCAFile);
    std::lock_guard lock(mutex);
    // The local store is null only until the first opening succeeds.
    if (!stores.local || wanted != openedFor) {
        stores = openStores(settings);
        // Recorded after the opening, so if that throws, the next call tries again.
        openedFor = std::move(wanted);
    }
    return stores;
}

}  // namespace orvane::platform
