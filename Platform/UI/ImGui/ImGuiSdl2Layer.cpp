#include "Platform/UI/ImGui/ImGuiSdl2Layer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace orvane::platform::ui {

namespace {
// Longer than any key is held: ImGui never repeats a key by itself.
constexpr float kNoRepeatSeconds = 1e9f;

// Every font the app's windows are known to use, asked for once the first
// frame is on screen and built at the next: opening a sheet then needs no
// rebuild. (The first frame builds only the fonts it shows.)
void warmFonts(ImGuiFontCache& fonts) {
    const Font styles[] = {Font::caption(), Font::caption2(), Font::subheadline(),
                           Font::body(),    Font::headline(), Font::title3()};
    for (Font f : styles) {
        for (FontWeight w : {FontWeight::regular, FontWeight::semibold, FontWeight::bold}) {
            fonts.request(f.weighted(w));
            fonts.request(f.weighted(w).monospacedDigit());
        }
    }
    fonts.request(Font::system(19, FontWeight::bold, FontDesign::rounded));
    fonts.request(Font::system(9, FontWeight::bold));
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- Scaled screens -----------------------------------------------------------
// The views are laid out in points and ImGui works in the same points; the
// framebuffer has more pixels per point on a scaled screen. The SDL backend
// measures the window in SDL's window units, which need not be points: this
// puts ImGui back in points after the backend's frame start. (The pointer
// comes from the window's events, already in points.)
void usePoints(Size size, Size framebuffer) {
    if (size.width <= 0 || size.height <= 0) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(size.width, size.height);
    io.DisplayFramebufferScale = ImVec2(framebuffer.width / size.width, framebuffer.height / size.height);
}

float pixelsPerPoint(Size size, Size framebuffer) {
    return size.width > 0 && framebuffer.width > 0 ? framebuffer.width / size.width : 1.0f;
}
// ------------------------------------------------------------------------------

}  // namespace

ImGuiSdl2Layer::ImGuiSdl2Layer(ViewHost::Body body, MainQueue& queue, DesktopServices& desktop)
    : host_(std::make_unique<ViewHost>(std::move(body), metrics_, queue, steadySeconds, desktop)) {}

ImGuiSdl2Layer::~ImGuiSdl2Layer() {
    if (!started_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ImGuiSdl2Layer::start(const ImGuiSdl2LayerConfig& config, std::string& error) {
    std::string missing;
    if (!fonts_.filesPresent(missing)) {
        error = "font file missing: " + missing;
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no layout file: the views place everything
    // A held key repeats as the desktop repeats it (SDL's repeated key-down
    // events, see deliverKey), never by ImGui's own frame clock: one slow
    // frame while a BackSpace is down would otherwise delete twice.
    io.KeyRepeatDelay = kNoRepeatSeconds;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(config.sdlWindow), config.glContext)) {
        error = "the ImGui SDL2 backend did not start";
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init(config.glslVersion)) {
        error = "the ImGui OpenGL3 backend did not start";
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
    backdropColor_ = config.backdrop;
    started_ = true;
    return true;
}

namespace {
// The backend reads the modifiers SDL holds now, which are those of the last
// event SDL queued, not of this one: by the time a quick Ctrl+V is handled
// Ctrl may already be up. The event's own modifiers are the ones that count.
void applyModifiers(std::uint16_t modifiers) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = (modifiers & KMOD_CTRL) != 0;
    io.KeyShift = (modifiers & KMOD_SHIFT) != 0;
    io.KeyAlt = (modifiers & KMOD_ALT) != 0;
    io.KeySuper = (modifiers & KMOD_GUI) != 0;
}

void processKey(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    applyModifiers(event.key.keysym.mod);
}
}  // namespace

void ImGuiSdl2Layer::processNativeEvent(const void* sdlEvent) {
    if (!started_) return;
    const auto& event = *static_cast<const SDL_Event*>(sdlEvent);
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return;  // through pointer(), in order
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            // Held until key() says where they fall among the pointer events.
            pendingKeys_.push_back(event);
            return;
        case SDL_WINDOWEVENT:
            // Nothing is under the pointer once it has left the window (a
            // drag holding a control keeps its place until released). SDL
            // moves the pointer to the window's edge just before it says so;
            // that move comes through pointer() after this, and is not
            // where the pointer is.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && !mouseDown_[0] && !mouseDown_[1] && !mouseDown_[2]) {
                mousePosition_ = {-1e6f, -1e6f};
                pointerLeft_ = true;
            }
            if (event.window.event == SDL_WINDOWEVENT_ENTER) pointerLeft_ = false;
            ImGui_ImplSDL2_ProcessEvent(&event);
            return;
        default:
            ImGui_ImplSDL2_ProcessEvent(&event);
    }
}

void ImGuiSdl2Layer::key(bool down) {
    const Uint32 wanted = down ? SDL_KEYDOWN : SDL_KEYUP;
    while (!pendingKeys_.empty()) {
        const SDL_Event event = pendingKeys_.front();
        pendingKeys_.pop_front();
        deliverKey(event);
        if (event.type != wanted) continue;
        // A key's typed text comes right after it.
        while (down && !pendingKeys_.empty() && pendingKeys_.front().type == SDL_TEXTINPUT) {
            deliverKey(pendingKeys_.front());
            pendingKeys_.pop_front();
        }
        return;
    }
}

void ImGuiSdl2Layer::flushKeys() {
    while (!pendingKeys_.empty()) {
        deliverKey(pendingKeys_.front());
        pendingKeys_.pop_front();
    }
}

// While a text field has the keyboard, each key and each typed text gets a
// pass of its own, as pointer events do, so that a BackSpace pressed and
// released between two frames, or two letters typed in one, all count, in
// order. Otherwise a key's release waits for a frame to have seen it down.
void ImGuiSdl2Layer::deliverKey(const SDL_Event& event) {
    const bool typing = wantsTextInput();
    switch (event.type) {
        case SDL_KEYDOWN:
            if (!typing) keyReleases_.pressed(event.key.keysym.scancode);
            if (typing && event.key.repeat != 0) {
                // The desktop's repeat: a release first, so that the field
                // takes the press again.
                SDL_Event up = event;
                up.type = SDL_KEYUP;
                up.key.state = SDL_RELEASED;
                processKey(up);
                interactionPass();
            }
            processKey(event);
            break;
        case SDL_KEYUP: {
            const FrameKeyReleases::Release release{event.key.keysym.scancode, event.key.keysym.sym,
                                                    event.key.keysym.mod};
            if (typing || !keyReleases_.hold(release)) processKey(event);
            break;
        }
        default:
            ImGui_ImplSDL2_ProcessEvent(&event);
    }
    if (typing) interactionPass();
}

void ImGuiSdl2Layer::setSize(Size size) { host_->setSize(size); }

SceneHost* ImGuiSdl2Layer::sceneAt(Point p) const {
    SceneHost* found = nullptr;
    for (const auto& [scene, rect] : ImGuiViewRenderer::hostedScenes(*host_)) {
        if (rect.contains(p)) found = scene;  // the last drawn is on top
    }
    return found;
}

void ImGuiSdl2Layer::pointer(const PointerEvent& event) {
    if (!started_) return;
    host_->update();  // hit tests against the layout as it stands now
    const unsigned bit = 1u << std::clamp(event.button, 0, 2);
    const bool interfaceHeld = mouseDown_[0] || mouseDown_[1] || mouseDown_[2];

    // A drag from a drag source goes to the 3D view under the pointer.
    if (sourceDrag_) {
        continueSourceDrag(event);
        return;
    }
    // A drag on the 3D view keeps everything until its last button is up.
    if (sceneDrag_) {
        SceneHost* scene = sceneDrag_;
        if (event.kind == PointerEvent::Kind::down) sceneButtons_ |= bit;
        if (event.kind == PointerEvent::Kind::up) sceneButtons_ &= ~bit;
        if (sceneButtons_ == 0) {
            sceneDrag_ = nullptr;
            mousePosition_ = event.position;
        }
        scene->pointer(event);
        return;
    }
    SceneHost* scene = interfaceHeld || host_->hitsInterface(event.position) ? nullptr : sceneAt(event.position);
    switch (event.kind) {
        case PointerEvent::Kind::down:
            if (scene) {
                sceneDrag_ = scene;
                sceneButtons_ = bit;
                mousePosition_ = {-1e6f, -1e6f};  // no hover under an orbiting pointer
                scene->pointer(event);
                return;
            }
            mousePosition_ = event.position;
            mouseDown_[std::clamp(event.button, 0, 2)] = true;
            if (event.button == 0 && !interfaceHeld) {
                const Element* source = host_->dragSourceAt(event.position);
                pressedSource_ = source ? std::optional<PressedSource>({source->dragPayload, event.position})
                                        : std::nullopt;
            }
            interactionPass();
            return;
        case PointerEvent::Kind::up:
            mousePosition_ = event.position;
            if (event.button == 0) pressedSource_.reset();
            if (!mouseDown_[std::clamp(event.button, 0, 2)]) return;
            mouseDown_[std::clamp(event.button, 0, 2)] = false;
            interactionPass();
            return;
        case PointerEvent::Kind::move:
            if (pointerLeft_) return;
            mousePosition_ = event.position;
            if (pressedSource_ && mouseDown_[0]) {
                const Point d{event.position.x - pressedSource_->at.x, event.position.y - pressedSource_->at.y};
                if (d.x * d.x + d.y * d.y >= kDragStartPoints * kDragStartPoints) {
                    startSourceDrag(event);
                    return;
                }
            }
            // A held control (a slider's knob) follows every move; hover
            // waits for the frame. The 3D view under a free pointer hears of
            // it (what is under the pointer).
            if (interfaceHeld) {
                interactionPass();
            } else if (scene) {
                scene->pointer(event);
            }
            return;
        case PointerEvent::Kind::scroll:
            if (scene) {
                scene->pointer(event);
            } else {
                wheel_ += event.scrollY;
            }
            return;
    }
}

void ImGuiSdl2Layer::startSourceDrag(const PointerEvent& event) {
    sourceDrag_ = SourceDrag{std::move(pressedSource_->payload), nullptr, nullptr};
    pressedSource_.reset();
    // The element lets go without being pressed: ImGui sees the button
    // released away from it.
    mousePosition_ = {-1e6f, -1e6f};
    mouseDown_[0] = false;
    interactionPass();
    continueSourceDrag(event);
}

void ImGuiSdl2Layer::continueSourceDrag(const PointerEvent& event) {
    SourceDrag& drag = *sourceDrag_;
    SceneHost* under = host_->hitsInterface(event.position) ? nullptr : sceneAt(event.position);
    auto tell = [&](SceneHost* scene, SceneDrag::Kind kind) {
        scene->drag(SceneDrag{kind, drag.payload, event.position, event.alt});
    };
    switch (event.kind) {
        case PointerEvent::Kind::move:
            if (drag.over && drag.over != under) tell(drag.over, SceneDrag::Kind::out);
            drag.over = under;
            if (under) {
                tell(under, SceneDrag::Kind::over);
                drag.told = under;
            }
            return;
        case PointerEvent::Kind::up: {
            if (event.button != 0) return;
            // Released elsewhere: cancelled where it was last over.
            if (drag.told && drag.told != under) tell(drag.told, SceneDrag::Kind::cancel);
            if (under) tell(under, SceneDrag::Kind::drop);
            sourceDrag_.reset();
            mousePosition_ = event.position;
            return;
        }
        case PointerEvent::Kind::down:
        case PointerEvent::Kind::scroll:
            return;
    }
}

void ImGuiSdl2Layer::feedMouse() {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(mousePosition_.x, mousePosition_.y);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = mouseDown_[b];
    io.MouseWheel = wheel_;
    wheel_ = 0;
}

void ImGuiSdl2Layer::interactionPass() {
    if (!fontsOnGpu_) return;  // before the first frame there is nothing to interact with
    host_->update();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui's own clock only serves its hover and double-click timers; a
    // pass between frames barely moves it.
    io.DeltaTime = 1e-4f;
    feedMouse();
    ImGui::NewFrame();
    renderer_.draw(*host_, backdrop_);
    ImGui::EndFrame();
}

// As of the last pass, not of the last frame: a click that put a field in
// edit mode counts for the keys right after it. (ImGui's WantTextInput
// follows a frame later.)
bool ImGuiSdl2Layer::wantsTextInput() const {
    if (!started_ || !fontsOnGpu_) return false;
    const ImGuiContext& g = *GImGui;
    return g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
}

bool ImGuiSdl2Layer::rebuildFonts() {
    if (!fonts_.rebuildIfNeeded()) return false;
    // Before the first frame the backend makes the texture itself.
    if (fontsOnGpu_) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    host_->invalidate();  // measured with stand-in fonts until now
    return true;
}

ImDrawData* ImGuiSdl2Layer::interfacePass(Size size, Size framebuffer, const BackdropTexture& backdrop) {
    ImGui_ImplOpenGL3_NewFrame();
    fontsOnGpu_ = true;
    ImGui_ImplSDL2_NewFrame();
    // A pass again in the same frame may find the clock not moved.
    ImGui::GetIO().DeltaTime = std::max(ImGui::GetIO().DeltaTime, 1e-4f);
    usePoints(size, framebuffer);
    // The backend reads the mouse from SDL's global state, which is only
    // where the pointer is now; this layer's is where the events put it.
    feedMouse();
    ImGui::NewFrame();
    renderer_.draw(*host_, backdrop);
    // The name of what the pointer rests on in a 3D view, over everything.
    if (!sceneDrag_ && !sourceDrag_ && !host_->hitsInterface(mousePosition_)) {
        if (SceneHost* scene = sceneAt(mousePosition_)) {
            const std::string label = scene->hoverLabel();
            if (!label.empty()) renderer_.drawPointerLabel(label, mousePosition_);
        }
    }
    ImGui::Render();
    return ImGui::GetDrawData();
}

bool ImGuiSdl2Layer::frame(Size size, Size framebuffer, bool onlyIfChanged) {
    if (!started_) return false;
    flushKeys();
    bool changed = !onlyIfChanged || size != drawnSize_ || framebuffer != drawnFramebuffer_;
    fonts_.setPixelsPerPoint(pixelsPerPoint(size, framebuffer));
    // Until the views have been laid out once nothing says which fonts the
    // first frame needs: the layout asks for them.
    if (fontsAskedFor_ && rebuildFonts()) changed = true;
    host_->setSize(size);
    host_->update();
    fontsAskedFor_ = true;
    if (host_->evaluationCount() != symbolsSeen_) {
        renderer_.askForSymbolFonts(*host_);
        symbolsSeen_ = host_->evaluationCount();
    }
    // Texts and symbols in fonts the atlas does not hold yet (a sheet just
    // opened, or the first frame): built now and laid out again, so that no
    // frame shows a stand-in font or missing glyphs.
    if (rebuildFonts()) {
        host_->update();
        changed = true;
    }

    // The 3D views first, off screen: each says whether its picture changed.
    const auto scenes = ImGuiViewRenderer::hostedScenes(*host_);
    BackdropTexture backdrop;
    for (const auto& [scene, rect] : scenes) {
        scene->update();
        if (scene->prepare(rect, size, framebuffer)) changed = true;
        if (backdrop.glTexture == 0) backdrop = scene->backdrop();
    }
    if (backdrop.glTexture != backdrop_.glTexture || backdrop.pixelSize != backdrop_.pixelSize) changed = true;
    backdrop_ = backdrop;

    ImDrawData* drawData = interfacePass(size, framebuffer, backdrop);
    // A font first asked for while drawing (a symbol at a size of its own):
    // the same, and the interface drawn again.
    if (rebuildFonts()) {
        host_->update();
        drawData = interfacePass(size, framebuffer, backdrop);
        changed = true;
    }
    if (drawList_.differs(drawData)) changed = true;

    // Nothing on screen would change: the window keeps its last frame.
    if (changed) {
        glViewport(0, 0, static_cast<int>(framebuffer.width), static_cast<int>(framebuffer.height));
        glClearColor(backdropColor_.r, backdropColor_.g, backdropColor_.b, backdropColor_.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const auto& [scene, rect] : scenes) scene->draw();
        glViewport(0, 0, static_cast<int>(framebuffer.width), static_cast<int>(framebuffer.height));
        ImGui_ImplOpenGL3_RenderDrawData(drawData);
        drawnSize_ = size;
        drawnFramebuffer_ = framebuffer;
        if (!warmed_) {
            warmFonts(fonts_);
            warmed_ = true;
        }
    }

    // The frame has seen those keys down; now they may go up.
    for (const auto& release : keyReleases_.frameDrawn()) {
        SDL_Event event{};
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(release.scancode);
        event.key.keysym.sym = release.keycode;
        event.key.keysym.mod = release.modifiers;
        processKey(event);
    }
    lastFrameDrawn_ = changed;
    return changed;
}

bool ImGuiSdl2Layer::pointerInWindow() const {
    return Rect{0, 0, host_->size().width, host_->size().height}.contains(mousePosition_);
}

bool ImGuiSdl2Layer::atRest() const {
    return started_ && !lastFrameDrawn_ && !host_->needsUpdate() && !host_->isAnimating() && !renderer_.tooltipDue() &&
           !wantsTextInput();
}

}  // namespace orvane::platform::ui
