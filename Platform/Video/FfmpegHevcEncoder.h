#pragma once
// Choosing and opening an HEVC encoder: hardware first when allowed, libx265
// as the fallback every machine has.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Video/FfmpegHandles.h"
#include "Platform/Video/VideoWriter.h"

namespace orvane::platform::ffmpeg {

struct OpenedEncoder {
    CodecContextPtr context;
    /// What our BGRA frames are converted to before encoding.
    AVPixelFormat inputFormat = AV_PIX_FMT_NONE;
    /// Set when converted frames must be uploaded into these GPU frames.
    BufferRefPtr hardwareFrames;
    std::string name;
};

/// Encoder names to try, in order, for a setting value.
std::vector<std::string> encoderCandidates(const std::string& setting);

/// The first candidate that opens with these settings; nothing if none does.
/// `globalHeader` is set for containers that keep codec headers apart (MP4).
std::optional<OpenedEncoder> openHevcEncoder(const VideoWriterSettings& settings, bool globalHeader);

}  // namespace orvane::platform::ffmpeg
