/*
 * Keeps one writable SQLite connection with a cache of prepared statements, and offers a read-only
 * lookup that opens its own connection and shares no state with it. ensureOpen() has to succeed
 * before statement() is used, since statements are prepared on the open handle. Failure codes end
 * up in noteFailure() or openOnce(), which record the reason and, for a damaged file, set damaged_
 * and close. The next pass through ensureOpen() reads that flag and moves the file aside before
 * opening again. Closing destroys the cached statements, so a reference from statement() must not
 * be used after a call that may close.
 */
#include "Platform/Stores/SqliteFile.h"

#include <chrono>
#include <thread>
#include <optional>
#include <sqlite3.h>
#include <system_error>
#include <utility>

#include "Platform/Core/Settings.h"

namespace orvane::platform {

namespace {
// Another process of the portfolio may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 3000;

bool meansDamagedFile(int rc) {
    // Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// The nearest folder above `path` that is not a folder, when there is one
/// (XDG_DATA_HOME naming a file): the reason no file below it can exist.
std::optional<std::filesystem::path> fileInTheWay(const std::filesystem::path& path) {
    std::error_code ec;
    // Ends at the root, whose parent is itself, or at the empty parent of a relative path.
    for (auto folder = path.parent_path(); !folder.empty() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        const auto status = std::filesystem::status(folder, ec);
        // A folder below a regular file also reports not_found, so the walk goes on upward: for
        // /a/file/x/db it skips /a/file/x and returns /a/file.
        if (status.type() == std::filesystem::file_type::not_found) continue;
        if (std::filesystem::is_directory(status)) return std::nullopt;
        return folder;
    }
    return std::nullopt;
}
}  // namespace

// --- SqliteStatement -----------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
    // The persistent flag tells SQLite that the statement will be kept and reused. After a failure
    // stmt_ is null, which is what valid() tests.
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

// Leaves the source null, so its destructor has nothing to finalize and the statement keeps a
// single owner.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this test a self-move would finalize the statement and then keep the dangling
    // pointer.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::bindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may end before
    // step() runs. Parameter indexes start at 1.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindBlob(int index, std::string_view bytes) {
    // An empty view may carry a null pointer, which SQLite would store as NULL.
    if (bytes.empty()) {
        sqlite3_bind_zeroblob(stmt_, index, 0);
    } else {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
}

void SqliteStatement::bindInt64(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

int SqliteStatement::step() { return sqlite3_step(stmt_); }

// Copies the bytes out, because SQLite's pointer is valid only until the statement is stepped,
// reset or finalized. A NULL column and an empty blob both come back as an empty string, so
// callers must tell a missing row by the result of step().
std::string SqliteStatement::columnBytes(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    if (data == nullptr || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::int64_t SqliteStatement::columnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

// Resetting ends the execution but keeps the old bindings, hence the second call. It also
// invalidates column pointers, so results must be copied out first.
void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// --- SqliteFile ------------------------------------------------------------------

SqliteFile::SqliteFile(std::filesystem::path path, std::string schema)
    : path_(std::move(path)), schema_(std::move(schema)) {}

SqliteFile::~SqliteFile() { close(); }

// Statements go first because they belong to the connection: sqlite3_close_v2 would keep it alive
// until the last one is finalized. A second call does nothing, so the destructor can follow an
// earlier close.
void SqliteFile::close() {
    statements_.clear();
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Damage can be known from an earlier statement, in which case the file is moved before opening,
// or be found by openOnce() itself, which earns one more attempt. If that attempt also finds
// damage, damaged_ stays set and the next call starts by moving the file.
bool SqliteFile::ensureOpen() {
    if (db_ != nullptr) return true;
    if (damaged_) {
        moveAside();
        damaged_ = false;
    }
    if (openOnce()) return true;
    if (!damaged_) return false;
    moveAside();
    damaged_ = false;
    return openOnce();
}

bool SqliteFile::openOnce() {
    if (const auto blocker = fileInTheWay(path_)) {
        lastFailure_ = "cannot open " + path_.string() + ": " + blocker->string() + " is not a folder";
        return false;
    }
    std::error_code ec;
    // The error is not examined here: if the folder could not be made, the open below fails and
    // reports it.
    std::filesystem::create_directories(path_.parent_path(), ec);
    // NOMUTEX drops SQLite's own per-connection lock, which relies on the owning store to
    // serialize use.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // WAL lets other processes read while one writes; NORMAL sync keeps every
        // committed transaction across a crash of the process. Switching the
        // journal mode does not wait through the busy handler: while other
        // processes open the same new file it answers "locked" at once, so it
        // is tried again for as long as the busy timeout would have waited.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        for (;;) {
            rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
            // The schema runs on each open and again on each retry, so it must tolerate tables
            // that already exist.
            if (rc == SQLITE_OK) rc = sqlite3_exec(db_, schema_.c_str(), nullptr, nullptr, nullptr);
            const int primary = rc & 0xFF;
            // Success and errors other than busy or locked leave at once. The deadline is checked
            // after an attempt, so at least one is made.
            if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= giveUp) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (rc == SQLITE_OK) return true;
    lastFailure_ = "cannot open " + path_.string() + ": " + sqlite3_errstr(rc);
    diagnostic(lastFailure_);
    if (meansDamagedFile(rc)) damaged_ = true;
    // SQLite usually hands back a handle even when opening fails, and it has to be closed. This
    // also ensures that ensureOpen() renames a file this object no longer holds open.
    close();
    return false;
}

// Expects the connection closed and lastFailure_ still holding the reason, which goes into the
// warning.
void SqliteFile::moveAside() {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::string aside = path_.string() + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        warnOnce("cannot move the damaged store " + path_.string() + " aside: " + ec.message());
        return;
    }
    // The log files follow under the new name, so db.damaged-1700000000 gets
    // db.damaged-1700000000-wal, where SQLite looks for it. A log left behind would sit beside the
    // fresh database under its name. Either file may be missing, so errors are ignored.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::rename(path_.string() + suffix, aside + suffix, ignored);
    }
    // A person finds their records missing; they learn where the old file went.
    warnOnce(lastFailure_ + "; moved it aside to " + aside + " and started a new one");
}

bool SqliteFile::exec(const char* sql) {
    if (db_ == nullptr) return false;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) noteFailure(rc);
    return rc == SQLITE_OK;
}

// Statements are cached by their exact SQL text. Map nodes do not move, so a returned reference
// survives later insertions, until close() clears the map. Asking for the same SQL again resets
// the statement an earlier caller may still be using.
SqliteStatement& SqliteFile::statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(sql, SqliteStatement(db_, sql)).first;
    it->second.reset();
    return it->second;
}

void SqliteFile::noteFailure(int resultCode) {
    const int primary = resultCode & 0xff;
    // The message is copied before close() can free the handle it comes from.
    lastFailure_ = path_.string() + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(resultCode));
    if (meansDamagedFile(resultCode)) damaged_ = true;
    // Other errors, such as a busy lock or a broken constraint, leave the connection and its
    // statements in place. An extended code like SQLITE_IOERR_READ, 266, masks to 10,
    // SQLITE_IOERR, and closes.
    if (damaged_ || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
        primary == SQLITE_FULL) {
        close();
    }
}

std::optional<std::string> SqliteFile::readFirstColumnBytes(SqliteStatement& select) {
    const int rc = select.step();
    std::optional<std::string> bytes;
    if (rc == SQLITE_ROW) bytes = select.columnBytes(0);
    // Must come before noteFailure(), which may close the connection and destroy `select`. The
    // bytes are already copied. An empty stored value returns an empty string, not nothing.
    select.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) noteFailure(rc);
    return bytes;
}

namespace {

/// A file name as a "file:" URI path: the characters URIs give a meaning escaped.
std::string uriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        // '%' is escaped too, or a name containing "%41" would be decoded to "A". For '#', 0x23,
        // the two halves pick '2' and '3', giving "%23".
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Must be called before the handle is closed, since it takes the message from it; a null handle
// falls back to the code's general text.
StoreReading failed(int rc, const std::filesystem::path& path, sqlite3* db) {
    const std::string detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (meansDamagedFile(rc)) return {StoreReading::State::damaged, {}, path.string() + ": " + detail};
    return {StoreReading::State::unreachable, {}, "cannot read " + path.string() + ": " + detail};
}

}  // namespace

StoreReading SqliteFile::lookUpReadOnly(const std::filesystem::path& path, const std::string& sql,
                                        const std::vector<std::string>& texts) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Tested before `ec`, because a missing file may set the error code as well and should still
    // read as absent.
    if (status.type() == std::filesystem::file_type::not_found) {
        if (const auto blocker = fileInTheWay(path)) {
            return {StoreReading::State::unreachable, {},
                    "cannot read " + path.string() + ": " + blocker->string() + " is not a folder"};
        }
        return {};
    }
    if (ec) return {StoreReading::State::unreachable, {}, "cannot read " + path.string() + ": " + ec.message()};
    if (std::filesystem::is_directory(status)) {
        return {StoreReading::State::damaged, {}, path.string() + " is a directory, not a database"};
    }
    // Without a write-ahead log everything is in the file itself, and an
    // immutable open reads it without the -shm file a shared open would
    // leave behind; with one, a writer is (or was) at work and its log counts.
    const bool hasLog = std::filesystem::exists(path.string() + "-wal", ec);
    // For example, /data/a#1.db without a log becomes file:/data/a%231.db?immutable=1; unescaped,
    // everything from the '#' on would be taken as a fragment.
    const std::string uri = "file:" + uriPath(path.string()) + (hasLog ? "?mode=ro" : "?immutable=1");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        StoreReading reading = failed(rc, path, db);
        sqlite3_close_v2(db);
        return reading;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    StoreReading reading;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A database without our table holds none of our records.
        const std::string message = sqlite3_errmsg(db);
        // SQLite reports a missing table with its generic error code, so only the message tells it
        // from a mistake in the SQL.
        if (!meansDamagedFile(rc) && message.starts_with("no such table")) {
            reading = {};
        } else {
            reading = failed(rc, path, db);
        }
    } else {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), texts[i].data(), static_cast<int>(texts[i].size()),
                              SQLITE_TRANSIENT);
        }
        // SQLITE_DONE means no row and leaves `reading` as constructed, which stands for absent. A
        // row with an empty value is present with empty bytes.
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const void* data = sqlite3_column_blob(stmt, 0);
            const int size = sqlite3_column_bytes(stmt, 0);
            reading.state = StoreReading::State::present;
            if (data != nullptr && size > 0)
                reading.bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
        } else if (rc != SQLITE_DONE) {
            reading = failed(rc, path, db);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return reading;
}

}  // namespace orvane::platform
