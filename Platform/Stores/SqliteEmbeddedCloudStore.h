#pragma once
// The embedded cloud key-value store: a SQLite file in the data folder that
// every process of the user's portfolio on this machine opens, so it stands
// in for the user's synced store when no server is configured. Entries are
// namespaced by user id and stamped from a shared change counter; a watcher
// thread polls the counter and tells subscribers which keys another writer
// changed. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "Platform/Stores/ChangeHandlers.h"
#include "Platform/Stores/SqliteFile.h"
#include "Platform/Stores/Stores.h"
#include "Platform/Stores/UnsentWrites.h"

namespace orvane::platform {

class SqliteEmbeddedCloudStore final : public CloudKeyValueStore {
public:
    struct Options {
        /// How often the watcher looks for changes made by other writers.
        std::chrono::milliseconds pollInterval{200};
    };

    SqliteEmbeddedCloudStore(std::filesystem::path file, std::string userId);
    SqliteEmbeddedCloudStore(std::filesystem::path file, std::string userId, Options options);
    ~SqliteEmbeddedCloudStore() override;

    std::optional<std::string> read(const std::string& key) override;
    StoreReading inspect(const std::string& key) override;
    bool write(const std::string& key, std::string_view bytes) override;
    std::size_t unsentCount() const override;
    void synchronize() override;
    StoreSubscription subscribe(StoreChangeHandler handler) override;
    std::string describe() const override;

    /// The file name the embedded store uses inside a data folder.
    static constexpr const char* fileName() { return "cloud-kv.sqlite3"; }

private:
    bool store(const std::string& key, std::string_view bytes);
    bool flushUnsent();
    void startWatcher();
    void watch(std::stop_token stop, std::unique_ptr<SqliteFile> file, std::int64_t lastSeen);
    std::vector<std::string> outsideChanges(SqliteFile& file, std::int64_t& lastSeen);

    const std::string userId_;
    const Options options_;

    mutable std::mutex mutex_;  // guards file_, unsent_, lastWritten_
    SqliteFile file_;
    UnsentWrites unsent_;
    // What this object last wrote per key: a change notice for bytes we wrote
    // ourselves would make subscribers reload and write back for nothing.
    std::map<std::string, std::string> lastWritten_;

    std::shared_ptr<ChangeHandlers> handlers_ = std::make_shared<ChangeHandlers>();
    std::mutex watcherMutex_;
    std::condition_variable_any wake_;
    std::jthread watcher_;
};

}  // namespace orvane::platform
