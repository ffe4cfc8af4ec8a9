#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sqlite3.h>

#include "Platform/Stores/SqliteLocalDefaultsStore.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/Payload.h"
#include "tests/Stores/Support/TempFolder.h"

using orvane::platform::SqliteLocalDefaultsStore;
using orvane::testing::ChildProcess;
using orvane::testing::TempFolder;

namespace {

// Asks through a read-only connection of its own. WAL mode is recorded in the database file, so
// this connection sees what the store chose. If opening or the query fails, mode stays empty and
// the comparison with "wal" fails.
std::string journalMode(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string mode;
    sqlite3_exec(
        db, "PRAGMA journal_mode",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &mode, nullptr);
    sqlite3_close(db);
    return mode;
}

}  // namespace

TEST(LocalDefaultsStore, BytesComeBackUnchanged) {
    struct Row {
        const char* name;
        std::string key;
        std::string bytes;
    };
    const Row rows[] = {
        {"json", "com.orvane.workspace_crdt.com.orvane.brightmoor3d", R"({"appID":"x"})"},
        {"empty value", "empty", ""},
        {"embedded zero bytes", "binary", std::string("a\0b\0\xff\xfe", 6)},
        {"non-ASCII key", "cl\xC3\xA9", "\xE2\x80\xA2"},
        {"one megabyte", "big", std::string(1 << 20, 'q')},
    };
    TempFolder folder;
    // The "orvane" folder does not exist yet; the store has to create it.
    const auto file = folder.path() / "orvane" / SqliteLocalDefaultsStore::fileName();
    {
        SqliteLocalDefaultsStore store(file);
        for (const Row& row : rows) EXPECT_TRUE(store.write(row.key, row.bytes)) << row.name;
        for (const Row& row : rows) EXPECT_EQ(store.read(row.key), row.bytes) << row.name;
        EXPECT_EQ(store.read("never-written"), std::nullopt);
    }
    // A fresh connection (as in the next run of the application) sees the same.
    SqliteLocalDefaultsStore reopened(file);
    for (const Row& row : rows) EXPECT_EQ(reopened.read(row.key), row.bytes) << row.name;
    EXPECT_EQ(journalMode(file), "wal");
}

TEST(LocalDefaultsStore, LaterWriteReplacesEarlierAndOtherProcessesSeeIt) {
    TempFolder folder;
    const auto file = folder.path() / "d.sqlite3";
    SqliteLocalDefaultsStore store(file);
    ASSERT_TRUE(store.write("k", "one"));
    ASSERT_EQ(ChildProcess::run(ORVANE_STORE_TEST_HELPER, {"write-local", file.string(), "k", "two"}), 0);
    // The store has to look in the file again; its own "one" is out of date by now.
    EXPECT_EQ(store.read("k"), "two");
    ASSERT_TRUE(store.write("k", "three"));
    EXPECT_EQ(store.read("k"), "three");
}

TEST(LocalDefaultsStore, UnreachableFolderKeepsWritesAndDeliversThemLater) {
    TempFolder folder;
    // A plain file where the folder should be: the store cannot be created.
    const auto dir = folder.path() / "blocked";
    std::ofstream(dir) << "not a folder";

    SqliteLocalDefaultsStore store(dir / "d.sqlite3");
    EXPECT_FALSE(store.write("a", "1"));
    EXPECT_FALSE(store.write("b", "2"));
    EXPECT_FALSE(store.write("a", "1 again"));
    // Three writes but two keys: the second write of "a" replaced the first.
    EXPECT_EQ(store.unsentCount(), 2u);
    // Nothing is lost in the meantime: reads answer with what was kept.
    EXPECT_EQ(store.read("a"), "1 again");

    std::filesystem::remove(dir);
    std::filesystem::create_directories(dir);
    // The first write that succeeds also delivers the kept "a" and "b", without a separate call.
    EXPECT_TRUE(store.write("c", "3"));
    EXPECT_EQ(store.unsentCount(), 0u);
    SqliteLocalDefaultsStore reopened(dir / "d.sqlite3");
    EXPECT_EQ(reopened.read("a"), "1 again");
    EXPECT_EQ(reopened.read("b"), "2");
    EXPECT_EQ(reopened.read("c"), "3");
}

TEST(LocalDefaultsStore, FileThatIsNotADatabaseIsSetAsideAndReplaced) {
    TempFolder folder;
    const auto file = folder.path() / "d.sqlite3";
    std::ofstream(file) << std::string(4096, 'x');

    SqliteLocalDefaultsStore store(file);
    EXPECT_EQ(store.read("k"), std::nullopt);
    EXPECT_TRUE(store.write("k", "v"));
    EXPECT_EQ(store.read("k"), "v");

    int damagedCopies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with("d.sqlite3.damaged-")) ++damagedCopies;
    }
    // Exactly one, so the accesses after the first did not set the new database aside again.
    EXPECT_EQ(damagedCopies, 1);
}

// A writer killed at an arbitrary moment leaves either the value it had
// finished or the one it was writing, never a mixture. The writer reports a
// generation only after its write returned, and it goes on writing between
// the last line this test read and the kill; so the bounds come from every
// line it printed before it died (read to the end of its output after the
// kill): the stored generation is the last one reported or the one after.
TEST(LocalDefaultsStore, KilledWriterNeverLeavesATornValue) {
    constexpr std::size_t kSize = 256 * 1024;
    TempFolder folder;
    const auto file = folder.path() / "d.sqlite3";
    std::mt19937 random(20261216);
    // Later rounds let the writer run on for a few more records before the
    // kill, as a fast machine does by itself: "the last line read + 1" is no
    // bound there, and the test must not rely on it.
    for (int round = 0; round < 8; ++round) {
        const long runOn = round < 4 ? 0 : round - 2;
        ChildProcess writer(ORVANE_STORE_TEST_HELPER, {"hammer-local", file.string(), "record", std::to_string(kSize)},
                            /*captureOutput=*/true);
        ASSERT_TRUE(writer.started());
        const long stopAfter = std::uniform_int_distribution<long>(1, 12)(random);
        long lastRead = 0;
        while (lastRead < stopAfter + runOn) {
            auto line = writer.readLine();
            ASSERT_TRUE(line.has_value()) << "writer ended early";
            lastRead = std::stol(*line);
        }
        writer.kill(SIGKILL);
        long lastReported = lastRead;
        while (auto line = writer.readLine()) lastReported = std::stol(*line);

        SqliteLocalDefaultsStore store(file);
        auto bytes = store.read("record");
        ASSERT_TRUE(bytes.has_value()) << "round " << round;
        auto generation = orvane::testing::payloadGeneration(*bytes, kSize);
        ASSERT_TRUE(generation.has_value()) << "torn value in round " << round;
        EXPECT_TRUE(*generation == lastReported || *generation == lastReported + 1)
            << "round " << round << ": generation " << *generation << ", last reported " << lastReported;
        if (runOn >= 2) {
            EXPECT_GT(*generation, stopAfter + 1) << "round " << round << ": the writer ran on past the line "
                                                  << stopAfter << " before the kill";
        }
    }
}
