#pragma once
// The desktop's file dialog, whichever this machine has: each backend in
// turn until one can ask (the portal, then zenity, then the window's own
// path field). A cancel is the person's answer and ends the question; only
// `unavailable` moves on to the next backend.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/FileChooser/FileChooser.h"

namespace orvane::platform {

class FileChooserChain final : public FileChooser {
 public:
    FileChooserChain(MainQueue& queue, std::vector<std::unique_ptr<FileChooser>> backends);
    ~FileChooserChain() override;

    std::string_view name() const override { return "chain"; }
    void choose(FileChooserRequest request, Done done) override;
    bool isAsking() const override { return asking_; }

    /// The backend that answered last (empty before any answer).
    const std::string& lastBackend() const { return lastBackend_; }
    /// Why the backends before it could not ask, in order.
    const std::vector<std::string>& skipped() const { return skipped_; }

 private:
    void tryFrom(std::size_t index, FileChooserRequest request, Done done);

    MainQueue::Link queue_;
    std::vector<std::unique_ptr<FileChooser>> backends_;
    // Shared with the answers in flight, which may arrive after the chain is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool asking_ = false;
    std::string lastBackend_;
    std::vector<std::string> skipped_;
};

}  // namespace orvane::platform
