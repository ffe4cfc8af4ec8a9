// Fonts in the window's interface layer: the atlas holds only the fonts
// asked for, so a text in a font not built yet (the first frame's, or a
// sheet's opened later) must still be drawn in its own glyphs in the very
// frame it first appears, never in a stand-in that the next frame replaces.
// Runs offscreen when there is no display.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/UI/Element.h"
#include "tests/UI/Support/InterfaceWindow.h"

namespace platform = orvane::platform;
namespace ui = orvane::platform::ui;
using ui::items;

namespace {

class LayerFontTest : public ::testing::Test {
 protected:
    void SetUp() override {
        session = std::make_unique<orvane::testing::InterfaceWindow>([this](ui::BuildContext&) {
            if (!late) return ui::vstack(12, ui::HorizontalAlignment::center, items(ui::text("Trailwick at rest")));
            return ui::vstack(12, ui::HorizontalAlignment::center,
                              items(ui::text("Trailwick at rest"),
                                    ui::text("Sheet 42").withFont(ui::Font::system(41, ui::FontWeight::heavy))));
        });
        ASSERT_TRUE(session->opened()) << session->error();
    }
    void TearDown() override { session.reset(); }

    // Pixels that differ between two captures of the same size.
    static int differingPixels(const platform::WindowCapture& a, const platform::WindowCapture& b) {
        int count = 0;
        for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
            if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ++count;
        }
        return count;
    }

    // Pixels of the text's frame unlike the frame's corner (the ink).
    int inkOf(const platform::WindowCapture& c, const std::string& text) {
        const ui::Element* found = nullptr;
        ui::forEachElement(session->host().root(), [&](const ui::Element& e) {
            if (e.kind == ui::ElementKind::text && e.text == text) found = &e;
        });
        if (!found) return 0;
        const ui::Rect r = found->frame;
        const auto corner = orvane::testing::pixelAt(c, static_cast<int>(r.x), static_cast<int>(r.y));
        int ink = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.maxY()) && y < c.height; ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.maxX()) && x < c.width; ++x) {
                const auto p = orvane::testing::pixelAt(c, x, y);
                if (std::abs(p.r - corner.r) + std::abs(p.g - corner.g) + std::abs(p.b - corner.b) > 60) ++ink;
            }
        }
        return ink;
    }

    bool late = false;
    std::unique_ptr<orvane::testing::InterfaceWindow> session;
};

}  // namespace

TEST_F(LayerFontTest, TheFirstFrameIsAlreadyDrawnInItsOwnFonts) {
    const auto first = session->frame();
    session->frame();
    const auto settled = session->frame();
    EXPECT_GT(inkOf(settled, "Trailwick at rest"), 50);
    EXPECT_EQ(differingPixels(first, settled), 0);
}

TEST_F(LayerFontTest, ATextInAFontFirstAskedForLaterShowsItsOwnGlyphsInItsFirstFrame) {
    for (int i = 0; i < 3; ++i) session->frame();
    late = true;
    session->host().invalidate();
    const auto shown = session->frame();
    session->frame();
    const auto settled = session->frame();
    EXPECT_GT(inkOf(settled, "Sheet 42"), 200);
    EXPECT_EQ(differingPixels(shown, settled), 0);
}
