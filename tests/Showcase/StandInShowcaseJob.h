#pragma once
// A showcase render for the window's tests: it reports and ends when the
// test says, on the test's thread, so the order of what the views see is
// the test's.

#include <memory>
#include <string>
#include <utility>

#include "Trailwick3D/Showcase/ShowcaseJob.h"

namespace orvane::testing {

// A render that does what the test says, when it says.
class StandInJob final : public trailwick::showcase::ShowcaseJob {
 public:
    StandInJob(trailwick::showcase::ShowcaseRequest request, Changed changed)
        : request_(std::move(request)), changed_(std::move(changed)) {
        progress_.frameCount = request_.frameCount;
    }
    ~StandInJob() override { *destroyedWhileRunning = state_ == State::running; }

    void frames(int done) {
        progress_.framesDone = done;
        changed_(progress_);
    }
    void end(State state, std::string error = {}) {
        state_ = state;
        error_ = std::move(error);
        changed_(progress_);
    }
    std::shared_ptr<bool> destroyedWhileRunning = std::make_shared<bool>(false);

    Progress progress() const override { return progress_; }
    State state() const override { return state_; }
    void cancel() override { cancelled_ = true; }
    bool cancelRequested() const override { return cancelled_; }
    State wait() override { return state_; }
    std::string error() const override { return error_; }
    std::string encoderName() const override { return "stand-in"; }
    const trailwick::showcase::ShowcaseRequest& request() const override { return request_; }

 private:
    trailwick::showcase::ShowcaseRequest request_;
    Changed changed_;
    Progress progress_;
    State state_ = State::running;
    bool cancelled_ = false;
    std::string error_;
};

/// A StartJob that makes stand-ins and keeps the last one in `last`.
inline auto startStandIns(StandInJob*& last) {
    return [&last](trailwick::showcase::ShowcaseRequest request, trailwick::showcase::ShowcaseJob::Changed changed) {
        auto job = std::make_unique<StandInJob>(std::move(request), std::move(changed));
        last = job.get();
        return std::unique_ptr<trailwick::showcase::ShowcaseJob>(std::move(job));
    };
}

}  // namespace orvane::testing
