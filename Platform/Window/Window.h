#pragma once
// The application's one window with an OpenGL context, and its events.
// Backed by SDL2 (Sdl2Window.cpp). Without a display the window can be
// created offscreen, which renders the same frames for captures and tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Files/OutputFile.h"

namespace orvane::platform {

struct WindowConfig {
    std::string title;
    int width = 1280, height = 820;
    int minimumWidth = 0, minimumHeight = 0;
    /// Render without showing anything: SDL's offscreen driver (EGL).
    bool offscreen = false;
    /// Pixels per point. The sizes above, and every size and pointer
    /// position the window reports, are in points; the framebuffer has
    /// `scale` pixels per point. 0 takes the desktop's scale factor
    /// (Platform/Window/DisplayScale.h).
    double scale = 1;
    /// A PNG the desktop shows for the window (task bar, switcher); none
    /// when empty or unreadable.
    std::string iconPath;
};

struct WindowEvent {
    /// `exposed`: the window system lost what the window showed (uncovered,
    /// shown again); the next frame has to be presented whatever changed.
    enum class Kind : std::uint8_t {
        quit,
        keyDown,
        keyUp,
        pointerDown,
        pointerUp,
        pointerMove,
        scroll,
        resized,
        focusLost,
        exposed
    };
    Kind kind = Kind::quit;
    /// When it happened, in wall-clock seconds since 1970. Taken from the
    /// event's own timestamp (the display server's where it gives one), so
    /// events that waited for a slow frame keep their real spacing.
    double time = 0;
    /// Keys: the text the press types with the modifiers held ("!" for
    /// Shift+1, nothing for keys that type nothing or with Ctrl held);
    /// Escape, Return, Tab and Backspace give their control characters.
    std::string characters;
    /// Keys: the key itself whatever the modifiers, lower case ("q", "1",
    /// "space", "keypad 1").
    std::string keyName;
    bool isRepeat = false;
    bool shift = false, control = false, command = false;
    /// Pointer events: Alt was held (a dragged part moves off the grid).
    bool alt = false;
    float x = 0, y = 0;      // pointer, points from the window's top-left corner
    int button = 0;          // 0 left, 1 right, 2 middle
    int clickCount = 0;      // pointerDown: 1, then 2 for a double-click, ...
    float scrollY = 0;
};

/// Pixels read back from the window, rows top first, RGBA.
struct WindowCapture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class Window {
public:
    virtual ~Window() = default;

    /// Opens the window and its GL context (3.3 core at least, 4.3 when
    /// available), or explains on `error` why it could not.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);

    /// Drains pending events. `raw` sees each native event first (the UI
    /// backend feeds it to its input layer).
    virtual std::vector<WindowEvent> poll(const std::function<void(const void* nativeEvent)>& raw = {}) = 0;
    /// Sleeps until an event is waiting or `seconds` have passed, whichever
    /// comes first; the event stays for the next poll.
    virtual void waitForEvent(double seconds) = 0;
    virtual void present() = 0;
    /// Reads the current back buffer (call before present()).
    virtual WindowCapture capture() const = 0;

    virtual int width() const = 0;  // points
    virtual int height() const = 0;
    virtual int framebufferWidth() const = 0;  // pixels
    virtual int framebufferHeight() const = 0;
    /// Pixels per point, as asked for or found on the desktop.
    virtual double scale() const = 0;
    virtual int minimumWidth() const = 0;
    virtual int minimumHeight() const = 0;
    /// Asks for a new size; the window keeps to its minimum.
    virtual void resize(int width, int height) = 0;
    /// Whether presenting waits for the display's refresh.
    virtual bool hasVerticalSync() const = 0;
    /// "major.minor" of the context.
    virtual std::string glVersion() const = 0;

    /// The toolkit's handles, for the UI backend's platform layer.
    virtual void* nativeWindow() const = 0;
    virtual void* nativeContext() const = 0;

    /// The title the desktop shows for the window (task bar, switcher).
    virtual void setTitle(const std::string& title) = 0;
    virtual std::string title() const = 0;
    /// The window as the desktop portal names the parent of a dialog
    /// ("x11:1a00007"); empty where it has no such name (offscreen, Wayland).
    virtual std::string portalHandle() const = 0;

    // Desktop services reached through the window toolkit.
    /// Puts `text` on the desktop's clipboard; false with the toolkit's
    /// reason when the desktop did not take it.
    virtual bool setClipboardText(const std::string& text, std::string& error) = 0;
    /// The clipboard's text; nothing when it holds none.
    virtual std::optional<std::string> clipboardText() const = 0;
};

/// Writes `capture` as a PNG file, whole or not at all (an OutputFile: `dash`
/// says whether "-" is standard output); false with a reason on failure.
bool writePng(const WindowCapture& capture, const std::string& path, std::string& error,
              Dash dash = Dash::isAFileName);

}  // namespace orvane::platform
