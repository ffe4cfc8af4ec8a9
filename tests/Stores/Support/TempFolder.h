#pragma once
// A fresh folder under the system's temporary directory, removed with its
// contents when the object goes.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Points XDG_DATA_HOME and XDG_CONFIG_HOME into a temporary folder, sets the
/// given cloud store and user, lets the test's own store calls wait for the
/// cloud store (60 s at most, a hang guard) and reloads the process's
/// settings; puts all of it back afterwards.
class ScopedSettingsEnvironment {
public:
    explicit ScopedSettingsEnvironment(const std::string& cloudKeyValue = "embedded",
                                       const std::string& user = "tester");
    ~ScopedSettingsEnvironment();
    ScopedSettingsEnvironment(const ScopedSettingsEnvironment&) = delete;
    ScopedSettingsEnvironment& operator=(const ScopedSettingsEnvironment&) = delete;

    /// Sets one more variable (ORVANE_CLOUD_KV_CA_FILE...) until the object
    /// goes, and reloads the settings.
    void set(const std::string& name, const std::string& value);

    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path dataDir() const { return folder_.path() / "data" / "orvane"; }

private:
    TempFolder folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::chrono::milliseconds savedWaitLimit_{0};
};

}  // namespace orvane::testing
