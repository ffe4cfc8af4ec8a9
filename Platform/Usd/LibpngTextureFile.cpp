/*
 * Decodes PNG bytes through libpng's simplified API, and picks the PNG or JPEG decoder for a
 * texture from its leading bytes rather than from a file name. Unrecognised or empty input yields
 * nothing.
 */
#include <png.h>

#include <cstring>

#include "Platform/Usd/TextureFiles.h"

namespace orvane::platform::usd {

std::optional<RgbaImage> decodePngTexture(std::span<const std::uint8_t> bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > kMaxTextureSide || image.height > kMaxTextureSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Set after the header is read and before the buffer is sized, because PNG_IMAGE_SIZE depends
    // on the format. libpng then converts grey, palette or 16-bit input to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return RgbaImage::make(image.width, image.height, std::move(rgba));
}

std::optional<RgbaImage> decodeTexture(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPng, 4) == 0) return decodePngTexture(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decodeJpegTexture(bytes);
    return std::nullopt;
}

}  // namespace orvane::platform::usd
