/*
 * Checks the table of applications: its order, the completeness and uniqueness of its rows, the
 * mapping between an ID and its raw string, and the store addresses built from it. Most tests pass
 * the prefix and store base explicitly, so the machine's settings cannot affect them. The last one
 * uses the one-argument forms, which read the process-wide settings, and therefore has to change
 * the environment and reload.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "Platform/Core/Settings.h"

using orvane::OrvaneAppID;

namespace {
constexpr std::string_view kPrefix = "com.orvane.";
constexpr std::string_view kStore = "https://apps.apple.com/app/id";
}  // namespace

TEST(OrvaneAppID, DeclaredOrderAndThisApplicationsRow) {
    const auto& all = orvane::allAppIDs();
    ASSERT_EQ(all.size(), 24u);
    // position must be the inverse of the list's index, so reordering one without the other fails
    // here.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(orvane::position(all[i]), i);
    EXPECT_EQ(all[16], OrvaneAppID::brightmoor3D);

    const auto app = OrvaneAppID::brightmoor3D;
    EXPECT_EQ(orvane::rawValue(app, kPrefix), "com.orvane.brightmoor3d");
    EXPECT_EQ(orvane::displayName(app), "Brightmoor 3D");
    EXPECT_EQ(orvane::iconSymbol(app), "sun.max.fill");
    EXPECT_EQ(orvane::shortTagline(app), "3D Off-Grid Van Solar & Cloud Harvest Lab");
    const std::string url = orvane::appStoreURL(app, kStore);
    EXPECT_TRUE(url.ends_with("/app/id" + std::string(orvane::appleAppID(app)))) << url;
}

TEST(OrvaneAppID, EveryRowIsCompleteAndUnique) {
    // insert reports false for a value already in the set, which is how a duplicate between two
    // rows is caught.
    std::set<std::string> raws, storeIDs, names;
    for (auto app : orvane::allAppIDs()) {
        const std::string raw = orvane::rawValue(app, kPrefix);
        const auto storeID = orvane::appleAppID(app);
        const auto tagline = orvane::shortTagline(app);
        EXPECT_TRUE(raws.insert(raw).second) << raw;
        EXPECT_TRUE(storeIDs.insert(std::string(storeID)).second) << storeID;
        EXPECT_TRUE(names.insert(std::string(orvane::displayName(app))).second) << raw;
        EXPECT_EQ(storeID.size(), 10u) << raw;
        EXPECT_TRUE(std::all_of(storeID.begin(), storeID.end(), [](char c) { return c >= '0' && c <= '9'; })) << raw;
        // The limits count bytes, so a character outside ASCII uses up more than one. "3D Off-Grid
        // Van Solar & Cloud Harvest Lab" has 41 and fits between 35 and 48.
        EXPECT_GE(tagline.size(), 35u) << raw << ": " << tagline;
        EXPECT_LE(tagline.size(), 48u) << raw << ": " << tagline;
        EXPECT_FALSE(orvane::iconSymbol(app).empty()) << raw;
        EXPECT_FALSE(orvane::caseName(app).empty()) << raw;
        EXPECT_EQ(orvane::appStoreURL(app, kStore), std::string(kStore) + std::string(storeID));
    }
}

TEST(OrvaneAppID, RawValuesMapBackUnderAnyPrefix) {
    for (std::string_view prefix : {kPrefix, std::string_view("studio.example.")}) {
        int underPrefix = 0;
        for (auto app : orvane::allAppIDs()) {
            const std::string raw = orvane::rawValue(app, prefix);
            // Some raw values may stand outside the prefix; of the 24 rows at least 18 must follow
            // it. The round trip below is required of all rows either way.
            underPrefix += raw.starts_with(prefix) ? 1 : 0;
            EXPECT_EQ(orvane::appIDFromRaw(raw, prefix), app) << raw;
        }
        EXPECT_GE(underPrefix, 18) << "most rows live under the maker's prefix";
    }
    struct Row {
        const char* name;
        std::string raw;
    };
    // The lookup is an exact, case-sensitive match of the whole string. The raw value ends in
    // "brightmoor3d", so the enumerator's spelling "brightmoor3D" is unknown, and so is a correct
    // tail without its prefix.
    const Row unknown[] = {
        {"empty", ""},
        {"tail without prefix", "brightmoor3d"},
        {"different case", "com.orvane.Brightmoor3D"},
        {"other prefix", "org.orvane.brightmoor3d"},
        {"prefix alone", "com.orvane."},
        {"extra suffix", "com.orvane.brightmoor3d2"},
        {"case name", "brightmoor3D"},
    };
    for (const auto& row : unknown) EXPECT_EQ(orvane::appIDFromRaw(row.raw, kPrefix), std::nullopt) << row.name;
}

TEST(OrvaneAppID, StoreAddressGetsThePathExactlyOnce) {
    struct Row {
        const char* name;
        const char* base;
    };
    // The three bases must give one and the same address: "/app/id" is added when absent, not
    // doubled when present, and a trailing slash does not produce "//app".
    const Row rows[] = {
        {"base with the path", "https://apps.apple.com/app/id"},
        {"host only", "https://apps.apple.com"},
        {"host with trailing slash", "https://apps.apple.com/"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(orvane::appStoreURL(OrvaneAppID::brightmoor3D, row.base),
                  "https://apps.apple.com/app/id" + std::string(orvane::appleAppID(OrvaneAppID::brightmoor3D)))
            << row.name;
    }
}

// The one-argument forms follow the process's settings.
TEST(OrvaneAppID, ConfiguredPrefixAndStoreAddress) {
    setenv("ORVANE_PREFIX", "studio.example.", 1);
    setenv("ORVANE_STORE_WEB", "https://store.example", 1);
    // A changed variable takes effect for the one-argument forms only once the settings are read
    // again.
    orvane::platform::Settings::reload();
    EXPECT_EQ(orvane::rawValue(OrvaneAppID::brightmoor3D), "studio.example.brightmoor3d");
    EXPECT_EQ(orvane::appIDFromRaw("studio.example.brightmoor3d"), OrvaneAppID::brightmoor3D);
    // Configuring a prefix replaces the default one; raw values under the default are then no
    // longer recognised.
    EXPECT_EQ(orvane::appIDFromRaw("com.orvane.brightmoor3d"), std::nullopt);
    EXPECT_EQ(orvane::appStoreURL(OrvaneAppID::brightmoor3D),
              "https://store.example/app/id" + std::string(orvane::appleAppID(OrvaneAppID::brightmoor3D)));
    unsetenv("ORVANE_PREFIX");
    unsetenv("ORVANE_STORE_WEB");
    orvane::platform::Settings::reload();
    // Compared with the current settings rather than a literal, since a settings file on the
    // machine may set a prefix of its own.
    EXPECT_EQ(orvane::rawValue(OrvaneAppID::brightmoor3D),
              orvane::rawValue(OrvaneAppID::brightmoor3D, orvane::platform::Settings::current().makerPrefix));
}
