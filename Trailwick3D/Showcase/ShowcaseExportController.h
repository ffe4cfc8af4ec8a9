#pragma once
// The window's side of a showcase render: the size and length chosen, the
// render running (at most one), its progress and how the last one ended, as
// the main thread sees them. The render's reports arrive through the main
// queue, so the views read plain values, and they are observable as the
// store's properties are (a view that read them is evaluated again when they
// change). The controller lives as long as the window, not the panel, so
// closing the panel does not lose the render.
// No GL: the render itself comes from `StartJob` (ShowcaseExport in the app).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Observation.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PlanFigures.h"
#include "Trailwick3D/Showcase/ShowcaseJob.h"
#include "Trailwick3D/Showcase/ShowcaseSizes.h"

namespace trailwick::showcase {

class ShowcaseExportController {
 public:
    using StartJob = std::function<std::unique_ptr<ShowcaseJob>(ShowcaseRequest, ShowcaseJob::Changed)>;

    /// `startJob` starts a render and returns at once; its reports reach the
    /// controller as jobs on `queue`, which the main thread drains.
    ShowcaseExportController(StartJob startJob, orvane::platform::MainQueue& queue);
    /// A render still running is stopped (nothing is written).
    ~ShowcaseExportController();
    ShowcaseExportController(const ShowcaseExportController&) = delete;
    ShowcaseExportController& operator=(const ShowcaseExportController&) = delete;

    // --- the choices, kept from one render to the next -------------------------
    VideoSize size() const;
    void setSize(VideoSize size);
    double seconds() const;
    void setSeconds(double seconds);
    static constexpr double kSecondsChoices[] = {5, 10, 20, 30};

    /// Starts rendering `plan`, captioned from `figures`, into `output`.
    /// False, with the reason (also on the status line), while another
    /// render runs or when `output` cannot take a file.
    bool start(const plan::BuildPlan& plan, const plan::PlanFigures& figures, const std::filesystem::path& output,
               std::string& why);
    void cancel();

    bool isRunning() const;
    /// Of the render running, or of the last one (nothing before the first).
    ShowcaseJob::Progress progress() const;
    /// 0 to 1.
    double fractionDone() const;
    /// "Rendering frame 120 of 300", "Saved PATH", "Stopped: nothing saved",
    /// "Not saved: WHY", "Not started: WHY", or empty before the first render.
    std::string statusLine() const;
    /// Where the last render wrote or would have written.
    std::filesystem::path lastOutput() const;

    /// Where a clip goes unless the person says otherwise: a file named by
    /// `now` in ~/Videos, else in the home folder.
    static std::filesystem::path suggestedOutput(std::chrono::system_clock::time_point now);

 private:
    struct Seen;  // the reports as the main thread has them, reached weakly from queued jobs

    StartJob startJob_;
    orvane::platform::MainQueue::Link queue_;
    std::shared_ptr<Seen> seen_;
    std::unique_ptr<ShowcaseJob> job_;  // the one running or the last one
    VideoSize size_ = kVideoSizes[0];
    double seconds_ = kDefaultSeconds;
    std::string refusal_;  // why the last start was refused, until the next one
};

}  // namespace trailwick::showcase
