// The desktop opener as the window uses it: the real programs (or stand-ins
// for them), started with a PATH the test controls, answered through the
// main queue; and the window's desktop services over it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/Window/Sdl2DesktopServices.h"
#include "Platform/Window/XdgUtility.h"
#include "tests/Stores/Support/TempFolder.h"

namespace fs = std::filesystem;
namespace ui = orvane::platform::ui;
using orvane::platform::MainQueue;
using orvane::platform::runXdgUtility;
using orvane::platform::xdgUtilityOutcome;
using ui::DesktopOutcome;

namespace {

// Sets (or, with nullopt, clears) environment variables until it goes.
class ScopedEnvironment {
 public:
    void set(const std::string& name, std::optional<std::string> value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

 private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What the program answered, waited for on the main queue (the deadline
// only guards against a hang).
std::optional<DesktopOutcome> answerOf(const std::vector<std::string>& arguments) {
    MainQueue queue;
    std::optional<DesktopOutcome> answer;
    runXdgUtility(arguments, queue.link(), [&](const DesktopOutcome& o) { answer = o; });
    queue.runUntil([&] { return answer.has_value(); }, std::chrono::minutes(2));
    return answer;
}

class XdgUtilityTest : public ::testing::Test {
 protected:
    XdgUtilityTest() {
        fs::create_directories(bin());
        // No desktop the programs could find a handler through.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP"}) {
            environment.set(name, std::nullopt);
        }
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            const fs::path empty = folder.path() / name;
            fs::create_directories(empty);
            environment.set(name, empty.string());
        }
        environment.set("PATH", bin().string());
    }

    fs::path bin() const { return folder.path() / "bin"; }

    /// A stand-in program on the PATH that writes its arguments, one a line,
    /// to arguments(name), then ends with `status`.
    void program(const std::string& name, int status) {
        const fs::path file = bin() / name;
        std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << arguments(name).string() << "'\nexit "
                            << status << "\n";
        fs::permissions(file, fs::perms::owner_all);
    }
    fs::path arguments(const std::string& name) const { return folder.path() / (name + ".arguments"); }
    std::vector<std::string> argumentsOf(const std::string& name) const {
        std::vector<std::string> lines;
        std::ifstream in(arguments(name));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    orvane::testing::TempFolder folder;
    ScopedEnvironment environment;
};

// A window that only holds a clipboard, which takes text unless told not to.
class ClipboardWindow final : public orvane::platform::Window {
 public:
    std::optional<std::string> refusal;
    std::string text;

    std::vector<orvane::platform::WindowEvent> poll(const std::function<void(const void*)>&) override { return {}; }
    void waitForEvent(double) override {}
    void present() override {}
    orvane::platform::WindowCapture capture() const override { return {}; }
    int width() const override { return 0; }
    int height() const override { return 0; }
    int framebufferWidth() const override { return 0; }
    int framebufferHeight() const override { return 0; }
    double scale() const override { return 1; }
    int minimumWidth() const override { return 0; }
    int minimumHeight() const override { return 0; }
    void resize(int, int) override {}
    bool hasVerticalSync() const override { return false; }
    std::string glVersion() const override { return {}; }
    void* nativeWindow() const override { return nullptr; }
    void* nativeContext() const override { return nullptr; }
    void setTitle(const std::string&) override {}
    std::string title() const override { return {}; }
    std::string portalHandle() const override { return {}; }
    bool setClipboardText(const std::string& t, std::string& error) override {
        if (refusal) {
            error = *refusal;
            return false;
        }
        text = t;
        return true;
    }
    std::optional<std::string> clipboardText() const override { return text; }
};

}  // namespace

TEST(XdgUtilityOutcome, EachDocumentedExitStatusInWords) {
    struct Row {
        const char* name;
        int waitStatus;
        DesktopOutcome outcome;
    };
    const std::vector<Row> rows{
        {"done", W_EXITCODE(0, 0), DesktopOutcome::success()},
        {"syntax", W_EXITCODE(1, 0), DesktopOutcome::failure("xdg-open did not accept the request")},
        {"no such file", W_EXITCODE(2, 0), DesktopOutcome::failure("the file does not exist")},
        {"no handler", W_EXITCODE(3, 0), DesktopOutcome::failure("no application on this desktop opens it")},
        {"handler failed", W_EXITCODE(4, 0), DesktopOutcome::failure("the application that opens it failed")},
        {"unreadable", W_EXITCODE(5, 0), DesktopOutcome::failure("the file cannot be read")},
        {"undocumented", W_EXITCODE(77, 0), DesktopOutcome::failure("xdg-open ended with status 77")},
        {"killed", W_EXITCODE(0, 9), DesktopOutcome::failure("xdg-open was stopped by signal 9")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(xdgUtilityOutcome("xdg-open", row.waitStatus), row.outcome) << row.name;
    }
}

TEST_F(XdgUtilityTest, AProgramNotOnThePathIsSaidAtOnce) {
    MainQueue queue;
    std::optional<DesktopOutcome> answer;
    runXdgUtility({"xdg-open", "https://example.org/"}, queue.link(), [&](const DesktopOutcome& o) { answer = o; });
    ASSERT_TRUE(answer) << "answered before the call returned";
    EXPECT_EQ(*answer, DesktopOutcome::failure("xdg-open is not installed"));
}

TEST_F(XdgUtilityTest, TheProgramsExitStatusIsTheAnswer) {
    struct Row {
        const char* name;
        int status;
        DesktopOutcome outcome;
    };
    const std::vector<Row> rows{
        {"a handler took it", 0, DesktopOutcome::success()},
        {"no handler", 3, DesktopOutcome::failure("no application on this desktop opens it")},
        {"the handler failed", 4, DesktopOutcome::failure("the application that opens it failed")},
    };
    for (const Row& row : rows) {
        program("xdg-open", row.status);
        EXPECT_EQ(answerOf({"xdg-open", "https://example.org/"}), row.outcome) << row.name;
        EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{"https://example.org/"}) << row.name;
    }
}

TEST_F(XdgUtilityTest, TheWindowsDesktopAnswersEachRequestWithWhatBecameOfIt) {
    ClipboardWindow window;
    MainQueue queue;
    orvane::platform::Sdl2DesktopServices desktop(window, queue.link());
    const auto answer = [&](const std::function<void(ui::DesktopDone)>& request) {
        std::optional<DesktopOutcome> outcome;
        request([&](const DesktopOutcome& o) { outcome = o; });
        queue.runUntil([&] { return outcome.has_value(); }, std::chrono::minutes(2));
        return outcome;
    };
    program("xdg-open", 0);
    program("xdg-email", 0);

    EXPECT_EQ(answer([&](ui::DesktopDone done) { desktop.copyToClipboard("OV3D-1", done); }),
              DesktopOutcome::success());
    EXPECT_EQ(window.text, "OV3D-1");
    window.refusal = "no clipboard owner";
    EXPECT_EQ(answer([&](ui::DesktopDone done) { desktop.copyToClipboard("OV3D-2", done); }),
              DesktopOutcome::failure("no clipboard owner"));

    // A folder that is gone is said before the file manager is asked.
    EXPECT_EQ(answer([&](ui::DesktopDone done) { desktop.revealFile("/nonexistent-folder/reel.mp4", done); }),
              DesktopOutcome::failure("its folder does not exist"));
    EXPECT_FALSE(fs::exists(arguments("xdg-open"))) << "xdg-open was run";
    const fs::path reel = folder.path() / "clips" / "reel.mp4";
    fs::create_directories(reel.parent_path());
    EXPECT_EQ(answer([&](ui::DesktopDone done) { desktop.revealFile(reel.string(), done); }),
              DesktopOutcome::success());
    EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{ui::folderURL(reel.string())});

    // The subject reaches xdg-email as one argument: nothing in it runs.
    const std::string subject = "Van $(touch " + (folder.path() / "ran").string() + ")";
    EXPECT_EQ(answer([&](ui::DesktopDone done) { desktop.composeMailWithAttachment(subject, reel.string(), done); }),
              DesktopOutcome::success());
    EXPECT_EQ(argumentsOf("xdg-email"), (std::vector<std::string>{"--subject", subject, "--attach", reel.string()}));
    EXPECT_FALSE(fs::exists(folder.path() / "ran"));

    program("xdg-open", 3);
    EXPECT_EQ(answer([&](ui::DesktopDone done) { desktop.composeMail("Van", "OV3D-1", done); }),
              DesktopOutcome::failure("no application on this desktop opens it"));
    EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{ui::mailtoURL("Van", "OV3D-1")});
}

TEST_F(XdgUtilityTest, TheRealOpenerWithNoHandlerOnThePathFails) {
    const fs::path xdgOpen = "/usr/bin/xdg-open";
    if (!fs::exists(xdgOpen)) GTEST_SKIP() << "xdg-utils is not installed";
    // xdg-open itself and the tools its script runs; no browser, no file
    // manager, no mail client, no desktop file.
    for (const char* tool :
         {"xdg-open", "xdg-mime", "sed",   "grep", "egrep", "cut",   "tr", "head",   "basename", "dirname", "readlink",
          "cat",      "uname",    "which", "env",  "awk",   "mkdir", "ls", "printf", "expr",     "test",    "sort"}) {
        for (const char* dir : {"/usr/bin", "/bin"}) {
            const fs::path found = fs::path(dir) / tool;
            if (fs::exists(found)) {
                fs::create_symlink(found, bin() / tool);
                break;
            }
        }
    }
    const DesktopOutcome noHandler = DesktopOutcome::failure("no application on this desktop opens it");
    EXPECT_EQ(answerOf({"xdg-open", "https://example.org/"}), noHandler) << "a web address";
    EXPECT_EQ(answerOf({"xdg-open", "mailto:?subject=Van"}), noHandler) << "an e-mail draft";
}
