/*
 * Exercises the embedded cloud store through several store objects and a helper process that share
 * one SQLite file. Subscriptions report changed keys to a collector, and the tests wait for a
 * given key instead of sleeping for a fixed time. To show that a change was not reported, they
 * wait for a later key and then compare the whole list.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "Platform/Stores/SqliteEmbeddedCloudStore.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/NoticeCollector.h"
#include "tests/Stores/Support/TempFolder.h"

using orvane::platform::SqliteEmbeddedCloudStore;
using orvane::testing::ChildProcess;
using orvane::testing::NoticeCollector;
using orvane::testing::TempFolder;

namespace {

// GoogleTest builds a new fixture for each test, so each one has its own folder_ and starts
// without a store file.
class EmbeddedCloudStore : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder_.path() / SqliteEmbeddedCloudStore::fileName(); }
    // Used by the stores that subscribe; the plain writers keep the default options.
    SqliteEmbeddedCloudStore::Options fast() const { return {std::chrono::milliseconds(10)}; }
    void writeFromOtherProcess(const std::string& user, const std::string& key, const std::string& value) {
        // A failed ASSERT_EQ is recorded but leaves just this helper; the calling test runs on.
        ASSERT_EQ(ChildProcess::run(ORVANE_STORE_TEST_HELPER, {"write-embedded", file().string(), user, key, value}), 0);
    }

    TempFolder folder_;
};

}  // namespace

TEST_F(EmbeddedCloudStore, KeysAreKeptPerUser) {
    SqliteEmbeddedCloudStore ann(file(), "ann");
    SqliteEmbeddedCloudStore bob(file(), "bob");
    ASSERT_TRUE(ann.write("profile", "ann's"));
    ASSERT_TRUE(bob.write("profile", "bob's"));
    EXPECT_EQ(ann.read("profile"), "ann's");
    EXPECT_EQ(bob.read("profile"), "bob's");
    EXPECT_EQ(ann.read("absent"), std::nullopt);
    // The empty string is an ordinary key: absent until written, then read back with its NUL byte
    // intact.
    EXPECT_EQ(ann.read(""), std::nullopt);
    ASSERT_TRUE(ann.write("", std::string("\0\x01", 2)));
    EXPECT_EQ(ann.read(""), std::string("\0\x01", 2));
}

TEST_F(EmbeddedCloudStore, ChangeFromAnotherProcessIsNoticedAndOwnWritesAreNot) {
    SqliteEmbeddedCloudStore store(file(), "ann", fast());
    NoticeCollector notices;
    // Declared after notices, so it is destroyed first and the subscription is gone before its
    // collector.
    auto subscription = store.subscribe(notices.handler());

    ASSERT_TRUE(store.write("mine", "1"));
    writeFromOtherProcess("ann", "theirs", "2");
    writeFromOtherProcess("bob", "someone-elses", "3");
    ASSERT_TRUE(notices.waitFor("theirs"));
    // The watcher reports in commit order, so by now our own write has been
    // seen (and dropped), and so has the other user's.
    writeFromOtherProcess("ann", "later", "4");
    ASSERT_TRUE(notices.waitFor("later"));
    EXPECT_EQ(notices.keys(), (std::vector<std::string>{"theirs", "later"}));
    EXPECT_EQ(store.read("theirs"), "2");
}

TEST_F(EmbeddedCloudStore, RewritingEqualBytesWakesNobody) {
    SqliteEmbeddedCloudStore writer(file(), "ann");
    SqliteEmbeddedCloudStore watcher(file(), "ann", fast());
    NoticeCollector notices;
    auto subscription = watcher.subscribe(notices.handler());

    ASSERT_TRUE(writer.write("k", "same"));
    ASSERT_TRUE(notices.waitFor("k"));
    ASSERT_TRUE(writer.write("k", "same"));
    // The marker is written after the equal rewrite; once it is noticed, a notice for the rewrite
    // would already be in the list.
    ASSERT_TRUE(writer.write("marker", "x"));
    ASSERT_TRUE(notices.waitFor("marker"));
    EXPECT_EQ(notices.keys(), (std::vector<std::string>{"k", "marker"}));
}

TEST_F(EmbeddedCloudStore, DroppedSubscriptionHearsNothingMore) {
    SqliteEmbeddedCloudStore writer(file(), "ann");
    SqliteEmbeddedCloudStore watcher(file(), "ann", fast());
    NoticeCollector first;
    NoticeCollector second;
    auto kept = watcher.subscribe(second.handler());
    {
        // Ends with this block; waiting for "a" first proves that the subscription worked before
        // it was dropped.
        auto dropped = watcher.subscribe(first.handler());
        ASSERT_TRUE(writer.write("a", "1"));
        ASSERT_TRUE(first.waitFor("a"));
    }
    ASSERT_TRUE(writer.write("b", "2"));
    ASSERT_TRUE(second.waitFor("b"));
    EXPECT_EQ(first.keys(), (std::vector<std::string>{"a"}));
}

TEST_F(EmbeddedCloudStore, UnreachableFileKeepsWritesUntilItIsBack) {
    // A plain file where the folder should be: the store cannot be created.
    const auto dir = folder_.path() / "blocked";
    std::ofstream(dir) << "not a folder";

    SqliteEmbeddedCloudStore store(dir / "c.sqlite3", "ann");
    EXPECT_FALSE(store.write("k", "v"));
    // A try while the folder is still blocked must not drop the kept write.
    store.synchronize();
    EXPECT_EQ(store.unsentCount(), 1u);
    EXPECT_EQ(store.read("k"), "v");

    std::filesystem::remove(dir);
    std::filesystem::create_directories(dir);
    store.synchronize();
    EXPECT_EQ(store.unsentCount(), 0u);
    // Read through a new store, because the first one could answer from what it kept.
    EXPECT_EQ(SqliteEmbeddedCloudStore(dir / "c.sqlite3", "ann").read("k"), "v");
}
