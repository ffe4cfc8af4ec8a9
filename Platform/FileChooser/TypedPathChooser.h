#pragma once
// The last resort when the desktop offers no file dialog: the window asks
// for a path in a field of its own. This backend only holds the open
// question; the window shows it while `question()` is set and answers with
// `submit` or `cancel`.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Core/MainQueue.h"
#include "Platform/FileChooser/FileChooser.h"

namespace orvane::platform {

class TypedPathChooser final : public FileChooser {
 public:
    explicit TypedPathChooser(MainQueue& queue) : queue_(queue.link()) {}

    std::string_view name() const override { return "typed path"; }
    void choose(FileChooserRequest request, Done done) override;
    bool isAsking() const override { return question_.has_value(); }

    /// Runs when a question opens or closes (the window shows or hides it).
    std::function<void()> onChange;
    /// The question the window shows, while one is open.
    const std::optional<FileChooserRequest>& question() const { return question_; }
    /// Answers with `typed` (a leading "~/" is the home folder); an empty
    /// text is a cancel.
    void submit(std::string_view typed);
    void cancel();

 private:
    void answer(FileChooserAnswer a);

    MainQueue::Link queue_;
    std::optional<FileChooserRequest> question_;
    Done done_;
};

}  // namespace orvane::platform
