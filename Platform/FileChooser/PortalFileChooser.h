#pragma once
// The desktop's own file dialog through the XDG desktop portal
// (org.freedesktop.portal.FileChooser, OpenFile and SaveFile) over the
// session bus, with libdbus. The portal answers a call with a Request
// object at once and sends the person's choice later as that object's
// Response signal; a worker thread waits for it on a private connection of
// its own and posts the answer to the main queue, so the window never waits.
//
// No session bus, no portal on it, or a portal without the FileChooser
// interface: the answer is `unavailable`, and the next backend asks.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "Platform/Core/MainQueue.h"
#include "Platform/FileChooser/FileChooser.h"

namespace orvane::platform {

class PortalFileChooser final : public FileChooser {
 public:
    /// `busAddress`: the bus to reach the portal on; empty: the session
    /// bus (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus; never an
    /// autolaunched one).
    explicit PortalFileChooser(MainQueue& queue, std::string busAddress = {});
    /// Closes an open dialog and waits for the worker.
    ~PortalFileChooser() override;

    std::string_view name() const override { return "portal"; }
    void choose(FileChooserRequest request, Done done) override;
    bool isAsking() const override { return state_->asking.load(); }

 private:
    struct State {
        std::atomic<bool> asking{false};
        std::atomic<bool> alive{true};  // an answer that arrives after the chooser is gone is dropped
    };
    MainQueue::Link queue_;
    std::string busAddress_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::jthread worker_;
};

/// The local path a portal's `file://` URI names (percent escapes decoded);
/// nothing for another scheme, a remote host or a malformed escape.
std::optional<std::filesystem::path> pathOfFileUri(std::string_view uri);

}  // namespace orvane::platform
