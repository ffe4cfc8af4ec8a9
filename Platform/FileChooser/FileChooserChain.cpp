/*
 * Holds one question and passes it along a list of backends until one answers with something other
 * than `unavailable`. `choose` marks the chain as asking and starts `tryFrom` at index 0; each
 * `unavailable` answer notes its reason and calls `tryFrom` again with the next index, and the
 * last backend's answer goes to the caller whatever it is.
 */
#include "Platform/FileChooser/FileChooserChain.h"

namespace orvane::platform {

FileChooserChain::FileChooserChain(MainQueue& queue, std::vector<std::unique_ptr<FileChooser>> backends)
    : queue_(queue.link()), backends_(std::move(backends)) {}

FileChooserChain::~FileChooserChain() { *alive_ = false; }

void FileChooserChain::choose(FileChooserRequest request, Done done) {
    if (asking_ || backends_.empty()) {
        auto answer =
            backends_.empty() ? FileChooserAnswer::unavailable("no file chooser") : FileChooserAnswer::cancelled();
        queue_.post([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
        return;
    }
    asking_ = true;
    skipped_.clear();
    tryFrom(0, std::move(request), std::move(done));
}

void FileChooserChain::tryFrom(std::size_t index, FileChooserRequest request, Done done) {
    FileChooser* backend = backends_[index].get();
    // The backend takes `request` by move, so a copy is kept for the next backend.
    FileChooserRequest again = request;
    backend->choose(std::move(request), [this, alive = alive_, index, backend, again = std::move(again),
                                         done = std::move(done)](FileChooserAnswer answer) mutable {
        if (!*alive) return;
        if (answer.outcome == FileChooserAnswer::Outcome::unavailable && index + 1 < backends_.size()) {
            skipped_.push_back(std::string(backend->name()) + ": " + answer.problem);
            return tryFrom(index + 1, std::move(again), std::move(done));
        }
        // Cleared before `done` runs, so `done` may open the next question from inside its own
        // call.
        asking_ = false;
        lastBackend_ = std::string(backend->name());
        done(std::move(answer));
    });
}

}  // namespace orvane::platform
