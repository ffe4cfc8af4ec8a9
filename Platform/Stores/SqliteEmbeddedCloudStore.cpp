/*
 * Keeps one user's entries in a SQLite file that several processes share. A write first retries
 * the unsent ones, then stores its own bytes; what cannot reach the file is kept in memory, where
 * reads look first. A changed entry takes its version from a one-row counter raised in the same
 * transaction, so a polling thread with its own connection finds news by comparing numbers. That
 * thread starts with the first subscription and leaves out rows whose bytes equal this object's
 * own last write.
 */
#include "Platform/Stores/SqliteEmbeddedCloudStore.h"

#include <algorithm>
#include <sqlite3.h>

namespace orvane::platform {

namespace {

// The script runs on every open, so each statement must tolerate existing tables. OR IGNORE keeps
// the counter where it stands; setting it back to 0 would put new stamps below those watchers have
// already seen.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries("
    " user TEXT NOT NULL,"
    " key TEXT NOT NULL,"
    " value BLOB NOT NULL,"
    " version INTEGER NOT NULL,"
    " PRIMARY KEY(user, key)"
    ") WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS clock(id INTEGER PRIMARY KEY CHECK(id = 1), version INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO clock(id, version) VALUES(1, 0);";

std::optional<std::int64_t> clockVersion(SqliteFile& file) {
    SqliteStatement& select = file.statement("SELECT version FROM clock WHERE id = 1");
    if (!select.valid()) return std::nullopt;
    const int rc = select.step();
    std::optional<std::int64_t> version;
    if (rc == SQLITE_ROW) version = select.columnInt64(0);
    // Reset comes before noteFailure, which may close the connection and destroy this statement.
    select.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) file.noteFailure(rc);
    return version;
}

}  // namespace

// --- reading and writing -----------------------------------------------------------

SqliteEmbeddedCloudStore::SqliteEmbeddedCloudStore(std::filesystem::path file, std::string userId)
    : SqliteEmbeddedCloudStore(std::move(file), std::move(userId), Options{}) {}

SqliteEmbeddedCloudStore::SqliteEmbeddedCloudStore(std::filesystem::path file, std::string userId, Options options)
    : userId_(std::move(userId)), options_(options), file_(std::move(file), kSchema) {}

SqliteEmbeddedCloudStore::~SqliteEmbeddedCloudStore() {
    if (watcher_.joinable()) {
        watcher_.request_stop();
        wake_.notify_all();
        // A handler that drops the last reference runs on the watcher itself.
        if (watcher_.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself. Once the handler returns, the loop in watch() tests its
            // own stop token and leaves without touching a member of the destroyed store.
            watcher_.detach();
        } else {
            watcher_.join();
        }
    }
}

std::optional<std::string> SqliteEmbeddedCloudStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto unsent = unsent_.find(key)) return unsent;
    if (!file_.ensureOpen()) return std::nullopt;
    SqliteStatement& select = file_.statement("SELECT value FROM entries WHERE user = ?1 AND key = ?2");
    if (!select.valid()) return std::nullopt;
    select.bindText(1, userId_);
    select.bindText(2, key);
    return file_.readFirstColumnBytes(select);
}

// Takes no lock: it uses only the path and user id, which do not change, and a connection of its
// own. Writes still unsent are therefore not seen here, unlike in read().
StoreReading SqliteEmbeddedCloudStore::inspect(const std::string& key) {
    return SqliteFile::lookUpReadOnly(file_.path(), "SELECT value FROM entries WHERE user = ?1 AND key = ?2",
                                      {userId_, key});
}

bool SqliteEmbeddedCloudStore::write(const std::string& key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // The older unsent bytes for this key go first, or the flush would write them only to be
    // replaced. If the flush fails, the new bytes are not tried but kept, so they do not overtake
    // earlier writes.
    unsent_.forget(key);
    if (flushUnsent() && store(key, bytes)) return true;
    unsent_.keep(key, bytes);
    return false;
}

std::size_t SqliteEmbeddedCloudStore::unsentCount() const {
    std::lock_guard lock(mutex_);
    return unsent_.size();
}

void SqliteEmbeddedCloudStore::synchronize() {
    std::lock_guard lock(mutex_);
    flushUnsent();
}

std::string SqliteEmbeddedCloudStore::describe() const {
    return "embedded store " + file_.path().string() + " (user " + userId_ + ")";
}

// The caller holds mutex_; neither this nor store() locks it.
bool SqliteEmbeddedCloudStore::flushUnsent() {
    return unsent_.flush([this](const std::string& k, const std::string& b) { return store(k, b); });
}

bool SqliteEmbeddedCloudStore::store(const std::string& key, std::string_view bytes) {
    if (!file_.ensureOpen()) return false;
    // Rolls back before noting the failure, because noting it may close the connection. A failed
    // exec may have closed it already, and SQLite may have ended the transaction by itself, in
    // which case autocommit is on again and a ROLLBACK would be an error.
    auto fail = [this](int rc) {
        if (file_.isOpen() && sqlite3_get_autocommit(file_.handle()) == 0) file_.exec("ROLLBACK");
        file_.noteFailure(rc);
        return false;
    };
    // IMMEDIATE takes the write lock up front, so the comparison, the counter
    // and the entry change together or not at all.
    if (!file_.exec("BEGIN IMMEDIATE")) return false;

    SqliteStatement& current = file_.statement("SELECT value FROM entries WHERE user = ?1 AND key = ?2");
    if (!current.valid()) return fail(SQLITE_ERROR);
    current.bindText(1, userId_);
    current.bindText(2, key);
    int rc = current.step();
    // A missing row counts as changed even when the new bytes are empty, so an empty value still
    // gets its row.
    const bool unchanged = rc == SQLITE_ROW && current.columnBytes(0) == bytes;
    current.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);

    if (!unchanged) {
        // Equal bytes are not written again: a rewrite would wake every other
        // process's watcher for no change.
        SqliteStatement& tick = file_.statement("UPDATE clock SET version = version + 1 WHERE id = 1");
        if (!tick.valid()) return fail(SQLITE_ERROR);
        rc = tick.step();
        tick.reset();
        if (rc != SQLITE_DONE) return fail(rc);

        // The entry takes the counter just raised: if it went from 7 to 8, the row is stamped 8,
        // and a watcher that last saw 7 finds it with version > 7.
        SqliteStatement& upsert = file_.statement(
            "INSERT INTO entries(user, key, value, version)"
            " VALUES(?1, ?2, ?3, (SELECT version FROM clock WHERE id = 1))"
            " ON CONFLICT(user, key) DO UPDATE SET value = excluded.value, version = excluded.version");
        if (!upsert.valid()) return fail(SQLITE_ERROR);
        upsert.bindText(1, userId_);
        upsert.bindText(2, key);
        upsert.bindBlob(3, bytes);
        rc = upsert.step();
        upsert.reset();
        if (rc != SQLITE_DONE) return fail(rc);
    }
    // Needed for unchanged bytes too, since it releases the write lock taken by BEGIN IMMEDIATE.
    if (!file_.exec("COMMIT")) return fail(SQLITE_ERROR);
    // Recorded only after the commit, yet in time for the watcher: it may read the new row at
    // once, but compares it under mutex_, which the caller of store() still holds here.
    lastWritten_[key] = std::string(bytes);
    return true;
}

// --- change notice ---------------------------------------------------------------------

StoreSubscription SqliteEmbeddedCloudStore::subscribe(StoreChangeHandler handler) {
    StoreSubscription subscription = handlers_->add(std::move(handler));
    startWatcher();
    return subscription;
}

void SqliteEmbeddedCloudStore::startWatcher() {
    std::lock_guard lock(watcherMutex_);
    if (watcher_.joinable()) return;
    // The watcher reads through its own connection; the starting point is taken
    // here so that a change made right after subscribing is not missed.
    auto file = std::make_unique<SqliteFile>(file_.path(), kSchema);
    // If the counter cannot be read, the watcher starts from 0 and its first successful look
    // covers all of the user's entries.
    std::int64_t lastSeen = 0;
    if (file->ensureOpen()) lastSeen = clockVersion(*file).value_or(0);
    watcher_ = std::jthread([this, f = std::move(file), lastSeen](std::stop_token stop) mutable {
        watch(stop, std::move(f), lastSeen);
    });
}

void SqliteEmbeddedCloudStore::watch(std::stop_token stop, std::unique_ptr<SqliteFile> file, std::int64_t lastSeen) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(watcherMutex_);
            // The predicate is always false, so only the poll interval or a stop request ends the
            // wait.
            wake_.wait_for(lock, stop, options_.pollInterval, [] { return false; });
        }
        if (stop.stop_requested()) break;
        // Neither mutex is held while handlers run, so a handler may read, write or subscribe on
        // this store.
        handlers_->dispatch(outsideChanges(*file, lastSeen));
    }
}

std::vector<std::string> SqliteEmbeddedCloudStore::outsideChanges(SqliteFile& file, std::int64_t& lastSeen) {
    if (!file.ensureOpen()) return {};
    const auto version = clockVersion(file);
    if (!version || *version == lastSeen) return {};
    // A counter below the last one seen means the file was replaced: look at everything.
    if (*version < lastSeen) lastSeen = 0;

    std::vector<std::pair<std::string, std::string>> rows;
    SqliteStatement& select =
        file.statement("SELECT key, value, version FROM entries WHERE user = ?1 AND version > ?2");
    if (!select.valid()) return {};
    select.bindText(1, userId_);
    select.bindInt64(2, lastSeen);
    // Starting at the counter moves past changes that belong to other users only. Taking the
    // maximum covers a commit between the two queries: with the counter read as 8 and a row
    // stamped 9, 9 is remembered and that row is not fetched again.
    std::int64_t newest = *version;
    int rc = SQLITE_ROW;
    while ((rc = select.step()) == SQLITE_ROW) {
        rows.emplace_back(select.columnBytes(0), select.columnBytes(1));
        newest = std::max(newest, select.columnInt64(2));
    }
    select.reset();
    if (rc != SQLITE_DONE) {
        file.noteFailure(rc);
        // lastSeen has not advanced, so the next poll asks for the same rows again.
        return {};
    }
    lastSeen = newest;

    std::vector<std::string> changed;
    // The lock is for lastWritten_ alone; the file passed in belongs to the watcher thread.
    std::lock_guard lock(mutex_);
    for (auto& [key, value] : rows) {
        auto mine = lastWritten_.find(key);
        if (mine == lastWritten_.end() || mine->second != value) changed.push_back(std::move(key));
    }
    return changed;
}

}  // namespace orvane::platform
