/*
 * Encodes a reel by drawing each frame in software into buffers lent by a video writer.
 * exportVerticalReel packs its arguments into one shared request and hands the task a body that
 * calls run, so checks, drawing and encoding happen on the task's thread. There run checks the
 * numbers, creates the writer, then for each frame waits, draws and appends, and finally finishes
 * the file and measures it. Failures and cancellation leave run as exceptions; a normal return is
 * the receipt.
 */
#include "OrvaneNextKit/Media/Reel/OrvaneViralClipExporter.h"

#include <chrono>
#include <climits>
#include <system_error>
#include <thread>

#include "OrvaneNextKit/Media/Reel/RandomUuid.h"
#include "OrvaneNextKit/Media/Reel/ReelFrameDrawing.h"
#include "Platform/Core/Settings.h"

namespace orvane::OrvaneViralClipExporter {

namespace {

using platform::VideoWriter;
using platform::VideoWriterSettings;
using platform::VideoWriterStatus;

// The same target whatever the clip's size or frame rate.
constexpr std::int64_t kAverageBitRate = 4'800'000;
constexpr auto kEncoderWait = std::chrono::milliseconds(2);

struct Request {
    std::array<double, 3> accentRGB;
    std::optional<platform::CanvasImage> snapshot;
    std::int64_t width;
    std::int64_t height;
    std::int64_t fps;
    std::int64_t frameCount;
    std::optional<std::filesystem::path> outputURL;
    ViralClipExportOptions options;
};

// Odd sides pass this check; refusing them is left to the writer's creation.
bool fitsWriter(const Request& r) {
    return r.width > 0 && r.width <= INT_MAX && r.height > 0 && r.height <= INT_MAX && r.fps >= 1 &&
           r.fps <= INT_MAX && r.frameCount >= 0;
}

// Waits until the writer takes another frame. Every frame passes through
// here, so a cancelled export stops within one frame even when the encoder
// keeps up.
void waitUntilReady(VideoWriter& writer, const std::stop_token& stop) {
    while (true) {
        // Tested before readiness, so a cancelled export stops even if the writer could take the
        // frame.
        if (stop.stop_requested()) throw ViralClipExportCancelled();
        if (writer.isReadyForMoreMediaData()) return;
        std::this_thread::sleep_for(kEncoderWait);
    }
}

void drawInto(platform::VideoFrameBuffer& buffer, const ReelFrameLook& look, std::int64_t index) {
    // A buffer that cannot be drawn is still appended, undrawn.
    if (buffer.width() != look.width || buffer.height() != look.height) return;
    // bytesPerRow is passed separately because rows may be padded beyond the visible pixels.
    auto canvas = platform::Canvas::wrap(buffer.baseAddress(), buffer.width(), buffer.height(), buffer.bytesPerRow(),
                                         platform::CanvasOrigin::bottomLeft);
    if (!canvas) return;
    drawReelFrame(*canvas, look, index);
    // Drawing must have reached the buffer before run moves it into the writer.
    canvas->flush();
}

ViralClipExportReceipt run(Request& r, const std::stop_token& stop) {
    const auto start = std::chrono::steady_clock::now();
    // A file already there is not deleted first: the writer replaces it only
    // with a complete clip, so a failed export leaves it as it was.
    const std::filesystem::path file = r.outputURL ? *r.outputURL : temporaryReelLocation();

    // Must come before the casts to int below: a width of 4294968376 (2^32 + 1080) would otherwise
    // narrow to 1080.
    if (!fitsWriter(r)) throw OrvaneViralClipError::writerCreationFailed();
    VideoWriterSettings settings;
    settings.width = static_cast<int>(r.width);
    settings.height = static_cast<int>(r.height);
    settings.framesPerSecond = static_cast<int>(r.fps);
    settings.averageBitRate = kAverageBitRate;
    // Counted in frames, so key frames are at most one second apart: 60 frames at 60 fps.
    settings.maxKeyFrameInterval = static_cast<int>(r.fps);
    settings.encoder = platform::Settings::current().hevcEncoder;
    auto writer = r.options.makeWriter ? r.options.makeWriter(file, settings) : VideoWriter::createHevcMp4(file, settings);
    if (!writer) throw OrvaneViralClipError::writerCreationFailed();

    platform::VideoFrameBufferPool* pool = writer->pixelBufferPool();
    if (pool == nullptr) throw OrvaneViralClipError::pixelBufferPoolMissing();

    // The look only points at the snapshot, so the request must stay alive and unchanged until the
    // last frame is drawn.
    const ReelFrameLook look{r.accentRGB, r.snapshot ? &*r.snapshot : nullptr, r.width, r.height, r.frameCount};
    // With a frame count of 0 the loop is skipped, and with it the only cancellation checks.
    for (std::int64_t i = 0; i < r.frameCount; ++i) {
        waitUntilReady(*writer, stop);
        auto buffer = pool->takeBuffer();
        if (buffer) {
            drawInto(*buffer, look, i);
            // The position is the frame index, not a time: at 60 fps, index 30 is half a second
            // in.
            writer->append(std::move(buffer), i);
        }
        if (r.options.progress) r.options.progress(i + 1, r.frameCount);
    }

    // A stop requested after the last frame's wait goes unnoticed here, so the export still ends
    // with a receipt or a writer failure.
    writer->finish();
    if (writer->status() == VideoWriterStatus::failed) {
        const std::string reason = writer->errorDescription();
        throw OrvaneViralClipError::finishFailed(reason.empty() ? "Unknown error" : reason);
    }

    // The non-throwing overload keeps a finished clip from failing merely because its size can't
    // be read.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    ViralClipExportReceipt receipt;
    receipt.fileURL = file;
    receipt.width = r.width;
    receipt.height = r.height;
    receipt.fps = r.fps;
    receipt.frameCount = r.frameCount;
    receipt.fileSizeBytes = sizeError ? 0 : static_cast<std::int64_t>(size);
    receipt.encodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    receipt.codecName = "HEVC";
    return receipt;
}

}  // namespace

std::filesystem::path temporaryReelLocation() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::temp_directory_path(error);
    if (error) dir = "/tmp";
    // The first eight characters are the UUID's leading hex group, before its first hyphen.
    // Whether the name is already taken isn't checked.
    return dir / ("Orvane_Reel_" + randomUuidString().substr(0, 8) + ".mp4");
}

ViralClipExportTask exportVerticalReel(std::string /*title*/, std::string /*subtitle*/,
                                       std::array<double, 3> accentRGB,
                                       std::optional<platform::CanvasImage> sourceSnapshot, std::int64_t width,
                                       std::int64_t height, std::int64_t fps, std::int64_t frameCount,
                                       std::optional<std::filesystem::path> outputURL,
                                       ViralClipExportOptions options) {
    // Shared ownership keeps the lambda copyable, as std::function requires, and every copy uses
    // the same request.
    auto request = std::make_shared<Request>(Request{accentRGB, std::move(sourceSnapshot), width, height, fps,
                                                     frameCount, std::move(outputURL), std::move(options)});
    return ViralClipExportTask([request](std::stop_token stop) { return run(*request, stop); });
}

}  // namespace orvane::OrvaneViralClipExporter
