/*
 * Converts between PCM buffers and WAV bytes holding 32-bit float samples. Going out,
 * wavFileBytes() builds the whole file in memory, turning the separate channel arrays into
 * interleaved frames, and writeWavFile() hands that string to writeWholeFile(). Coming in,
 * readWavFile() loads the whole file, walks its chunks and splits the frames back into channels.
 * Both directions go through small helpers that fix the byte order as little-endian, whatever the
 * machine's own order is.
 */
#include "Platform/Audio/WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Platform/Files/OutputFile.h"

namespace orvane::platform {

namespace {

constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The caller must have checked that four bytes exist at `at`. Bytes are taken from the highest
// down, so 2C 01 00 00 gives 0x12C = 300; the unsigned cast keeps bytes above 0x7F from being
// sign-extended.
std::uint32_t get32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}
std::uint16_t get16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      (static_cast<unsigned char>(s[at + 1]) << 8));
}

}  // namespace

std::optional<std::string> wavFileBytes(const PcmBuffer& buffer, std::string* error) {
    const std::uint32_t channels = buffer.format().channelCount;
    const std::uint32_t frames = buffer.frameLength();
    const std::uint64_t dataBytes = std::uint64_t{frames} * channels * sizeof(float);
    // Chunk sizes are 32-bit fields, so the data plus the 50 bytes counted with it must fit in
    // one.
    if (dataBytes > 0xFFFFFF00u - 50) {
        if (error) *error = "too long for a WAV file";
        return std::nullopt;
    }
    const auto rate = static_cast<std::uint32_t>(buffer.format().sampleRate);
    std::string out;
    out.reserve(58 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 26 for the format chunk, 12 for
    // fact and 8 for the data header make 50. 100 stereo frames hold 800 data bytes, giving 850
    // here and a file of 858.
    put32(out, static_cast<std::uint32_t>(50 + dataBytes));
    out += "WAVE";
    out += "fmt ";
    put32(out, 18);
    put16(out, kFormatFloat);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, rate);
    put32(out, rate * channels * sizeof(float));
    put16(out, static_cast<std::uint16_t>(channels * sizeof(float)));
    put16(out, 32);
    put16(out, 0);
    // Non-PCM formats carry a fact chunk with the frame count.
    out += "fact";
    put32(out, 4);
    put32(out, frames);
    out += "data";
    put32(out, static_cast<std::uint32_t>(dataBytes));
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            std::uint32_t bits;
            std::memcpy(&bits, buffer.channelData(c) + f, sizeof bits);
            put32(out, bits);
        }
    }
    return out;
}

bool writeWavFile(const std::string& path, const PcmBuffer& buffer, std::string* error) {
    const auto out = wavFileBytes(buffer, error);
    if (!out) return false;
    std::string reason;
    if (!writeWholeFile(path, *out, reason)) {
        if (error) *error = "cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}

std::shared_ptr<PcmBuffer> readWavFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    const std::string s((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return nullptr;
    std::uint16_t tag = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= s.size()) {
        const std::string id = s.substr(at, 4);
        const std::uint32_t size = get32(s, at + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body within the file, so the subtraction cannot wrap. A chunk
        // that claims more bytes than remain rejects the file, which also keeps the reads below in
        // range.
        if (size > s.size() - body) return nullptr;
        if (id == "fmt " && size >= 16) {
            tag = get16(s, body);
            channels = get16(s, body + 2);
            rate = get32(s, body + 4);
            bits = get16(s, body + 14);
            // The extensible form keeps the actual format tag in the first two bytes of its
            // sub-format field, 24 bytes into the chunk, hence the minimum of 26.
            if (tag == kFormatExtensible && size >= 26) tag = get16(s, body + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || tag != kFormatFloat || bits != 32 || channels == 0) return nullptr;
            auto format = AudioFormat::standard(rate, channels);
            if (!format) return nullptr;
            // Division drops an incomplete last frame: 20 bytes of stereo data give 2 frames.
            const std::uint32_t frames = size / (channels * 4u);
            auto buffer = PcmBuffer::make(*format, frames);
            if (!buffer) return nullptr;
            buffer->setFrameLength(frames);
            for (std::uint32_t f = 0; f < frames; ++f) {
                for (std::uint32_t c = 0; c < channels; ++c) {
                    const std::uint32_t word = get32(s, body + (std::size_t{f} * channels + c) * 4);
                    std::memcpy(buffer->channelData(c) + f, &word, sizeof(float));
                }
            }
            return buffer;
        }
        // Chunks start at even offsets, so an odd-sized one is followed by a pad byte its size
        // does not count.
        at = body + size + (size & 1);
    }
    return nullptr;
}

}  // namespace orvane::platform
