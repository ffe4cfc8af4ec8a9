/*
 * Checks how the display scale is picked from five sources in a fixed order: the setting, the
 * window system, GDK_SCALE, Xft.dpi and the density of the display. resolveDisplayScale takes the
 * first usable one and reports which it was. xftDpi, tested separately, finds the one value it
 * needs in the text of an X resource database.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Platform/Window/DisplayScale.h"

using orvane::platform::DisplayScale;
using orvane::platform::DisplayScaleInputs;
using orvane::platform::DisplayScaleSource;
using orvane::platform::resolveDisplayScale;
using orvane::platform::xftDpi;

namespace {
// The dpi line stands in the middle, so a reader has to find it by name and stop at its line end.
const std::string kXft144 = "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n";
}  // namespace

TEST(DisplayScale, FirstSourceFoundWins) {
    struct Row {
        const char* name;
        DisplayScaleInputs inputs;
        DisplayScale expected;
    };
    // The inputs stand in order of rank. A setting of 0 and a window system scale of 1 count as
    // saying nothing, so the search moves on; so do a GDK_SCALE of 0 or one with trailing text.
    // Densities are divided by 96: 144 gives 1.5. The display's own density is rounded to
    // quarters: 141 / 96 = 1.47 becomes 1.5 and 90 / 96 = 0.94 becomes 1. A GDK_SCALE of 12 is cut
    // to 4.
    const Row rows[] = {
        {"nothing", {}, {1, DisplayScaleSource::none}},
        {"setting over everything", {1.25, 2, "3", kXft144, 192}, {1.25, DisplayScaleSource::setting}},
        {"window system over the desktop's values", {0, 2, "3", kXft144, 192}, {2, DisplayScaleSource::windowSystem}},
        {"GDK_SCALE over Xft.dpi", {0, 1, "2", kXft144, 192}, {2, DisplayScaleSource::gdkScale}},
        {"Xft.dpi over the display", {0, 1, std::nullopt, kXft144, 192}, {1.5, DisplayScaleSource::xftDpi}},
        {"display density in quarter steps",
         {0, 1, std::nullopt, std::nullopt, 141},
         {1.5, DisplayScaleSource::displayDpi}},
        {"a display a little under 96 is 1",
         {0, 1, std::nullopt, std::nullopt, 90},
         {1, DisplayScaleSource::displayDpi}},
        {"unusable GDK_SCALE passed over", {0, 1, "0", kXft144, std::nullopt}, {1.5, DisplayScaleSource::xftDpi}},
        {"GDK_SCALE that is not a number", {0, 1, "2x", std::nullopt, 96}, {1, DisplayScaleSource::displayDpi}},
        {"resources without Xft.dpi",
         {0, 1, std::nullopt, "Xcursor.size: 24\n", std::nullopt},
         {1, DisplayScaleSource::none}},
        {"huge values clamped", {0, 1, "12", std::nullopt, std::nullopt}, {4, DisplayScaleSource::gdkScale}},
        {"Xft.dpi under 96 scales down",
         {0, 1, std::nullopt, "Xft.dpi: 72", std::nullopt},
         {0.75, DisplayScaleSource::xftDpi}},
    };
    for (const Row& row : rows) EXPECT_EQ(resolveDisplayScale(row.inputs), row.expected) << row.name;
}

TEST(DisplayScale, ReadsXftDpiFromAResourceDatabase) {
    EXPECT_EQ(xftDpi(kXft144), 144.0);
    EXPECT_EQ(xftDpi("Xft.dpi: 192"), 192.0);            // one line, no line feed
    EXPECT_EQ(xftDpi("  Xft.dpi :\t120.5  \n"), 120.5);  // spacing around name and value
    // The name has to match in full: a longer name and the wildcard form are both ignored.
    EXPECT_EQ(xftDpi("Xft.dpiX:\t144\n*dpi:\t144\n"), std::nullopt);
    EXPECT_EQ(xftDpi("Xft.dpi:\tmany\n"), std::nullopt);
    EXPECT_EQ(xftDpi(""), std::nullopt);
}
