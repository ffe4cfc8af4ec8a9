#pragma once
// Reads facts about a video file with the independent ffprobe and ffmpeg
// command-line tools, so the writer's output is judged by someone else's
// demuxer and decoder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Canvas/Canvas.h"

namespace orvane::testing {

struct VideoStreamFacts {
    std::string codecName;   // "hevc"
    std::string codecTag;    // "hvc1"
    int width = 0;
    int height = 0;
    std::string frameRate;   // "60/1"
    std::int64_t frameCount = 0;
    std::string pixelFormat;
};

/// The first video stream's facts; nothing when ffprobe cannot read the file.
std::optional<VideoStreamFacts> probeVideo(const std::filesystem::path& file);

struct ProbedFrame {
    double seconds = 0;
    bool keyFrame = false;
};
/// Every decoded frame's presentation time and key-frame flag, in order.
std::vector<ProbedFrame> probeFrames(const std::filesystem::path& file);

/// Whether ffmpeg decodes the whole file without reporting an error.
bool decodesCleanly(const std::filesystem::path& file);

/// Frame `index` decoded by ffmpeg, as an image.
std::optional<platform::CanvasImage> decodeFrame(const std::filesystem::path& file, int index,
                                                 const std::filesystem::path& scratchDir);

/// Mean straight R, G, B (0…255) of a rectangle given from the top-left.
std::array<double, 3> meanColour(const platform::CanvasImage& image, int x, int yFromTop, int width, int height);

/// Runs a shell command, returning its standard output and exit status.
std::pair<std::string, int> runCommand(const std::string& command);

/// Single-quotes a path for the shell.
std::string quoted(const std::filesystem::path& path);

}  // namespace orvane::testing
