#pragma once
// Test doubles for the reel sheet's exporter: an export that runs on its own
// thread and ends only when the test says how, and receipts to end it with.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipError.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportReceipt.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportTask.h"
#include "OrvaneNextKit/Media/ReelSheet/OrvaneViralReelSheet.h"

namespace orvane::testing {

/// An export that waits until the test lets it end, the way a long render
/// keeps the sheet busy. It ends by itself (cancelled) when its task goes.
class GatedExport {
 public:
    using Outcome = std::variant<ViralClipExportReceipt, OrvaneViralClipError>;

    ViralClipExportTask start(const OrvaneViralReelSheet::ExportRequest& request) {
        {
            std::lock_guard lock(mutex_);
            requests.push_back(request);
        }
        return ViralClipExportTask([this](std::stop_token stop) {
            std::unique_lock lock(mutex_);
            exportThread_ = std::this_thread::get_id();
            if (!released_.wait(lock, stop, [this] { return outcome_.has_value(); })) throw ViralClipExportCancelled();
            Outcome outcome = *outcome_;
            outcome_.reset();
            if (auto* error = std::get_if<OrvaneViralClipError>(&outcome)) throw *error;
            return std::get<ViralClipExportReceipt>(outcome);
        });
    }

    void finish(Outcome outcome) {
        std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
        released_.notify_all();
    }

    std::thread::id exportThread() {
        std::lock_guard lock(mutex_);
        return exportThread_;
    }

    std::vector<OrvaneViralReelSheet::ExportRequest> requests;

 private:
    std::mutex mutex_;
    std::condition_variable_any released_;
    std::optional<Outcome> outcome_;
    std::thread::id exportThread_;
};

inline ViralClipExportReceipt receiptOf(std::int64_t bytes, double seconds,
                                        std::string path = "/tmp/Orvane_Reel_0A1B2C3D.mp4") {
    ViralClipExportReceipt r;
    r.fileURL = std::move(path);
    r.width = 1080;
    r.height = 1920;
    r.fps = 60;
    r.frameCount = 90;
    r.fileSizeBytes = bytes;
    r.encodeSeconds = seconds;
    return r;
}

}  // namespace orvane::testing
