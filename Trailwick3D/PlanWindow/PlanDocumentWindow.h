#pragma once
// The plan's document as the window runs it: the desktop's file dialog
// (portal, then zenity, then the window's path field), the autosave and its
// recovery at start, the plan `--plan` named, the four Ctrl shortcuts (seen
// before the root view's keys), the window title, the question before the
// window closes, and the layer the document shows over the window.
//
// The app calls `start` once, `key` with each key press before the views
// see it, `frame` once a frame, `mayClose` when the window is asked to
// close, and `finish` on the way out.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Core/MainQueue.h"
#include "Platform/FileChooser/FileChooserChain.h"
#include "Platform/FileChooser/TypedPathChooser.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Element.h"
#include "Trailwick3D/Plan/PlanResources.h"
#include "Trailwick3D/PlanWindow/PlanAutosave.h"
#include "Trailwick3D/PlanWindow/PlanDocument.h"
#include "Trailwick3D/PlanWindow/PlanDocumentView.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"

namespace trailwick::plan {

class PlanDocumentWindow {
 public:
    /// `dataFolder`: where the autosave lives (PlanAutosave::standardFolder()).
    PlanDocumentWindow(PlanSession& session, PlanResources resources, orvane::platform::MainQueue& queue,
                       std::filesystem::path dataFolder);

    /// Sets the desktop's title of the window.
    std::function<void(const std::string&)> setTitle;
    /// Runs when what the document shows changed (the views re-evaluate).
    std::function<void()> onChange;

    /// Reopens what the last run kept, then opens `named` (what --plan
    /// named: from `namedFile` when it was a file). Problems are said on
    /// stderr and on screen. Without `keep` (a screenshot) nothing is
    /// written back to the data folder. Whether the last run's plan was
    /// reopened (the store then follows its water and bank).
    bool start(std::optional<BuildPlan> named, std::optional<std::filesystem::path> namedFile, std::string parentWindow,
               bool keep);

    /// A key press before the views: whether it was one of the document's
    /// (Ctrl+S, Ctrl+Shift+S, Ctrl+O, Ctrl+N).
    bool key(std::string_view keyName, bool control, bool shift);
    /// Once a frame: the autosave's clock and the title.
    void frame(std::chrono::steady_clock::time_point now);
    /// The window was asked to close: whether it may now. Otherwise the
    /// question shows; poll `closeConfirmed` for its answer.
    bool mayClose();
    bool closeConfirmed() const { return document_.closeConfirmed(); }
    /// On the way out: the autosave written.
    void finish();
    /// Waits for the autosave's writes in flight (they run off this thread).
    void settleAutosave() {
        if (autosave_) autosave_->settle();
    }

    orvane::platform::ui::Element layer(orvane::platform::ui::BuildContext& ctx) { return view_.body(ctx); }
    PlanDocument& document() { return document_; }

 private:
    /// With diagnostics on, the plan's name and headline figures whenever they change.
    void trace();

    PlanSession& session_;
    std::filesystem::path dataFolder_;
    orvane::platform::TypedPathChooser* typedPath_ = nullptr;  // set while the chain is made
    orvane::platform::FileChooserChain chooser_;
    PlanDocument document_;
    PlanDocumentView view_;
    std::optional<PlanAutosave> autosave_;
    std::string title_;
    std::string traced_;
    std::string autosaveError_;
};

}  // namespace trailwick::plan
