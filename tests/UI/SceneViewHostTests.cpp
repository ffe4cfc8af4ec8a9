// The renderer's 3D view hosted under the interface in a real window: the
// scene is drawn beneath the panels, its blurred frame backs the material
// panels, and pointer events reach its camera control.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/ImGui/ImGuiSdl2Layer.h"
#include "Platform/UI/Render/SceneViewHost.h"
#include "Platform/Window/Sdl2DesktopServices.h"
#include "Platform/Window/Window.h"
#include "tests/Render/RenderTestScenes.h"

namespace platform = orvane::platform;
namespace ui = orvane::platform::ui;
using ui::items;

namespace {

// The channels are widened to int so the expectations compare plain numbers, and alpha is dropped.
struct Rgb {
    int r, g, b;
};

// Pixels lie row by row from the top, four elements apiece. In a capture 960 wide, (20, 660)
// starts at (660 × 960 + 20) × 4 = 2534480. The cast makes the whole product a size_t, and x and y
// must lie inside the capture because nothing here checks them.
Rgb pixel(const platform::WindowCapture& c, int x, int y) {
    const auto* p = &c.rgba[(static_cast<std::size_t>(y) * c.width + x) * 4];
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST(SceneViewHost, SceneDrawsUnderTranslucentPanels) {
    platform::WindowConfig config;
    config.width = 960;
    config.height = 680;
    const char* display = std::getenv("DISPLAY");
    // An unset DISPLAY and an empty one both mean offscreen; the null test has to come before the
    // dereference.
    config.offscreen = !(display && *display);
    std::string error;
    auto window = platform::Window::open(config, error);
    ASSERT_TRUE(window) << error;

    platform::SceneView view;
    view.rendersContinuously = true;
    view.allowsCameraControl = true;
    view.scene = std::make_shared<platform::Scene>();
    view.scene->backgroundColor = {0.1f, 0.6f, 0.2f, 1};  // green where the scene is empty
    // The box sits at the origin in front of this camera, so it covers the middle of the capture,
    // where red is sampled below.
    view.pointOfView = platform::testing::addCamera(*view.scene, {0, 0, 5}, {0, 0, 0});
    platform::testing::addLight(*view.scene, platform::LightType::ambient, 1000, {0, 0, 0});
    platform::testing::addBox(*view.scene, {1, 1, 1}, {0, 0, 0}, {0.9f, 0.1f, 0.1f, 1});

    double t = 0;
    // Time moves on by 1/60 s per call, so the scene's clock depends on how often it is read and
    // not on how fast the machine runs.
    ui::SceneViewHost host(view, [&t] { return t += 1.0 / 60; });
    int updates = 0;
    host.onUpdate = [&updates] { ++updates; };

    // Locals are destroyed in reverse order: the layer goes before the desktop services and the
    // queue it was given, and the window with its GL context goes after them.
    platform::MainQueue queue;
    platform::Sdl2DesktopServices desktop(*window, queue.link());
    // The hosted scene comes first in the stack, so the panel is painted over it. The spacer
    // pushes the panel to the top edge and leaves the scene's centre uncovered.
    ui::ImGuiSdl2Layer layer(
        [&host](ui::BuildContext&) {
            return ui::zstack(ui::Alignment::center(),
                              items(ui::hosted3D(host),
                                    ui::vstack(0, ui::HorizontalAlignment::center,
                                               items(ui::text("Panel")
                                                         .frameFixed(300, 80)
                                                         .backgroundFill(ui::Fill::of(ui::Material::ultraThin),
                                                                         ui::Shape::roundedRectangle(16)),
                                                     ui::spacer()))));
        },
        queue, desktop);
    ui::ImGuiSdl2LayerConfig lc;
    lc.sdlWindow = window->nativeWindow();
    lc.glContext = window->nativeContext();
    ASSERT_TRUE(layer.start(lc, error)) << error;

    platform::WindowCapture capture;
    // Each pass overwrites the capture, so the checks below look at the third frame. It is read
    // before present() because a back buffer's contents are undefined after a swap.
    for (int i = 0; i < 3; ++i) {
        layer.frame({960, 680}, {static_cast<float>(window->framebufferWidth()),
                                 static_cast<float>(window->framebufferHeight())});
        capture = window->capture();
        window->present();
    }
    ASSERT_TRUE(host.drewLastFrame());
    EXPECT_GE(updates, 1);
    EXPECT_NE(host.backdrop().glTexture, 0u) << "the blurred frame backs the panels";

    const Rgb centre = pixel(capture, capture.width / 2, capture.height / 2);
    EXPECT_GT(centre.r, 100) << "the red box is drawn under the interface";
    // Near the bottom left, clear of both the box and the panel.
    const Rgb corner = pixel(capture, 20, capture.height - 20);
    EXPECT_GT(corner.g, corner.r) << "the green background around it";
    // The panel is translucent: the green scene shows through, darkened.
    const Rgb panel = pixel(capture, capture.width / 2 - 140, 20);
    // In a capture 960 wide the sample is at x = 340, ten pixels inside a 300 wide centred panel
    // that begins at 330. Row 20 is below the 16 point corner rounding, and the label in the
    // middle is well away.
    EXPECT_GT(panel.g, panel.r);
    EXPECT_LT(panel.g, corner.g);

    // A drag over the scene orbits the camera.
    const auto before = view.cameraControl().isDragging();
    // The point is in window coordinates, below the panel and over the scene.
    host.pointer({ui::PointerEvent::Kind::down, {480, 400}, 0});
    EXPECT_NE(view.cameraControl().isDragging(), before);
    host.pointer({ui::PointerEvent::Kind::up, {480, 400}, 0});
}

TEST(SceneViewHost, AHandlerOfferedThePointerFirstCanKeepItFromTheCamera) {
    platform::WindowConfig config;
    const char* display = std::getenv("DISPLAY");
    config.offscreen = !(display && *display);
    std::string error;
    auto window = platform::Window::open(config, error);  // the GL context the view draws in
    ASSERT_TRUE(window) << error;
    platform::SceneView view;
    view.allowsCameraControl = true;
    view.scene = std::make_shared<platform::Scene>();
    view.pointOfView = platform::testing::addCamera(*view.scene, {0, 0, 5}, {0, 0, 0});
    // The clock stands still; this test feeds the host directly and draws no frames.
    ui::SceneViewHost host(view, [] { return 0.0; });
    // Laid out at (100, 50), 400 × 300 points, in a window of 960 × 680 points
    // drawn at two pixels per point.
    host.prepare({100, 50, 400, 300}, {960, 680}, {1920, 1360});

    // The handler captures this by reference, so changing it later switches the same handler from
    // taking events to passing them on.
    bool take = true;
    std::vector<std::pair<orvane::Float2, orvane::Float2>> offered;
    host.onPointer = [&](const ui::PointerEvent&, orvane::Float2 pixel, orvane::Float2 size) {
        offered.emplace_back(pixel, size);
        return take;
    };
    host.pointer({ui::PointerEvent::Kind::down, {300, 200}, 0});
    EXPECT_FALSE(view.cameraControl().isDragging()) << "taken: the camera does not start an orbit";
    host.pointer({ui::PointerEvent::Kind::up, {300, 200}, 0});
    // Both the press and the release are offered, even though the handler took the press.
    ASSERT_EQ(offered.size(), 2u);
    // The view's origin comes off first, then the scale applies: (300 − 100, 200 − 50) = (200,
    // 150) points, times two is (400, 300). The size goes the same way, from 400 × 300 to 800 ×
    // 600.
    EXPECT_EQ(offered[0].first, (orvane::Float2{400, 300})) << "in the view's own pixels";
    EXPECT_EQ(offered[0].second, (orvane::Float2{800, 600}));

    take = false;
    host.pointer({ui::PointerEvent::Kind::down, {300, 200}, 0});
    EXPECT_TRUE(view.cameraControl().isDragging()) << "left: the camera orbits as before";
    host.pointer({ui::PointerEvent::Kind::up, {300, 200}, 0});

    std::vector<ui::SceneDrag> drags;
    host.onDrag = [&](const ui::SceneDrag& d, orvane::Float2, orvane::Float2) { drags.push_back(d); };
    // The drop bypasses the pointer handler and reaches onDrag with its payload unchanged.
    host.drag({ui::SceneDrag::Kind::drop, "fridge", {300, 200}});
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].payload, "fridge");
    host.hoverText = [] { return std::string("Fridge"); };
    EXPECT_EQ(host.hoverLabel(), "Fridge");
}
