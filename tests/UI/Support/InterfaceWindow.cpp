/*
 * Opens a window with a GL context, starts the interface layer in it and returns drawn frames as
 * pixels. The constructor fills window_, desktop_ and layer_ in that order, since each needs the
 * one before. layer_ is set only after a successful start, so a test checks opened() before
 * calling frame(), which uses the pointers unchecked.
 */
#include "tests/UI/Support/InterfaceWindow.h"

#include <cstdlib>

namespace orvane::testing {

namespace ui = platform::ui;

bool hasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

InterfaceWindow::InterfaceWindow(ui::ViewHost::Body body, double scale) {
    platform::WindowConfig config;
    config.title = "Trailwick 3D";
    config.width = 960;
    config.height = 680;
    config.minimumWidth = 960;
    config.minimumHeight = 680;
    config.offscreen = !hasDisplay();
    config.scale = scale;
    window_ = platform::Window::open(config, error_);
    if (!window_) return;
    desktop_ = std::make_unique<platform::Sdl2DesktopServices>(*window_, queue_.link());
    auto layer = std::make_unique<ui::ImGuiSdl2Layer>(std::move(body), queue_, *desktop_);
    ui::ImGuiSdl2LayerConfig lc;
    lc.sdlWindow = window_->nativeWindow();
    lc.glContext = window_->nativeContext();
    // If the start fails, the local layer is destroyed here while window_ is still open, and
    // error_ is left for the caller.
    if (layer->start(lc, error_)) layer_ = std::move(layer);
}

// The layer's GL objects go while the window's context is still there.
InterfaceWindow::~InterfaceWindow() {
    layer_.reset();
    window_.reset();
}

platform::WindowCapture InterfaceWindow::frame() {
    // Events go first, so this frame already shows their effect.
    window_->poll([this](const void* e) { layer_->processNativeEvent(e); });
    // Points, then pixels: at scale 2, 960 × 680 and 1920 × 1360.
    layer_->frame({static_cast<float>(window_->width()), static_cast<float>(window_->height())},
                  {static_cast<float>(window_->framebufferWidth()), static_cast<float>(window_->framebufferHeight())});
    auto capture = window_->capture();
    window_->present();
    return capture;
}

Pixel pixelAt(const platform::WindowCapture& capture, int x, int y) {
    const auto* p = &capture.rgba[(static_cast<std::size_t>(y) * capture.width + x) * 4];
    return {p[0], p[1], p[2]};
}

}  // namespace orvane::testing
