#include "Platform/Core/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "Platform/Json/JsonReader.h"
#include "Platform/Text/PrintableText.h"

namespace orvane::platform {

namespace {

// Tries USER, then the password database entry of the real user id, then a fixed word, so the
// result is not empty unless the database holds an empty name. The entry belongs to the C library
// and may be overwritten by a later lookup, so the name is copied out at once.
std::string loginName(const Settings::Getenv& getenv) {
    if (auto user = getenv("USER"); user && !user->empty()) return *user;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
    return "user";
}

// A relative path in an XDG variable is invalid and ignored, as the XDG base
// directory rules say (it would name a different folder in every working
// directory); that is noted in `problems`.
std::filesystem::path xdgDir(const Settings::Getenv& getenv, const char* variable, const char* fallback,
                             std::vector<std::string>& problems) {
    if (auto dir = getenv(variable); dir && !dir->empty()) {
        if (std::filesystem::path(*dir).is_absolute()) return std::filesystem::path(*dir) / "orvane";
        problems.push_back(std::string(variable) + "=" + printableText(*dir) +
                           ": not an absolute path, ignored as the XDG rules say; using ~/" + fallback);
    }
    std::filesystem::path home = getenv("HOME").value_or("/tmp");
    return home / fallback / "orvane";
}

// The match is exact and case-sensitive: "TRUE" counts as false, as does the empty string.
bool truthy(const std::string& value) { return value == "1" || value == "true" || value == "yes" || value == "on"; }

// --- Interface scale (uiScale, ORVANE_UI_SCALE) ---------------------------------

constexpr const char* kUiScaleExpected = "a number from 0.5 to 4, or 0 to follow the desktop";

// Zero passes as the "follow the desktop" value although it lies below the minimum. NaN fails
// every comparison here and is refused. The range named in kUiScaleExpected is plain text, so it
// has to be changed together with the two constants.
bool usableUiScale(double value) {
    return value == 0 || (value >= Settings::kMinimumUiScale && value <= Settings::kMaximumUiScale);
}

void applyUiScaleFromFile(Settings& s, const nlohmann::json& json, const std::string& file) {
    const auto it = json.find("uiScale");
    if (it == json.end()) return;
    if (it->is_number() && usableUiScale(it->get<double>())) {
        s.uiScale = it->get<double>();
    } else {
        s.problems.push_back(file + ": \"uiScale\" should be " + kUiScaleExpected + "; using its built-in default");
    }
}

void applyUiScaleFromEnvironment(Settings& s, const Settings::Getenv& getenv) {
    const auto value = getenv("ORVANE_UI_SCALE");
    if (!value || value->empty()) return;
    char* end = nullptr;
    const double scale = std::strtod(value->c_str(), &end);
    if (end != value->c_str() + value->size() || !usableUiScale(scale)) {
        s.problems.push_back("ORVANE_UI_SCALE=" + printableText(*value) + ": should be " + kUiScaleExpected +
                             "; ignored");
        return;
    }
    s.uiScale = scale;
}

// ---------------------------------------------------------------------------------

// --- build sheet --------------------------------------------------------------
// The sheet's objects of numbers. Every value that is not a finite number is a
// problem of the sheet's (it must not be made with a figure the person did not
// mean) as well as of the settings file.
void applyBuildSheetObject(Settings& s, const nlohmann::json& json, const std::string& file, const char* key,
                           std::map<std::string, double>& target) {
    const auto it = json.find(key);
    if (it == json.end()) return;
    auto problem = [&](const std::string& what) {
        const std::string line = file + ": " + what;
        s.problems.push_back(line);
        s.buildSheetProblems.push_back(line);
    };
    if (!it->is_object()) {
        problem(std::string("\"") + key + "\" should be an object of numbers; using the build sheet's own figures");
        return;
    }
    for (const auto& [name, value] : it->items()) {
        if (value.is_number() && std::isfinite(value.get<double>())) {
            target[name] = value.get<double>();
        } else {
            // The member's name and value are the file's, shown as they cannot act on a terminal.
            problem(std::string("\"") + key + "." + printableText(name) + "\" should be a number, not " +
                    printableText(value.dump()));
        }
    }
}
// --- end of build sheet ---------------------------------------------------------

/// The settings file's bytes, or nothing when there is no file to read. One
/// byte past the limit is read, so a file too large is known without reading it all.
std::optional<std::string> settingsText(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[1 << 14];
    while (text.size() <= limit && in.read(buffer, sizeof buffer).gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

// Reads the settings file over the defaults. What cannot be used is noted
// in `s.problems` (the file, where, what was expected) and left at its
// default; everything else still applies.
void applyFile(Settings& s, const std::filesystem::path& file) {
    const auto contents = settingsText(file, Settings::kMaximumFileBytes);
    if (!contents) return;
    const std::string name = printableText(file.string());
    json::ReadFailure failure;
    const auto document = json::readDocument(*contents, &failure, {.maxBytes = Settings::kMaximumFileBytes});
    if (!document) {
        // Any failure to read it (syntax, a number no double holds, nesting,
        // size) leaves every setting at its default, and says so.
        s.problems.push_back(failure.line == 0
                                 ? name + ": larger than the " + std::to_string(Settings::kMaximumFileBytes) +
                                       " bytes a settings file may hold; using the built-in defaults"
                                 : name + ": not valid JSON (" + failure.message() + "); using the built-in defaults");
        s.buildSheetProblems.push_back(s.problems.back());  // the van's ratings may be in it
        return;
    }
    const nlohmann::json& json = *document;
    if (!json.is_object()) {
        s.problems.push_back(name + ": expected one JSON object of settings; using the built-in defaults");
        s.buildSheetProblems.push_back(s.problems.back());
        return;
    }
    auto wrongType = [&](const char* key, const char* expected) {
        s.problems.push_back(name + ": \"" + key + "\" should be " + expected + "; using its built-in default");
    };
    auto text = [&](const char* key, std::string& target) {
        const auto it = json.find(key);
        if (it == json.end()) return;
        if (it->is_string()) {
            target = it->get<std::string>();
        } else {
            wrongType(key, "a string");
        }
    };
    text("prefix", s.makerPrefix);
    text("user", s.userId);
    text("cloudKV", s.cloudKeyValue);
    std::string caFile;
    text("cloudKVCAFile", caFile);
    // Relative to the settings folder; an absolute path replaces the folder.
    if (!caFile.empty()) s.cloudKeyValueCAFile = file.parent_path() / caFile;
    text("liveOpsURL", s.liveOpsURL);
    text("roomPreview", s.roomPreviewBase);
    text("roomRelay", s.roomRelayBase);
    text("hub", s.hubHost);
    text("storeWeb", s.storeWebBase);
    text("hevcEncoder", s.hevcEncoder);
    if (auto it = json.find("verbose"); it != json.end()) {
        if (it->is_boolean()) {
            s.verbose = it->get<bool>();
        } else {
            wrongType("verbose", "true or false");
        }
    }
    if (auto it = json.find("adaptiveQuality"); it != json.end()) {
        if (it->is_boolean()) {
            s.adaptiveQuality = it->get<bool>();
        } else {
            wrongType("adaptiveQuality", "true or false");
        }
    }
    applyUiScaleFromFile(s, json, name);
    applyBuildSheetObject(s, json, name, "vanRatings", s.vanRatings);
    applyBuildSheetObject(s, json, name, "buildSheet", s.buildSheetWhatIfs);
}

// Said once per load of the process's settings: the app and every verb run
// on, with the defaults, but a person who edited the file learns why it had
// no effect.
void reportProblems(const Settings& s) {
    for (const auto& problem : s.problems) std::fprintf(stderr, "orvane: settings: %s\n", problem.c_str());
}

std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const Settings>& settingsSlot() {
    static std::shared_ptr<const Settings> slot;
    return slot;
}

}  // namespace

Settings Settings::load(const Getenv& getenv) {
    Settings s;
    s.configDir = xdgDir(getenv, "XDG_CONFIG_HOME", ".config", s.problems);
    s.dataDir = xdgDir(getenv, "XDG_DATA_HOME", ".local/share", s.problems);
    applyFile(s, s.configDir / "settings.json");
    auto text = [&](const char* variable, std::string& target) {
        if (auto value = getenv(variable); value && !value->empty()) target = *value;
    };
    text("ORVANE_PREFIX", s.makerPrefix);
    text("ORVANE_USER", s.userId);
    text("ORVANE_CLOUD_KV", s.cloudKeyValue);
    if (auto caFile = getenv("ORVANE_CLOUD_KV_CA_FILE"); caFile && !caFile->empty()) s.cloudKeyValueCAFile = *caFile;
    text("ORVANE_LIVEOPS_URL", s.liveOpsURL);
    text("ORVANE_ROOM_PREVIEW", s.roomPreviewBase);
    text("ORVANE_ROOM_RELAY", s.roomRelayBase);
    text("ORVANE_HUB", s.hubHost);
    text("ORVANE_STORE_WEB", s.storeWebBase);
    text("ORVANE_HEVC_ENCODER", s.hevcEncoder);
    if (auto value = getenv("ORVANE_VERBOSE")) s.verbose = truthy(*value);
    if (auto value = getenv("ORVANE_ADAPTIVE_QUALITY"); value && !value->empty()) s.adaptiveQuality = truthy(*value);
    applyUiScaleFromEnvironment(s, getenv);
    if (s.userId.empty()) s.userId = loginName(getenv);
    return s;
}

namespace {
std::optional<std::string> realGetenv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}
}  // namespace

// The mutex is held through the whole load and is not recursive, so nothing called from load may
// call current() or diagnostic(). The reference stays valid after a reload but keeps showing the
// old values; call again to see new ones.
const Settings& Settings::current() {
    std::lock_guard lock(settingsMutex());
    auto& slot = settingsSlot();
    if (!slot) {
        slot = std::make_shared<const Settings>(load(realGetenv));
        reportProblems(*slot);
    }
    return *slot;
}

void Settings::reload() {
    std::lock_guard lock(settingsMutex());
    // The previous object is kept alive: callers may still hold references.
    static std::vector<std::shared_ptr<const Settings>> retired;
    // Replaced objects are never removed from this list, so each reload keeps one more Settings
    // until the process ends.
    if (settingsSlot()) retired.push_back(settingsSlot());
    settingsSlot() = std::make_shared<const Settings>(load(realGetenv));
    reportProblems(*settingsSlot());
}

void diagnostic(const std::string& message) {
    if (Settings::current().verbose) std::fprintf(stderr, "orvane: %s\n", message.c_str());
}

// Repeats are recognised by the full text, so a message containing a changing number is printed
// for each new number. Every distinct text is remembered until exit.
void warnOnce(const std::string& message) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    if (!said.insert(message).second) return;
    std::fprintf(stderr, "orvane: %s\n", message.c_str());
}

}  // namespace orvane::platform
