/*
 * Runs an export body on its own thread and hands its outcome to a completion on a queue, to a
 * blocked caller, or to both. The thread and the handle share one mutex-guarded state. The result
 * and the completion can arrive in either order, and whichever comes second triggers the post.
 */
#include "OrvaneNextKit/Media/Reel/ViralClipExportTask.h"

#include <condition_variable>
#include <mutex>

namespace orvane {

const ViralClipExportReceipt& ViralClipExportResult::value() const {
    if (failure) std::rethrow_exception(failure);
    return *receipt;
}

struct ViralClipExportTask::Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<ViralClipExportResult> result;
    std::function<void(const ViralClipExportResult&)> completion;
    // Weak: the export may end after its queue is gone (the window closed
    // mid-export), and then there is no one left to tell.
    platform::MainQueue::Link queue;

    // Call with the lock held; it is released before posting, so the queue is never entered under
    // this mutex. Clearing the completion makes it run once only, and the result is copied because
    // get() may still need it.
    void postCompletion(std::unique_lock<std::mutex>& lock) {
        if (!result || !completion) return;
        auto job = [completion = std::move(completion), result = *result] { completion(result); };
        completion = nullptr;
        const platform::MainQueue::Link target = queue;
        lock.unlock();
        target.post(std::move(job));
    }
};

ViralClipExportTask::ViralClipExportTask(Body body) : shared_(std::make_shared<Shared>()) {
    // The thread holds its own reference to the shared state, so moving the handle does not
    // disturb it. An exception leaving the thread function would end the process, so whatever the
    // body throws is stored as the failure.
    thread_ = std::jthread([shared = shared_, body = std::move(body)](std::stop_token stop) {
        ViralClipExportResult result;
        try {
            result.receipt = body(stop);
        } catch (...) {
            result.failure = std::current_exception();
        }
        std::unique_lock lock(shared->mutex);
        shared->result = std::move(result);
        shared->done.notify_all();
        shared->postCompletion(lock);
    });
}

// Only raises the stop request and returns at once; the outcome still arrives through the usual
// path when the body ends.
void ViralClipExportTask::cancel() { thread_.request_stop(); }

bool ViralClipExportTask::isFinished() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->result.has_value();
}

void ViralClipExportTask::onCompletion(std::function<void(const ViralClipExportResult&)> completion,
                                       platform::MainQueue& queue) {
    std::unique_lock lock(shared_->mutex);
    shared_->completion = std::move(completion);
    shared_->queue = queue.link();
    shared_->postCompletion(lock);
}

ViralClipExportReceipt ViralClipExportTask::get() const {
    std::unique_lock lock(shared_->mutex);
    // The predicate covers an export that ended before the wait as well as spurious wake-ups. The
    // result stays in place, so get() can be called again.
    shared_->done.wait(lock, [&] { return shared_->result.has_value(); });
    return shared_->result->value();
}

}  // namespace orvane
