#include "Platform/UI/ImGui/ImGuiFontCache.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Platform/UI/Symbols.h"

namespace orvane::platform::ui {

namespace {

// Latin-1, general punctuation (ellipsis, dashes), arrows and the
// multiplication sign: what the views' texts use.
const ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x2190, 0x21FF, 0x2212, 0x2212, 0};
const ImWchar kDigitRange[] = {'0', '9', 0};
// Inter maps its tabular figures into the private use area: zero to nine at
// U+E071..U+E07A and the tabular "1" with a foot (its alternate one) at U+E07C.
// That "1" fills the common digit cell, so "12.8" reads as one number
// instead of "1 2.8".
constexpr ImWchar kTabularZero = 0xE071;
constexpr ImWchar kTabularFootedOne = 0xE07C;
const ImWchar kTabularRange[] = {kTabularZero, kTabularFootedOne, 0};

// Points the ASCII digits at the face's own tabular figures when it has them;
// otherwise the digits stay centred in one common advance.
void useTabularFigures(ImFont* font) {
    if (!font || !font->FindGlyphNoFallback(kTabularFootedOne)) return;
    for (ImWchar d = 0; d < 10; ++d) {
        if (!font->FindGlyphNoFallback(static_cast<ImWchar>(kTabularZero + d))) return;
    }
    for (ImWchar d = 0; d < 10; ++d) font->AddRemapChar(static_cast<ImWchar>('0' + d), kTabularZero + d);
    font->AddRemapChar('1', kTabularFootedOne);
}

// Only the glyphs the symbol table maps, plus the placeholder.
const ImWchar* iconRanges() {
    static const std::vector<ImWchar> ranges = [] {
        std::vector<ImWchar> r;
        for (const auto& m : symbolTable()) {
            r.push_back(static_cast<ImWchar>(m.codepoint));
            r.push_back(static_cast<ImWchar>(m.codepoint));
        }
        r.push_back(static_cast<ImWchar>(kPlaceholderSymbolCodepoint));
        r.push_back(static_cast<ImWchar>(kPlaceholderSymbolCodepoint));
        r.push_back(0);
        return r;
    }();
    return ranges.data();
}

// Adds a face from `file` to the atlas, its bytes read once into `files` and
// kept there for every later build; null when the file cannot be read.
ImFont* addFont(std::map<std::string, std::vector<unsigned char>>& files, const std::string& file, float pixels,
                ImFontConfig config, const ImWchar* ranges) {
    auto found = files.find(file);
    if (found == files.end()) {
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        found = files.emplace(file, std::move(bytes)).first;
    }
    auto& bytes = found->second;
    if (bytes.empty()) return nullptr;
    // The atlas reads the bytes kept here instead of a copy of its own.
    config.FontDataOwnedByAtlas = false;
    // Named as a font added from its file is: the file's name and size.
    const auto slash = file.find_last_of('/');
    std::snprintf(config.Name, sizeof(config.Name), "%s, %.0fpx",
                  file.c_str() + (slash == std::string::npos ? 0 : slash + 1), static_cast<double>(pixels));
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(bytes.data(), static_cast<int>(bytes.size()), pixels, &config,
                                                      ranges);
}

}  // namespace

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string FontFiles::interFile(FontWeight weight) const {
    const char* name = "Inter-Regular.otf";
    switch (weight) {
        case FontWeight::regular: name = "Inter-Regular.otf"; break;
        case FontWeight::medium: name = "Inter-Medium.otf"; break;
        case FontWeight::semibold: name = "Inter-SemiBold.otf"; break;
        case FontWeight::bold: name = "Inter-Bold.otf"; break;
        case FontWeight::heavy: name = "Inter-ExtraBold.otf"; break;
    }
    return interDirectory + "/" + name;
}

std::string FontFiles::roundedFile(FontWeight weight) const {
    const char* name = weight == FontWeight::regular  ? "Quicksand-Regular.ttf"
                       : weight == FontWeight::medium ? "Quicksand-Medium.ttf"
                                                      : "Quicksand-Bold.ttf";
    return roundedDirectory + "/" + name;
}

ImGuiFontCache::ImGuiFontCache(FontFiles files)
    : files_(std::move(files)), roundedPresent_(std::filesystem::exists(files_.roundedFile(FontWeight::bold))) {}

bool ImGuiFontCache::filesPresent(std::string& missing) const {
    const std::string paths[] = {files_.interFile(FontWeight::regular), files_.interFile(FontWeight::bold),
                                 files_.monospaced, files_.icons};
    for (const auto& p : paths) {
        if (!std::filesystem::exists(p)) {
            missing = p;
            return false;
        }
    }
    return true;
}

ImGuiFontCache::Key ImGuiFontCache::keyFor(const Font& font) const {
    const auto half = static_cast<std::uint16_t>(std::lround(std::max(font.size, 4.0f) * 2));
    // Without the rounded face (a source build on a bare system) Inter
    // stands in for it rather than the window failing to open.
    const FontDesign design =
        font.design == FontDesign::rounded && !roundedPresent_ ? FontDesign::standard : font.design;
    return {0, half, font.weight, design, font.monospacedDigits && design != FontDesign::monospaced};
}

ImGuiFontCache::Key ImGuiFontCache::iconKey(float pixelSize) {
    return {1, static_cast<std::uint16_t>(std::lround(std::max(pixelSize, 4.0f) * 2)), FontWeight::regular,
            FontDesign::standard, false};
}

void ImGuiFontCache::request(const Font& font) {
    const Key key = keyFor(font);
    if (fonts_.emplace(key, nullptr).second) pending_ = true;
    const Key icons = iconKey(font.size * 1.25f);
    if (fonts_.emplace(icons, nullptr).second) pending_ = true;
}

ImFont* ImGuiFontCache::lookup(const Key& key) {
    auto [it, inserted] = fonts_.emplace(key, nullptr);
    if (inserted) pending_ = true;
    if (it->second) return it->second;
    // Not built yet: the nearest built font of the same kind stands in.
    ImFont* best = nullptr;
    int bestDistance = 1 << 30;
    for (const auto& [k, f] : fonts_) {
        if (!f || k.kind != key.kind) continue;
        const int d = std::abs(int(k.halfPoints) - int(key.halfPoints)) + (k.weight != key.weight ? 4 : 0);
        if (d < bestDistance) {
            bestDistance = d;
            best = f;
        }
    }
    if (!best) best = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
    return best;
}

ImFont* ImGuiFontCache::textFont(const Font& font) { return lookup(keyFor(font)); }

ImFont* ImGuiFontCache::iconFont(float pixelSize) { return lookup(iconKey(pixelSize)); }

void ImGuiFontCache::setPixelsPerPoint(float pixelsPerPoint) {
    // In twentieths: a framebuffer a pixel off its exact scaled size (odd
    // sizes at 1.5) must not rebuild the atlas at every resize.
    const float quantised = std::clamp(std::round(pixelsPerPoint * 20) / 20, 0.25f, 8.0f);
    if (quantised == pixelsPerPoint_) return;
    pixelsPerPoint_ = quantised;
    pending_ = true;
}

bool ImGuiFontCache::rebuildIfNeeded() {
    if (!pending_) return false;
    build();
    pending_ = false;
    return true;
}

void ImGuiFontCache::build() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    // ImGui's own widgets (text fields, tooltips) draw atlas fonts at their
    // pixel size times this: back in points.
    ImGui::GetIO().FontGlobalScale = 1.0f / pixelsPerPoint_;
    // The atlas is never empty: ImGui draws with its first font by default.
    if (fonts_.empty()) fonts_.emplace(keyFor(Font::body()), nullptr);
    for (auto& [key, font] : fonts_) {
        const float size = static_cast<float>(key.halfPoints) * 0.5f * pixelsPerPoint_;  // pixels
        ImFontConfig config;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        if (key.kind == 1) {
            config.GlyphOffset.y = 0;
            font = addFont(fileData_, files_.icons, size, config, iconRanges());
            continue;
        }
        std::string file;
        switch (key.design) {
            case FontDesign::monospaced:
                file = key.weight >= FontWeight::semibold ? files_.monospacedBold : files_.monospaced;
                break;
            case FontDesign::rounded:
                file = files_.roundedFile(key.weight);
                break;
            case FontDesign::standard:
                file = files_.interFile(key.weight);
                break;
        }
        if (key.monoDigits) {
            // Digits first, each centred in one common advance, then the rest
            // of the face merged in: figures that change keep their place.
            ImFontConfig digits = config;
            digits.GlyphMinAdvanceX = size * 0.58f;
            font = addFont(fileData_, file, size, digits, kDigitRange);
            ImFontConfig rest = config;
            rest.MergeMode = true;
            addFont(fileData_, file, size, rest, kTextRanges);
            addFont(fileData_, file, size, rest, kTabularRange);
        } else {
            font = addFont(fileData_, file, size, config, kTextRanges);
        }
    }
    atlas->Build();
    for (auto& [key, font] : fonts_) {
        if (key.kind == 0 && key.monoDigits) useTabularFigures(font);
    }
}

float ImGuiTextMetrics::width(std::string_view text, const Font& font) {
    ImFont* f = fonts_.textFont(font);
    if (!f) return 0;
    const float points = f->CalcTextSizeA(font.size, 1e9f, 0.0f, text.data(), text.data() + text.size()).x;
    // Up to the next eighth of a point: whole pixels at 1.5 pixels per point
    // are thirds of a point, which floats do not hold exactly, and layout
    // arithmetic on them could offer a text a hair less than it needs and
    // cut it short. Eighths add and subtract exactly; at whole scales the
    // width is unchanged.
    return std::ceil(points * 8.0f) / 8.0f;
}

float ImGuiTextMetrics::lineHeight(const Font& font) { return std::ceil(font.size * 1.22f); }

}  // namespace orvane::platform::ui
