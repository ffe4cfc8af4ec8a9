#include "tests/Stores/Support/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Platform/Core/Settings.h"
#include "Platform/Stores/Stores.h"

namespace orvane::testing {

TempFolder::TempFolder() {
    // mkdtemp() replaces the six X characters in place, so the buffer must be writable and path_
    // is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Restore permissions a test may have taken away, so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Runs before the iterator advances, because advancing is what opens a subfolder. An error
        // here does not end the walk: increment() sets ec anew.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    std::filesystem::remove_all(path_, ec);
}

ScopedSettingsEnvironment::ScopedSettingsEnvironment(const std::string& cloudKeyValue, const std::string& user) {
    const std::pair<const char*, std::string> values[] = {
        {"XDG_DATA_HOME", (folder_.path() / "data").string()},
        {"XDG_CONFIG_HOME", (folder_.path() / "config").string()},
        {"ORVANE_CLOUD_KV", cloudKeyValue},
        {"ORVANE_USER", user},
        {"ORVANE_PREFIX", "com.orvane."},
        // Nothing listens there: a view that refreshes live-ops (the hub)
        // meets a refused connection instead of the maker's network.
        {"ORVANE_LIVEOPS_URL", "http://127.0.0.1:9/api/liveops-catalog.json"},
    };
    for (const auto& [name, value] : values) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    // The test's own calls see the cloud as it is, as a verb's do; the limit
    // only keeps a hang from lasting.
    savedWaitLimit_ = platform::cloudWaitLimit();
    platform::setCloudWaitLimit(std::chrono::seconds(60));
    platform::Settings::reload();
}

void ScopedSettingsEnvironment::set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // Put back in reverse order, so the value from before this object wins.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
    platform::Settings::reload();
}

ScopedSettingsEnvironment::~ScopedSettingsEnvironment() {
    platform::setCloudWaitLimit(savedWaitLimit_);
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        const auto& [name, value] = *it;
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    platform::Settings::reload();
}

}  // namespace orvane::testing
