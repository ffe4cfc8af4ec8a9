#pragma once
// What the window tests need to drive the app the way a person does: a
// virtual X display of their own (Xvfb, on a display number it picks
// itself, its screen readable as pixels), the app running on it with its
// diagnostics traced to the test, and real pointer and key events sent
// through the X server by xdotool.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

/// Pixels of the screen, rows top first, R, G, B.
struct ScreenImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    struct Pixel {
        int r = 0, g = 0, b = 0;
    };
    Pixel at(int x, int y) const;
    /// Mean of |difference| over every channel of the rectangle, 0…255.
    static double meanDifference(const ScreenImage& a, const ScreenImage& b, int x, int y, int width, int height);
};

/// An Xvfb server started for the test and stopped with it.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    /// ":N".
    const std::string& name() const { return name_; }
    /// The screen as it is now.
    ScreenImage capture() const;

    /// Runs xdotool with `arguments` on this display; its exit status.
    int xdotool(const std::string& arguments) const;
    /// The same, returning what it printed.
    std::string xdotoolOutput(const std::string& arguments) const;
    /// Asks the window to close the way a window manager does
    /// (WM_DELETE_WINDOW); false if the request could not be sent.
    bool requestClose(unsigned long window) const;
    /// The window's icon as the desktop reads it (_NET_WM_ICON): width and
    /// height of its first image, nothing when it has none.
    std::optional<std::pair<int, int>> iconSize(unsigned long window) const;

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
    std::filesystem::path frameBufferDir_;
};

/// Another client's plain window over a rectangle of the screen (in pixels)
/// for as long as the object lives: the pointer over it has left the app's
/// window without moving.
class CoveringWindow {
public:
    CoveringWindow(const VirtualDisplay& display, int x, int y, int width, int height);
    ~CoveringWindow();
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;

    /// Whether it is mapped (the X server has handled the request).
    bool shown() const { return window_ != 0; }

private:
    void* display_ = nullptr;  // Display*
    unsigned long window_ = 0;
};

/// The app on a virtual display with ORVANE_VERBOSE on, its stderr read
/// line by line, its settings and data in a folder of its own.
class AppUnderTest {
public:
    /// `home`: the folder for settings (home/config) and data (home/data),
    /// kept after the app ends so that a second run finds what the first
    /// left; none: a fresh one, removed. `environment`: more NAME=value.
    AppUnderTest(const VirtualDisplay& display, const std::vector<std::string>& arguments,
                 const std::filesystem::path& home = {}, const std::vector<std::string>& environment = {});
    ~AppUnderTest();
    AppUnderTest(const AppUnderTest&) = delete;
    AppUnderTest& operator=(const AppUnderTest&) = delete;

    bool started() const { return pid_ > 0; }
    /// The app's process (for the benchmarks' CPU figures).
    pid_t pid() const { return pid_; }
    /// Waits until a line from index `from` on satisfies `match`; returns
    /// its index.
    std::optional<std::size_t> waitForLine(const std::function<bool(const std::string&)>& match, double seconds,
                                           std::size_t from = 0);
    std::vector<std::string> lines() const;
    std::size_t lineCount() const;
    /// The exit status once the app has ended within `seconds`; nothing if
    /// it is still running or was killed by a signal.
    std::optional<int> waitForExit(double seconds);

private:
    void readStderr(int fd);

    pid_t pid_ = -1;
    bool exited_ = false;
    std::filesystem::path home_;
    bool ownHome_ = true;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

}  // namespace orvane::testing
