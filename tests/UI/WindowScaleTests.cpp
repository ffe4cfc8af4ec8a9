// The window on a scaled screen: the same interface in points, drawn with
// more pixels per point. Captures at scale 1 and 2 are read back by text
// recognition: the same texts, twice as tall in pixels.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Canvas/Canvas.h"
#include "Platform/Ocr/TextRecognizer.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "tests/UI/Support/InterfaceWindow.h"

namespace platform = orvane::platform;
namespace ui = orvane::platform::ui;

namespace {

// One capture of the root view's window at a scale, with the texts the
// views placed and where, in points.
struct ScaledCapture {
    platform::WindowCapture pixels;
    int widthPoints = 0, heightPoints = 0;
    double scale = 0;
    std::map<std::string, ui::Rect> texts;
    float bodyFontPixels = 0;  // the size the body font's glyphs were rasterised at
};

ScaledCapture captureAt(double scale) {
    ScaledCapture out;
    trailwick::TrailwickStore store;
    trailwick::TrailwickRootView view(store);
    orvane::testing::InterfaceWindow session([&view](ui::BuildContext& ctx) { return view.body(ctx); }, scale);
    EXPECT_TRUE(session.opened()) << session.error();
    if (!session.opened()) return out;
    for (int frame = 0; frame < 3; ++frame) out.pixels = session.frame();  // fonts and layout settle
    if (ImFont* body = session.layer().fonts().textFont(ui::Font::body())) out.bodyFontPixels = body->FontSize;
    ui::forEachElement(session.host().root(), [&](const ui::Element& e) {
        if (e.kind == ui::ElementKind::text && !e.text.empty()) out.texts[e.text] = e.frame;
    });
    out.widthPoints = session.window().width();
    out.heightPoints = session.window().height();
    out.scale = session.window().scale();
    return out;
}

// The pixels of a text's frame (in points), with a margin, as the recogniser
// takes them.
platform::CanvasImage crop(const ScaledCapture& c, ui::Rect points) {
    const double s = c.scale;
    const int x0 = std::max(static_cast<int>((points.x - 3) * s), 0);
    const int y0 = std::max(static_cast<int>((points.y - 6) * s), 0);
    const int x1 = std::min(static_cast<int>(std::ceil((points.maxX() + 3) * s)), c.pixels.width);
    const int y1 = std::min(static_cast<int>(std::ceil((points.maxY() + 6) * s)), c.pixels.height);
    std::vector<std::uint8_t> rgba;
    for (int y = y0; y < y1; ++y) {
        const auto* row = &c.pixels.rgba[(static_cast<std::size_t>(y) * c.pixels.width + x0) * 4];
        rgba.insert(rgba.end(), row, row + static_cast<std::size_t>(x1 - x0) * 4);
    }
    return *platform::CanvasImage::fromRGBA(rgba, x1 - x0, y1 - y0, false);
}

struct Reading {
    std::string text;
    double heightPixels = 0;  // of the line's box
};

Reading read(const ScaledCapture& c, ui::Rect points) {
    const platform::CanvasImage image = crop(c, points);
    platform::TextRecognitionOptions options;
    options.minimumTextHeight = 0;
    const auto result = platform::sharedTextRecognizer().recognize(image, options);
    EXPECT_TRUE(result.succeeded()) << result.error;
    Reading reading;
    for (const auto& line : result.lines) {
        reading.text += (reading.text.empty() ? "" : " ") + line.text;
        reading.heightPixels = std::max(reading.heightPixels, line.boundingBox.height * image.height());
    }
    return reading;
}

// The recogniser reads a middle dot as a hyphen and is loose about spaces
// around punctuation; neither says anything about the scale.
std::string comparable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\u00B7") == 0) {
            out += '-';
            ++i;
        } else if (text[i] != ' ') {
            out += text[i];
        }
    }
    return out;
}

class WindowScale : public ::testing::Test {
 protected:
    static void SetUpTestSuite() {
        one_ = new ScaledCapture(captureAt(1));
        two_ = new ScaledCapture(captureAt(2));
    }
    static void TearDownTestSuite() {
        delete one_;
        delete two_;
    }
    static ScaledCapture* one_;
    static ScaledCapture* two_;
};
ScaledCapture* WindowScale::one_ = nullptr;
ScaledCapture* WindowScale::two_ = nullptr;

}  // namespace

TEST_F(WindowScale, SameSizeInPointsTwiceThePixels) {
    EXPECT_EQ(one_->scale, 1);
    EXPECT_EQ(two_->scale, 2);
    EXPECT_EQ(two_->widthPoints, one_->widthPoints);
    EXPECT_EQ(two_->heightPoints, one_->heightPoints);
    EXPECT_EQ(one_->pixels.width, 960);
    EXPECT_EQ(one_->pixels.height, 680);
    EXPECT_EQ(two_->pixels.width, 1920);
    EXPECT_EQ(two_->pixels.height, 1360);
    // Glyphs are rasterised at the size they take on screen, not stretched.
    EXPECT_EQ(one_->bodyFontPixels, ui::Font::body().size);
    EXPECT_EQ(two_->bodyFontPixels, 2 * ui::Font::body().size);
    // The views are laid out in points: every text is where it was.
    ASSERT_FALSE(one_->texts.empty());
    for (const auto& [text, frame] : one_->texts) {
        ASSERT_TRUE(two_->texts.count(text)) << text;
        const ui::Rect& scaled = two_->texts.at(text);
        EXPECT_NEAR(scaled.x, frame.x, 2) << text;
        EXPECT_NEAR(scaled.y, frame.y, 0.5) << text;
        EXPECT_NEAR(scaled.height, frame.height, 0.5) << text;
    }
}

// Every text of the interface reads back at scale 2. The larger ones read
// at scale 1 too, the same, and their lines are twice as many pixels tall.
TEST_F(WindowScale, TextReadsTheSameAndIsTwiceAsTall) {
    ASSERT_GE(two_->texts.size(), 10u);
    for (const auto& [text, frame] : two_->texts) {
        EXPECT_EQ(comparable(read(*two_, frame).text), comparable(text)) << text;
    }
    const char* const readAtBoth[] = {"Trailwick 3D", "Axle 46/54 \u00B7 502 kg Build \u00B7 488W MPPT",
                                      "12.8d Off-Grid", "Murphy Bed", "Clear Sky"};
    for (const char* text : readAtBoth) {
        ASSERT_TRUE(one_->texts.count(text)) << text;
        const Reading small = read(*one_, one_->texts.at(text));
        const Reading large = read(*two_, two_->texts.at(text));
        EXPECT_EQ(comparable(small.text), comparable(text));
        EXPECT_EQ(comparable(large.text), comparable(small.text));
        ASSERT_GT(small.heightPixels, 0) << text;
        EXPECT_NEAR(large.heightPixels / small.heightPixels, 2.0, 0.2)
            << text << ": " << small.heightPixels << " px at scale 1, " << large.heightPixels << " px at scale 2";
    }
}

// Pointer positions come in points at any scale, to the app and to ImGui.
TEST(WindowScalePointer, PositionsAreInPoints) {
    trailwick::TrailwickStore store;
    trailwick::TrailwickRootView view(store);
    orvane::testing::InterfaceWindow session([&view](ui::BuildContext& ctx) { return view.body(ctx); }, 2);
    ASSERT_TRUE(session.opened()) << session.error();
    platform::Window* window = &session.window();
    ui::ImGuiSdl2Layer& layer = session.layer();
    const auto frame = [&] {
        layer.frame({static_cast<float>(window->width()), static_cast<float>(window->height())},
                    {static_cast<float>(window->framebufferWidth()), static_cast<float>(window->framebufferHeight())});
    };
    frame();

    // Where SDL's window units put the pointer: 400, 300 units at 2 pixels
    // per point. An X server may first say where the pointer was when the
    // window appeared; the last move is the warp's.
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window->nativeWindow()), 400, 300);
    std::optional<ui::Point> moved;
    for (int attempt = 0; attempt < 50 && !(moved && moved->x == 200); ++attempt) {
        if (attempt > 0) SDL_Delay(10);
        for (const auto& e : window->poll([&layer](const void* native) { layer.processNativeEvent(native); })) {
            if (e.kind == platform::WindowEvent::Kind::pointerMove) moved = ui::Point{e.x, e.y};
        }
    }
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(moved->x, 200);
    EXPECT_FLOAT_EQ(moved->y, 150);
    // The app hands the window's pointer events to the layer as they come.
    ui::PointerEvent move;
    move.position = *moved;
    layer.pointer(move);
    frame();
    EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.x, 200);
    EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.y, 150);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, 960);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplayFramebufferScale.x, 2);
}
