#pragma once
// The file dialog of `zenity --file-selection`, for desktops without a file
// chooser portal. zenity runs as a child process; a worker thread reads its
// answer and posts it to the main queue, so the window never waits on it.
// Exit 0 is a choice (the path on its standard output), 1 or 5 a cancel;
// no display or no zenity to run makes the answer `unavailable`.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/FileChooser/FileChooser.h"

namespace orvane::platform {

class ZenityFileChooser final : public FileChooser {
 public:
    /// `program`: what to run, found on PATH unless it holds a slash.
    explicit ZenityFileChooser(MainQueue& queue, std::string program = "zenity");
    /// Ends an open dialog and waits for the worker.
    ~ZenityFileChooser() override;

    std::string_view name() const override { return "zenity"; }
    void choose(FileChooserRequest request, Done done) override;
    bool isAsking() const override { return state_->asking.load(); }

    /// The arguments zenity is given for `request` (after the program name).
    static std::vector<std::string> arguments(const FileChooserRequest& request);

 private:
    struct State {
        std::atomic<bool> asking{false};
        std::atomic<bool> alive{true};
    };
    MainQueue::Link queue_;
    std::string program_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::jthread worker_;
};

}  // namespace orvane::platform
