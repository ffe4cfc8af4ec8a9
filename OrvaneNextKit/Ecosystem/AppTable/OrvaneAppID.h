#pragma once
// The maker's portfolio of applications, one case per application, in a
// fixed order that other records rely on (reward and discovery tables refer
// to rows by position). This application is `brightmoor3D`, position 16.
//
// The raw value (also the `id`) is a bundle-style identifier; most begin with
// the maker's reverse-domain prefix, a setting (Settings::makerPrefix). It is
// what records store and JSON carries. The store page address is built from
// the store's web address, also a setting (Settings::storeWebBase).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

enum class OrvaneAppID {
    roomCraft3D,
    lumenYard,
    giftGrove,
    galeBench,
    calibreWorks,
    orbitForge,
    quotePress,
    dominoDen,
    millHouse,
    reefTank,
    fairwayLab,
    bastionLine,
    cargoCrew,
    cableSpan,
    deepHull,
    nightOwlSky,
    brightmoor3D,
    shardStudio,
    patinaLab,
    clipForge,
    syncHarbor,
    duelGrid,
    legacyVault,
    orvaneHub,
};

inline constexpr std::size_t orvaneAppIDCount = 24;

/// Every case in declared order.
const std::array<OrvaneAppID, orvaneAppIDCount>& allAppIDs();

/// Position in declared order (0-based).
constexpr std::size_t position(OrvaneAppID app) { return static_cast<std::size_t>(app); }

/// The case name as written in code ("brightmoor3D"), for diagnostics.
std::string_view caseName(OrvaneAppID app);

/// Raw value (and `id`) under the given maker prefix, e.g. "com.orvane.brightmoor3d".
std::string rawValue(OrvaneAppID app, std::string_view makerPrefix);
/// Raw value under the configured maker prefix.
std::string rawValue(OrvaneAppID app);

/// The case whose raw value is exactly `raw` (case-sensitive), or nothing.
std::optional<OrvaneAppID> appIDFromRaw(std::string_view raw, std::string_view makerPrefix);
std::optional<OrvaneAppID> appIDFromRaw(std::string_view raw);

std::string_view displayName(OrvaneAppID app);
/// The application's 10-digit identifier in the application store.
std::string_view appleAppID(OrvaneAppID app);
/// Store page: the store's web address, "/app/id", then the 10-digit identifier.
std::string appStoreURL(OrvaneAppID app, std::string_view storeWebBase);
std::string appStoreURL(OrvaneAppID app);
/// Name of a system symbol image.
std::string_view iconSymbol(OrvaneAppID app);
/// One-line description, 35 to 48 characters.
std::string_view shortTagline(OrvaneAppID app);

}  // namespace orvane
