/*
 * Picks a decoder by the leading bytes alone, then hands it the whole input, signature included.
 */
#include "Platform/Image/ImageFile.h"

#include <algorithm>

#include "Platform/Image/JpegFile.h"
#include "Platform/Image/PngFile.h"

namespace orvane::platform {

std::optional<ImageFormat> imageFormatOf(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    const auto startsWith = [&](std::span<const std::uint8_t> magic) {
        // The size test must come first: for the two-byte input FF D8, std::equal would read past
        // the end.
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (startsWith(kPng)) return ImageFormat::png;
    if (startsWith(kJpeg)) return ImageFormat::jpeg;
    return std::nullopt;
}

std::optional<RgbaImage> decodeImage(std::span<const std::uint8_t> bytes, std::int64_t maxSide) {
    const auto format = imageFormatOf(bytes);
    if (!format) return std::nullopt;
    // Anything but png goes to decodeJpeg, so a third ImageFormat value needs its own branch here.
    return *format == ImageFormat::png ? decodePng(bytes, maxSide) : decodeJpeg(bytes, maxSide);
}

}  // namespace orvane::platform
