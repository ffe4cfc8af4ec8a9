/*
 * Runs the app in a private X server so that a test can steer it and look at the result.
 * VirtualDisplay starts Xvfb, learns the display's name through a pipe, reads the screen from the
 * server's frame buffer file, and sends input through xdotool or Xlib. AppUnderTest needs that
 * name, so the display comes first; it spawns the app with an adjusted environment and collects
 * its stderr on a reader thread. That thread and the waiting test share lines_, guarded by mutex_,
 * and changed_ announces each new line.
 */
#include "tests/App/RealWindowSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace orvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The process id keeps parallel test processes apart, and the random number keeps apart several
// folders made by one process. Whoever asks for the folder has to remove it.
std::filesystem::path freshTemporaryFolder(const std::string& stem) {
    std::random_device random;
    auto dir = std::filesystem::temp_directory_path() /
               (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The current environment with `overrides` ("NAME=value") replacing or adding.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Names are compared up to the first '=', so an override "DISPLAY=:5" drops an inherited
        // "DISPLAY=:0" but leaves "DISPLAY_X=1" alone.
        for (const auto& o : overrides) replaced = replaced || o.substr(0, o.find('=')) == name;
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), overrides.begin(), overrides.end());
    return out;
}

// Builds the null-terminated array that the spawn calls expect. The pointers lead into the
// strings' own buffers, so `strings` must stay alive and unchanged until the spawn call has
// returned.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Stops a child: a polite signal first, then a forceful one.
void stop(pid_t pid) {
    // kill() takes 0 as the caller's own process group and -1 as every process it may signal, so
    // an id from a failed start must never get that far.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // Up to 100 polls 50 ms apart give the child about five seconds to end. A successful waitpid
    // also reaps it, so no zombie is left.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// `field` counts 32-bit words, not bytes: field 4 starts at byte 16. The caller must have checked
// that the word lies within `bytes`.
std::uint32_t bigEndian(const std::vector<char>& bytes, std::size_t field) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + field * 4;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

// -----------------------------------------------------------------------------
// Screen images
// -----------------------------------------------------------------------------

ScreenImage::Pixel ScreenImage::at(int x, int y) const {
    // A point outside the image gives a default pixel instead of reading past `rgb`, so callers
    // may pass areas that stick out.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// The mean is taken per colour channel, not per pixel: in a 2 by 1 area where one pixel's red
// differs by 30, the sum is 30 over 6 channels, giving 5. Parts outside both images compare as
// equal and pull the mean down. An empty area gives 0.
double ScreenImage::meanDifference(const ScreenImage& a, const ScreenImage& b, int x, int y, int width, int height) {
    double sum = 0;
    std::size_t count = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            const Pixel p = a.at(column, row), q = b.at(column, row);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            count += 3;
        }
    }
    return count ? sum / static_cast<double>(count) : 0;
}

// -----------------------------------------------------------------------------
// Xvfb
// -----------------------------------------------------------------------------

VirtualDisplay::VirtualDisplay(int width, int height) {
    frameBufferDir_ = freshTemporaryFolder("xvfb-screen");
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    // Xvfb picks a free display number itself and writes it to our pipe.
    // Without auto-repeat (-r): an xdotool starved between a key's press and
    // its release on a busy machine would otherwise type the key again.
    std::vector<std::string> args = {"Xvfb",    "-displayfd", std::to_string(fds[1]),
                                     "-screen", "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten", "tcp",      "-r",
                                     "-fbdir",  frameBufferDir_.string()};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child drops only the reading end. It inherits the writing end under the same number, the
    // one named after -displayfd.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto argv = pointers(args);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        // After a failed spawn the id holds nothing usable; -1 makes the destructor's stop() do
        // nothing.
        pid_ = -1;
        ::close(fds[0]);
        error_ = "cannot start Xvfb (is it installed?)";
        return;
    }
    // Blocks until Xvfb has written its line. Our copy of the writing end is closed by now, so a
    // server that dies early produces end of file and an empty number instead of an endless wait.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        stop(pid_);
        pid_ = -1;
        error_ = "Xvfb did not report its display";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    // The server goes first, as it keeps its screen file in the folder removed next. The error
    // code keeps a failed removal from throwing out of the destructor.
    stop(pid_);
    std::error_code ignored;
    std::filesystem::remove_all(frameBufferDir_, ignored);
}

// Xvfb keeps its screen in an XWD file: a big-endian header, a colour map,
// then 32-bit pixels in the server's order (B, G, R, unused here).
ScreenImage VirtualDisplay::capture() const {
    std::ifstream in(frameBufferDir_ / "Xvfb_screen0", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ScreenImage image;
    // The highest header word read below is 19, which ends at byte 80, so 100 bytes cover every
    // field. A missing file reads as empty and also returns here.
    if (bytes.size() < 100) return image;
    const std::uint32_t headerSize = bigEndian(bytes, 0);
    const int width = static_cast<int>(bigEndian(bytes, 4));
    const int height = static_cast<int>(bigEndian(bytes, 5));
    const std::uint32_t bitsPerPixel = bigEndian(bytes, 11);
    const std::uint32_t bytesPerLine = bigEndian(bytes, 12);
    const std::uint32_t colours = bigEndian(bytes, 19);
    // Each colour map entry takes 12 bytes: a 100-byte header and 256 colours put the first pixel
    // at 100 + 3072 = 3172.
    const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
    // Checked before any pixel is touched, so each row read below stays inside `bytes`. Rows are
    // stepped by bytesPerLine rather than width * 4, since a row may be padded.
    if (bitsPerPixel != 32 || bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + start + std::size_t(y) * bytesPerLine;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = &image.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Turns the file's B, G, R order into the R, G, B order of ScreenImage.
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4 + 0];
        }
    }
    return image;
}

// The arguments are pasted into a shell command, so the caller must quote whatever the shell would
// interpret. Returns the command's exit code, 127 if the shell cannot find xdotool, or -1 if the
// shell did not exit normally.
int VirtualDisplay::xdotool(const std::string& arguments) const {
    const std::string command = "DISPLAY=" + name_ + " xdotool " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The text keeps its trailing newline. The exit code is dropped, so a failed command and one that
// prints nothing both give an empty string.
std::string VirtualDisplay::xdotoolOutput(const std::string& arguments) const {
    const std::string command = "DISPLAY=" + name_ + " xdotool " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// Sends the message a window manager sends when the user clicks the close button, as none runs
// here to do it. True means only that the event was sent, not that the app has acted on it.
bool VirtualDisplay::requestClose(unsigned long window) const {
    Display* x = XOpenDisplay(name_.c_str());
    if (!x) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    XFlush(x);
    XCloseDisplay(x);
    return sent;
}

CoveringWindow::CoveringWindow(const VirtualDisplay& display, int x, int y, int width, int height) {
    Display* d = XOpenDisplay(display.name().c_str());
    if (!d) return;
    // Stored before the window is made, so the destructor closes the connection. It stays open for
    // the object's lifetime, because the server destroys a client's windows when its connection
    // closes.
    display_ = d;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // placed where asked, as no window manager runs
    attributes.background_pixel = BlackPixel(d, screen);
    const Window w = XCreateWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, w);
    XSync(d, False);  // mapped, and the pointer's crossing sent, once the server answers
    window_ = w;
}

CoveringWindow::~CoveringWindow() {
    if (!display_) return;
    Display* d = static_cast<Display*>(display_);
    if (window_) XDestroyWindow(d, window_);
    XCloseDisplay(d);
}

// Offset 0 and length 2 count 32-bit items, so only the icon's leading width and height are
// fetched, not its pixels. A window without the property yields format 0 and therefore no size.
std::optional<std::pair<int, int>> VirtualDisplay::iconSize(unsigned long window) const {
    Display* x = XOpenDisplay(name_.c_str());
    if (!x) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<std::pair<int, int>> size;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), 0, 2, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data && format == 32 && count == 2) {
        const auto* values = reinterpret_cast<const long*>(data);  // 32-bit items come as longs
        size = std::make_pair(static_cast<int>(values[0]), static_cast<int>(values[1]));
    }
    if (data) XFree(data);
    XCloseDisplay(x);
    return size;
}

// -----------------------------------------------------------------------------
// The app
// -----------------------------------------------------------------------------

AppUnderTest::AppUnderTest(const VirtualDisplay& display, const std::vector<std::string>& arguments,
                           const std::filesystem::path& home, const std::vector<std::string>& more) {
    // Only a folder made here is deleted in the destructor; one passed in stays, with whatever the
    // app saved there.
    ownHome_ = home.empty();
    home_ = ownHome_ ? freshTemporaryFolder("trailwick-window") : home;
    std::vector<std::string> overrides = {
        "DISPLAY=" + display.name(),
        "XDG_CONFIG_HOME=" + (home_ / "config").string(),
        "XDG_DATA_HOME=" + (home_ / "data").string(),
        "SDL_AUDIODRIVER=dummy",
        "ORVANE_VERBOSE=1",
    };
    overrides.insert(overrides.end(), more.begin(), more.end());
    std::vector<std::string> environment = environmentWith(overrides);
    std::vector<std::string> args = {std::string(ORVANE_BINARY_DIR) + "/bin/trailwick3d"};
    args.insert(args.end(), arguments.begin(), arguments.end());

    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The app's stderr becomes the pipe that the reader thread drains, while its stdout is
    // discarded.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    auto argv = pointers(args);
    auto envp = pointers(environment);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (pid_ <= 0) {
        ::close(fds[0]);
        return;
    }
    // Started only once the child runs. The thread takes over the descriptor and closes it, and it
    // uses `this`, so the destructor has to join it before the members go.
    reader_ = std::thread([this, fd = fds[0]] { readStderr(fd); });
}

AppUnderTest::~AppUnderTest() {
    // The order matters: the reader sees end of file only when the app's end of the pipe closes,
    // so joining before stopping could wait forever. After waitForExit has reaped the child, its
    // id may belong to another process and must not be signalled.
    if (!exited_) stop(pid_);
    if (reader_.joinable()) reader_.join();
    std::error_code ignored;
    if (ownHome_) std::filesystem::remove_all(home_, ignored);
}

// A read can end in the middle of a line, so the remainder is carried over: "rea" followed by
// "dy\nnext" stores "ready" and keeps "next". Text after the last newline is never stored.
void AppUnderTest::readStderr(int fd) {
    std::string partial;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        partial.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline;
        while ((newline = partial.find('\n')) != std::string::npos) {
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(partial.substr(0, newline));
            }
            changed_.notify_all();
            partial.erase(0, newline + 1);
        }
    }
    ::close(fd);
}

// Returns the index of the first matching line at or after `from`; pass that index plus one to
// look for the next match. Lines already present are checked before any waiting, even with zero
// seconds. The app's exit does not end the wait early.
std::optional<std::size_t> AppUnderTest::waitForLine(const std::function<bool(const std::string&)>& match,
                                                     double seconds, std::size_t from) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        // Matched without the lock held: a matcher may read the lines itself.
        std::vector<std::string> snapshot = lines();
        for (std::size_t i = from; i < snapshot.size(); ++i) {
            if (match(snapshot[i])) return i;
        }
        // Skips what has been checked, so no line is matched twice, while a `from` beyond the
        // present end is kept.
        from = std::max(from, snapshot.size());
        std::unique_lock lock(mutex_);
        // Comparing with the snapshot's size catches a line that arrived after the copy was taken
        // but before the lock, whose notification has already passed.
        if (!changed_.wait_until(lock, deadline, [&] { return lines_.size() > snapshot.size(); })) return std::nullopt;
    }
}

std::vector<std::string> AppUnderTest::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// Taken before an action and passed to waitForLine as `from`, this count leaves out lines logged
// earlier.
std::size_t AppUnderTest::lineCount() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

// No value can mean that the app never started, was ended by a signal, or is still running when
// the time is up. In the signal case exited_ is set as well, since the child has been reaped.
std::optional<int> AppUnderTest::waitForExit(double seconds) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            if (!WIFEXITED(status)) return std::nullopt;
            return WEXITSTATUS(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

}  // namespace orvane::testing
