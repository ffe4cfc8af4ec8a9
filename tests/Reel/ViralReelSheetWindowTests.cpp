// The reel sheet drawn in the real window (offscreen through EGL when there
// is no display) in each of its states: idle, rendering and with a receipt.
// Each frame is also written as a PNG next to the build for a person to see.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Media/ReelSheet/OrvaneViralReelSheet.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Core/MainQueue.h"
#include "tests/UI/Support/InterfaceWindow.h"
#include "tests/Reel/GatedReelExport.h"

namespace platform = orvane::platform;
namespace ui = orvane::platform::ui;
using namespace orvane;
using namespace std::chrono_literals;

namespace {

using orvane::testing::Pixel;

// How many pixels of the rectangle are close to the colour.
int pixelsNear(const platform::WindowCapture& c, ui::Rect r, ui::Color color, int tolerance = 40) {
    // Colour components run from 0 to 1 and are scaled to bytes. A pixel counts when its red,
    // green and blue differences add up to less than the tolerance: with 40, being off by 13 in
    // each channel (39) counts and by 14 (42) does not. Alpha is ignored.
    const Pixel want{static_cast<int>(color.r * 255), static_cast<int>(color.g * 255), static_cast<int>(color.b * 255)};
    int n = 0;
    // The rectangle is clipped to the capture, so an element partly outside the window is judged
    // by its visible part: a left edge at -3 starts at column 0.
    for (int y = std::max(static_cast<int>(r.y), 0); y < static_cast<int>(r.maxY()) && y < c.height; ++y) {
        for (int x = std::max(static_cast<int>(r.x), 0); x < static_cast<int>(r.maxX()) && x < c.width; ++x) {
            const auto* p = &c.rgba[(static_cast<std::size_t>(y) * c.width + x) * 4];
            n += std::abs(p[0] - want.r) + std::abs(p[1] - want.g) + std::abs(p[2] - want.b) < tolerance;
        }
    }
    return n;
}

// Averages each channel over the rectangle with integer division; an empty rectangle gives black.
// Unlike pixelsNear() it does not clip, so the caller must pass a rectangle that lies inside the
// capture.
Pixel meanPixel(const platform::WindowCapture& c, ui::Rect r) {
    long sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.maxY()); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.maxX()); ++x) {
            const auto* p = &c.rgba[(static_cast<std::size_t>(y) * c.width + x) * 4];
            for (int k = 0; k < 3; ++k) sum[k] += p[k];
            ++n;
        }
    }
    if (n == 0) return {0, 0, 0};
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
}

class ReelSheetWindowTest : public ::testing::Test {
 protected:
    void SetUp() override {
        session = std::make_unique<orvane::testing::InterfaceWindow>(
            [this](ui::BuildContext& ctx) { return body(ctx); });
        ASSERT_TRUE(session->opened()) << session->error();
        // A plain pointer into the session, valid only until TearDown() resets it.
        layer = &session->layer();
    }
    void TearDown() override {
        slot.render.reset();  // the render's thread ends before the window goes
        session.reset();
    }

    // The sheet's binding always reads true and ignores writes, so the sheet is up from the first
    // frame and cannot be dismissed. The sheet object is kept under its key between frames, which
    // lets one object pass through idle, rendering and ready.
    ui::Element body(ui::BuildContext& ctx) {
        return ui::spacer()
            .backgroundFill(ui::Fill::of(ui::Color{0.14f, 0.24f, 0.36f, 1}))
            .preferDarkScheme()
            .sheet("reel", {[] { return true; }, [](const bool&) {}}, {ui::SheetDetent::medium, ui::SheetDetent::large},
                   [this, &ctx](ui::SheetContext& sheet) {
                       auto& reel = ctx.object<OrvaneViralReelSheet>("reelSheet", [this] {
                           return std::make_shared<OrvaneViralReelSheet>(
                               "Brightmoor 3D", "1080\u00D71920 60fps Showcase", ui::Color::orange,
                               OrvaneViralReelSheet::SnapshotSource{},
                               [this](OrvaneViralReelSheet::ExportRequest r) { return exporter.start(r); }, sound,
                               slot);
                       });
                       return reel.body(ctx, sheet);
                   });
    }

    // Returns the second of two captures and saves it as a PNG. A failed write is recorded but
    // does not stop the test, which can still judge the pixels in memory.
    platform::WindowCapture frame(const char* name) {
        platform::WindowCapture capture;
        for (int i = 0; i < 2; ++i) {  // fonts and layout settle in the first
            capture = session->frame();
        }
        std::string error;
        EXPECT_TRUE(platform::writePng(capture, std::string(ORVANE_BINARY_DIR) + "/reel_sheet_" + name + ".png", error))
            << error;
        return capture;
    }

    // Returns the first element with this kind and exactly this text, or null. It searches the
    // layers as last built, so call it after frame() to get positions that match the capture.
    const ui::Element* find(ui::ElementKind kind, const std::string& text) {
        const ui::Element* found = nullptr;
        for (const ui::Element* layerRoot : layer->host().layers()) {
            ui::forEachElement(*layerRoot, [&](const ui::Element& e) {
                if (!found && e.kind == kind && e.text == text) found = &e;
            });
        }
        return found;
    }
    // A control's title sits in an element inside it, so each button or share button is searched
    // for the text and the control itself is returned. If several match, the last one visited
    // wins.
    const ui::Element* controlAround(const std::string& text) {
        const ui::Element* control = nullptr;
        for (const ui::Element* layerRoot : layer->host().layers()) {
            ui::forEachElement(*layerRoot, [&](const ui::Element& e) {
                if (e.kind != ui::ElementKind::button && e.kind != ui::ElementKind::shareButton) return;
                ui::forEachElement(e, [&](const ui::Element& inner) {
                    if (inner.text == text) control = &e;
                });
            });
        }
        return control;
    }

    OrvaneSoundFab3Foley sound{&platform::makeNullAudioEngine};
    orvane::testing::GatedExport exporter;
    // Declared before the session, so plain reverse destruction would take the window down first.
    // TearDown() therefore empties the slot explicitly before it resets the session.
    ReelSheetRenderSlot slot;
    std::unique_ptr<orvane::testing::InterfaceWindow> session;
    ui::ImGuiSdl2Layer* layer = nullptr;
};

}  // namespace

TEST_F(ReelSheetWindowTest, EachStateIsDrawnInItsColours) {
    auto idle = frame("idle");
    const ui::Element* film = find(ui::ElementKind::symbol, "film.stack.fill");
    ASSERT_NE(film, nullptr);
    // The symbol's shape covers only part of its frame, so a modest number of matching pixels is
    // enough here.
    EXPECT_GT(pixelsNear(idle, film->frame, ui::Color::orange), 100) << "the header symbol in the accent";
    const ui::Element* render = controlAround(OrvaneViralReelSheet::renderTitle);
    ASSERT_NE(render, nullptr);
    // A filled button needs more than half of its area in the accent, within a tighter tolerance;
    // the title and symbol take up some of the rest. A 300 by 50 button would need over 7500 such
    // pixels.
    EXPECT_GT(pixelsNear(idle, render->frame, ui::Color::orange, 12), render->frame.width * render->frame.height / 2)
        << "the prominent button is filled with the accent";

    // The gated exporter holds the render, so the rendering state cannot end before its frame has
    // been captured.
    layer->host().press(*render);
    auto rendering = frame("rendering");
    const ui::Element* spinnerButton = controlAround(OrvaneViralReelSheet::renderingTitle);
    ASSERT_NE(spinnerButton, nullptr);
    const ui::Element* spinner = nullptr;
    ui::forEachElement(*spinnerButton, [&](const ui::Element& e) {
        if (e.kind == ui::ElementKind::spinner) spinner = &e;
    });
    ASSERT_NE(spinner, nullptr);
    // The disabled button is dimmed; its spinner is drawn darker than it.
    const ui::Rect buttonEdge{spinnerButton->frame.x + 4, spinnerButton->frame.midY(), 4, 1};
    const Pixel fill = meanPixel(rendering, buttonEdge);
    // The target is 60 below the measured fill in each channel, stopping at 0. For a fill of 150,
    // 100, 50 that is 90, 40, 0; the fill itself is then 170 away in total, far beyond the
    // tolerance of 60, so only clearly darker pixels count as spinner.
    const ui::Color darker{std::max(fill.r - 60, 0) / 255.0f, std::max(fill.g - 60, 0) / 255.0f,
                           std::max(fill.b - 60, 0) / 255.0f, 1};
    EXPECT_GT(pixelsNear(rendering, spinner->frame, darker, 60), 5) << "a dark spinner on the button";

    exporter.finish(orvane::testing::receiptOf(831488, 2.4133));
    // Waits for the slot to be empty, not merely for the render to finish: with the sheet open,
    // that is the sign that the sheet has taken the outcome.
    ASSERT_TRUE(session->queue().runUntil([this] { return slot.render == nullptr; }, 30s));
    // The outcome came through the queue and not through a press, so the layer is invalidated
    // before the ready state is captured.
    layer->host().invalidate();
    auto ready = frame("ready");
    const ui::Element* clipReady = find(ui::ElementKind::text, OrvaneViralReelSheet::clipReadyTitle);
    ASSERT_NE(clipReady, nullptr);
    EXPECT_GT(pixelsNear(ready, clipReady->frame, ui::Color::mint), 10) << "CLIP READY in mint";
    const ui::Element* line = find(ui::ElementKind::text, "1080x1920 \u00B7 60 fps HEVC \u00B7 812 KB (2.41s)");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->truncated);
    const ui::Element* share = controlAround(OrvaneViralReelSheet::shareTitle);
    ASSERT_NE(share, nullptr);
    EXPECT_GT(pixelsNear(ready, share->frame, ui::Color::orange, 12), share->frame.width * share->frame.height / 2);
    // The y axis grows downwards, so the share button's lower edge must not lie below that of the
    // sheet.
    EXPECT_LE(share->frame.maxY(), layer->host().sheet()->frame.maxY()) << "the card fits the medium sheet";
}
