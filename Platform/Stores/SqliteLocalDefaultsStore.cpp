/*
 * Stores values by key in one SQLite table and keeps writes that fail in unsent_, where read()
 * finds them first. Later writes and updates flush what was kept before touching the file
 * themselves. The mutex covers both file_ and unsent_, and the private methods expect their caller
 * to hold it.
 */
#include "Platform/Stores/SqliteLocalDefaultsStore.h"

#include <sqlite3.h>

namespace orvane::platform {

namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS defaults("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value BLOB NOT NULL"
    ") WITHOUT ROWID;";
}  // namespace

SqliteLocalDefaultsStore::SqliteLocalDefaultsStore(std::filesystem::path file)
    : file_(std::move(file), kSchema) {}

std::optional<std::string> SqliteLocalDefaultsStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Kept-back bytes are newer than the file's, so they win.
    if (auto unsent = unsent_.find(key)) return unsent;
    if (!file_.ensureOpen()) return std::nullopt;
    SqliteStatement& select = file_.statement("SELECT value FROM defaults WHERE key = ?1");
    if (!select.valid()) return std::nullopt;
    select.bindText(1, key);
    return file_.readFirstColumnBytes(select);
}

// Takes no lock, as it uses only the unchanging path and a connection of its own. Kept-back writes
// are not visible here.
StoreReading SqliteLocalDefaultsStore::inspect(const std::string& key) {
    return SqliteFile::lookUpReadOnly(file_.path(), "SELECT value FROM defaults WHERE key = ?1", {key});
}

bool SqliteLocalDefaultsStore::write(const std::string& key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // The new bytes replace any kept for this key, so the flush need not write the old ones first.
    unsent_.forget(key);
    if (flushUnsent() && store(key, bytes)) return true;
    unsent_.keep(key, bytes);
    return false;
}

bool SqliteLocalDefaultsStore::update(const std::string& key, const Change& change) {
    std::lock_guard lock(mutex_);
    // Kept writes go in first, so the transaction reads the newest value of the key.
    if (flushUnsent()) {
        if (auto stored = updateInTransaction(key, change)) return *stored;
    }
    // The file cannot be used now: the change applies to what this process
    // kept back, and waits with it for the next write that goes through.
    auto bytes = change(unsent_.find(key));
    // A change that returns nothing asks for no write, which counts as success.
    if (!bytes) return true;
    unsent_.keep(key, *bytes);
    return false;
}

std::optional<bool> SqliteLocalDefaultsStore::updateInTransaction(const std::string& key, const Change& change) {
    if (!file_.ensureOpen()) return std::nullopt;
    // IMMEDIATE takes the write lock before the read (waiting out another
    // writer up to the busy timeout), so no other update lands in between.
    if (!file_.exec("BEGIN IMMEDIATE")) return std::nullopt;
    // The connection may already be closed by noteFailure(), or SQLite may have ended the
    // transaction itself; autocommit reads 0 only while one is open. Rolling back comes before
    // noteFailure() because that may close the handle.
    auto rollBack = [this](int rc) {
        if (file_.isOpen() && sqlite3_get_autocommit(file_.handle()) == 0) file_.exec("ROLLBACK");
        file_.noteFailure(rc);
    };
    SqliteStatement& select = file_.statement("SELECT value FROM defaults WHERE key = ?1");
    if (!select.valid()) {
        rollBack(SQLITE_ERROR);
        return std::nullopt;
    }
    select.bindText(1, key);
    const int rc = select.step();
    std::optional<std::string> current;
    if (rc == SQLITE_ROW) current = select.columnBytes(0);
    // The row is copied, and `select` must not be touched after rollBack(), which may destroy it.
    select.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        rollBack(rc);
        return std::nullopt;
    }
    // Runs with mutex_ and the file's write lock held, so `change` must not call this store's
    // locking methods, which would deadlock, and should be brief.
    const auto bytes = change(current);
    if (!bytes) {
        file_.exec("ROLLBACK");
        return true;
    }
    if (store(key, *bytes) && file_.exec("COMMIT")) return true;
    rollBack(SQLITE_ERROR);
    // Returning false rather than nothing keeps update() from applying the change a second time.
    unsent_.keep(key, *bytes);
    return false;
}

bool SqliteLocalDefaultsStore::flushUnsent() {
    return unsent_.flush([this](const std::string& k, const std::string& b) { return store(k, b); });
}

std::string SqliteLocalDefaultsStore::describe() const { return "local store " + file_.path().string(); }

std::optional<std::string> SqliteLocalDefaultsStore::problem() const {
    std::lock_guard lock(mutex_);
    // An old failure is not reported once nothing is waiting.
    if (unsent_.empty()) return std::nullopt;
    return file_.lastFailure().empty() ? "cannot write " + file_.path().string() : file_.lastFailure();
}

std::size_t SqliteLocalDefaultsStore::unsentCount() const {
    std::lock_guard lock(mutex_);
    return unsent_.size();
}

bool SqliteLocalDefaultsStore::store(const std::string& key, std::string_view bytes) {
    if (!file_.ensureOpen()) return false;
    // A single statement in autocommit mode is one transaction (or part of
    // the caller's).
    SqliteStatement& upsert = file_.statement(
        "INSERT INTO defaults(key, value) VALUES(?1, ?2)"
        " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!upsert.valid()) return false;
    upsert.bindText(1, key);
    upsert.bindBlob(2, bytes);
    const int rc = upsert.step();
    // Comes before noteFailure(), which may close the file and destroy `upsert`.
    upsert.reset();
    if (rc == SQLITE_DONE) return true;
    file_.noteFailure(rc);
    return false;
}

}  // namespace orvane::platform
