/*
 * Checks the symbol table's order and that the names drawn by the interface resolve in it. Names
 * come from three places: a fixed list, string literals found by scanning the source tree at run
 * time, and the icons held in the application and portal tables. The sources complement each
 * other, as the scan recognises certain builder calls with a dotted literal and nothing else.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneEcosystemPortals.h"
#include "Platform/UI/Symbols.h"

namespace ui = orvane::platform::ui;

TEST(Symbols, TableIsSortedAndUnique) {
    const auto table = ui::symbolTable();
    // Strictly less covers both claims at once: a repeated name fails just as a misplaced one
    // does.
    for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].name, table[i].name) << table[i].name;
}

TEST(Symbols, EveryNameTheViewsDrawIsMapped) {
    // The symbol names the application, the kit's toolbar and its sheets draw.
    const char* names[] = {
        "sun.max.fill",          "cloud.sun.fill",      "drop.fill",
        "bed.double.fill",       "mic.fill",            "film.stack.fill",
        "square.and.arrow.up",   "door.left.hand.open", "sparkles.rectangle.stack",
        "sparkles.rectangle.stack.fill", "waveform.circle.fill", "mic.circle.fill",
        "record.circle.fill",    "checkmark.seal.fill", "lock.circle",
        "arrow.up.right.square", "checkmark.circle.fill", "circle",
        "globe",                 "bus.fill",
    };
    for (const char* name : names) EXPECT_TRUE(ui::findSymbol(name).has_value()) << name;
}

// A failed lookup shows in two ways: findSymbol gives an empty optional, while symbolCodepoint
// still returns something to draw.
TEST(Symbols, UnmappedNameDrawsThePlaceholder) {
    EXPECT_FALSE(ui::findSymbol("no.such.symbol"));
    EXPECT_EQ(ui::symbolCodepoint("no.such.symbol"), ui::kPlaceholderSymbolCodepoint);
    EXPECT_EQ(ui::symbolCodepoint("sun.max.fill"), 0xE430u);
}

// Walks the sources of the app and the kit for symbol names passed to the
// builders, so a new view cannot draw an unmapped symbol unnoticed.
TEST(Symbols, EverySymbolLiteralInTheSourcesIsMapped) {
    // Skips an optional first string argument and captures a lowercase name with at least one dot:
    // symbol("drop.fill") and label("Water", "drop.fill") both give drop.fill. A name without a
    // dot, such as "globe", does not match and needs the fixed list above.
    const std::regex call(R"re(\b(?:symbol|label|pillBtn|glassIconButton)\(\s*(?:"[^"]*"\s*,\s*)?"([a-z0-9]+(?:\.[a-z0-9]+)+)")re");
    std::set<std::string> seen;
    for (const char* folder : {"Trailwick3D", "OrvaneNextKit"}) {
        const std::filesystem::path root = std::filesystem::path(ORVANE_SOURCE_DIR) / folder;
        // A folder that does not exist is passed over in silence, so the checks on `seen` after
        // the loop are what fail when the walk finds nothing.
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // The whole file is held in one string so that a call split over several lines still
            // matches. It needs a name of its own because the regex iterators point into it.
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
                const std::string name = (*it)[1];
                seen.insert(name);
                EXPECT_TRUE(ui::findSymbol(name).has_value()) << name << " in " << entry.path();
            }
        }
    }
    EXPECT_TRUE(seen.count("bed.double.fill")) << "the walk found the root view's symbols";
    EXPECT_TRUE(seen.count("checkmark.seal.fill")) << "the walk found the kit's sheets";

    // The tables name symbols as data, which the walk cannot see: the studio
    // pass draws each application's icon and the hub each portal's.
    for (const auto app : orvane::allAppIDs()) {
        const std::string name(orvane::iconSymbol(app));
        EXPECT_TRUE(ui::findSymbol(name).has_value()) << name << " of " << orvane::caseName(app);
    }
    for (const auto& portal : orvane::OrvaneEcosystemPortals::allDestinations("https://orvane.studio")) {
        EXPECT_TRUE(ui::findSymbol(portal.icon).has_value()) << portal.icon << " of " << portal.title;
    }
}
