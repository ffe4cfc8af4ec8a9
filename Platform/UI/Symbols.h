#pragma once
// Symbol images by the system symbol names the views use ("sun.max.fill"),
// drawn with glyphs of the Material Icons font. One table maps every name;
// a name missing from it draws a visible placeholder glyph.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvane::platform::ui {

struct SymbolMapping {
    std::string_view name;          // the system symbol name a view asks for
    std::string_view materialName;  // the Material Icons glyph that stands in for it
    char32_t codepoint;             // that glyph's code point in the icon font
};

/// Every mapped symbol, sorted by name.
std::span<const SymbolMapping> symbolTable();

/// The mapping of `name`, if the table has one.
std::optional<SymbolMapping> findSymbol(std::string_view name);

/// The glyph to draw for `name`: its mapping, or the placeholder glyph.
char32_t symbolCodepoint(std::string_view name);

/// The glyph shown for a name the table lacks (Material "broken_image").
inline constexpr char32_t kPlaceholderSymbolCodepoint = 0xE3AD;

}  // namespace orvane::platform::ui
