#pragma once
// How wide a text is in a font. The drawing backend measures with its real
// glyphs; without a window an approximation with fixed proportions stands in,
// which keeps layouts in tests deterministic.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/UI/Font.h"

namespace orvane::platform::ui {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    /// Advance width of `text` on one line.
    virtual float width(std::string_view text, const Font& font) = 0;
    /// Distance from one line's top to the next.
    virtual float lineHeight(const Font& font) = 0;
    /// Side of the square box a symbol image takes in `font`.
    virtual float symbolSize(const Font& font) { return font.size * 1.2f; }
};

/// Proportional estimate: digits and letters by fixed fractions of the size.
class ApproximateTextMetrics final : public TextMetrics {
public:
    float width(std::string_view text, const Font& font) override;
    float lineHeight(const Font& font) override { return font.size * 1.25f; }
};

/// Greedy word wrap of `text` into lines no wider than `maxWidth`; a word
/// wider than a whole line is broken between its characters.
std::vector<std::string> wrapText(std::string_view text, const Font& font, float maxWidth, TextMetrics& metrics);

/// The longest prefix of `text` that fits `maxWidth` with a trailing ellipsis.
std::string truncateText(std::string_view text, const Font& font, float maxWidth, TextMetrics& metrics);

}  // namespace orvane::platform::ui
