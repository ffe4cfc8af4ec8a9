#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "Platform/UI/ImGui/ImGuiFontCache.h"

namespace ui = orvane::platform::ui;

namespace {
// An ImGui context of its own: the atlas is built on the CPU, no window needed.
struct FontCacheTest : ::testing::Test {
    FontCacheTest() { ImGui::CreateContext(); }
    ~FontCacheTest() override { ImGui::DestroyContext(); }

    ImFont* built(ui::ImGuiFontCache& cache, const ui::Font& font) {
        cache.request(font);
        cache.rebuildIfNeeded();
        return cache.textFont(font);
    }
};
}  // namespace

// "12.8" must read as one number: with monospaced digits every figure takes
// the same advance, and the blank after the "1" (the face's footed tabular
// one) is within a pixel of the blank between other figures. A narrow "1"
// centred in a wide common cell left "1 2.8" at the badge's size.
TEST_F(FontCacheTest, MonospacedDigitsShareOneAdvanceWithoutAGapAfterTheOne) {
    ui::ImGuiFontCache cache;
    ImFont* font = built(cache, ui::Font::caption().bold().monospacedDigit());
    ASSERT_NE(font, nullptr);
    const ImFontGlyph* glyph[10];
    for (int d = 0; d < 10; ++d) {
        glyph[d] = font->FindGlyphNoFallback(static_cast<ImWchar>('0' + d));
        ASSERT_NE(glyph[d], nullptr) << d;
        EXPECT_FLOAT_EQ(glyph[d]->AdvanceX, glyph[0]->AdvanceX) << d;
    }
    // Blank pixels between the ink of `a` and the ink of `b` set side by side.
    const auto blank = [&](int a, int b) { return glyph[a]->AdvanceX - glyph[a]->X1 + glyph[b]->X0; };
    EXPECT_LE(blank(1, 2), blank(2, 8) + 1.0f);
}

TEST_F(FontCacheTest, TheRoundedDesignUsesTheRoundedFaceAndInterWithoutIt) {
    const ui::Font title = ui::Font::system(19, ui::FontWeight::bold, ui::FontDesign::rounded);
    {
        ui::ImGuiFontCache cache;
        EXPECT_NE(std::string(built(cache, title)->GetDebugName()).find("Quicksand-Bold"), std::string::npos);
    }
    ui::FontFiles withoutRounded;
    withoutRounded.roundedDirectory = "/nonexistent";
    ui::ImGuiFontCache cache(withoutRounded);
    EXPECT_NE(std::string(built(cache, title)->GetDebugName()).find("Inter-Bold"), std::string::npos);
}
