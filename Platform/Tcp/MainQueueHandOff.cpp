#include "Platform/Tcp/MainQueueHandOff.h"

namespace orvane::platform {

bool MainQueueHandOff::attach(MainQueue& queue) {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    queue_ = &queue;
    return true;
}

bool MainQueueHandOff::cancel() {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    cancelled_ = true;
    return true;
}

bool MainQueueHandOff::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void MainQueueHandOff::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (cancelled_ || queue_ == nullptr) return;
    queue_->post([self = shared_from_this(), job = std::move(job)] {
        if (!self->cancelled()) job();
    });
}

}  // namespace orvane::platform
