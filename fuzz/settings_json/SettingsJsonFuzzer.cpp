// Hostile bytes as the settings file. Reading them never stops a program:
// whatever the file holds, the settings load, every problem is one line
// that is safe to print, and a problem of the build sheet is also a
// problem of the settings.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Core/Settings.h"
#include "Platform/Text/PrintableText.h"

namespace {

/// This process's own folder of settings, made once.
const std::filesystem::path& configHome() {
    static const std::filesystem::path home = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-settings-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "orvane");
        return std::filesystem::path(pattern);
    }();
    return home;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::platform::Settings;
    {
        std::ofstream file(configHome() / "orvane" / "settings.json", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto settings = Settings::load([](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_CONFIG_HOME") return configHome().string();
        if (name == "HOME") return "/nonexistent";
        return std::nullopt;
    });
    for (const auto& problem : settings.problems) {
        if (problem.find('\n') != std::string::npos || !orvane::platform::isSafeToShow(problem)) std::abort();
    }
    for (const auto& problem : settings.buildSheetProblems) {
        if (std::find(settings.problems.begin(), settings.problems.end(), problem) == settings.problems.end()) {
            std::abort();
        }
    }
    return 0;
}
