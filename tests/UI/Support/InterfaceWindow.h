#pragma once
// The real window with the UI layer drawing a view in it, for tests: SDL2
// with an OpenGL context (offscreen through EGL when there is no display),
// the ImGui backend, one frame at a time, each read back as pixels.

#include <memory>
#include <string>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/ImGui/ImGuiSdl2Layer.h"
#include "Platform/Window/Sdl2DesktopServices.h"
#include "Platform/Window/Window.h"

namespace orvane::testing {

/// Whether an X display is there to open a visible window on.
bool hasDisplay();

class InterfaceWindow {
 public:
    /// Opens a 960 × 680 point window (the app's minimum) at `scale` pixels
    /// per point, drawing `body`; see opened() and error().
    explicit InterfaceWindow(platform::ui::ViewHost::Body body, double scale = 1);
    ~InterfaceWindow();
    InterfaceWindow(const InterfaceWindow&) = delete;
    InterfaceWindow& operator=(const InterfaceWindow&) = delete;

    bool opened() const { return layer_ != nullptr; }
    const std::string& error() const { return error_; }

    /// Handles pending events, draws one frame, reads it back, presents it.
    platform::WindowCapture frame();

    platform::Window& window() { return *window_; }
    platform::ui::ImGuiSdl2Layer& layer() { return *layer_; }
    platform::ui::ViewHost& host() { return layer_->host(); }
    platform::MainQueue& queue() { return queue_; }

 private:
    platform::MainQueue queue_;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<platform::Sdl2DesktopServices> desktop_;
    std::unique_ptr<platform::ui::ImGuiSdl2Layer> layer_;
    std::string error_;
};

/// One pixel of a capture, 0…255 per channel.
struct Pixel {
    int r = 0, g = 0, b = 0;
};
Pixel pixelAt(const platform::WindowCapture& capture, int x, int y);

}  // namespace orvane::testing
