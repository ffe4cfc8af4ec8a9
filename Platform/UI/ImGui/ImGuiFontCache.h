#pragma once
// Fonts for Dear ImGui: one atlas font per size, weight and design asked
// for, rasterised with FreeType from Inter (the system font), Quicksand (its
// rounded design), DejaVu Sans Mono (monospaced text) and Material Icons
// (symbol images). Fonts are added
// on first request and the atlas is rebuilt between frames; until then the
// nearest font stands in, scaled.
//
// Sizes are asked for in points. The atlas holds each font rasterised at its
// size in pixels (points times the pixels per point), so text is as sharp on
// a scaled screen as at scale 1, and ImGui draws it back at its point size.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/UI/Font.h"
#include "Platform/UI/TextMetrics.h"

struct ImFont;

namespace orvane::platform::ui {

/// Where the font files are; the defaults are the Debian packages' paths.
struct FontFiles {
    std::string interDirectory = "/usr/share/fonts/opentype/inter";
    std::string monospaced = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    std::string monospacedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
    std::string icons = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    std::string roundedDirectory = "/usr/share/fonts/truetype/quicksand";
    /// Inter file for a weight, e.g. "Inter-SemiBold.otf".
    std::string interFile(FontWeight weight) const;
    /// Quicksand file nearest a weight; it has no semibold or heavier cut.
    std::string roundedFile(FontWeight weight) const;
};

class ImGuiFontCache {
 public:
    explicit ImGuiFontCache(FontFiles files = {});

    /// The atlas font for `font` (or the nearest built one until the next rebuild).
    ImFont* textFont(const Font& font);
    /// The icon font whose glyphs are `pixelSize` tall.
    ImFont* iconFont(float pixelSize);

    /// Rebuilds the atlas when fonts were requested since the last build.
    /// Call outside a frame; returns whether it rebuilt (the GL texture must
    /// then be recreated and layouts redone).
    bool rebuildIfNeeded();
    /// The framebuffer's pixels per point; a change rebuilds every font at
    /// the next rebuildIfNeeded().
    void setPixelsPerPoint(float pixelsPerPoint);
    float pixelsPerPoint() const { return pixelsPerPoint_; }
    /// Fonts requested so far are built on the first rebuild; call before it
    /// to warm the atlas with the fonts a window is known to use.
    void request(const Font& font);
    /// Whether a font was asked for (or the scale changed) since the last
    /// build: the next rebuildIfNeeded() builds.
    bool pending() const { return pending_; }
    bool filesPresent(std::string& missing) const;

 private:
    struct Key {
        std::uint8_t kind;  // 0 text, 1 icons
        std::uint16_t halfPoints;
        FontWeight weight;
        FontDesign design;
        bool monoDigits;
        auto operator<=>(const Key&) const = default;
    };
    Key keyFor(const Font& font) const;
    static Key iconKey(float pixelSize);
    ImFont* lookup(const Key& key);
    void build();

    FontFiles files_;
    bool roundedPresent_ = false;
    std::map<Key, ImFont*> fonts_;
    // Each face's file, read once: every build adds all its fonts again.
    std::map<std::string, std::vector<unsigned char>> fileData_;
    bool pending_ = true;
    float pixelsPerPoint_ = 1;
};

/// Text measured with the atlas fonts, so layout matches what is drawn.
class ImGuiTextMetrics final : public TextMetrics {
 public:
    explicit ImGuiTextMetrics(ImGuiFontCache& fonts) : fonts_(fonts) {}
    float width(std::string_view text, const Font& font) override;
    float lineHeight(const Font& font) override;
    float symbolSize(const Font& font) override { return font.size * 1.25f; }

 private:
    ImGuiFontCache& fonts_;
};

/// UTF-8 of one code point.
std::string utf8(char32_t codepoint);

}  // namespace orvane::platform::ui
