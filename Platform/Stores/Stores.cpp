#include "Platform/Stores/Stores.h"

#include <cstdlib>
#include <mutex>
#include <tuple>

#include "Platform/Core/Settings.h"
#include "Platform/Stores/HiredisCloudStore.h"
#include "Platform/Stores/SqliteEmbeddedCloudStore.h"
#include "Platform/Stores/SqliteLocalDefaultsStore.h"

namespace orvane::platform {

namespace {

std::shared_ptr<CloudKeyValueStore> openCloudStore(const Settings& settings) {
    const std::string& choice = settings.cloudKeyValue;
    if (choice.starts_with("redis://")) {
        if (auto address = RedisAddress::parse(choice)) {
            // A password kept out of the settings file may come from the environment.
            if (address->password.empty()) {
                if (const char* password = std::getenv("ORVANE_CLOUD_KV_PASSWORD"); password != nullptr) {
                    address->password = password;
                }
            }
            return std::make_shared<HiredisCloudStore>(std::move(*address), settings.userId);
        }
        diagnostic("cloud store setting is not a usable redis:// address; using the embedded store");
    } else if (choice != "embedded") {
        diagnostic("unknown cloud store setting; using the embedded store");
    }
    return std::make_shared<SqliteEmbeddedCloudStore>(settings.dataDir / SqliteEmbeddedCloudStore::fileName(),
                                                      settings.userId);
}

}  // namespace

StoreSet openStores(const Settings& settings) {
    StoreSet set;
    set.local = std::make_shared<SqliteLocalDefaultsStore>(settings.dataDir / SqliteLocalDefaultsStore::fileName());
    set.cloud = openCloudStore(settings);
    return set;
}

StoreSet currentStores() {
    static std::mutex mutex;
    static StoreSet stores;
    static std::tuple<std::filesystem::path, std::string, std::string> openedFor;
    const Settings& settings = Settings::current();
    auto wanted = std::make_tuple(settings.dataDir, settings.userId, settings.cloudKeyValue);
    std::lock_guard lock(mutex);
    if (!stores.local || wanted != openedFor) {
        stores = openStores(settings);
        openedFor = std::move(wanted);
    }
    return stores;
}

}  // namespace orvane::platform
