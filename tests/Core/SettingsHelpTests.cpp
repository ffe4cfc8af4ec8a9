// The help's environment and files paragraphs, from the settings' table.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "Platform/Core/Settings.h"
#include "Platform/Core/SettingsHelp.h"

using orvane::platform::Settings;
using orvane::platform::settingsHelp;
using orvane::platform::settingsVariables;

TEST(SettingsHelp, EveryVariableTheSettingsReadIsInTheTable) {
    // Asked for by name while the settings load, whether it is set or not.
    std::set<std::string> asked;
    Settings::load([&](const std::string& name) -> std::optional<std::string> {
        asked.insert(name);
        return std::nullopt;
    });
    std::set<std::string> listed;
    for (const auto& v : settingsVariables()) listed.insert(v.name);
    for (const std::string& name : asked) {
        if (!name.starts_with("ORVANE_") && !name.starts_with("XDG_")) continue;  // HOME, USER: the login
        EXPECT_TRUE(listed.count(name)) << name << " is read by the settings but not in the help";
    }
}

TEST(SettingsHelp, EachProgramListsTheVariablesItReadsAsTermRows) {
    for (const bool window : {false, true}) {
        const std::string help = settingsHelp(window);
        EXPECT_TRUE(help.starts_with("\nenvironment:\n")) << window;
        EXPECT_NE(help.find("\n\nfiles:\n  $XDG_CONFIG_HOME/orvane/settings.json  "), std::string::npos) << window;
        for (const auto& v : settingsVariables()) {
            // A row: the name, two spaces or more, then what it is for.
            const bool listed = help.find("\n  " + std::string(v.name) + "  ") != std::string::npos;
            EXPECT_EQ(listed, window || !v.windowOnly) << v.name << (window ? " in the window's help" : "");
            if (listed && *v.settingsKey) {
                EXPECT_NE(help.find("(settings \"" + std::string(v.settingsKey) + "\")"), std::string::npos) << v.name;
            }
        }
    }
}
