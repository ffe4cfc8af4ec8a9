#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Platform/Core/Settings.h"

using orvane::platform::Settings;

namespace {
Settings::Getenv fakeEnv(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}
}  // namespace

TEST(Settings, DefaultsThenFileThenEnvironment) {
    auto dir = std::filesystem::temp_directory_path() / ("orvane-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "orvane");
    {
        std::ofstream(dir / "orvane" / "settings.json")
            << R"({"prefix":"org.example.","hub":"https://hub.test","verbose":true})";
    }
    auto plain = Settings::load(fakeEnv({{"HOME", "/home/u"}, {"USER", "u"}}));
    EXPECT_EQ(plain.makerPrefix, "com.orvane.");
    EXPECT_EQ(plain.cloudKeyValue, "embedded");
    EXPECT_EQ(plain.userId, "u");
    EXPECT_EQ(plain.dataDir, "/home/u/.local/share/orvane");

    auto fromFile = Settings::load(fakeEnv({{"XDG_CONFIG_HOME", dir.string()}, {"ORVANE_HUB", "https://env.test"}}));
    EXPECT_EQ(fromFile.makerPrefix, "org.example.");
    EXPECT_EQ(fromFile.hubHost, "https://env.test");
    EXPECT_TRUE(fromFile.verbose);
    std::filesystem::remove_all(dir);
}

TEST(Settings, UnusableFileOrSettingKeepsDefaultsAndSaysWhy) {
    struct Row {
        const char* name;
        const char* file;
        std::vector<std::string> mentions;  // each problem line holds these
        const char* prefix;                 // what makerPrefix ends up as
        const char* hub;
    };
    const Row rows[] = {
        {"broken JSON",
         "{\"prefix\": \"org.x.\",\n  \"hub\": }",
         {"settings.json", "not valid JSON", "line 2", "defaults"},
         "com.orvane.",
         "https://orvane.studio"},
        {"not an object",
         "[1, 2]",
         {"settings.json", "expected one JSON object"},
         "com.orvane.",
         "https://orvane.studio"},
        {"wrong type",
         R"({"prefix": 42, "hub": "https://hub.test"})",
         {"\"prefix\" should be a string"},
         "com.orvane.",
         "https://hub.test"},
        {"verbose not a flag",
         R"({"verbose": "yes"})",
         {"\"verbose\" should be true or false"},
         "com.orvane.",
         "https://orvane.studio"},
    };
    for (const Row& row : rows) {
        auto dir = std::filesystem::temp_directory_path() / ("orvane-settings-bad-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "orvane");
        { std::ofstream(dir / "orvane" / "settings.json") << row.file; }
        auto s = Settings::load(fakeEnv({{"XDG_CONFIG_HOME", dir.string()}}));
        EXPECT_EQ(s.makerPrefix, row.prefix) << row.name;
        EXPECT_EQ(s.hubHost, row.hub) << row.name;
        ASSERT_EQ(s.problems.size(), 1u) << row.name;
        for (const auto& mention : row.mentions) {
            EXPECT_NE(s.problems[0].find(mention), std::string::npos) << row.name << ": " << s.problems[0];
        }
        std::filesystem::remove_all(dir);
    }
    EXPECT_TRUE(Settings::load(fakeEnv({{"XDG_CONFIG_HOME", "/nonexistent"}})).problems.empty());
}

TEST(Settings, CloudCAFileFromFileIsTakenFromTheSettingsFolder) {
    auto dir = std::filesystem::temp_directory_path() / ("orvane-settings-ca-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "orvane");
    struct Row {
        const char* name;
        std::string fileValue;
        std::map<std::string, std::string> environment;
        std::filesystem::path expected;
    };
    const Row rows[] = {
        {"unset", "", {}, ""},
        {"relative in the file", "certs/ca.pem", {}, dir / "orvane" / "certs/ca.pem"},
        {"absolute in the file", "/etc/orvane/ca.pem", {}, "/etc/orvane/ca.pem"},
        {"environment wins", "certs/ca.pem", {{"ORVANE_CLOUD_KV_CA_FILE", "/run/ca.pem"}}, "/run/ca.pem"},
    };
    for (const Row& row : rows) {
        {
            std::ofstream out(dir / "orvane" / "settings.json");
            out << (row.fileValue.empty() ? std::string("{}") : R"({"cloudKVCAFile":")" + row.fileValue + "\"}");
        }
        auto environment = row.environment;
        environment["XDG_CONFIG_HOME"] = dir.string();
        EXPECT_EQ(Settings::load(fakeEnv(environment)).cloudKeyValueCAFile, row.expected) << row.name;
    }
    std::filesystem::remove_all(dir);
}
