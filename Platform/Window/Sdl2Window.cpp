// The window on SDL2: video subsystem, an OpenGL core context (trying 4.3
// first, then 3.3), keyboard, mouse, clipboard and URL opening.
//
// Sizes and pointer positions are in points. SDL counts in window units,
// which are pixels on X11 and points times the compositor's own factor on
// a scaling Wayland; `unitsPerPoint_` converts, so that the framebuffer has
// the interface's scale of pixels per point either way.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "Platform/Core/Settings.h"
#include "Platform/Window/DisplayScale.h"
#include "Platform/Window/Window.h"

namespace orvane::platform {

namespace {

// Function pointer for glReadPixels, fetched through SDL so that this
// library links no GL loader of its own.
using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
using GetStringFn = const unsigned char* (*)(unsigned);
constexpr unsigned kGlRgba = 0x1908;
constexpr unsigned kGlUnsignedByte = 0x1401;
constexpr unsigned kGlVersion = 0x1F02;

std::string keyCharacters(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    if (sym == SDLK_ESCAPE) return "\x1b";
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return "\r";
    if (sym == SDLK_TAB) return "\t";
    if (sym == SDLK_BACKSPACE) return "\x7f";
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return std::string(1, static_cast<char>('1' + (sym - SDLK_KP_1)));
    if (sym == SDLK_KP_0) return "0";
    if (sym >= 0x20 && sym < 0x7f) {
        char c = static_cast<char>(sym);
        const bool shift = (key.mod & KMOD_SHIFT) != 0;
        const bool caps = (key.mod & KMOD_CAPS) != 0;
        if (c >= 'a' && c <= 'z' && (shift != caps)) c = static_cast<char>(c - 'a' + 'A');
        return std::string(1, c);
    }
    return {};
}

class Sdl2Window final : public Window {
public:
    Sdl2Window(SDL_Window* window, SDL_GLContext context, int minW, int minH, bool vsync, double unitsPerPoint,
               double scale)
        : window_(window),
          context_(context),
          minW_(minW),
          minH_(minH),
          vsync_(vsync),
          unitsPerPoint_(unitsPerPoint),
          scale_(scale) {}
    ~Sdl2Window() override {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::vector<WindowEvent> poll(const std::function<void(const void*)>& raw) override {
        std::vector<WindowEvent> out;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (raw) raw(&e);
            WindowEvent w;
            switch (e.type) {
                case SDL_QUIT: w.kind = WindowEvent::Kind::quit; break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    w.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::keyDown : WindowEvent::Kind::keyUp;
                    w.characters = keyCharacters(e.key.keysym);
                    w.isRepeat = e.key.repeat != 0;
                    w.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                    w.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
                    w.command = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    w.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::pointerDown : WindowEvent::Kind::pointerUp;
                    w.x = static_cast<float>(e.button.x);
                    w.y = static_cast<float>(e.button.y);
                    w.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
                    w.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
                    w.control = (SDL_GetModState() & KMOD_CTRL) != 0;
                    break;
                case SDL_MOUSEMOTION:
                    w.kind = WindowEvent::Kind::pointerMove;
                    w.x = static_cast<float>(e.motion.x);
                    w.y = static_cast<float>(e.motion.y);
                    w.button = (e.motion.state & SDL_BUTTON_RMASK) ? 1 : (e.motion.state & SDL_BUTTON_MMASK) ? 2 : 0;
                    break;
                case SDL_MOUSEWHEEL: {
                    int mx = 0, my = 0;
                    SDL_GetMouseState(&mx, &my);
                    w.kind = WindowEvent::Kind::scroll;
                    w.x = static_cast<float>(mx);
                    w.y = static_cast<float>(my);
                    w.scrollY = static_cast<float>(e.wheel.y);
                    break;
                }
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        w.kind = WindowEvent::Kind::resized;
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        w.kind = WindowEvent::Kind::focusLost;
                    } else {
                        continue;
                    }
                    break;
                default: continue;
            }
            out.push_back(std::move(w));
        }
        // Pointer positions in points.
        if (unitsPerPoint_ != 1) {
            for (auto& w : out) {
                w.x = static_cast<float>(w.x / unitsPerPoint_);
                w.y = static_cast<float>(w.y / unitsPerPoint_);
            }
        }
        return out;
    }

    void present() override { SDL_GL_SwapWindow(window_); }

    WindowCapture capture() const override {
        WindowCapture c;
        c.width = framebufferWidth();
        c.height = framebufferHeight();
        auto readPixels = reinterpret_cast<ReadPixelsFn>(SDL_GL_GetProcAddress("glReadPixels"));
        if (!readPixels || c.width <= 0 || c.height <= 0) return {};
        std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(c.width) * c.height * 4);
        readPixels(0, 0, c.width, c.height, kGlRgba, kGlUnsignedByte, bottomUp.data());
        c.rgba.resize(bottomUp.size());
        const std::size_t row = static_cast<std::size_t>(c.width) * 4;
        for (int y = 0; y < c.height; ++y) {
            std::memcpy(c.rgba.data() + static_cast<std::size_t>(y) * row,
                        bottomUp.data() + static_cast<std::size_t>(c.height - 1 - y) * row, row);
        }
        // The window is opaque whatever the blending left in alpha.
        for (std::size_t i = 3; i < c.rgba.size(); i += 4) c.rgba[i] = 255;
        return c;
    }

    int width() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return toPoints(w);
    }
    int height() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return toPoints(h);
    }
    int framebufferWidth() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return w;
    }
    int framebufferHeight() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return h;
    }
    double scale() const override { return scale_; }
    int minimumWidth() const override { return minW_; }
    int minimumHeight() const override { return minH_; }
    void resize(int w, int h) override { SDL_SetWindowSize(window_, toUnits(w), toUnits(h)); }

    bool hasVerticalSync() const override { return vsync_; }

    std::string glVersion() const override {
        int major = 0, minor = 0;
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
        return std::to_string(major) + "." + std::to_string(minor);
    }

    void* nativeWindow() const override { return window_; }
    void* nativeContext() const override { return context_; }

    void setClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    bool openURL(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }

private:
    int toPoints(int units) const { return static_cast<int>(std::lround(units / unitsPerPoint_)); }
    int toUnits(int points) const { return static_cast<int>(std::lround(points * unitsPerPoint_)); }

    SDL_Window* window_;
    SDL_GLContext context_;
    int minW_, minH_;
    bool vsync_;
    double unitsPerPoint_;  // SDL window units per point
    double scale_;          // framebuffer pixels per point
};

}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& error) {
    if (config.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    const int width = std::max(config.width, config.minimumWidth);
    const int height = std::max(config.height, config.minimumHeight);
    // Until the window says otherwise, a window unit is a pixel (X11).
    DisplayScaleInputs scaleInputs;
    if (config.scale > 0) {
        scaleInputs.setting = config.scale;
    } else {
        scaleInputs = desktopDisplayScaleInputs();
        float dpi = 0;
        if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0) scaleInputs.displayDpi = dpi;
    }
    DisplayScale scale = resolveDisplayScale(scaleInputs);
    double unitsPerPoint = scale.factor;
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (config.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    const std::pair<int, int> versions[] = {{4, 3}, {3, 3}};
    for (const auto& [major, minor] : versions) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              static_cast<int>(std::lround(width * unitsPerPoint)),
                                              static_cast<int>(std::lround(height * unitsPerPoint)), flags);
        if (!window) {
            error = std::string("cannot create the window: ") + SDL_GetError();
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            error = std::string("cannot create an OpenGL ") + std::to_string(major) + "." + std::to_string(minor) +
                    " core context: " + SDL_GetError();
            SDL_DestroyWindow(window);
            continue;
        }
        SDL_GL_MakeCurrent(window, context);
        const bool vsync = !config.offscreen && SDL_GL_SetSwapInterval(1) == 0;
        if (config.offscreen) SDL_GL_SetSwapInterval(0);
        // A window system that scales on its own gives more pixels than
        // window units; its factor is then the desktop's.
        int unitsW = 0, unitsH = 0, pixelsW = 0, pixelsH = 0;
        SDL_GetWindowSize(window, &unitsW, &unitsH);
        SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
        scaleInputs.windowSystemFactor = unitsW > 0 && pixelsW > unitsW ? static_cast<double>(pixelsW) / unitsW : 1;
        if (scaleInputs.windowSystemFactor > 1) {
            scale = resolveDisplayScale(scaleInputs);
            unitsPerPoint = scale.factor / scaleInputs.windowSystemFactor;
            SDL_SetWindowSize(window, static_cast<int>(std::lround(width * unitsPerPoint)),
                              static_cast<int>(std::lround(height * unitsPerPoint)));
        }
        if (config.minimumWidth > 0 || config.minimumHeight > 0) {
            SDL_SetWindowMinimumSize(window, static_cast<int>(std::lround(config.minimumWidth * unitsPerPoint)),
                                     static_cast<int>(std::lround(config.minimumHeight * unitsPerPoint)));
        }
        diagnostic(fmt::format("window: {} pixels per point, from {}", scale.factor,
                               displayScaleSourceName(scale.source)));
        error.clear();
        return std::make_unique<Sdl2Window>(window, context, config.minimumWidth, config.minimumHeight, vsync,
                                            unitsPerPoint, scale.factor);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
}

}  // namespace orvane::platform
