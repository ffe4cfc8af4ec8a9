#pragma once
// The interface's scale factor (pixels per point) on a Linux desktop. The
// desktop says it in several places; the first one found wins:
//   1. the app's own setting (uiScale, or a command-line option),
//   2. the window system itself, when it already hands out more pixels than
//      window units (Wayland scaling),
//   3. GDK_SCALE, the toolkit-wide integer scale of GNOME and others,
//   4. Xft.dpi in the X server's resources (KDE, Xfce, xrdb), over 96,
//   5. the display's physical density as SDL reports it, over 96, in
//      quarter steps (monitors report slightly off values).
// Without any of them the scale is 1.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

enum class DisplayScaleSource { setting, windowSystem, gdkScale, xftDpi, displayDpi, none };

struct DisplayScale {
    double factor = 1;
    DisplayScaleSource source = DisplayScaleSource::none;
    bool operator==(const DisplayScale&) const = default;
};

/// What the desktop provides, as found; empty where there is nothing.
struct DisplayScaleInputs {
    double setting = 0;                     // 0: none
    double windowSystemFactor = 1;          // drawable pixels per window unit
    std::optional<std::string> gdkScale;    // $GDK_SCALE
    std::optional<std::string> xResources;  // the RESOURCE_MANAGER text
    std::optional<double> displayDpi;       // horizontal dots per inch
};

/// The first usable source, clamped to 0.5…4. Unusable values (GDK_SCALE=0,
/// "Xft.dpi: abc") are passed over as if absent.
DisplayScale resolveDisplayScale(const DisplayScaleInputs& inputs);

/// Xft.dpi from a resource database's text ("Xft.dpi:\t144"), if it holds one.
std::optional<double> xftDpi(std::string_view resources);

/// Reads the environment's GDK_SCALE and, when $DISPLAY names an X server,
/// its resource database. The caller adds what the window knows.
DisplayScaleInputs desktopDisplayScaleInputs();

/// "GDK_SCALE", "Xft.dpi", … for messages.
std::string_view displayScaleSourceName(DisplayScaleSource source);

}  // namespace orvane::platform
