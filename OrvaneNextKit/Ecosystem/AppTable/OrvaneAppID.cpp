/*
 * Answers every question about a portfolio application from one constant table whose rows stand in
 * the enum's order, so a case's position is its row index. Raw values are not stored whole: a row
 * holds either a tail that is joined to the maker prefix or a complete identifier, and both the
 * building and the reverse search follow that same flag. The overloads without a prefix or store
 * base read it from the settings on each call and forward to the explicit ones. Texts come back as
 * views of string literals, while composed raw values and store addresses are new strings.
 */
#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"

#include "Platform/Core/Settings.h"

namespace orvane {

namespace {

// Rows must follow the declared order of OrvaneAppID, because row() indexes by position and
// nothing compares caseName with the enumerator. A surplus row does not compile, but a forgotten
// one would leave an empty row at the end of the table.
struct AppRow {
    std::string_view caseName;
    // A tail goes after the maker's prefix; a full identifier stands alone
    // (applications that joined the portfolio from other publishers).
    bool underMakerPrefix;
    // A tail is joined with no separator, so the prefix has to bring its own final dot:
    // "com.orvane." and "hub" give "com.orvane.hub".
    std::string_view identifier;
    std::string_view displayName;
    std::string_view appleAppID;
    std::string_view iconSymbol;
    std::string_view shortTagline;
};

// clang-format off
constexpr std::array<AppRow, orvaneAppIDCount> kRows{{
    {"roomCraft3D",  true,  "roomcraft3d",             "RoomCraft 3D",  "6471023581", "sofa.fill",                    "Plan Any Room in 3D Before You Move In"},
    {"lumenYard",    true,  "lumenyard",               "Lumen Yard",    "6471023602", "sparkles",                     "Holiday Light Shows Synced to Your Music"},
    {"giftGrove",    true,  "giftgrove",               "Gift Grove",    "6471023617", "gift.fill",                    "Decorate a Gift Tree Room with Friends"},
    {"galeBench",    true,  "galebench",               "Gale Bench",    "6471023633", "wind",                         "Wind Tunnel Rigs for Curious Engineers"},
    {"calibreWorks", true,  "calibreworks",            "Calibre Works", "6471023648", "clock.fill",                   "Assemble a Mechanical Watch Calibre in 3D"},
    {"orbitForge",   true,  "orbitforge",              "Orbit Forge",   "6471023654", "globe.americas.fill",          "Build a Star System and Watch It Orbit"},
    {"quotePress",   true,  "quotepress",              "Quote Press",   "6471023670", "printer.fill",                 "Print-Ready 3D Quote Plates in Seconds"},
    {"dominoDen",    true,  "dominoden",               "Domino Den",    "6471023689", "square.grid.3x3.fill",         "Topple Domino Tables with Real Physics"},
    {"millHouse",    true,  "millhouse",               "Mill House CNC", "6471023695", "gearshape.2.fill",            "Simulate a CNC Workshop Before You Cut"},
    {"reefTank",     false, "io.kelpandco.reeftank",   "Reef Tank",     "6471023712", "drop.fill",                    "Aquascape a Living Tank Leaf by Leaf"},
    {"fairwayLab",   true,  "fairwaylab",              "Fairway Lab",   "6471023728", "flag.fill",                    "Design Golf Holes and Putt Them in 3D"},
    {"bastionLine",  true,  "bastionline",             "Bastion Line",  "6471023731", "shield.lefthalf.filled",       "Hold the Arena in Tactical Tower Defense"},
    {"cargoCrew",    true,  "cargocrew",               "Cargo Crew",    "6471023747", "shippingbox.fill",             "Co-op Cargo Loading Against the Clock"},
    {"cableSpan",    true,  "cablespan",               "Cable Span",    "6471023756", "cable.connector",              "Rig Cable Bridges That Sag Like the Real Thing"},
    {"deepHull",     true,  "deephull",                "Deep Hull",     "6471023769", "water.waves",                  "Keep a Flooding Submarine Afloat and Dry"},
    {"nightOwlSky",  true,  "nightowlsky",             "Night Owl Sky", "6471023774", "moon.stars.fill",              "Real-Time Sky Lighting for Night Photographers"},
    {"brightmoor3D", true,  "brightmoor3d",            "Brightmoor 3D", "6471023790", "sun.max.fill",                 "3D Off-Grid Van Solar & Cloud Harvest Lab"},
    {"shardStudio",  true,  "shardstudio",             "Shard Studio",  "6471023805", "hammer.fill",                  "Shatter Anything with Voronoi Fracture FX"},
    {"patinaLab",    true,  "patinalab",               "Patina Lab",    "6471023813", "paintbrush.fill",              "Weathered Materials Painted in Real Time"},
    {"clipForge",    false, "com.orvanelabs.clipforge", "Clip Forge",   "6471023826", "film.fill",                    "Vertical Showcase Reels from Any 3D Scene"},
    {"syncHarbor",   true,  "syncharbor",              "Sync Harbor",   "6471023838", "arrow.triangle.2.circlepath",  "Share Builds Across Devices on Your Network"},
    {"duelGrid",     true,  "duelgrid",                "Duel Grid",     "6471023841", "gamecontroller.fill",          "Real-Time Head-to-Head 3D Puzzle Duels"},
    {"legacyVault",  false, "net.orvane.legacyvault",  "Legacy Vault",  "6471023857", "archivebox.fill",              "Your Classic Orvane Builds, Kept Safe Forever"},
    {"orvaneHub",    true,  "hub",                     "Orvane Hub",    "6471023862", "square.grid.2x2.fill",         "Every Orvane App and Reward in One Place"},
}};
// clang-format on

const AppRow& row(OrvaneAppID app) { return kRows[position(app)]; }

// Has no closing slash because the store digits follow directly, as in "/app/id6471023790".
constexpr std::string_view kStorePath = "/app/id";

}  // namespace

const std::array<OrvaneAppID, orvaneAppIDCount>& allAppIDs() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid; C++ guarantees that concurrent first calls initialize it once.
    static const auto cases = [] {
        std::array<OrvaneAppID, orvaneAppIDCount> all{};
        // The cast is right only while the enumerators have no explicit values and run without
        // gaps from 0 to orvaneAppIDCount - 1.
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<OrvaneAppID>(i);
        return all;
    }();
    return cases;
}

std::string_view caseName(OrvaneAppID app) { return row(app).caseName; }

// With the prefix "com.orvane.", brightmoor3D gives "com.orvane.brightmoor3d", whereas reefTank
// gives "io.kelpandco.reeftank" under any prefix.
std::string rawValue(OrvaneAppID app, std::string_view makerPrefix) {
    const AppRow& r = row(app);
    if (!r.underMakerPrefix) return std::string(r.identifier);
    std::string raw;
    raw.reserve(makerPrefix.size() + r.identifier.size());
    raw.append(makerPrefix);
    raw.append(r.identifier);
    return raw;
}

// For rows under the maker prefix the result follows the setting, so a raw value recorded under
// one prefix is not recognised by appIDFromRaw under a different one.
std::string rawValue(OrvaneAppID app) { return rawValue(app, platform::Settings::current().makerPrefix); }

// Inverse of rawValue for the same prefix. It compares in place, row by row, without building the
// 24 candidate strings.
std::optional<OrvaneAppID> appIDFromRaw(std::string_view raw, std::string_view makerPrefix) {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const AppRow& r = kRows[i];
        // The length test makes prefix and tail meet exactly, with no gap or overlap. Under
        // "com.orvane." (11 characters) the hub needs 14, so "com.orvane.x.hub" with 16 is refused
        // although it starts and ends correctly.
        const bool matches = r.underMakerPrefix
                                 ? raw.size() == makerPrefix.size() + r.identifier.size() &&
                                       raw.starts_with(makerPrefix) && raw.ends_with(r.identifier)
                                 : raw == r.identifier;
        // The row index is the enum position, so it converts straight back to the case; if two
        // rows ever shared an identifier, the earlier one would win.
        if (matches) return static_cast<OrvaneAppID>(i);
    }
    // An empty text also ends here, since each row's identifier has at least one character.
    return std::nullopt;
}

std::optional<OrvaneAppID> appIDFromRaw(std::string_view raw) {
    return appIDFromRaw(raw, platform::Settings::current().makerPrefix);
}

std::string_view displayName(OrvaneAppID app) { return row(app).displayName; }
std::string_view appleAppID(OrvaneAppID app) { return row(app).appleAppID; }
std::string_view iconSymbol(OrvaneAppID app) { return row(app).iconSymbol; }
std::string_view shortTagline(OrvaneAppID app) { return row(app).shortTagline; }

// For brightmoor3D the bases "host", "host/" and "host/app/id/" all lead to
// "host/app/id6471023790".
std::string appStoreURL(OrvaneAppID app, std::string_view storeWebBase) {
    // The setting may name the store's host alone or already end in the
    // page path; either way the address gets the path exactly once.
    while (storeWebBase.ends_with('/')) storeWebBase.remove_suffix(1);
    // Copied only after the trailing slashes are gone; otherwise a base ending in "/app/id/" would
    // fail the suffix test below and receive the path twice.
    std::string url(storeWebBase);
    if (!storeWebBase.ends_with(kStorePath)) url.append(kStorePath);
    url.append(row(app).appleAppID);
    return url;
}

std::string appStoreURL(OrvaneAppID app) { return appStoreURL(app, platform::Settings::current().storeWebBase); }

}  // namespace orvane
