#pragma once
// What a finished reel export reports about its file.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane {

struct ViralClipExportReceipt {
    std::filesystem::path fileURL;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t fps = 0;
    std::int64_t frameCount = 0;
    std::int64_t fileSizeBytes = 0;  // 0 when the finished file could not be read
    double encodeSeconds = 0;        // wall clock, start of the export to the receipt
    std::string codecName = "HEVC";

    double sizeKB() const { return static_cast<double>(fileSizeBytes) / 1024.0; }
    double durationSeconds() const {
        return static_cast<double>(frameCount) / static_cast<double>(fps > 1 ? fps : 1);
    }

    bool operator==(const ViralClipExportReceipt&) const = default;
};

/// The one-line summary shown under a finished clip, e.g.
/// "1080x1920 · 60 fps HEVC · 812 KB (2.41s)".
std::string receiptSummaryLine(const ViralClipExportReceipt& receipt);

}  // namespace orvane
