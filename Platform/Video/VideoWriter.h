#pragma once
// Writing a video file from frames drawn in memory: an MPEG-4 file with one
// HEVC stream (tagged "hvc1" so phones and common players accept it). The
// caller takes B, G, R, A frame buffers from the writer's pool, draws into
// them directly and appends each with its presentation index; the writer
// converts and encodes on its own thread, so drawing the next frame overlaps
// encoding the last one.
//
// Typical use:
//   auto writer = VideoWriter::createHevcMp4(path, settings);   // null: cannot write there
//   for each frame i:
//       while (!writer->isReadyForMoreMediaData()) wait;
//       auto buffer = writer->pixelBufferPool()->takeBuffer();   // draw into buffer->baseAddress()
//       writer->append(std::move(buffer), i);                    // shown at i / framesPerSecond
//   writer->finish();  then writer->status(), writer->errorDescription()

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orvane::platform {

struct VideoWriterSettings {
    int width = 0;
    int height = 0;
    /// Expected frame rate; also the time scale of presentation indices.
    int framesPerSecond = 0;
    std::int64_t averageBitRate = 4'800'000;
    /// Longest distance between key frames, in frames; 0 means one second.
    int maxKeyFrameInterval = 0;
    /// "auto" (the first hardware encoder that opens, else software),
    /// "vaapi", "nvenc", "qsv" or "libx265". Unknown names count as "auto".
    std::string encoder = "auto";
};

/// One frame buffer: 32-bit B, G, R, A pixels, premultiplied alpha (opaque
/// video ignores alpha), rows top to bottom.
class VideoFrameBuffer {
public:
    virtual ~VideoFrameBuffer() = default;
    /// Start of the top row; null if the memory cannot be reached.
    virtual std::uint8_t* baseAddress() = 0;
    virtual std::ptrdiff_t bytesPerRow() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

/// Recycles frame buffers: a buffer goes back to the pool once the writer has
/// consumed it (or when it is dropped unappended).
class VideoFrameBufferPool {
public:
    virtual ~VideoFrameBufferPool() = default;
    /// A buffer to draw into; null when none can be allocated.
    virtual std::unique_ptr<VideoFrameBuffer> takeBuffer() = 0;
};

enum class VideoWriterStatus { writing, completed, failed };

class VideoWriter {
public:
    virtual ~VideoWriter() = default;

    /// Opens an HEVC encoder and starts the file at `path` beside it
    /// (Platform/Files/OutputFile.h): the file there is replaced only when
    /// finish() completes the new one. Null when the settings are unusable,
    /// the path cannot take a file or no encoder opens. Destroying a writer
    /// that was not finished, or a failed one, leaves the old file as it was.
    static std::unique_ptr<VideoWriter> createHevcMp4(const std::filesystem::path& path,
                                                      const VideoWriterSettings& settings);

    /// Where frame buffers come from; null if the writer has none.
    virtual VideoFrameBufferPool* pixelBufferPool() = 0;
    /// False while the encoder is still busy with earlier frames.
    virtual bool isReadyForMoreMediaData() const = 0;
    /// Queues `buffer` to be shown at presentationIndex / framesPerSecond.
    /// Indices must grow; a missing index leaves a gap in the timeline.
    /// Returns false when the writer has failed or is finished.
    virtual bool append(std::unique_ptr<VideoFrameBuffer> buffer, std::int64_t presentationIndex) = 0;
    /// Encodes what is queued, completes the file and closes it. Blocks.
    virtual void finish() = 0;
    virtual VideoWriterStatus status() const = 0;
    /// What went wrong, once status() is failed.
    virtual std::string errorDescription() const = 0;
    /// The encoder in use ("libx265", "hevc_vaapi", ...).
    virtual std::string encoderName() const = 0;
};

}  // namespace orvane::platform
