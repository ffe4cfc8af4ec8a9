/*
 * Settles how many pixels the interface draws per point, in two steps. desktopDisplayScaleInputs
 * gathers text from the environment and the X server, and resolveDisplayScale turns it, with the
 * values the caller adds, into one factor and the source it came from. Parsing happens only in the
 * second step, so resolveDisplayScale and xftDpi depend on their arguments alone and need no
 * display. A value that fails to parse lets the next source have its turn.
 */
#include "Platform/Window/DisplayScale.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvane::platform {

namespace {

// Bounds for a factor from any source: an Xft.dpi of 480 asks for 5 and gets 4.
constexpr double kMinimumFactor = 0.5;
constexpr double kMaximumFactor = 4;
// The density a scale of 1 stands for, by X11 convention.
constexpr double kReferenceDpi = 96;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A finite number above 0, or nothing.
std::optional<double> positiveNumber(std::string_view text) {
    // strtod needs a terminated string, which a view into a longer text does not give.
    const std::string value(trimmed(text));
    if (value.empty()) return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // The whole text must be used up, so "144dpi" fails; strtod also accepts "inf" and "nan",
    // hence the finite check.
    if (end != value.c_str() + value.size() || !std::isfinite(number) || number <= 0) return std::nullopt;
    return number;
}

DisplayScale found(double factor, DisplayScaleSource source) {
    return {std::clamp(factor, kMinimumFactor, kMaximumFactor), source};
}

}  // namespace

// The first Xft.dpi line decides: if its value is unusable the result is empty, and later lines
// are not tried.
std::optional<double> xftDpi(std::string_view resources) {
    while (!resources.empty()) {
        const auto end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        return positiveNumber(line.substr(colon + 1));
    }
    return std::nullopt;
}

// Window::open may call this twice: before the window exists, with windowSystemFactor still 1, and
// again once the drawable proves larger than the window.
DisplayScale resolveDisplayScale(const DisplayScaleInputs& inputs) {
    if (inputs.setting > 0 && std::isfinite(inputs.setting)) return found(inputs.setting, DisplayScaleSource::setting);
    // The window system already scales: asking the others too would scale twice.
    if (inputs.windowSystemFactor > 1.01) return found(inputs.windowSystemFactor, DisplayScaleSource::windowSystem);
    if (inputs.gdkScale) {
        if (auto factor = positiveNumber(*inputs.gdkScale)) return found(*factor, DisplayScaleSource::gdkScale);
    }
    if (inputs.xResources) {
        if (auto dpi = xftDpi(*inputs.xResources)) return found(*dpi / kReferenceDpi, DisplayScaleSource::xftDpi);
    }
    if (inputs.displayDpi && std::isfinite(*inputs.displayDpi) && *inputs.displayDpi > 0) {
        // 109 dpi gives 4.54 quarters, rounded to 5, so 1.25. 80 dpi gives 0.75, which the next
        // line raises to 1: a measured density never shrinks the interface, while an Xft.dpi of 72
        // does.
        const double quarters = std::round(*inputs.displayDpi / kReferenceDpi * 4) / 4;
        return found(std::max(quarters, 1.0), DisplayScaleSource::displayDpi);
    }
    return {};
}

namespace {

// Xlib is opened at run time, as SDL opens it: the window library links no
// X11, and runs the same offscreen or without an X server.
std::optional<std::string> xServerResources() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return std::nullopt;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (xlib == nullptr) return std::nullopt;
    using OpenDisplay = void* (*)(const char*);
    using ResourceManagerString = char* (*)(void*);
    using CloseDisplay = int (*)(void*);
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    auto resourceString = reinterpret_cast<ResourceManagerString>(dlsym(xlib, "XResourceManagerString"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    std::optional<std::string> resources;
    if (openDisplay && resourceString && closeDisplay) {
        if (void* connection = openDisplay(nullptr)) {
            // The text belongs to the connection, so it is copied before XCloseDisplay frees it.
            if (const char* text = resourceString(connection)) resources = std::string(text);
            closeDisplay(connection);
        }
    }
    dlclose(xlib);
    return resources;
}

}  // namespace

DisplayScaleInputs desktopDisplayScaleInputs() {
    DisplayScaleInputs inputs;
    if (const char* gdk = std::getenv("GDK_SCALE"); gdk != nullptr && *gdk != '\0') inputs.gdkScale = std::string(gdk);
    inputs.xResources = xServerResources();
    return inputs;
}

std::string_view displayScaleSourceName(DisplayScaleSource source) {
    switch (source) {
        case DisplayScaleSource::setting:
            return "the app's setting";
        case DisplayScaleSource::windowSystem:
            return "the window system";
        case DisplayScaleSource::gdkScale:
            return "GDK_SCALE";
        case DisplayScaleSource::xftDpi:
            return "Xft.dpi";
        case DisplayScaleSource::displayDpi:
            return "the display's density";
        case DisplayScaleSource::none:
            return "no desktop setting";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace orvane::platform
