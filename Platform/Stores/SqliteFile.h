#pragma once
// One connection to a SQLite file used as a key-value table: opened lazily in
// WAL mode with a busy timeout, schema created on open, closed again after an
// I/O error so the next use reopens it. A file that is not a database (or is
// damaged beyond opening) is moved aside, kept for inspection, and replaced
// by a fresh one, so a bad file never stops the application; that is said
// once on stderr, with both names and the reason.
// Not thread-safe: the owning store locks around every use.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Stores/Stores.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvane::platform {

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, std::string_view sql);
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    ~SqliteStatement();

    bool valid() const { return stmt_ != nullptr; }
    void bindText(int index, std::string_view text);
    void bindBlob(int index, std::string_view bytes);
    void bindInt64(int index, std::int64_t value);
    /// Steps once: SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    std::string columnBytes(int column) const;
    std::int64_t columnInt64(int column) const;
    /// Resets for the next use and clears the bindings.
    void reset();

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteFile {
public:
    /// `schema` is run (as one script) every time the file is opened.
    SqliteFile(std::filesystem::path path, std::string schema);
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    ~SqliteFile();

    /// Opens the file if it is not open. Returns whether it is open now.
    bool ensureOpen();
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    const std::filesystem::path& path() const { return path_; }
    /// Why the last open or statement failed, naming the file; empty before any failure.
    const std::string& lastFailure() const { return lastFailure_; }

    /// Runs SQL without results; returns whether it succeeded.
    bool exec(const char* sql);

    /// A prepared statement for `sql`, kept until the connection closes,
    /// reset and ready for binding. Invalid when preparing failed.
    SqliteStatement& statement(const std::string& sql);

    /// Called after a failed statement: closes the connection when the error
    /// means the file or the disk is in trouble, so the next use reopens.
    void noteFailure(int resultCode);

    /// Steps a bound single-row query and returns its first column's bytes:
    /// nothing when there is no row or the step failed (failures noted).
    std::optional<std::string> readFirstColumnBytes(SqliteStatement& select);

    /// Runs a single-row query (`texts` bound to ?1, ?2, ...) on the file at
    /// `path` read-only: nothing is created, changed or moved aside, not even
    /// the -wal and -shm files of a file that has none. A missing file or
    /// table reads as absent; a file that is not a database as damaged.
    static StoreReading lookUpReadOnly(const std::filesystem::path& path, const std::string& sql,
                                       const std::vector<std::string>& texts);

private:
    bool openOnce();
    void moveAside();

    std::filesystem::path path_;
    std::string schema_;
    sqlite3* db_ = nullptr;
    bool damaged_ = false;
    std::string lastFailure_;
    std::map<std::string, SqliteStatement> statements_;
};

}  // namespace orvane::platform
