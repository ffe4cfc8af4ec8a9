#pragma once
// Fonts of the UI layer: the system font by size, weight and design, or one
// of the dynamic text styles; optionally with digits of equal width.

#include <cstdint>

namespace orvane::platform::ui {

enum class FontWeight : std::uint8_t { regular, medium, semibold, bold, heavy };
enum class FontDesign : std::uint8_t { standard, rounded, monospaced };

struct Font {
    float size = 14;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    bool monospacedDigits = false;
    bool operator==(const Font&) const = default;

    static Font system(float size, FontWeight weight = FontWeight::regular,
                       FontDesign design = FontDesign::standard) {
        return {size, weight, design, false};
    }
    // The dynamic text styles, sized for a desktop window.
    static Font caption() { return {12, FontWeight::regular}; }
    static Font caption2() { return {11, FontWeight::regular}; }
    static Font subheadline() { return {13, FontWeight::regular}; }
    static Font body() { return {14, FontWeight::regular}; }
    static Font headline() { return {15, FontWeight::semibold}; }
    static Font title3() { return {18, FontWeight::regular}; }

    Font weighted(FontWeight w) const {
        Font f = *this;
        f.weight = w;
        return f;
    }
    Font bold() const { return weighted(FontWeight::bold); }
    Font semibold() const { return weighted(FontWeight::semibold); }
    Font monospacedDigit() const {
        Font f = *this;
        f.monospacedDigits = true;
        return f;
    }
    Font monospaced() const {
        Font f = *this;
        f.design = FontDesign::monospaced;
        return f;
    }
};

}  // namespace orvane::platform::ui
