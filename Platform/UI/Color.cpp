/*
 * Parses "#RRGGBB" text in either letter case, falling back to gray for a wrong length, a missing
 * '#' or a bad digit.
 */
#include "Platform/UI/Color.h"

namespace orvane::platform::ui {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color Color::hex(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return gray;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = hexDigit(text[static_cast<std::size_t>(i) + 1]);
        if (v[i] < 0) return gray;
    }
    // "#FF9F0A" gives 15*16+15 = 255, 9*16+15 = 159 and 0*16+10 = 10, the same as orange.
    return rgb8(static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
                static_cast<std::uint8_t>(v[4] * 16 + v[5]));
}

}  // namespace orvane::platform::ui
