#pragma once
// Colours of the UI layer: the system's named colours in their dark-scheme
// tones, any of them with an opacity, and the secondary foreground style.

#include <cstdint>
#include <string_view>

namespace orvane::platform::ui {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;

    /// The same colour with its alpha multiplied by `opacity`.
    constexpr Color opacity(float opacity) const { return {r, g, b, a * opacity}; }

    static constexpr Color rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
    }
    /// "#RRGGBB"; anything else gives grey so a bad table entry stays visible.
    static Color hex(std::string_view text);

    static const Color white, black, clear, orange, yellow, cyan, mint, red, green, blue, gray, purple, pink, teal,
        indigo;
    /// The secondary foreground style on the dark scheme.
    static const Color secondary;
};

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};
inline constexpr Color Color::orange = Color::rgb8(255, 159, 10);
inline constexpr Color Color::yellow = Color::rgb8(255, 214, 10);
inline constexpr Color Color::cyan = Color::rgb8(100, 210, 255);
inline constexpr Color Color::mint = Color::rgb8(102, 212, 207);
inline constexpr Color Color::red = Color::rgb8(255, 69, 58);
inline constexpr Color Color::green = Color::rgb8(48, 209, 88);
inline constexpr Color Color::blue = Color::rgb8(10, 132, 255);
inline constexpr Color Color::gray = Color::rgb8(152, 152, 157);
inline constexpr Color Color::purple = Color::rgb8(191, 90, 242);
inline constexpr Color Color::pink = Color::rgb8(255, 55, 95);
inline constexpr Color Color::teal = Color::rgb8(64, 200, 224);
inline constexpr Color Color::indigo = Color::rgb8(94, 92, 230);
inline constexpr Color Color::secondary{235 / 255.0f, 235 / 255.0f, 245 / 255.0f, 0.6f};

}  // namespace orvane::platform::ui
