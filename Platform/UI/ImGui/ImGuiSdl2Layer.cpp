#include "Platform/UI/ImGui/ImGuiSdl2Layer.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <chrono>
#include <cstdint>

namespace orvane::platform::ui {

namespace {

using ViewportFn = void (*)(int, int, int, int);
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
constexpr unsigned kColorAndDepth = 0x00004000 | 0x00000100;

// Every font the app's windows are known to use, so that the first frames
// need no atlas rebuild.
void warmFonts(ImGuiFontCache& fonts) {
    const Font styles[] = {Font::caption(), Font::caption2(), Font::subheadline(), Font::body(), Font::headline(),
                           Font::title3()};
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
    started_ = true;
    warmFonts(fonts_);
    fonts_.rebuildIfNeeded();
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
    if (event.type == SDL_KEYDOWN) {
        keyReleases_.pressed(event.key.keysym.scancode);
        processKey(event);
    } else if (event.type == SDL_KEYUP) {
        const FrameKeyReleases::Release release{event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod};
        if (!keyReleases_.hold(release)) processKey(event);
    } else {
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
}

bool ImGuiSdl2Layer::wantsTextInput() const { return started_ && ImGui::GetIO().WantTextInput; }

void ImGuiSdl2Layer::frame(Size size, Size framebuffer) {
    if (!started_) return;
    if (fonts_.rebuildIfNeeded()) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        host_->invalidate();  // measured with stand-in fonts until now
    }
    host_->setSize(size);
    host_->update();

    auto viewport = reinterpret_cast<ViewportFn>(SDL_GL_GetProcAddress("glViewport"));
    auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
    viewport(0, 0, static_cast<int>(framebuffer.width), static_cast<int>(framebuffer.height));
    clearColor(0.14f, 0.24f, 0.36f, 1.0f);
    clear(kColorAndDepth);

    BackdropTexture backdrop;
    for (auto& [scene, rect] : ImGuiViewRenderer::hostedScenes(*host_)) {
        scene->update();
        scene->draw(rect, size, framebuffer);
        if (backdrop.glTexture == 0) backdrop = scene->backdrop();
    }
    viewport(0, 0, static_cast<int>(framebuffer.width), static_cast<int>(framebuffer.height));

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    renderer_.draw(*host_, backdrop);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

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
}

}  // namespace orvane::platform::ui
