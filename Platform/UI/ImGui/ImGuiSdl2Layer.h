#pragma once
// The interface layer of a window: Dear ImGui on its SDL2 platform backend
// and OpenGL3 renderer backend (both from Debian's libimgui-dev), the font
// atlas, and the view host it draws. Each frame: rebuild fonts if asked,
// re-evaluate the views if needed, bring the hosted 3D views up to date,
// and when anything on screen changed draw them with the interface over
// them.
//
// Pointer input does not wait for the frame. This ImGui sees one mouse
// state per frame, so a click or drag faster than the frame rate would be
// lost; instead each press, each release and each move of a held button
// runs an interaction pass of its own (an ImGui frame that is not drawn)
// with the pointer where that event put it, in the order they happened.
// While a text field has the keyboard, each key event and each typed text
// runs one too, in its place among the pointer events.
//
// A press on a drag source (Element::dragSource) that moves a few points is
// a drag: the element is let go unpressed, and the 3D view under the
// pointer hears of the drag until the button is released.

#include <SDL2/SDL.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DesktopServices.h"
#include "Platform/UI/ImGui/DrawDataSnapshot.h"
#include "Platform/UI/ImGui/FrameKeyReleases.h"
#include "Platform/UI/ImGui/ImGuiFontCache.h"
#include "Platform/UI/ImGui/ImGuiViewRenderer.h"
#include "Platform/UI/SceneHost.h"
#include "Platform/UI/ViewHost.h"

struct ImDrawData;

namespace orvane::platform::ui {

struct ImGuiSdl2LayerConfig {
    void* sdlWindow = nullptr;  // SDL_Window*
    void* glContext = nullptr;  // SDL_GLContext
    const char* glslVersion = "#version 330 core";
    FontFiles fonts;
    /// What the window shows where no view paints: the framebuffer is
    /// cleared to it before each frame is drawn.
    Color backdrop = Color::black;
};

class ImGuiSdl2Layer {
 public:
    ImGuiSdl2Layer(ViewHost::Body body, MainQueue& queue, DesktopServices& desktop);
    ~ImGuiSdl2Layer();
    ImGuiSdl2Layer(const ImGuiSdl2Layer&) = delete;
    ImGuiSdl2Layer& operator=(const ImGuiSdl2Layer&) = delete;

    /// Creates the ImGui context and its backends; false with a reason.
    bool start(const ImGuiSdl2LayerConfig& config, std::string& error);

    /// Feeds one native SDL event to ImGui's input layer: window changes at
    /// once; keys and typed text are held for key(). Mouse events are left
    /// out; they come through pointer().
    void processNativeEvent(const void* sdlEvent);
    /// The window's next key press (`down`) or release, in its place among
    /// the pointer events: hands ImGui the held events up to it (with the
    /// text it typed). A key released in the frame it went down reaches
    /// ImGui after that frame, unless a text field has the keyboard.
    void key(bool down);
    /// Hands ImGui every key event still held (frame() does it first).
    void flushKeys();

    /// The window's size ahead of its events, so that they hit the layout
    /// the user sees (frame() sets it too).
    void setSize(Size size);
    /// One pointer event, window-relative, in the order the window gave
    /// them. What the interface does not take goes to the hosted 3D view
    /// under the pointer; a drag that began there stays with it until its
    /// buttons are released.
    void pointer(const PointerEvent& event);
    /// Whether ImGui is taking typed text (a text field is being edited).
    bool wantsTextInput() const;

    /// One frame of `size` points and `framebuffer` pixels into the current
    /// framebuffer. The views are evaluated and the 3D views brought up to
    /// date every time; with `onlyIfChanged` the framebuffer is drawn only
    /// when something on screen changed since the frame last drawn. True
    /// when it was drawn: only then is there anything to present.
    bool frame(Size size, Size framebuffer, bool onlyIfChanged = false);
    /// Whether the interface is still and will stay so until an event
    /// comes: the last frame changed nothing on screen, and no transition,
    /// re-evaluation, tooltip or blinking caret is under way.
    bool atRest() const;
    /// Whether the pointer is over the window as its events last said (the
    /// move that leaves it may put it outside, or nowhere).
    bool pointerInWindow() const;

    ViewHost& host() { return *host_; }
    const ViewHost& host() const { return *host_; }
    ImGuiFontCache& fonts() { return fonts_; }

 private:
    /// One ImGui frame with the current pointer state, not drawn.
    void interactionPass();
    /// Hands ImGui one held key or text event.
    void deliverKey(const SDL_Event& event);
    /// Builds the fonts asked for since the last build, with their texture;
    /// the views are then measured again. False when there was none.
    bool rebuildFonts();
    /// The ImGui frame of the interface, ready to draw.
    ImDrawData* interfacePass(Size size, Size framebuffer, const BackdropTexture& backdrop);
    /// Hands ImGui the pointer as this layer tracks it.
    void feedMouse();
    SceneHost* sceneAt(Point p) const;
    /// A press on a drag source has moved far enough: the drag begins.
    void startSourceDrag(const PointerEvent& event);
    void continueSourceDrag(const PointerEvent& event);

    /// A press on a drag source moves this far before it is a drag.
    static constexpr float kDragStartPoints = 4;

    ImGuiFontCache fonts_;
    ImGuiTextMetrics metrics_{fonts_};
    std::unique_ptr<ViewHost> host_;
    ImGuiViewRenderer renderer_{fonts_};
    FrameKeyReleases keyReleases_;
    // Key and text events not yet handed to ImGui, in order.
    std::deque<SDL_Event> pendingKeys_;
    bool started_ = false;
    // The views have been laid out once, so fonts have been asked for.
    bool fontsAskedFor_ = false;
    // The backend has made its font texture (at the first interface pass).
    bool fontsOnGpu_ = false;
    // The rest of the known fonts have been asked for (after the first frame).
    bool warmed_ = false;
    // The evaluation of the views whose symbols have asked for their fonts.
    std::size_t symbolsSeen_ = 0;

    // The pointer as ImGui is told of it.
    Point mousePosition_{-1e6f, -1e6f};
    // The pointer has left the window and not come back: moves are SDL's
    // last one at the edge.
    bool pointerLeft_ = false;
    bool mouseDown_[3] = {false, false, false};
    float wheel_ = 0;
    // A drag on the 3D view: the buttons held since it began there.
    SceneHost* sceneDrag_ = nullptr;
    unsigned sceneButtons_ = 0;
    // The left button went down on a drag source and has not moved off yet.
    struct PressedSource {
        std::string payload;
        Point at;
    };
    std::optional<PressedSource> pressedSource_;
    // A drag from a drag source: its payload, the 3D view it is over and
    // the one it was last over (told of the cancel).
    struct SourceDrag {
        std::string payload;
        SceneHost* over = nullptr;
        SceneHost* told = nullptr;
    };
    std::optional<SourceDrag> sourceDrag_;
    BackdropTexture backdrop_;
    Color backdropColor_;  // what the framebuffer is cleared to
    // What the framebuffer shows now.
    DrawDataSnapshot drawList_;
    Size drawnSize_, drawnFramebuffer_;
    bool lastFrameDrawn_ = true;
};

}  // namespace orvane::platform::ui
