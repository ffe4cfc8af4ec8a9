/*
 * Keeps pictures as tightly packed B, G, R, A premultiplied rows and converts at the edges.
 * Incoming pixels pass through fromRGBA, which checks the size, reorders the channels and brings
 * colour into premultiplied form; readFile feeds decode, and decode feeds fromRGBA. On the way
 * out, writePNG takes its bytes from rgbaBytes, which undoes the reordering but keeps the
 * premultiplication. Failures come back as an empty optional or false.
 */
#include <algorithm>
#include <fstream>
#include <iterator>

#include "Platform/Canvas/Canvas.h"
#include "Platform/Image/ImageFile.h"
#include "Platform/Image/PngFile.h"

namespace orvane::platform {

namespace {
// At the upper limit the buffer needs 32767 × 32767 × 4 = 4294705156 bytes, which still fits in 32
// bits.
bool sizeInRange(int width, int height) {
    return width > 0 && height > 0 && width <= CanvasImage::kMaxSide && height <= CanvasImage::kMaxSide;
}

// Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where plain division
// gives 100. The result never exceeds alpha, since 255 maps to alpha itself.
std::uint8_t premultiply(std::uint8_t value, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}
}  // namespace

CanvasImage::CanvasImage(int width, int height) {
    if (!sizeInRange(width, height)) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

std::optional<CanvasImage> CanvasImage::fromRGBA(std::span<const std::uint8_t> rgba, int width, int height,
                                                 bool premultiplied) {
    if (!sizeInRange(width, height)) return std::nullopt;
    CanvasImage image(width, height);
    // The loop below reads as many bytes as the image holds, so a shorter input must stop here;
    // surplus bytes are ignored.
    if (rgba.size() < image.pixels_.size()) return std::nullopt;
    for (std::size_t i = 0; i < image.pixels_.size(); i += 4) {
        const std::uint8_t a = rgba[i + 3];
        std::uint8_t r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (!premultiplied) {
            r = premultiply(r, a);
            g = premultiply(g, a);
            b = premultiply(b, a);
        } else {
            // Premultiplied input may still carry components above alpha; the
            // rasteriser assumes they never do.
            r = std::min(r, a);
            g = std::min(g, a);
            b = std::min(b, a);
        }
        image.pixels_[i] = b;
        image.pixels_[i + 1] = g;
        image.pixels_[i + 2] = r;
        image.pixels_[i + 3] = a;
    }
    return image;
}

std::optional<CanvasImage> CanvasImage::decode(std::span<const std::uint8_t> bytes) {
    const auto decoded = decodeImage(bytes, kMaxSide);
    if (!decoded) return std::nullopt;
    // Passing false treats the decoded colours as straight, so they are multiplied by alpha here.
    return fromRGBA(decoded->rgba, static_cast<int>(decoded->width), static_cast<int>(decoded->height), false);
}

std::optional<CanvasImage> CanvasImage::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return decode(bytes);
}

bool CanvasImage::writePNG(const std::filesystem::path& path) const {
    if (empty()) return false;
    const auto image = RgbaImage::make(width_, height_, rgbaBytes(), /*premultipliedAlpha*/ true);
    return image && platform::writePng(*image, path);
}

std::array<std::uint8_t, 4> CanvasImage::pixelBGRA(int x, int yFromTop) const {
    // Outside positions read as transparent black, indistinguishable from a clear pixel.
    if (x < 0 || yFromTop < 0 || x >= width_ || yFromTop >= height_) return {0, 0, 0, 0};
    // With width 10, column 2 of row 3 starts at byte 3 × 40 + 2 × 4 = 128.
    const std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(yFromTop) * bytesPerRow() +
                            static_cast<std::size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<std::uint8_t> CanvasImage::rgbaBytes() const {
    std::vector<std::uint8_t> out(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        out[i] = pixels_[i + 2];
        out[i + 1] = pixels_[i + 1];
        out[i + 2] = pixels_[i];
        out[i + 3] = pixels_[i + 3];
    }
    return out;
}

}  // namespace orvane::platform
