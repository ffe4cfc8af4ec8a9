/*
 * Keeps a plain table of keys and bytes in one SQLite file, with writes that fail held in memory
 * for a later try. Those are retried when the next write comes, and reads prefer them to the file.
 * One mutex covers the connection and the unsent writes; inspect() does without it by using a
 * read-only connection of its own.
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
    // Unsent bytes are newer than those in the file, so they win, even while the file cannot be
    // opened.
    if (auto unsent = unsent_.find(key)) return unsent;
    if (!file_.ensureOpen()) return std::nullopt;
    SqliteStatement& select = file_.statement("SELECT value FROM defaults WHERE key = ?1");
    if (!select.valid()) return std::nullopt;
    select.bindText(1, key);
    return file_.readFirstColumnBytes(select);
}

StoreReading SqliteLocalDefaultsStore::inspect(const std::string& key) {
    return SqliteFile::lookUpReadOnly(file_.path(), "SELECT value FROM defaults WHERE key = ?1", {key});
}

bool SqliteLocalDefaultsStore::write(const std::string& key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // Drops this key's outdated bytes before the flush; the new ones go last, or are kept if
    // anything before them fails.
    unsent_.forget(key);
    const bool earlierSent =
        unsent_.flush([this](const std::string& k, const std::string& b) { return store(k, b); });
    if (earlierSent && store(key, bytes)) return true;
    unsent_.keep(key, bytes);
    return false;
}

std::size_t SqliteLocalDefaultsStore::unsentCount() const {
    std::lock_guard lock(mutex_);
    return unsent_.size();
}

bool SqliteLocalDefaultsStore::store(const std::string& key, std::string_view bytes) {
    if (!file_.ensureOpen()) return false;
    // A single statement in autocommit mode is one transaction.
    SqliteStatement& upsert = file_.statement(
        "INSERT INTO defaults(key, value) VALUES(?1, ?2)"
        " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!upsert.valid()) return false;
    upsert.bindText(1, key);
    upsert.bindBlob(2, bytes);
    const int rc = upsert.step();
    // The statement must be reset first, as noteFailure may destroy it.
    upsert.reset();
    if (rc == SQLITE_DONE) return true;
    file_.noteFailure(rc);
    return false;
}

}  // namespace orvane::platform
