/*
 * Builds the environment and files paragraphs of the help text from two constant tables. The
 * variable table is also handed out as a span, so other code can go through the same entries that
 * the help prints. For each paragraph, settingsHelp first measures the longest term it will print,
 * then passes that width to row for every line. The only input is the window flag, and no variable
 * or file is read here.
 */
#include "Platform/Core/SettingsHelp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace orvane::platform {

namespace {

// The settings' own variables are the ones Settings::load reads (its test
// holds them to this table); the rest are read where they are used.
constexpr std::array<SettingsVariable, 19> kVariables{{
    {"ORVANE_PREFIX", "prefix", "maker prefix of application ids", false},
    {"ORVANE_USER", "user", "user of the cloud records, by default the login name", false},
    {"ORVANE_CLOUD_KV", "cloudKV", "cloud store: embedded, redis://HOST:PORT or rediss://", false},
    {"ORVANE_CLOUD_KV_CA_FILE", "cloudKVCAFile", "certificates trusted for rediss://", false},
    {"ORVANE_CLOUD_KV_PASSWORD", "", "password of the cloud store, when its address carries none", false},
    {"ORVANE_LIVEOPS_URL", "liveOpsURL", "live-ops catalog address", false},
    {"ORVANE_ROOM_PREVIEW", "roomPreview", "room preview address", false},
    {"ORVANE_ROOM_RELAY", "roomRelay", "room relay address", false},
    {"ORVANE_HUB", "hub", "hub address", false},
    {"ORVANE_STORE_WEB", "storeWeb", "store page address", false},
    {"ORVANE_HEVC_ENCODER", "hevcEncoder", "auto, vaapi, nvenc, qsv or software", false},
    {"ORVANE_VERBOSE", "verbose", "more diagnostics on standard error", false},
    {"ORVANE_UI_SCALE", "uiScale", "interface scale in pixels per point, 0.5 to 4 (0: the desktop's)", true},
    {"ORVANE_ADAPTIVE_QUALITY", "adaptiveQuality", "without a GPU, a cheaper 3D view while it moves (default: on)",
     true},
    {"DISPLAY", "", "the X display the window opens on", true},
    {"WAYLAND_DISPLAY", "", "the Wayland display the window opens on", true},
    {"GDK_SCALE", "", "the desktop's interface scale, followed when uiScale is 0", true},
    {"XDG_CONFIG_HOME", "", "where the settings file is (default ~/.config)", false},
    {"XDG_DATA_HOME", "", "where the local store is (default ~/.local/share)", false},
}};

struct FileRow {
    const char* path;
    const char* meaning;
};
constexpr FileRow kFiles[] = {
    {"$XDG_CONFIG_HOME/orvane/settings.json", "settings; the environment overrides them"},
    {"$XDG_DATA_HOME/orvane/", "the local store and the embedded cloud store (SQLite)"},
};

// "  TERM  meaning", the terms padded to one column. No fmt here: the orvane
// dispatcher prints this, and it loads no library it can do without.
std::string row(const char* term, std::size_t width, const char* meaning) {
    std::string out = "  ";
    out += term;
    // The width must be at least the term's length, since the subtraction is unsigned and would
    // wrap to a huge count. With width 24, "ORVANE_HUB" (10 characters) gets 16 spaces, so its
    // meaning starts 28 characters in.
    out.append(width - std::strlen(term) + 2, ' ');
    return out + meaning;
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const SettingsVariable> settingsVariables() { return kVariables; }

std::string settingsHelp(bool window) {
    std::size_t width = 0;
    for (const auto& v : kVariables) {
        // This condition has to match the skip in the loop below: a printed name left unmeasured
        // could be longer than the width row pads to.
        if (window || !v.windowOnly) width = std::max(width, std::strlen(v.name));
    }
    std::string out = "\nenvironment:\n";
    for (const auto& v : kVariables) {
        if (v.windowOnly && !window) continue;
        out += row(v.name, width, v.meaning);
        // An empty key means no settings entry, and the test reads its first character, so a table
        // row needs "" rather than a null pointer.
        if (*v.settingsKey) out += std::string(" (settings \"") + v.settingsKey + "\")";
        out += "\n";
    }
    // Paths get their own column width, so long ones don't push the variables' meanings to the
    // right.
    std::size_t pathWidth = 0;
    for (const auto& f : kFiles) pathWidth = std::max(pathWidth, std::strlen(f.path));
    out += "\nfiles:\n";
    for (const auto& f : kFiles) out += row(f.path, pathWidth, f.meaning) + "\n";
    return out;
}

}  // namespace orvane::platform
