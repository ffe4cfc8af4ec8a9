#pragma once
// The local defaults store of the user account: one SQLite file under the
// data folder holding a key -> bytes table. Every write is one transaction,
// so a process killed during a write leaves the old or the new bytes, and an
// update (read, change, write) holds the file's write lock throughout, so
// processes updating a record at once all count. Thread-safe.

#include <filesystem>
#include <mutex>

#include "Platform/Stores/SqliteFile.h"
#include "Platform/Stores/Stores.h"
#include "Platform/Stores/UnsentWrites.h"

namespace orvane::platform {

class SqliteLocalDefaultsStore final : public KeyValueStore {
public:
    explicit SqliteLocalDefaultsStore(std::filesystem::path file);

    std::optional<std::string> read(const std::string& key) override;
    StoreReading inspect(const std::string& key) override;
    bool write(const std::string& key, std::string_view bytes) override;
    bool update(const std::string& key, const Change& change) override;
    std::size_t unsentCount() const override;
    /// "local store PATH".
    std::string describe() const override;
    /// Why writes are kept back, while they are.
    std::optional<std::string> problem() const override;

    /// The file name the defaults store uses inside a data folder.
    static constexpr const char* fileName() { return "defaults.sqlite3"; }

private:
    bool store(const std::string& key, std::string_view bytes);
    bool flushUnsent();
    /// Runs `change` on the stored bytes and stores its result inside one
    /// IMMEDIATE transaction. Nothing (and no call) when the file cannot be
    /// locked or read; otherwise whether the result was stored.
    std::optional<bool> updateInTransaction(const std::string& key, const Change& change);

    mutable std::mutex mutex_;
    SqliteFile file_;
    UnsentWrites unsent_;
};

}  // namespace orvane::platform
