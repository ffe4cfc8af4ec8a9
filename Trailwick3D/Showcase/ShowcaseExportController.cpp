/*
 * Carries the window's choice of clip size and length into one render at a time, and turns the
 * render's state into plain values and text. start() checks the output, fills a request and hands
 * it to the injected starter with a callback, which posts each report to the main queue, where it
 * lands in the shared Seen. Reads register with Seen and changes are announced through it
 * beforehand, so the views follow both. An ended job is kept until the next start passes its
 * checks, because the status line and last output are read from it.
 */
#include "Trailwick3D/Showcase/ShowcaseExportController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "Platform/Files/OutputFile.h"
#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/Showcase/ShowcaseCaption.h"
#include "Trailwick3D/Showcase/ShowcaseOrbit.h"

namespace trailwick::showcase {

// Everything the controller shows is one observed property: each report
// re-evaluates whatever view read any of it.
struct ShowcaseExportController::Seen {
    orvane::platform::ObservationRegistrar registrar;
    ShowcaseJob::Progress progress;
    void read() const { registrar.access(0); }
    void willChange() { registrar.willSet(0); }
};

ShowcaseExportController::ShowcaseExportController(StartJob startJob, orvane::platform::MainQueue& queue)
    : startJob_(std::move(startJob)), queue_(queue.link()), seen_(std::make_shared<Seen>()) {}

// Members go in reverse order of declaration, so job_ is destroyed while seen_ still exists;
// reports left in the queue then find their weak pointer empty.
ShowcaseExportController::~ShowcaseExportController() = default;

bool ShowcaseExportController::start(const plan::BuildPlan& plan, const plan::PlanFigures& figures,
                                     const std::filesystem::path& output, std::string& why) {
    // The status text is built before the reason is moved into `why`; the other way round it would
    // read a moved-from string.
    auto refuse = [this, &why](std::string reason) {
        seen_->willChange();
        refusal_ = "Not started: " + reason;
        why = std::move(reason);
        return false;
    };
    if (isRunning()) {
        why = "a video is already rendering";  // the render's own progress stays on the status line
        return false;
    }
    // Checked before anything is replaced, so a refused path leaves the last job and its output in
    // place.
    if (auto refused = orvane::platform::whyNotWritable(output)) {
        return refuse(fmt::format("cannot write {}: {}", orvane::platform::printableText(output.string()), *refused));
    }
    ShowcaseRequest request;
    request.output = output;
    request.width = size_.width;
    request.height = size_.height;
    // The stored length is clamped only here: 10 s gives 300 frames, while 0 is raised to 0.1 s
    // and gives 3.
    request.frameCount = frameCount(std::clamp(seconds_, kLeastSeconds, kMostSeconds));
    request.plan = plan;
    request.caption = captionItems(figures);
    // Reports from the render's thread become main-queue jobs; once the
    // controller is gone they are dropped.
    auto report = [queue = queue_, seen = std::weak_ptr<Seen>(seen_)](const ShowcaseJob::Progress& p) {
        // The progress is copied into the job, since the reference may be gone by the time the
        // queue is drained.
        queue.post([seen, p] {
            if (auto s = seen.lock()) {
                s->willChange();
                s->progress = p;
            }
        });
    };
    seen_->willChange();
    refusal_.clear();
    job_.reset();  // the last render's thread has ended; its object goes
    // Set before the starter runs, so the status line has a frame total before the first report
    // arrives.
    seen_->progress = {0, request.frameCount};
    job_ = startJob_(std::move(request), std::move(report));
    if (!job_) return refuse("the video could not be started");
    return true;
}

void ShowcaseExportController::cancel() {
    if (!job_) return;
    // The stop request is held by the job, so it is announced here for "Stopping..." to show
    // without waiting for another report.
    seen_->willChange();
    job_->cancel();
}

VideoSize ShowcaseExportController::size() const {
    seen_->read();
    return size_;
}

void ShowcaseExportController::setSize(VideoSize size) {
    seen_->willChange();
    size_ = size;
}

double ShowcaseExportController::seconds() const {
    seen_->read();
    return seconds_;
}

void ShowcaseExportController::setSeconds(double seconds) {
    seen_->willChange();
    seconds_ = seconds;
}

bool ShowcaseExportController::isRunning() const {
    seen_->read();
    // Asked of the job itself, not of the queued reports, so it can turn false before the last
    // report is drained.
    return job_ && job_->state() == ShowcaseJob::State::running;
}

ShowcaseJob::Progress ShowcaseExportController::progress() const {
    seen_->read();
    return seen_->progress;
}

double ShowcaseExportController::fractionDone() const {
    const auto p = progress();
    // 120 of 300 frames gives 0.4; the test avoids dividing by zero before the first render.
    return p.frameCount > 0 ? std::clamp(static_cast<double>(p.framesDone) / p.frameCount, 0.0, 1.0) : 0.0;
}

std::string ShowcaseExportController::statusLine() const {
    seen_->read();
    // A refusal comes first, or the result of the job still held would hide it.
    if (!refusal_.empty()) return refusal_;
    if (!job_) return {};
    const std::string path = orvane::platform::printableText(job_->request().output.string());
    switch (job_->state()) {
        case ShowcaseJob::State::running:
            if (job_->cancelRequested()) return "Stopping...";
            return fmt::format("Rendering frame {} of {}", seen_->progress.framesDone, seen_->progress.frameCount);
        case ShowcaseJob::State::completed:
            return "Saved " + path;
        case ShowcaseJob::State::cancelled:
            return "Stopped: nothing saved";
        case ShowcaseJob::State::failed:
            return "Not saved: " + job_->error();
    }
    return {};
}

std::filesystem::path ShowcaseExportController::lastOutput() const {
    seen_->read();
    return job_ ? job_->request().output : std::filesystem::path();
}

std::filesystem::path ShowcaseExportController::suggestedOutput(std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01; the zero padding
    // makes names sort by time.
    const std::string name =
        fmt::format("Trailwick showcase {:04}-{:02}-{:02} {:02}.{:02}.{:02}.mp4", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder = home && *home ? std::filesystem::path(home) : std::filesystem::path(".");
    std::error_code error;
    // With the error code a folder that cannot be examined does not throw; it counts as absent and
    // the clip goes to `folder` itself.
    if (std::filesystem::is_directory(folder / "Videos", error)) return folder / "Videos" / name;
    return folder / name;
}

}  // namespace trailwick::showcase
