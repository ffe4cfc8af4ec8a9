#pragma once
// Settings of the system: built-in defaults, overridden by
// $XDG_CONFIG_HOME/orvane/settings.json, overridden by environment variables.
//
// | member          | settings.json key | environment          |
// |-----------------|-------------------|----------------------|
// | makerPrefix     | "prefix"          | ORVANE_PREFIX        |
// | userId          | "user"            | ORVANE_USER          |
// | cloudKeyValue   | "cloudKV"         | ORVANE_CLOUD_KV      |
// | cloudKeyValueCAFile | "cloudKVCAFile" | ORVANE_CLOUD_KV_CA_FILE |
// | liveOpsURL      | "liveOpsURL"      | ORVANE_LIVEOPS_URL   |
// | roomPreviewBase | "roomPreview"     | ORVANE_ROOM_PREVIEW  |
// | roomRelayBase   | "roomRelay"       | ORVANE_ROOM_RELAY    |
// | hubHost         | "hub"             | ORVANE_HUB           |
// | storeWebBase    | "storeWeb"        | ORVANE_STORE_WEB     |
// | hevcEncoder     | "hevcEncoder"     | ORVANE_HEVC_ENCODER  |
// | verbose         | "verbose"         | ORVANE_VERBOSE       |
// | uiScale         | "uiScale"         | ORVANE_UI_SCALE      |
// | adaptiveQuality | "adaptiveQuality" | ORVANE_ADAPTIVE_QUALITY |

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {

struct Settings {
    std::string makerPrefix = "com.orvane.";
    std::string userId;  // defaults to the login name
    std::string cloudKeyValue = "embedded";
    // Certificates trusted for rediss:// instead of the system's trust store
    // (a private CA). A relative path in the settings file is taken from the
    // settings folder.
    std::filesystem::path cloudKeyValueCAFile;
    std::string liveOpsURL = "https://orvane.studio/api/liveops-catalog.json";
    std::string roomPreviewBase = "https://rooms.orvane.studio";
    std::string roomRelayBase = "wss://relay.orvane.studio";
    std::string hubHost = "https://orvane.studio";
    std::string storeWebBase = "https://apps.apple.com/app/id";
    std::string hevcEncoder = "auto";
    bool verbose = false;
    /// Without a GPU (the driver rasterises on the processor), the 3D view is
    /// drawn at lower cost while it moves and at full quality once it rests.
    /// Off draws every frame at full quality.
    bool adaptiveQuality = true;

    // --- Interface scale ---------------------------------------------------
    /// Pixels per point of the window's interface, from kMinimumUiScale to
    /// kMaximumUiScale; 0 (the default) follows the desktop's scale factor.
    double uiScale = 0;
    static constexpr double kMinimumUiScale = 0.5;
    static constexpr double kMaximumUiScale = 4;
    // ------------------------------------------------------------------------

    // --- build sheet (trailwick3d --build-sheet) --------------------------------
    // "vanRatings" (the van's door-jamb and weigh-station figures) and
    // "buildSheet" (the sheet's what-ifs): objects of numbers, kept by name as
    // given. The sheet knows the names, their units and its examples; a value
    // here that is not a number is left out and said both in `problems` and
    // in `buildSheetProblems`, which the sheet refuses to be made with.
    std::map<std::string, double> vanRatings;
    std::map<std::string, double> buildSheetWhatIfs;
    std::vector<std::string> buildSheetProblems;
    // --- end of build sheet -----------------------------------------------------

    std::filesystem::path configDir;  // $XDG_CONFIG_HOME/orvane
    std::filesystem::path dataDir;    // $XDG_DATA_HOME/orvane

    /// What the settings file held that could not be used, one line each
    /// (file, where, what was expected); those settings keep their defaults.
    std::vector<std::string> problems;

    /// A settings file larger than this is not read (the defaults hold).
    static constexpr std::size_t kMaximumFileBytes = std::size_t{1} << 20;

    bool operator==(const Settings&) const = default;

    using Getenv = std::function<std::optional<std::string>(const std::string&)>;

    /// Reads the settings file and the environment through `getenv`.
    /// A missing settings file leaves the defaults; a damaged one, or a
    /// setting of the wrong type, too, and is noted in `problems`.
    static Settings load(const Getenv& getenv);

    /// The process's settings, read once from the real environment; their
    /// problems are said once on stderr.
    static const Settings& current();
    /// Re-reads the process's settings (tests change the environment).
    static void reload();
};

/// Writes a developer diagnostic to stderr when `verbose` is on.
void diagnostic(const std::string& message);

/// Tells the person running the program about a problem they have to act on
/// (a setting that cannot be used, a server that refuses us): one line
/// "orvane: MESSAGE" on stderr, the first time this process meets that
/// message, whatever `verbose` says. The system keeps no log; this is the
/// one line. Thread-safe.
void warnOnce(const std::string& message);

}  // namespace orvane::platform
