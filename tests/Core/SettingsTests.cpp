/*
 * Loads Settings from a made-up environment and real settings.json files, and checks which source
 * wins and what is reported when a value can't be used. The tests write the file to an orvane
 * folder under a temporary directory, pass that directory as XDG_CONFIG_HOME, load, compare and
 * delete it. The process id in the directory name keeps test processes running at once apart.
 * Problems are collected as text lines in the result, so a bad file still yields usable settings.
 */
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
// Stands in for getenv, so the variables of the machine running the tests can't change a result.
// The map is captured by value because the returned function outlives the parameter. A missing
// name gives nullopt, which differs from a variable set to an empty string.
Settings::Getenv fakeEnv(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}
}  // namespace

// The sources are laid over each other per setting: a variable replaces its own setting and leaves
// the file's other values in place.
TEST(Settings, DefaultsThenFileThenEnvironment) {
    auto dir = std::filesystem::temp_directory_path() / ("orvane-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "orvane");
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a load reads it.
        std::ofstream(dir / "orvane" / "settings.json")
            << R"({"prefix":"org.example.","hub":"https://hub.test","verbose":true,"adaptiveQuality":false})";
    }
    // No XDG_CONFIG_HOME here, so the file just written isn't found and the built-in values show.
    // The data folder is derived from HOME.
    auto plain = Settings::load(fakeEnv({{"HOME", "/home/u"}, {"USER", "u"}}));
    EXPECT_EQ(plain.makerPrefix, "com.orvane.");
    EXPECT_EQ(plain.cloudKeyValue, "embedded");
    EXPECT_EQ(plain.userId, "u");
    EXPECT_EQ(plain.dataDir, "/home/u/.local/share/orvane");
    EXPECT_TRUE(plain.adaptiveQuality);

    // The hub is set in both places and the variable wins, while the prefix still comes from the
    // file.
    auto fromFile = Settings::load(fakeEnv({{"XDG_CONFIG_HOME", dir.string()}, {"ORVANE_HUB", "https://env.test"}}));
    EXPECT_EQ(fromFile.makerPrefix, "org.example.");
    EXPECT_EQ(fromFile.hubHost, "https://env.test");
    EXPECT_TRUE(fromFile.verbose);
    EXPECT_FALSE(fromFile.adaptiveQuality);
    // The default is true, so "0" and "off" prove that the variable is read; "1" only shows that
    // it doesn't turn the setting off.
    for (const auto& [value, on] : std::vector<std::pair<std::string, bool>>{{"0", false}, {"off", false}, {"1", true}}) {
        EXPECT_EQ(Settings::load(fakeEnv({{"ORVANE_ADAPTIVE_QUALITY", value}})).adaptiveQuality, on) << value;
    }
    EXPECT_TRUE(
        Settings::load(fakeEnv({{"XDG_CONFIG_HOME", dir.string()}, {"ORVANE_ADAPTIVE_QUALITY", "on"}})).adaptiveQuality)
        << "the environment overrides the file";
    std::filesystem::remove_all(dir);
}

// A file that can't be parsed is dropped whole: in the first row the prefix stands before the
// error and still isn't used. A wrong type costs only its own setting, so the hub beside a numeric
// prefix is kept. Either way there is exactly one problem line.
TEST(Settings, UnusableFileOrSettingKeepsDefaultsAndSaysWhy) {
    struct Row {
        const char* name;
        std::string file;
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
        {"a number above a double's range, even of an unknown key",
         R"({"prefix": "org.x.", "x": 1e400})",
         {"settings.json", "not valid JSON", "number overflow parsing '1e400'", "using the built-in defaults"},
         "com.orvane.",
         "https://orvane.studio"},
        {"a number below it",
         R"({"uiScale": -1e400})",
         {"number overflow parsing '-1e400'", "using the built-in defaults"},
         "com.orvane.",
         "https://orvane.studio"},
        {"nesting past the reader's limit",
         R"({"prefix": "org.x.", "x": )" + std::string(100, '[') + std::string(100, ']') + "}",
         {"not valid JSON", "nested deeper than 64 levels", "using the built-in defaults"},
         "com.orvane.",
         "https://orvane.studio"},
        {"a file too large to be settings",
         R"({"prefix": "org.x.", "pad": ")" + std::string(Settings::kMaximumFileBytes, ' ') + "\"}",
         {"settings.json", "larger than the 1048576 bytes", "using the built-in defaults"},
         "com.orvane.",
         "https://orvane.studio"},
        {"a member name with control characters is shown escaped",
         R"({"vanRatings": {"x\u001b]0;t\u0007": "heavy\u009b"}})",
         {"\"vanRatings.x\\x1B]0;t\\x07\" should be a number, not \"heavy\\u009B\""},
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
        {"adaptiveQuality not a flag",
         R"({"adaptiveQuality": "off"})",
         {"\"adaptiveQuality\" should be true or false"},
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
        // Asserted, not expected, because the loop below indexes problems[0].
        ASSERT_EQ(s.problems.size(), 1u) << row.name;
        for (const auto& mention : row.mentions) {
            EXPECT_NE(s.problems[0].find(mention), std::string::npos) << row.name << ": " << s.problems[0];
        }
        std::filesystem::remove_all(dir);
    }
    // A file that doesn't exist is normal and reports nothing.
    EXPECT_TRUE(Settings::load(fakeEnv({{"XDG_CONFIG_HOME", "/nonexistent"}})).problems.empty());
}

// A relative path in the file is resolved against the folder holding settings.json, not the
// working directory: certs/ca.pem becomes orvane/certs/ca.pem under the temporary directory.
// Absolute paths and the variable's path are taken as they are. No certificate is created, so
// loading must not depend on one being there.
TEST(Settings, CloudCAFileFromFileIsTakenFromTheSettingsFolder) {
    auto dir = std::filesystem::temp_directory_path() / ("orvane-settings-ca-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "orvane");
    struct Row {
        const char* name;
        // Empty means the key is left out of the file altogether, not written as an empty string.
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
            // The block closes the stream before the load. Opening it again for the next row
            // truncates the file, so one directory serves all rows.
            std::ofstream out(dir / "orvane" / "settings.json");
            out << (row.fileValue.empty() ? std::string("{}") : R"({"cloudKVCAFile":")" + row.fileValue + "\"}");
        }
        // The rows are const, so the directory is added to a copy.
        auto environment = row.environment;
        environment["XDG_CONFIG_HOME"] = dir.string();
        EXPECT_EQ(Settings::load(fakeEnv(environment)).cloudKeyValueCAFile, row.expected) << row.name;
    }
    std::filesystem::remove_all(dir);
}

// 0 means follow the desktop and is the default. The variable may also be 0, though that is
// outside 0.5 to 4, to undo a scale set in the file.
TEST(Settings, UiScaleFromFileThenEnvironmentWithinItsRange) {
    auto dir = std::filesystem::temp_directory_path() / ("orvane-settings-scale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "orvane");
    struct Row {
        const char* name;
        const char* file;
        std::map<std::string, std::string> environment;
        double expected;
        const char* problem;  // in the one problem line, or nullptr for none
    };
    // A refused value falls back to the layer below it. With 1.25 in the file and "2x" in the
    // environment the result is 1.25, so "2x" isn't read as 2; a refused file value leaves 0.
    // "nan" must be refused too, although number parsers commonly accept it.
    const Row rows[] = {
        {"unset follows the desktop", "{}", {}, 0, nullptr},
        {"from the file", R"({"uiScale": 1.5})", {}, 1.5, nullptr},
        {"environment wins", R"({"uiScale": 1.5})", {{"ORVANE_UI_SCALE", "2"}}, 2, nullptr},
        {"0 in the environment returns to the desktop's", R"({"uiScale": 1.5})", {{"ORVANE_UI_SCALE", "0"}}, 0, nullptr},
        {"too large in the file", R"({"uiScale": 9})", {}, 0, "\"uiScale\" should be a number from 0.5 to 4"},
        {"too small in the file", R"({"uiScale": 0.25})", {}, 0, "\"uiScale\" should be a number from 0.5 to 4"},
        {"text in the file", R"({"uiScale": "2"})", {}, 0, "\"uiScale\" should be a number"},
        {"not a number in the environment", R"({"uiScale": 1.25})", {{"ORVANE_UI_SCALE", "2x"}}, 1.25,
         "ORVANE_UI_SCALE=2x: should be a number from 0.5 to 4"},
        {"out of range in the environment", "{}", {{"ORVANE_UI_SCALE", "nan"}}, 0, "ORVANE_UI_SCALE=nan"},
    };
    for (const Row& row : rows) {
        { std::ofstream(dir / "orvane" / "settings.json") << row.file; }
        auto environment = row.environment;
        environment["XDG_CONFIG_HOME"] = dir.string();
        const auto s = Settings::load(fakeEnv(environment));
        // Exact comparison is fine here, as the expected scales are all exact in binary.
        EXPECT_EQ(s.uiScale, row.expected) << row.name;
        if (row.problem) {
            ASSERT_EQ(s.problems.size(), 1u) << row.name;
            EXPECT_NE(s.problems[0].find(row.problem), std::string::npos) << row.name << ": " << s.problems[0];
        } else {
            EXPECT_TRUE(s.problems.empty()) << row.name;
        }
    }
    std::filesystem::remove_all(dir);
}

// Both objects become maps from name to number. One bad entry is left out and reported while its
// neighbours stay: "1850" in quotes is refused, and curbRearKg beside it is still 1170.
TEST(Settings, BuildSheetObjectsAreNumbersByNameAndAnythingElseIsAProblemOfTheSheet) {
    struct Row {
        const char* name;
        const char* file;
        std::map<std::string, double> vanRatings;
        std::map<std::string, double> whatIfs;
        std::vector<std::string> sheetProblems;  // each is also one of the file's problems
    };
    // A file that isn't JSON counts as a problem of the sheet as well, since its ratings are lost
    // with it.
    const Row rows[] = {
        {"numbers taken by name",
         R"({"vanRatings": {"frontAxleRatingKg": 1850, "curbRearKg": 1170.5}, "buildSheet": {"winterSunHours": 1.5}})",
         {{"curbRearKg", 1170.5}, {"frontAxleRatingKg", 1850}},
         {{"winterSunHours", 1.5}},
         {}},
        {"a value that is not a number",
         R"({"vanRatings": {"frontAxleRatingKg": "1850", "curbRearKg": 1170}})",
         {{"curbRearKg", 1170}},
         {},
         {"\"vanRatings.frontAxleRatingKg\" should be a number, not \"1850\""}},
        {"not an object", R"({"buildSheet": [2, 4, 6]})", {}, {}, {"\"buildSheet\" should be an object of numbers"}},
        {"a file that is not JSON", R"({"vanRatings": {"curbRearKg": 1170,}})", {}, {}, {"not valid JSON"}},
    };
    for (const Row& row : rows) {
        auto dir = std::filesystem::temp_directory_path() / ("orvane-settings-sheet-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "orvane");
        { std::ofstream(dir / "orvane" / "settings.json") << row.file; }
        const auto s = Settings::load(fakeEnv({{"XDG_CONFIG_HOME", dir.string()}}));
        EXPECT_EQ(s.vanRatings, row.vanRatings) << row.name;
        EXPECT_EQ(s.buildSheetWhatIfs, row.whatIfs) << row.name;
        // The sizes must match before the loop indexes both lists by the same position.
        ASSERT_EQ(s.buildSheetProblems.size(), row.sheetProblems.size()) << row.name;
        for (std::size_t i = 0; i < row.sheetProblems.size(); ++i) {
            EXPECT_NE(s.buildSheetProblems[i].find(row.sheetProblems[i]), std::string::npos)
                << row.name << ": " << s.buildSheetProblems[i];
            EXPECT_NE(s.buildSheetProblems[i].find("settings.json"), std::string::npos) << row.name;
        }
        // These files hold nothing but sheet settings, so the general list must have the same
        // lines in the same order.
        EXPECT_EQ(s.problems, s.buildSheetProblems) << row.name;
        std::filesystem::remove_all(dir);
    }
}
