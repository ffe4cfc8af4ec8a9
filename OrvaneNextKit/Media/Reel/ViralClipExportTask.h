#pragma once
// The handle of a running reel export: await its outcome on the main queue
// (the UI) or block for it (tools, tests), and cancel it. The export runs on
// its own thread; destroying the handle cancels the export and waits for it
// to stop.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipError.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportReceipt.h"
#include "Platform/Core/MainQueue.h"

namespace orvane {

/// How an export ended: a receipt, or what it threw (an OrvaneViralClipError
/// or ViralClipExportCancelled).
struct ViralClipExportResult {
    std::optional<ViralClipExportReceipt> receipt;
    std::exception_ptr failure;

    /// The receipt, or rethrows the failure.
    const ViralClipExportReceipt& value() const;
};

class ViralClipExportTask {
public:
    using Body = std::function<ViralClipExportReceipt(std::stop_token)>;
    /// Starts `body` on a new thread.
    explicit ViralClipExportTask(Body body);
    ViralClipExportTask(ViralClipExportTask&&) noexcept = default;
    ViralClipExportTask& operator=(ViralClipExportTask&&) noexcept = default;
    ~ViralClipExportTask() = default;  // the thread member cancels and joins

    /// Asks the export to stop; it does at its next wait for the encoder.
    void cancel();
    bool isFinished() const;

    /// Calls `completion` once, as a job on `queue`, when the export has
    /// ended (on the next drain if it already has). Later calls replace an
    /// earlier completion that has not been posted yet. The queue may go
    /// before the export ends; the completion is then dropped, unrun.
    void onCompletion(std::function<void(const ViralClipExportResult&)> completion,
                      platform::MainQueue& queue = platform::MainQueue::main());

    /// Blocks until the export ends; returns the receipt or rethrows.
    ViralClipExportReceipt get() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::jthread thread_;  // last: stopped and joined before shared_ goes
};

}  // namespace orvane
