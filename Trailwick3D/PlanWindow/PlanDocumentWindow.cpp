/*
 * Ties the plan document to its window: it builds the chain of file choosers, restores the
 * autosave at start, and each frame drives the autosave and passes on the title. The last title,
 * autosave error and trace line are remembered, so that work done every frame speaks up only when
 * one of them differs.
 */
#include "Trailwick3D/PlanWindow/PlanDocumentWindow.h"

#include <fmt/format.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "Platform/Core/Settings.h"
#include "Platform/FileChooser/PortalFileChooser.h"
#include "Platform/FileChooser/ZenityFileChooser.h"

namespace trailwick::plan {

namespace {

// The path field goes last, so the desktop's own dialogs come before it in the list.
std::vector<std::unique_ptr<orvane::platform::FileChooser>> backends(orvane::platform::MainQueue& queue,
                                                                     orvane::platform::TypedPathChooser*& typed) {
    std::vector<std::unique_ptr<orvane::platform::FileChooser>> list;
    list.push_back(std::make_unique<orvane::platform::PortalFileChooser>(queue));
    list.push_back(std::make_unique<orvane::platform::ZenityFileChooser>(queue));
    auto field = std::make_unique<orvane::platform::TypedPathChooser>(queue);
    // Taken before the move, which leaves `field` empty. The list owns the chooser; `typed` only
    // points at it and is good as long as the list's owner keeps it.
    typed = field.get();
    list.push_back(std::move(field));
    return list;
}

}  // namespace

// Members are initialised in the order the header declares them. typedPath_ must stand before
// chooser_, because backends() fills it in while the chain is made; declared later, it would be
// reset to null. The document and the view come after, as they use both.
PlanDocumentWindow::PlanDocumentWindow(PlanSession& session, PlanResources resources,
                                       orvane::platform::MainQueue& queue, std::filesystem::path dataFolder)
    : session_(session),
      dataFolder_(std::move(dataFolder)),
      chooser_(queue, backends(queue, typedPath_)),
      document_(session, std::move(resources), chooser_),
      view_(document_, typedPath_) {
    document_.useFileThread(queue);
    // The outer onChange is looked up at each call, so the app may set it after construction.
    document_.onChange = [this] {
        if (onChange) onChange();
    };
    // The path field opens when the backends before it could not ask: later, from the queue.
    typedPath_->onChange = [this] {
        if (onChange) onChange();
    };
}

bool PlanDocumentWindow::start(std::optional<BuildPlan> named, std::optional<std::filesystem::path> namedFile,
                               std::string parentWindow, bool keep) {
    document_.parentWindow = std::move(parentWindow);
    // Recovery comes before the named plan, so a plan given at start has the last word in the
    // session.
    auto recovered = PlanAutosave::recover(dataFolder_, session_.catalog(), std::time(nullptr));
    if (!recovered.notice.empty()) document_.say(recovered.notice, true);
    // These facts are taken now because `recovered` is moved from below, and because the
    // comparison needs the session's starting plan, before the recovered one replaces it.
    const bool blocked = recovered.blocked;
    const bool fromAutosave = recovered.plan.has_value();
    // An untitled plan brought back is in no file but the autosave (unless it is the plan the window starts with).
    const bool keptWork = fromAutosave && !recovered.file && *recovered.plan != session_.plan();
    PlanAutosave::apply(std::move(recovered), session_);
    const bool opened = named.has_value();
    if (named) session_.open(std::move(*named), std::move(namedFile));
    if (keptWork && !opened) document_.noteKeptWork();
    // A damaged autosave that could not be moved aside is not written over.
    if (keep && !blocked) autosave_.emplace(session_, dataFolder_, fromAutosave && !opened);
    trace();
    // With both a recovered and a named plan this is false, since the named one replaced the
    // other.
    return fromAutosave && !opened;
}

bool PlanDocumentWindow::key(std::string_view keyName, bool control, bool shift) {
    return document_.handleShortcut(keyName, control, shift);
}

void PlanDocumentWindow::frame(std::chrono::steady_clock::time_point now) {
    if (autosave_) {
        autosave_->tick(now);
        // Said once per reason: the autosave tries again while the plan changes.
        if (autosave_->lastError() != autosaveError_) {
            // Stored even when empty: once the error clears, the same reason is said again if it
            // returns.
            autosaveError_ = autosave_->lastError();
            if (!autosaveError_.empty())
                document_.say("The plan could not be kept for the next start: " + autosaveError_, true);
            if (onChange) onChange();
        }
    }
    const std::string title = document_.windowTitle();
    if (title != title_) {
        title_ = title;
        if (setTitle) setTitle(title_);
    }
    trace();
}

bool PlanDocumentWindow::mayClose() { return document_.requestClose(); }

// Failure goes to stderr alone, as the window is on its way out.
void PlanDocumentWindow::finish() {
    if (autosave_ && !autosave_->flush()) {
        std::fprintf(stderr, "trailwick3d: the plan could not be kept for the next start: %s\n",
                     autosave_->lastError().c_str());
    }
}

void PlanDocumentWindow::trace() {
    if (!orvane::platform::Settings::current().verbose) return;
    const auto& f = session_.figures();
    const std::string line =
        fmt::format("trailwick3d: plan \"{}\" {}, {} parts, added {:.1f} kg, front {:.1f} kg, rear {:.1f} kg",
                    document_.displayName(), session_.hasUnsavedChanges() ? "unsaved" : "saved",
                    session_.plan().parts.size(), f.addedKg, f.front.axle.loadKg, f.rear.axle.loadKg);
    // Assigns and passes on in one step, so an unchanged line is not printed again on the next
    // frame.
    if (line != traced_) orvane::platform::diagnostic(traced_ = line);
}

}  // namespace trailwick::plan
