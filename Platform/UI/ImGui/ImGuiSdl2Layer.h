#pragma once
// The interface layer of a window: Dear ImGui on its SDL2 platform backend
// and OpenGL3 renderer backend (both from Debian's libimgui-dev), the font
// atlas, and the view host it draws. Each frame: rebuild fonts if asked,
// re-evaluate the views if needed, draw the hosted 3D views, then the
// interface over them.

#include <memory>
#include <string>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/DesktopServices.h"
#include "Platform/UI/ImGui/FrameKeyReleases.h"
#include "Platform/UI/ImGui/ImGuiFontCache.h"
#include "Platform/UI/ImGui/ImGuiViewRenderer.h"
#include "Platform/UI/ViewHost.h"

namespace orvane::platform::ui {

struct ImGuiSdl2LayerConfig {
    void* sdlWindow = nullptr;   // SDL_Window*
    void* glContext = nullptr;   // SDL_GLContext
    const char* glslVersion = "#version 330 core";
    FontFiles fonts;
};

class ImGuiSdl2Layer {
public:
    ImGuiSdl2Layer(ViewHost::Body body, MainQueue& queue, DesktopServices& desktop);
    ~ImGuiSdl2Layer();
    ImGuiSdl2Layer(const ImGuiSdl2Layer&) = delete;
    ImGuiSdl2Layer& operator=(const ImGuiSdl2Layer&) = delete;

    /// Creates the ImGui context and its backends; false with a reason.
    bool start(const ImGuiSdl2LayerConfig& config, std::string& error);

    /// Feeds one native SDL event to ImGui's input layer (a key released in
    /// the frame it went down reaches ImGui after that frame).
    void processNativeEvent(const void* sdlEvent);
    /// Whether ImGui is taking typed text (a text field has focus).
    bool wantsTextInput() const;

    /// One frame into the current framebuffer of `size` points and
    /// `framebuffer` pixels.
    void frame(Size size, Size framebuffer);

    ViewHost& host() { return *host_; }
    ImGuiFontCache& fonts() { return fonts_; }

private:
    ImGuiFontCache fonts_;
    ImGuiTextMetrics metrics_{fonts_};
    std::unique_ptr<ViewHost> host_;
    ImGuiViewRenderer renderer_{fonts_};
    FrameKeyReleases keyReleases_;
    bool started_ = false;
};

}  // namespace orvane::platform::ui
