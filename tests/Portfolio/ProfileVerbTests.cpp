#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "Platform/Core/Settings.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/RedisServerProcess.h"
#include "tests/Stores/Support/SilentServer.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Stores/Support/TestCertificates.h"

using orvane::OrvanePortfolioGraph;
using orvane::OrvaneStudioProfile;
using orvane::testing::ScopedSettingsEnvironment;

namespace {

using ToolRun = orvane::testing::CommandRun;

// The exit code and both line lists are final once this returns, so a test may look at the stores
// straight afterwards for what the tool wrote.
ToolRun orvaneTool(const std::vector<std::string>& args) { return orvane::testing::runToCompletion(ORVANE_TOOL, args); }

// Puts the ordinary lines first and the error lines after them, so one search covers both. The
// order in which the two were interleaved is lost, and each line gets its newline back, so a
// searched text has to fit within one line.
std::string everything(const ToolRun& run) {
    std::string all;
    for (const auto& line : run.lines) all += line + "\n";
    for (const auto& line : run.errorLines) all += line + "\n";
    return all;
}

}  // namespace

TEST(ProfileVerb, SyncMergesBothCopiesAndRepairsAnUnreadableOne) {
    ScopedSettingsEnvironment environment;
    auto stores = orvane::platform::currentStores();
    const std::string key = OrvanePortfolioGraph::storageKey("com.orvane.");
    OrvaneStudioProfile cloud = OrvaneStudioProfile::fresh(100);
    // This milestone earns the universal blueprint reward, but the reward is deliberately not
    // entered in the profile. Its later appearance therefore proves that sync worked out the
    // unlock itself.
    cloud.milestones = {"shared_first_blueprint"};
    stores.cloud->write(key, *cloud.toJSON());
    // These 13 bytes are not JSON, which is where the "13 B" in the expected line below comes
    // from.
    stores.local->write(key, "not a profile");

    const ToolRun show = orvaneTool({"profile", "show"});
    EXPECT_EQ(show.exitCode, 1) << "a copy that does not read is a store that could not be read";
    // An ASSERT, because the lines are indexed below and a shorter output would read past the end
    // of the vector.
    ASSERT_EQ(show.lines.size(), 6u);
    const std::string localStore = "local store " + (environment.dataDir() / "defaults.sqlite3").string();
    EXPECT_EQ(show.lines[2], "local:   unreadable, counted as absent (13 B in " + localStore + ")");
    // Compared as exact text: the cloud copy comes back byte for byte, still without the earned
    // reward.
    EXPECT_EQ(show.lines[5], *cloud.toJSON()) << "show writes nothing and unlocks nothing";

    const ToolRun sync = orvaneTool({"profile", "sync"});
    EXPECT_EQ(sync.exitCode, 0);
    ASSERT_EQ(sync.lines.size(), 6u);
    // Parsed rather than compared as text, since the merge may change more than the reward; the
    // digest and both stores are then checked against this one value.
    auto merged = OrvaneStudioProfile::fromJSON(sync.lines[5]);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->unlockedRewardIDs, (orvane::SortedStringSet{"rw_universal_blueprint_pioneer"}));
    EXPECT_EQ(sync.lines[4], "digest:  " + merged->canonicalSHA256());
    // readProfile and merged are both optionals. As merged is known to hold a value, an absent or
    // unreadable copy fails here too, which shows that the broken local text was replaced.
    EXPECT_EQ(OrvanePortfolioGraph::readProfile(*stores.local, key), merged);
    EXPECT_EQ(OrvanePortfolioGraph::readProfile(*stores.cloud, key), merged);
}

TEST(ProfileVerb, SyncReportsAStoreThatCannotTakeTheWrite) {
    // A plain file where the data folder should be: the stores cannot be created.
    ScopedSettingsEnvironment environment;
    const auto blocked = environment.root() / "data";
    // The folder has to go first, because an ofstream cannot open a path that is a directory. The
    // temporary stream below closes at the end of its statement, so the file is complete before
    // the tool starts.
    std::filesystem::remove_all(blocked);
    { std::ofstream(blocked) << "x"; }
    const ToolRun run = orvaneTool({"profile", "sync"});
    EXPECT_EQ(run.exitCode, 1);
    // Even when the write fails, sync still has to print its normal report.
    EXPECT_FALSE(run.lines.empty());
}

TEST(ProfileVerb, UnusableCloudSettingIsNamedAndSyncExitsOne) {
    // Nothing is ever written into this folder, so the ca.pem path built from it names a file that
    // does not exist.
    orvane::testing::TempFolder elsewhere;
    struct Row {
        const char* name;
        std::string setting;
        std::string caFile;
        // Start of the explanation expected after the tool's fixed wording. It is matched as a
        // prefix, so the tool may add more text behind it.
        std::string reason;
    };
    // Two of the settings carry the password hunter2, which the checks below search for in the
    // output. In the second row port 99999 is above the limit of 65535, so the address itself is
    // refused.
    const Row rows[] = {
        {"unknown scheme", "memcached://cache.invalid:11211", "", "unknown scheme \"memcached\""},
        {"bad address", "redis://:hunter2@127.0.0.1:99999/0", "", "the port is not a number from 1 to 65535"},
        {"CA file that is not there", "rediss://:hunter2@127.0.0.1:6380/0", (elsewhere.path() / "ca.pem").string(),
         "the CA file " + (elsewhere.path() / "ca.pem").string() + " cannot be read"},
    };
    for (const Row& row : rows) {
        // Built anew for every row and destroyed at the end of the pass, so one row's setting and
        // CA file do not carry over into the next.
        ScopedSettingsEnvironment environment(row.setting);
        if (!row.caFile.empty()) environment.set("ORVANE_CLOUD_KV_CA_FILE", row.caFile);

        const ToolRun sync = orvaneTool({"profile", "sync"});
        EXPECT_EQ(sync.exitCode, 1) << row.name;
        // Sync touches the cloud store twice, once to read and once to write, and each attempt
        // adds one error line.
        ASSERT_EQ(sync.errorLines.size(), 2u) << row.name << "\n" << everything(sync);
        EXPECT_TRUE(sync.errorLines[0].starts_with("orvane: the cloud store setting cannot be used: " + row.reason))
            << row.name << "\n"
            << everything(sync);
        // With no usable store to name, the text "none (...)" takes the place of the store's name,
        // so the same explanation appears twice in this line.
        EXPECT_TRUE(sync.errorLines[1].starts_with(
            "orvane: none (the cloud store setting cannot be used) could not take the profile: the cloud store "
            "setting cannot be used: " +
            row.reason))
            << row.name << "\n"
            << everything(sync);
        // Covers the ordinary and the error lines alike: a refused setting must not be echoed
        // together with its password.
        EXPECT_EQ(everything(sync).find("hunter2"), std::string::npos) << row.name;
        // The profile still went to the local store.
        const std::string key = OrvanePortfolioGraph::storageKey("com.orvane.");
        EXPECT_TRUE(OrvanePortfolioGraph::readProfile(*orvane::platform::currentStores().local, key).has_value())
            << row.name;

        // Runs after sync on purpose. The local copy is readable by now, so exit code 1 can only
        // come from the cloud side.
        const ToolRun show = orvaneTool({"profile", "show"});
        EXPECT_EQ(show.exitCode, 1) << row.name << ": the cloud store could not be read";
        ASSERT_GE(show.lines.size(), 4u) << row.name;
        EXPECT_EQ(show.lines[1], "cloud:   none (the cloud store setting cannot be used)") << row.name;
        EXPECT_TRUE(
            show.lines[3].starts_with("cloud:   unreachable: the cloud store setting cannot be used: " + row.reason))
            << show.lines[3];
        // One line here against two for sync, because show reads the cloud store but does not try
        // to write it.
        EXPECT_EQ(show.errorLines.size(), 1u) << row.name << "\n" << everything(show);
        EXPECT_EQ(everything(show).find("hunter2"), std::string::npos) << row.name;
    }
}

namespace {

// A private redis-server serving TLS with a certificate of a CA made here.
class ProfileVerbOverTls : public ::testing::Test {
protected:
    // Relies on folder_ being declared before certificates_: members are built in declaration
    // order, so the folder exists when its path is handed over.
    ProfileVerbOverTls() : certificates_(folder_.path()) {}

    // Takes the base name of a certificate: "server" selects server.pem and server.key in the
    // folder. The caller owns the process and has to check running() before using it, since the
    // start can fail.
    std::unique_ptr<orvane::testing::RedisServerProcess> serverWith(const std::string& certificate) const {
        return std::make_unique<orvane::testing::RedisServerProcess>(
            std::vector<std::string>{},
            orvane::testing::RedisServerTls{folder_.path() / (certificate + ".pem"),
                                            folder_.path() / (certificate + ".key"), certificates_.ca()});
    }

    // Keep this above certificates_. Swapping the two would read the path of a folder not yet
    // built, and would remove the folder before the certificates object is gone.
    orvane::testing::TempFolder folder_;
    orvane::testing::TestCertificates certificates_;
};

}  // namespace

TEST_F(ProfileVerbOverTls, SyncedProfileCanBeReadBackWithRedisCliTls) {
    auto server = serverWith("server");
    ASSERT_TRUE(server->running()) << "redis-server with TLS could not be started";
    // The host is given as localhost because the certificate is checked against the name in the
    // address.
    ScopedSettingsEnvironment environment(server->url("", 0, "localhost"));
    // The CA was made for this test, so the tool can verify the server only if it is pointed at
    // that CA's file.
    environment.set("ORVANE_CLOUD_KV_CA_FILE", certificates_.ca().string());

    const ToolRun sync = orvaneTool({"profile", "sync"});
    EXPECT_EQ(sync.exitCode, 0) << everything(sync);
    EXPECT_TRUE(sync.errorLines.empty()) << everything(sync);
    ASSERT_EQ(sync.lines.size(), 6u) << everything(sync);
    EXPECT_EQ(sync.lines[1], "cloud:   redis store rediss://localhost:" + std::to_string(server->port()) + "/0");
    const std::string key = OrvanePortfolioGraph::storageKey("com.orvane.");
    // Reads the value through redis-cli instead of the project's own store code, which pins the
    // key layout, "orvane:tester:" before the storage key, and the stored bytes, equal to the
    // printed JSON.
    EXPECT_EQ(server->cli({"GET", "orvane:tester:" + key}), sync.lines[5]);

    const ToolRun show = orvaneTool({"profile", "show"});
    EXPECT_EQ(show.exitCode, 0);
    ASSERT_GE(show.lines.size(), 4u);
    EXPECT_TRUE(show.lines[3].starts_with("cloud:   present")) << show.lines[3];
}

TEST_F(ProfileVerbOverTls, ServerWhoseCertificateDoesNotVerifyGetsNothingAndSyncExitsOne) {
    // The same CA file is configured as in the test above, and the expected reason is a hostname
    // mismatch, so the name in the certificate is the only thing wrong.
    auto server = serverWith("elsewhere");
    ASSERT_TRUE(server->running());
    ScopedSettingsEnvironment environment(server->url("", 0, "localhost"));
    environment.set("ORVANE_CLOUD_KV_CA_FILE", certificates_.ca().string());

    const ToolRun sync = orvaneTool({"profile", "sync"});
    EXPECT_EQ(sync.exitCode, 1);
    ASSERT_EQ(sync.errorLines.size(), 2u) << everything(sync);
    EXPECT_EQ(sync.errorLines[0], "orvane: cloud store rediss://localhost:" + std::to_string(server->port()) +
                                      "/0: the server's certificate does not verify (hostname mismatch)");
    // The server itself confirms that it holds no keys, so the profile was not sent before the
    // certificate check failed.
    EXPECT_EQ(server->cli({"DBSIZE"}), "0");

    const ToolRun show = orvaneTool({"profile", "show"});
    ASSERT_GE(show.lines.size(), 4u);
    EXPECT_EQ(show.exitCode, 1);
    // Show gives the same reason as sync. Only the leading "orvane: " is cut off, because show
    // puts the text in its report line.
    EXPECT_EQ(show.lines[3], "cloud:   unreachable: " + sync.errorLines[0].substr(std::string("orvane: ").size()));
}

// Every way a store can fail names the store, its file and the reason, and
// a store or copy that cannot be read makes show exit 1.
TEST(ProfileVerb, StoreFailuresNameTheStoreItsFileAndTheReason) {
    const std::string key = OrvanePortfolioGraph::storageKey("com.orvane.");
    struct Row {
        const char* name;
        // Runs once the row's environment exists and before the tool starts; it may write to the
        // stores or change variables.
        std::function<void(ScopedSettingsEnvironment&)> arrange;
        std::vector<std::string> args;
        int exitCode;
        // Texts the output must hold; {data} stands for the data folder the
        // row's environment names, {root} for the test's folder.
        std::vector<std::string> said;
    };
    // Looks the stores up at each call. Stores fetched while the table is being built would belong
    // to the settings in force before any row's environment.
    const auto storesOf = [] { return orvane::platform::currentStores(); };
    const Row rows[] = {
        {"garbage in the local copy",
         [&](ScopedSettingsEnvironment&) { storesOf().local->write(key, "garbage"); },
         {"profile", "show"},
         1,
         {"local:   unreadable, counted as absent (7 B in local store {data}/defaults.sqlite3)",
          "orvane: local store {data}/defaults.sqlite3: the profile stored there (7 B) does not read as one"}},
        {"garbage in both copies",
         [&](ScopedSettingsEnvironment&) {
             storesOf().local->write(key, "garbage");
             // Also 7 bytes, like "garbage", but a different word, so the two copies are not
             // equal.
             storesOf().cloud->write(key, "rubbish");
         },
         {"profile", "show"},
         1,
         {"no readable profile stored", "orvane: local store {data}/defaults.sqlite3: the profile stored there",
          "orvane: embedded store {data}/cloud-kv.sqlite3 (user tester): the profile stored there (7 B)"}},
        {"XDG_DATA_HOME names a file",
         [](ScopedSettingsEnvironment& environment) {
             { std::ofstream(environment.root() / "a-file") << "x"; }
             // The data folder becomes {root}/a-file/orvane, which cannot exist beneath a plain
             // file, so both stores fail on the same path.
             environment.set("XDG_DATA_HOME", (environment.root() / "a-file").string());
         },
         {"profile", "show"},
         1,
         {"local:   unreachable: cannot read {root}/a-file/orvane/defaults.sqlite3: {root}/a-file is not a folder",
          "orvane: cannot read {root}/a-file/orvane/cloud-kv.sqlite3: {root}/a-file is not a folder"}},
        {"XDG_DATA_HOME names a file, and sync writes",
         [](ScopedSettingsEnvironment& environment) {
             { std::ofstream(environment.root() / "a-file") << "x"; }
             environment.set("XDG_DATA_HOME", (environment.root() / "a-file").string());
         },
         {"profile", "sync"},
         1,
         {"orvane: local store {root}/a-file/orvane/defaults.sqlite3 could not take the profile: cannot open "
          "{root}/a-file/orvane/defaults.sqlite3: {root}/a-file is not a folder; nothing was lost"}},
        {"a damaged database, moved aside by sync",
         [](ScopedSettingsEnvironment& environment) {
             // The folder has to be made by hand, because the file is planted before the tool has
             // had a chance to create anything.
             std::filesystem::create_directories(environment.dataDir());
             // SQLite refuses this text as a database. Sync still exits 0, since it moves the file
             // aside and starts over. The expected text stops at ".damaged-", leaving the rest of
             // the new name open.
             std::ofstream(environment.dataDir() / "defaults.sqlite3") << "not a database, just text";
         },
         {"profile", "sync"},
         0,
         {"local:   damaged: {data}/defaults.sqlite3: file is not a database",
          "orvane: cannot open {data}/defaults.sqlite3: file is not a database; moved it aside to "
          "{data}/defaults.sqlite3.damaged-"}},
        {"a relative XDG_DATA_HOME is ignored",
         [](ScopedSettingsEnvironment& environment) {
             // With the relative folder ignored, the data folder is derived from HOME, so HOME is
             // pointed into the test's folder to keep the real one untouched.
             environment.set("HOME", (environment.root() / "home").string());
             environment.set("XDG_DATA_HOME", "relative/data");
         },
         {"profile", "sync"},
         0,
         {"orvane: settings: XDG_DATA_HOME=relative/data: not an absolute path, ignored as the XDG rules say"}},
    };
    for (const Row& row : rows) {
        ScopedSettingsEnvironment environment;
        row.arrange(environment);
        // Has to be read after arrange, which may have moved the data folder by changing
        // XDG_DATA_HOME or HOME.
        const std::string data = orvane::platform::Settings::current().dataDir.string();
        const ToolRun run = orvaneTool(row.args);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.name << "\n" << everything(run);
        // Taken by value because the marks are replaced in place and the row is const.
        for (std::string text : row.said) {
            for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{data}", data},
                                              std::pair<std::string, std::string>{"{root}", environment.root()}}) {
                // Searches from the start after each replacement, so a text with {data} twice gets
                // both filled in. The loop ends because the folder paths do not contain the marks
                // themselves.
                for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                    text.replace(at, mark.size(), value);
                }
            }
            EXPECT_NE(everything(run).find(text), std::string::npos) << row.name << ": " << text << "\n"
                                                                     << everything(run);
        }
    }
    // The relative folder named nothing: the profile went to ~/.local/share.
    EXPECT_FALSE(std::filesystem::exists("relative"));
}

// A cloud store that accepts the connection and never answers: the verbs
// give up within their stated time and say which store did not answer.
TEST(ProfileVerb, SilentCloudStoreIsGivenUpOnAndNamed) {
    orvane::testing::SilentServer server;
    ASSERT_TRUE(server.running());
    // Holds no password, so the same string can serve as the setting and as the text expected in
    // the messages.
    const std::string address = "rediss://127.0.0.1:" + std::to_string(server.port()) + "/0";
    ScopedSettingsEnvironment environment(address);
    const auto started = std::chrono::steady_clock::now();
    const ToolRun sync = orvaneTool({"profile", "sync"});
    // The order matters: the last check finds a local profile only because sync has already stored
    // one.
    const ToolRun show = orvaneTool({"profile", "show"});
    // Only a hang guard: each verb waits 5 s at most.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));

    EXPECT_EQ(sync.exitCode, 1);
    ASSERT_FALSE(sync.errorLines.empty());
    // Looks at the last error line, as the failed write comes after whatever was reported while
    // reading.
    EXPECT_TRUE(sync.errorLines.back().starts_with("orvane: redis store " + address + " could not take the profile: "))
        << everything(sync);
    EXPECT_EQ(show.exitCode, 1);
    ASSERT_GE(show.lines.size(), 4u);
    EXPECT_TRUE(show.lines[3].starts_with("cloud:   unreachable: ")) << everything(show);
    EXPECT_NE(show.lines[3].find(address), std::string::npos) << everything(show);
    // The profile is in the local store all the same.
    EXPECT_TRUE(show.lines[2].starts_with("local:   present")) << everything(show);
}
