// The window on SDL2: video subsystem, an OpenGL core context (trying 4.3
// first, then 3.3), keyboard, mouse and clipboard.
//
// Events carry the time they happened. SDL2 stamps an event when it is
// pumped, which on a slow frame is long after the fact, so on X11 the
// server's own time of each key and button event is read from the window
// manager messages SDL passes through, and the typed characters come from
// the same key event (what the layout and modifiers make of the key).
//
// Sizes and pointer positions are in points. SDL counts in window units,
// which are pixels on X11 and points times the compositor's own factor on
// a scaling Wayland; `unitsPerPoint_` converts, so that the framebuffer has
// the interface's scale of pixels per point either way.
//
// Index
// - [SECTION] Clicks, keys and typed text
// - [SECTION] Event times
// - [SECTION] The window (events, sizes, title, clipboard, capture)
// - [SECTION] Opening: context, icon, scale

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

#include <fmt/format.h>

#include "Platform/Core/Settings.h"
#include "Platform/Image/PngFile.h"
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

// -----------------------------------------------------------------------------
// [SECTION] Clicks, keys and typed text
// -----------------------------------------------------------------------------

// The desktop's usual double-click: a second press of the same button
// within half a second and a few points of the first.
constexpr double kDoubleClickSeconds = 0.5;
constexpr float kDoubleClickPoints = 6;

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The characters of keys that type control characters, which the text of a
// key press leaves out.
std::string controlCharacters(SDL_Keycode sym) {
    if (sym == SDLK_ESCAPE) return "\x1b";
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return "\r";
    if (sym == SDLK_TAB) return "\t";
    if (sym == SDLK_BACKSPACE) return "\x7f";
    return {};
}

std::string lowerKeyName(SDL_Keycode sym) {
    std::string name = SDL_GetKeyName(sym);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// Printable text only: control characters (Ctrl+letter) type nothing.
bool printable(const std::string& text) {
    return !text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The Latin-1 text X makes of a key event, as UTF-8; empty for keys whose
// text lies outside Latin-1 (the paired text event then supplies it).
std::string typedText(const XKeyEvent& key) {
    XKeyEvent copy = key;
    char buffer[16] = {};
    KeySym sym = 0;
    const int n = XLookupString(&copy, buffer, sizeof buffer - 1, &sym, nullptr);
    std::string out;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(buffer[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
#endif

// -----------------------------------------------------------------------------
// [SECTION] Event times
// -----------------------------------------------------------------------------

// Maps event timestamps onto the wall clock. Display-server times (ms,
// wrapping at 2^32) keep their exact differences from one anchor; the
// anchor moves only if the server's clock jumps.
class EventClock {
 public:
    double fromServer(std::uint32_t ms, double wallNow) {
        if (anchored_) {
            const double t = anchorWall_ + static_cast<std::int32_t>(ms - anchorMs_) / 1000.0;
            if (std::abs(t - wallNow) < kJumpSeconds) return t;
        }
        anchored_ = true;
        anchorMs_ = ms;
        anchorWall_ = wallNow;
        return wallNow;
    }
    static double fromTicks(std::uint32_t ticks, double wallNow) {
        return wallNow - static_cast<std::int32_t>(SDL_GetTicks() - ticks) / 1000.0;
    }

 private:
    static constexpr double kJumpSeconds = 30;
    bool anchored_ = false;
    std::uint32_t anchorMs_ = 0;
    double anchorWall_ = 0;
};

// -----------------------------------------------------------------------------
// [SECTION] The window (events, sizes, clipboard, capture)
// -----------------------------------------------------------------------------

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
        const double now = wallSeconds();
        // A key press whose characters may still come with the text event
        // SDL sends right after it.
        std::size_t awaitingText = SIZE_MAX;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (raw) raw(&e);
            WindowEvent w;
            switch (e.type) {
                case SDL_SYSWMEVENT:
                    noteServerEvent(e);
                    continue;
                case SDL_TEXTINPUT:
                    if (awaitingText < out.size() && out[awaitingText].characters.empty()) {
                        out[awaitingText].characters = e.text.text;
                    }
                    awaitingText = SIZE_MAX;
                    continue;
                case SDL_QUIT:
                    w.kind = WindowEvent::Kind::quit;
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    const bool down = e.type == SDL_KEYDOWN;
                    w.kind = down ? WindowEvent::Kind::keyDown : WindowEvent::Kind::keyUp;
                    std::string text = down ? takeServerText() : std::string();
                    w.time = eventTime(down ? Server::keyPress : Server::keyRelease, e.key.timestamp, now);
                    const SDL_Keycode sym = e.key.keysym.sym;
                    w.keyName = lowerKeyName(sym);
                    if (down) {
                        if (!printable(text)) text.clear();
                        if (text.empty()) text = controlCharacters(sym);
                        w.characters = text;
                        typed_[e.key.keysym.scancode] = text;
                    } else {
                        const auto it = typed_.find(e.key.keysym.scancode);
                        w.characters = it != typed_.end() ? it->second : controlCharacters(sym);
                    }
                    w.isRepeat = e.key.repeat != 0;
                    w.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                    w.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
                    w.command = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                    out.push_back(std::move(w));
                    awaitingText = down && out.back().characters.empty() ? out.size() - 1 : SIZE_MAX;
                    continue;
                }
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    w.kind = down ? WindowEvent::Kind::pointerDown : WindowEvent::Kind::pointerUp;
                    w.time = eventTime(down ? Server::buttonPress : Server::buttonRelease, e.button.timestamp, now);
                    w.x = static_cast<float>(e.button.x);
                    w.y = static_cast<float>(e.button.y);
                    w.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
                    w.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
                    w.control = (SDL_GetModState() & KMOD_CTRL) != 0;
                    w.alt = (SDL_GetModState() & KMOD_ALT) != 0;
                    if (down) w.clickCount = countClick(w);
                    break;
                }
                case SDL_MOUSEMOTION:
                    w.kind = WindowEvent::Kind::pointerMove;
                    w.time = EventClock::fromTicks(e.motion.timestamp, now);
                    w.x = static_cast<float>(e.motion.x);
                    w.y = static_cast<float>(e.motion.y);
                    w.button = (e.motion.state & SDL_BUTTON_RMASK) ? 1 : (e.motion.state & SDL_BUTTON_MMASK) ? 2 : 0;
                    w.alt = (SDL_GetModState() & KMOD_ALT) != 0;
                    break;
                case SDL_MOUSEWHEEL:
                    w.kind = WindowEvent::Kind::scroll;
                    w.time = eventTime(Server::buttonPress, e.wheel.timestamp, now);
                    w.x = static_cast<float>(e.wheel.mouseX);
                    w.y = static_cast<float>(e.wheel.mouseY);
                    w.scrollY = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                    break;
                case SDL_WINDOWEVENT:
                    w.time = now;
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        w.kind = WindowEvent::Kind::resized;
                    } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                               e.window.event == SDL_WINDOWEVENT_RESTORED) {
                        w.kind = WindowEvent::Kind::exposed;
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        w.kind = WindowEvent::Kind::focusLost;
                    } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                        w.kind = WindowEvent::Kind::quit;  // the window manager's close request
                    } else {
                        continue;
                    }
                    break;
                default:
                    continue;
            }
            awaitingText = SIZE_MAX;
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

    void waitForEvent(double seconds) override {
        const int ms = static_cast<int>(std::lround(std::clamp(seconds, 0.0, 1.0) * 1000.0));
        if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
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

    void setTitle(const std::string& title) override {
        title_ = title;
#if defined(SDL_VIDEO_DRIVER_X11)
        // SDL converts the title through the C library's locale: in the "C"
        // locale a title with letters outside ASCII is dropped from
        // _NET_WM_NAME, the one the desktop shows, and the converted copy is
        // never freed. SDL is given an ASCII form for the old WM_NAME, and
        // _NET_WM_NAME, UTF-8 by definition, is set here.
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            SDL_SetWindowTitle(window_, asciiTitle(title).c_str());
            Display* display = info.info.x11.display;
            const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
            const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
            XChangeProperty(display, info.info.x11.window, name, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
            XFlush(display);
            return;
        }
#endif
        SDL_SetWindowTitle(window_, title.c_str());
    }
    std::string title() const override { return title_ ? *title_ : std::string(SDL_GetWindowTitle(window_)); }
    std::string portalHandle() const override {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
            return fmt::format("x11:{:x}", static_cast<unsigned long>(info.info.x11.window));
#endif
        return {};
    }

    bool setClipboardText(const std::string& text, std::string& error) override {
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    std::optional<std::string> clipboardText() const override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* text = SDL_GetClipboardText();  // SDL's copy, freed with SDL_free
        if (!text) return std::nullopt;
        std::string out = text;
        SDL_free(text);
        return out;
    }

 private:
    /// `title` with a dash for a dash and "?" for any other letter outside ASCII.
    static std::string asciiTitle(const std::string& title) {
        std::string out;
        for (std::size_t i = 0; i < title.size(); ++i) {
            const auto c = static_cast<unsigned char>(title[i]);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c >= 0xC0) {
                const bool dash = title.compare(i, 3, "\xE2\x80\x94") == 0 || title.compare(i, 3, "\xE2\x80\x93") == 0;
                out += dash ? '-' : '?';
            }  // a continuation byte belongs to the letter already written
        }
        return out;
    }

    std::optional<std::string> title_;  // as last set; none: as the window was opened

    // The kind of display-server event an SDL event comes from.
    enum class Server : std::uint8_t { none, keyPress, keyRelease, buttonPress, buttonRelease };

    // Remembers the time (and a key's typed text) of the display-server
    // event SDL is about to translate; SDL passes it on just before.
    void noteServerEvent(const SDL_Event& e) {
        pending_ = Server::none;
        pendingText_.clear();
#if defined(SDL_VIDEO_DRIVER_X11)
        const SDL_SysWMmsg* msg = e.syswm.msg;
        if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
        const XEvent& x = msg->msg.x11.event;
        switch (x.type) {
            case KeyPress:
                pending_ = Server::keyPress;
                pendingTime_ = static_cast<std::uint32_t>(x.xkey.time);
                pendingText_ = typedText(x.xkey);
                break;
            case KeyRelease:
                pending_ = Server::keyRelease;
                pendingTime_ = static_cast<std::uint32_t>(x.xkey.time);
                break;
            case ButtonPress:
            case ButtonRelease:
                pending_ = x.type == ButtonPress ? Server::buttonPress : Server::buttonRelease;
                pendingTime_ = static_cast<std::uint32_t>(x.xbutton.time);
                break;
            default:
                break;
        }
#else
        (void)e;
#endif
    }

    // The server's time when the SDL event comes from the server event just
    // noted (each is used once), SDL's own stamp otherwise.
    double eventTime(Server kind, std::uint32_t sdlTicks, double now) {
        if (pending_ != kind || kind == Server::none) return EventClock::fromTicks(sdlTicks, now);
        pending_ = Server::none;
        return clock_.fromServer(pendingTime_, now);
    }

    std::string takeServerText() {
        std::string text = pending_ == Server::keyPress ? std::move(pendingText_) : std::string();
        pendingText_.clear();
        return text;
    }

    int countClick(const WindowEvent& press) {
        const bool again = press.button == lastPress_.button && lastPress_.clickCount > 0 &&
                           press.time - lastPress_.time <= kDoubleClickSeconds && press.time >= lastPress_.time &&
                           std::abs(press.x - lastPress_.x) <= kDoubleClickPoints &&
                           std::abs(press.y - lastPress_.y) <= kDoubleClickPoints;
        const int count = again ? lastPress_.clickCount + 1 : 1;
        lastPress_ = press;
        lastPress_.clickCount = count;
        return count;
    }

    int toPoints(int units) const { return static_cast<int>(std::lround(units / unitsPerPoint_)); }
    int toUnits(int points) const { return static_cast<int>(std::lround(points * unitsPerPoint_)); }

    SDL_Window* window_;
    SDL_GLContext context_;
    int minW_, minH_;
    bool vsync_;
    double unitsPerPoint_;  // SDL window units per point
    double scale_;          // framebuffer pixels per point
    EventClock clock_;
    Server pending_ = Server::none;
    std::uint32_t pendingTime_ = 0;
    std::string pendingText_;
    std::unordered_map<int, std::string> typed_;  // scancode → text of its last press
    WindowEvent lastPress_;
};

// -----------------------------------------------------------------------------
// [SECTION] Opening: context, icon, scale
// -----------------------------------------------------------------------------

void setIcon(SDL_Window* window, const std::string& path) {
    if (path.empty()) return;
    // SDL copies the pixels, so the image need only outlive the call.
    auto image = readPng(path);
    if (!image) return;
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            image->rgba.data(), static_cast<int>(image->width), static_cast<int>(image->height), 32,
            static_cast<int>(image->rowBytes()), SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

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
        setIcon(window, config.iconPath);
        // The server's event times and key events come through these.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SDL_StartTextInput();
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
        diagnostic(
            fmt::format("window: {} pixels per point, from {}", scale.factor, displayScaleSourceName(scale.source)));
        error.clear();
        return std::make_unique<Sdl2Window>(window, context, config.minimumWidth, config.minimumHeight, vsync,
                                            unitsPerPoint, scale.factor);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
}

}  // namespace orvane::platform
