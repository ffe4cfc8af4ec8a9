#pragma once
// A stand-in for the desktop portal's file chooser on a test's private bus:
// it owns org.freedesktop.portal.Desktop, answers OpenFile and SaveFile
// with the Request object the caller's token names, records what it was
// asked, and sends the Response only when the test says so.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;

namespace file_chooser_test {

class FakeFileChooserPortal {
 public:
    struct Call {
        std::string method;  // "OpenFile" or "SaveFile"
        std::string parentWindow, title, currentName, currentFolder;
        std::vector<std::string> filterNames;
        std::string handle;  // the Request object answered
    };

    explicit FakeFileChooserPortal(const std::string& busAddress);
    ~FakeFileChooserPortal();

    bool ready() const { return ready_; }
    const std::string& problem() const { return problem_; }

    /// Waits until the portal has been called `n` times; false on the hang guard.
    bool waitForCalls(std::size_t n);
    Call call(std::size_t i);
    /// Sends the Response of the latest call: `response` 0 (with `uris`), 1 (cancelled) or 2.
    void respond(std::uint32_t response, std::vector<std::string> uris = {});
    /// Waits until the latest call's Request was closed by the caller.
    bool waitForClose();

 private:
    void run();
    static int onMessage(DBusConnection* c, void* message, void* self);

    DBusConnection* connection_ = nullptr;
    bool ready_ = false;
    std::string problem_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    std::vector<std::pair<std::uint32_t, std::vector<std::string>>> toSend_;
    std::vector<std::string> closed_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace file_chooser_test
