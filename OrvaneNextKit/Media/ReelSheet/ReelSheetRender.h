#pragma once
// A reel render started from the reel sheet, and the slot where it waits
// between presentations of the sheet. Closing the sheet does not stop a
// render: it runs to its end, and its receipt or error is shown by the next
// presentation (after which the slot is empty again).
//
// Main thread only, except inside the export itself.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportTask.h"
#include "Platform/Core/MainQueue.h"

namespace orvane {

class ReelSheetRender {
 public:
    /// Follows `task`; its outcome arrives as a job on `queue`, which plays
    /// the glass confirmation on `sound` after a success. `sound` must
    /// outlive the render; the queue need not (its outcome is then dropped).
    static std::shared_ptr<ReelSheetRender> start(ViralClipExportTask task, platform::MainQueue& queue,
                                                  OrvaneSoundFab3Foley& sound);

    ReelSheetRender(const ReelSheetRender&) = delete;
    ReelSheetRender& operator=(const ReelSheetRender&) = delete;

    bool isFinished() const { return result_.has_value(); }
    /// How the export ended; nothing while it runs.
    const std::optional<ViralClipExportResult>& result() const { return result_; }
    /// Runs on the main queue once the outcome has arrived (replacing any
    /// earlier listener); an empty function stops listening.
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
    explicit ReelSheetRender(ViralClipExportTask task) : task_(std::move(task)) {}

    ViralClipExportTask task_;
    std::optional<ViralClipExportResult> result_;
    std::function<void()> listener_;
};

/// Holds at most one render between presentations of a reel sheet.
struct ReelSheetRenderSlot {
    /// The slot of the application's reel sheet.
    static ReelSheetRenderSlot& shared();

    std::shared_ptr<ReelSheetRender> render;
};

/// The text shown for an export's failure: the exporter's own texts, the
/// cancellation's, or the description of anything else it threw.
std::string reelFailureText(const std::exception_ptr& failure);

}  // namespace orvane
