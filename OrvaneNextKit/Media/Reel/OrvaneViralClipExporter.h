#pragma once
// Renders a short portrait showcase clip on the device: every frame is drawn
// in software straight into the video writer's frame buffers and encoded to
// HEVC in an MPEG-4 file. Without an explicit location the file goes to the
// temporary directory as "Orvane_Reel_XXXXXXXX.mp4".

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipError.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportReceipt.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportTask.h"
#include "Platform/Canvas/Canvas.h"
#include "Platform/Video/VideoWriter.h"

namespace orvane {

struct ViralClipExportOptions {
    /// Called on the export's thread after each frame is handed to the
    /// encoder, with the number of frames done and the total.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    /// Makes the video writer; the platform's HEVC MP4 writer when empty.
    std::function<std::unique_ptr<platform::VideoWriter>(const std::filesystem::path&,
                                                         const platform::VideoWriterSettings&)>
        makeWriter;
};

namespace OrvaneViralClipExporter {

/// Starts the export on a background thread and returns its handle. The
/// outcome is a receipt, an OrvaneViralClipError, or ViralClipExportCancelled
/// when the task is cancelled while it waits for the encoder. Title and
/// subtitle are accepted but not drawn: the frames carry no text. Sizes and
/// rates the writer cannot take (fps outside 1…2^31−1, a negative frame
/// count, odd or non-positive sides) fail as writerCreationFailed.
ViralClipExportTask exportVerticalReel(std::string title, std::string subtitle, std::array<double, 3> accentRGB,
                                       std::optional<platform::CanvasImage> sourceSnapshot, std::int64_t width,
                                       std::int64_t height, std::int64_t fps, std::int64_t frameCount,
                                       std::optional<std::filesystem::path> outputURL,
                                       ViralClipExportOptions options = {});

/// A fresh location in the temporary directory for an export without one.
std::filesystem::path temporaryReelLocation();

}  // namespace OrvaneViralClipExporter

}  // namespace orvane
