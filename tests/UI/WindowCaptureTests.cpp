// The real window: SDL2 with an OpenGL context (offscreen through EGL when
// there is no display), the ImGui backend drawing the root view, and a read
// back of the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Canvas/Canvas.h"
#include "Platform/Ocr/TextRecognizer.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "tests/UI/Support/InterfaceWindow.h"

namespace platform = orvane::platform;
namespace ui = orvane::platform::ui;

namespace {

using orvane::testing::Pixel;
using orvane::testing::pixelAt;

// Whether any pixel of the rectangle is close to the colour.
bool regionHas(const platform::WindowCapture& c, ui::Rect r, Pixel want, int tolerance = 40) {
    // The rectangle is used as capture pixels, with no scaling. Its fractions are cut off, its
    // right and bottom edges are exclusive, and parts beyond the capture's right or bottom are
    // skipped.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.maxY()) && y < c.height; ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.maxX()) && x < c.width; ++x) {
            const Pixel p = pixelAt(c, x, y);
            // The three channel differences are added up, so the tolerance covers all of them
            // together: being off by 10, 10 and 5 gives 25, which passes at 40 but not at 12.
            if (std::abs(p.r - want.r) + std::abs(p.g - want.g) + std::abs(p.b - want.b) < tolerance) return true;
        }
    }
    return false;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The view is made before the session because the session's builder calls it for the tree.
        view = std::make_unique<trailwick::TrailwickRootView>(store);
        session = std::make_unique<orvane::testing::InterfaceWindow>(
            [this](ui::BuildContext& ctx) { return view->body(ctx); });
        // A fatal failure here keeps the test body from running, so no test uses the window and
        // layer pointers while they are still null.
        ASSERT_TRUE(session->opened()) << session->error();
        window = &session->window();
        layer = &session->layer();
    }
    // Closes the window while the view and store that its builder uses still exist.
    void TearDown() override { session.reset(); }

    platform::WindowCapture frame() { return session->frame(); }

    // Declared before the view, which is constructed from it; members are destroyed in reverse
    // order, so the store goes last.
    trailwick::TrailwickStore store;
    std::unique_ptr<trailwick::TrailwickRootView> view;
    std::unique_ptr<orvane::testing::InterfaceWindow> session;
    // Borrowed from the session, like the layer below, and no longer valid once TearDown has reset
    // it.
    platform::Window* window = nullptr;
    ui::ImGuiSdl2Layer* layer = nullptr;
};

}  // namespace

TEST_F(WindowTest, OpensACoreContextOfAtLeast33) {
    const std::string version = window->glVersion();
    EXPECT_TRUE(version == "4.3" || version == "3.3") << version;
}

TEST_F(WindowTest, DrawsThePanelsWithTheirColours) {
    frame();
    const auto capture = frame();  // fonts and layout settled
    ASSERT_EQ(capture.width, window->framebufferWidth());

    auto& host = layer->host();
    const ui::Element* badge = nullptr;
    const ui::Element* bed = nullptr;
    // The pointers lead into the tree of the last frame, so no further frame is drawn before they
    // are used.
    ui::forEachElement(host.root(), [&](const ui::Element& e) {
        if (e.kind == ui::ElementKind::text && e.text == "12.8d Off-Grid") badge = &e;
        // Keeps the first button visited and ignores later ones.
        if (e.kind == ui::ElementKind::button && !bed) bed = &e;
    });
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(bed, nullptr);
    EXPECT_TRUE(regionHas(capture, badge->frame, {255, 214, 10})) << "yellow badge text";
    EXPECT_TRUE(regionHas(capture, bed->frame, {255, 159, 10}, 12)) << "orange active button";
    // The middle of the window shows what lies under the panels.
    const Pixel middle = pixelAt(capture, capture.width / 2, capture.height / 2);
    // The orange of the active button (255, 159, 10) would meet all three conditions, so this
    // fails if a panel in that colour covers the middle.
    EXPECT_FALSE(middle.r > 200 && middle.g > 120 && middle.b < 60);
}

TEST_F(WindowTest, PressingAKeyChangesTheStoreInTheSameFrame) {
    frame();
    ui::KeyPress press;
    press.characters = "1";
    // The key goes straight to the host, so the store has changed before any frame is drawn; the
    // next frame only has to show it.
    EXPECT_EQ(layer->host().key(press), ui::KeyResult::handled);
    EXPECT_EQ(store.waterTankGallons(), 8.0);
    frame();
    bool found = false;
    ui::forEachElement(layer->host().root(), [&](const ui::Element& e) { found = found || e.text == "Water 8g"; });
    EXPECT_TRUE(found);
}

TEST_F(WindowTest, CannotBeMadeSmallerThanTheMinimum) {
    window->resize(500, 400);
    // A frame is run after each resize before the size is read.
    frame();
    EXPECT_GE(window->width(), 960);
    EXPECT_GE(window->height(), 680);
    // A size above the minimum must be taken as asked, which shows that the limit is not a fixed
    // size.
    window->resize(1200, 800);
    frame();
    EXPECT_EQ(window->width(), 1200);
}

namespace {
// The pixels under `r`, enlarged `scale` times (nearest), for the recogniser.
orvane::platform::CanvasImage cropEnlarged(const platform::WindowCapture& c, ui::Rect r, int scale) {
    // Adds a margin of 4 pixels on each side, cut off at the capture's edges: a frame starting at
    // x = 2 is cropped from 0.
    const int x0 = std::max(static_cast<int>(r.x) - 4, 0), y0 = std::max(static_cast<int>(r.y) - 4, 0);
    const int w = std::min(static_cast<int>(r.width) + 8, c.width - x0);
    const int h = std::min(static_cast<int>(r.height) + 8, c.height - y0);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * scale) * h * scale * 4);
    for (int y = 0; y < h * scale; ++y) {
        for (int x = 0; x < w * scale; ++x) {
            // Integer division repeats the source pixels: at scale 4, output columns 0 to 3 read
            // the first source column and 4 to 7 the second.
            const auto* p = &c.rgba[(static_cast<std::size_t>(y0 + y / scale) * c.width + x0 + x / scale) * 4];
            std::copy(p, p + 4, &rgba[(static_cast<std::size_t>(y) * w * scale + x) * 4]);
        }
    }
    return *orvane::platform::CanvasImage::fromRGBA(rgba, w * scale, h * scale, false);
}
}  // namespace

// Figures with monospaced digits read as one number: the face's tabular "1"
// fills its cell instead of floating in it ("1 2.8d").
TEST_F(WindowTest, FiguresWithEvenDigitsReadAsOneNumber) {
    const struct {
        double batteryAh;
        std::string expected;  // the start of the shown text
        std::string read;      // what the recogniser must find (the unit is too small to read reliably)
    } rows[] = {{600, "12.8d", "12.8d"}, {1000, "1000Ah", "1000"}};
    for (const auto& row : rows) {
        store.setBatteryAh(row.batteryAh);
        frame();
        const auto capture = frame();
        const ui::Element* element = nullptr;
        ui::forEachElement(layer->host().root(), [&](const ui::Element& e) {
            // rfind from position 0 can only match at the start, so this is a prefix test.
            if (e.kind == ui::ElementKind::text && e.text.rfind(row.expected, 0) == 0) element = &e;
        });
        ASSERT_NE(element, nullptr) << row.expected;
        orvane::platform::TextRecognitionOptions options;
        options.minimumTextHeight = 0;
        const auto result = orvane::platform::sharedTextRecognizer().recognize(cropEnlarged(capture, element->frame, 4),
                                                                              options);
        ASSERT_TRUE(result.succeeded()) << result.error;
        std::string read;
        // Lines are joined without a separator, so a figure split into "12" and ".8d" still
        // matches, while a space inside a line, as in "1 2.8d", does not.
        for (const auto& line : result.lines) read += line.text;
        EXPECT_NE(read.find(row.read), std::string::npos) << row.expected << " read as \"" << read << "\"";
    }
}
