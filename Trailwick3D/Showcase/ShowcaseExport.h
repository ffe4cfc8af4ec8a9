#pragma once
// Rendering the showcase clip as a job that runs beside whatever started it:
// a thread of its own with its own headless GL context (EGL), its own store
// (following the plan's water and bank) and its own scene view, drawing the
// van frame after frame at full quality along the orbit (ShowcaseOrbit.h),
// laying the caption over each frame and handing it to the HEVC writer. The
// file appears at the target only once complete; a cancelled or failed
// render leaves whatever stood there as it was.
//
// Typical use:
//   ShowcaseExport job(std::move(request), [link](auto&) { link.post(refresh); });  // starts at once
//   job.progress()        // frames done / total, from any thread
//   job.cancel()          // stops within a frame
//   job.wait()            // the state it ended in; then job.error()
// Destroying a job that is still running cancels it and waits for its thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Trailwick3D/Showcase/ShowcaseExportController.h"
#include "Trailwick3D/Showcase/ShowcaseJob.h"

namespace trailwick::showcase {

class ShowcaseExport final : public ShowcaseJob {
 public:
    /// Starts rendering `request` on a thread of its own and returns at once.
    /// `changed` is called on that thread with the progress after each frame
    /// and once more when the job ends; a window posts from it to its main
    /// queue.
    explicit ShowcaseExport(ShowcaseRequest request, Changed changed = {});
    ~ShowcaseExport() override;
    ShowcaseExport(const ShowcaseExport&) = delete;
    ShowcaseExport& operator=(const ShowcaseExport&) = delete;

    Progress progress() const override;
    State state() const override;
    void cancel() override;
    /// By cancel() or the destructor.
    bool cancelRequested() const override { return thread_.get_stop_token().stop_requested(); }
    State wait() override;
    std::string error() const override;
    std::string encoderName() const override;
    const ShowcaseRequest& request() const override { return request_; }

 private:
    struct Outcome {
        Outcome(State state, std::string error = {}, std::string encoder = {})
            : state(state), error(std::move(error)), encoder(std::move(encoder)) {}
        State state;
        std::string error, encoder;
    };
    void run(const std::stop_token& stop);
    Outcome render(const std::stop_token& stop);
    void end(State state, std::string error = {}, std::string encoder = {});
    void frameDone(int framesDone);

    const ShowcaseRequest request_;
    const Changed changed_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    State state_ = State::running;
    bool told_ = false;  // the last callback has returned
    Progress progress_;
    std::string error_, encoder_;
    std::jthread thread_;  // last: started once everything above exists
};

/// How the window starts its renders: a ShowcaseExport each, with the
/// encoder the settings name.
ShowcaseExportController::StartJob startShowcaseExports();

}  // namespace trailwick::showcase
