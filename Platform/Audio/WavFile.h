#pragma once
// WAV files of 32-bit float samples (format tag 3), the lossless form of the
// engine's buffers.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Audio/AudioFormat.h"

namespace orvane::platform {

/// Writes the buffer's frames, interleaved. False (and an `error` text)
/// when the file cannot be written.
bool writeWavFile(const std::string& path, const PcmBuffer& buffer, std::string* error = nullptr);

/// The bytes writeWavFile writes, for a caller that sends them elsewhere
/// (standard output). Nothing (and an `error` text) when too long for WAV.
std::optional<std::string> wavFileBytes(const PcmBuffer& buffer, std::string* error = nullptr);

/// Reads a float WAV written by writeWavFile or another tool; empty when
/// the file is missing, not RIFF/WAVE, or not 32-bit float.
std::shared_ptr<PcmBuffer> readWavFile(const std::string& path);

}  // namespace orvane::platform
