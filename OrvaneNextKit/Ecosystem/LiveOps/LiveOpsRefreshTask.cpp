/*
 * Lets the holder of a refresh poll it, cancel it and tear it down through a State block shared
 * with the worker. Cancelling only requests a stop; the outcome itself changes later, when the
 * queued result runs. Destruction and move assignment both cancel first and then join the thread.
 */
#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsRefreshTask.h"

namespace orvane {

const char* describe(LiveOpsRefreshOutcome outcome) {
    switch (outcome) {
        case LiveOpsRefreshOutcome::pending: return "pending";
        case LiveOpsRefreshOutcome::applied: return "applied";
        case LiveOpsRefreshOutcome::transportError: return "transport error";
        case LiveOpsRefreshOutcome::badStatus: return "status not 200";
        case LiveOpsRefreshOutcome::undecodable: return "not a catalog document";
        case LiveOpsRefreshOutcome::emptyDrops: return "no drops";
        case LiveOpsRefreshOutcome::cancelled: return "cancelled";
    }
    return "unknown";
}

LiveOpsRefreshTask& LiveOpsRefreshTask::operator=(LiveOpsRefreshTask&& other) noexcept {
    if (this != &other) {
        // The worker listens to `state_->stop`, not to the jthread's own token, so without this
        // the jthread assignment would join while the old request ran its full course.
        finishWaiting();
        state_ = std::move(other.state_);
        worker_ = std::move(other.worker_);
    }
    return *this;
}

LiveOpsRefreshTask::~LiveOpsRefreshTask() { finishWaiting(); }

void LiveOpsRefreshTask::finishWaiting() {
    cancel();
    // The HTTP wait wakes on the stop request, so this join is short.
    if (worker_.joinable()) worker_.join();
}

void LiveOpsRefreshTask::cancel() {
    // A default-constructed or moved-from task has no state and is left alone.
    if (state_ && state_->outcome.load() == LiveOpsRefreshOutcome::pending) state_->stop.request_stop();
}

bool LiveOpsRefreshTask::isFinished() const { return outcome() != LiveOpsRefreshOutcome::pending; }

std::string LiveOpsRefreshTask::why() const { return state_ && isFinished() ? state_->why : std::string(); }

LiveOpsRefreshOutcome LiveOpsRefreshTask::outcome() const {
    return state_ ? state_->outcome.load() : LiveOpsRefreshOutcome::pending;
}

}  // namespace orvane
