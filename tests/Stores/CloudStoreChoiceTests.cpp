/*
 * Opens the stores with different cloud settings and checks what is reported, on stderr and
 * through the store itself. Each row opens them twice with the same setting while stderr is
 * captured, so a message given once is told apart from one repeated at each opening. One test
 * covers settings that cannot be used, the other passwords that would travel unencrypted. In both,
 * the password must not appear in the captured text.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Core/Settings.h"
#include "Platform/Stores/SqliteEmbeddedCloudStore.h"
#include "Platform/Stores/Stores.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Stores/Support/TestCertificates.h"

using orvane::platform::Settings;
using orvane::testing::TempFolder;

namespace {

Settings settingsIn(const TempFolder& folder, const std::string& cloud, const std::filesystem::path& caFile = {}) {
    Settings settings;
    settings.dataDir = folder.path() / "data";
    settings.userId = "ann";
    settings.cloudKeyValue = cloud;
    settings.cloudKeyValueCAFile = caFile;
    return settings;
}

// Restarts one past each match, so overlapping matches count too: "aa" is found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(CloudStoreChoice, UnusableSettingIsSaidOnceAndNothingFallsBackToTheEmbeddedStore) {
    TempFolder folder;
    // Needed before the rows are used: the last one passes server.key from this folder as the CA
    // file and expects it to be readable but without a certificate, whereas absent.pem cannot be
    // read at all.
    orvane::testing::TestCertificates certificates(folder.path());
    struct Row {
        const char* name;
        std::string setting;
        std::filesystem::path caFile;
        std::string reason;
    };
    const Row rows[] = {
        {"unknown scheme",
         "memcached://cache.invalid:11211",
         {},
         "unknown scheme \"memcached\" (use embedded, redis:// or rediss://)"},
        {"address without a scheme",
         "hunter2@cache.invalid:6379",
         {},
         "it is neither embedded nor a redis:// or rediss:// address"},
        {"port out of range", "redis://:hunter2@127.0.0.1:99999/0", {}, "the port is not a number from 1 to 65535"},
        {"missing CA file", "rediss://:hunter2@127.0.0.1:6380/0", folder.path() / "absent.pem",
         "the CA file " + (folder.path() / "absent.pem").string() + " cannot be read (No such file or directory)"},
        {"CA file holding no certificate", "rediss://127.0.0.1:6380/0", folder.path() / "server.key",
         "the CA file " + (folder.path() / "server.key").string() + " holds no usable certificate"},
    };
    for (const Row& row : rows) {
        const Settings settings = settingsIn(folder, row.setting, row.caFile);
        ::testing::internal::CaptureStderr();
        auto stores = orvane::platform::openStores(settings);
        auto again = orvane::platform::openStores(settings);
        const std::string said = ::testing::internal::GetCapturedStderr();

        const std::string problem = stores.cloud->problem().value_or("");
        // Only the start is compared, so the message may go on after the reason.
        EXPECT_TRUE(problem.starts_with("the cloud store setting cannot be used: " + row.reason)) << row.name << "\n"
                                                                                                  << problem;
        // Compares all of stderr, so a second line from the second opening, or any other output,
        // fails here.
        EXPECT_EQ(said, "orvane: " + problem + "\n") << row.name << ": one line, however often it is opened";
        EXPECT_EQ(again.cloud->problem(), problem) << row.name;
        EXPECT_EQ(stores.cloud->describe(), "none (the cloud store setting cannot be used)") << row.name;
        EXPECT_EQ(occurrences(said + stores.cloud->describe(), "hunter2"), 0u) << row.name;

        // Writes wait for a usable setting, as they would for a server that is down.
        EXPECT_FALSE(stores.cloud->write("profile", "p")) << row.name;
        EXPECT_EQ(stores.cloud->unsentCount(), 1u) << row.name;
        EXPECT_EQ(stores.cloud->read("profile"), "p") << row.name;
        EXPECT_EQ(stores.cloud->read("other"), std::nullopt) << row.name;
        EXPECT_TRUE(stores.local->write("profile", "p")) << row.name << ": the local store works on";
        EXPECT_FALSE(std::filesystem::exists(settings.dataDir / orvane::platform::SqliteEmbeddedCloudStore::fileName()))
            << row.name << ": nothing went to the embedded store instead";
    }
}

TEST(CloudStoreChoice, PasswordSentInClearOffThisMachineIsWarnedAboutOnce) {
    TempFolder folder;
    struct Row {
        const char* name;
        std::string setting;
        const char* environmentPassword;
        bool warned;
    };
    // Opening does not connect: none of these hosts is ever contacted.
    const Row rows[] = {
        {"password to a remote host", "redis://:hunter2@cache-a.invalid:6379/0", nullptr, true},
        {"user and password to a remote address", "redis://ann:hunter2@[2001:db8::5]:6379/0", nullptr, true},
        {"password from the environment", "redis://cache-b.invalid:6379/0", "hunter2", true},
        {"password to this machine", "redis://:hunter2@127.0.0.1:6379/1", nullptr, false},
        {"password to localhost", "redis://:hunter2@localhost:6379/2", nullptr, false},
        {"password over TLS", "rediss://:hunter2@cache-c.invalid:6379/0", nullptr, false},
        {"no password", "redis://cache-d.invalid:6379/0", nullptr, false},
    };
    // Each warned row has an address of its own, so a warning already given for one cannot silence
    // the next.
    for (const Row& row : rows) {
        // The address in such a row has no password; the variable supplies it. It is set for the
        // two openings and removed after them, so later rows don't inherit it.
        if (row.environmentPassword != nullptr) ::setenv("ORVANE_CLOUD_KV_PASSWORD", row.environmentPassword, 1);
        ::testing::internal::CaptureStderr();
        auto stores = orvane::platform::openStores(settingsIn(folder, row.setting));
        // Opened again with the result dropped: a warning repeated here would make two lines.
        orvane::platform::openStores(settingsIn(folder, row.setting));
        const std::string said = ::testing::internal::GetCapturedStderr();
        ::unsetenv("ORVANE_CLOUD_KV_PASSWORD");

        // The warning is advice: the setting stays usable, so no problem is reported.
        EXPECT_EQ(stores.cloud->problem(), std::nullopt) << row.name;
        EXPECT_EQ(occurrences(said, "\n"), row.warned ? 1u : 0u) << row.name << "\n" << said;
        EXPECT_EQ(occurrences(said, "use rediss:// to protect it"), row.warned ? 1u : 0u) << row.name;
        EXPECT_EQ(occurrences(said, "hunter2"), 0u) << row.name;
        if (row.warned) {
            // Named as described, the password masked.
            const std::string address = stores.cloud->describe().substr(std::string("redis store ").size());
            EXPECT_NE(said.find("cloud store " + address + " gets the password"), std::string::npos) << said;
        }
    }
}
