#include "Platform/Render/GpuTexture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orvane::platform {

namespace {

// The mip chain made here rather than by glGenerateMipmap on a CPU
// rasteriser: there the driver compiles a blit program for every format
// before the first level is written, a tenth of a second per texture at
// start, while filtering a small texture here takes microseconds.
// Each texel of a level is what the driver's blit gives: a bilinear sample of
// the level above at the texel's centre (the average of the 2 x 2 texels it
// covers where the size halves evenly), filtered one axis after the other
// and, as the driver does with 8-bit levels, rounded after each; colour
// images are filtered in linear light.
const std::array<float, 256>& srgbToLinearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float v = static_cast<float>(i) / 255.0f;
            t[static_cast<std::size_t>(i)] = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table;
}

std::uint8_t linearToSrgbByte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    const float s = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(s * 255.0f));
}

// Where a texel's centre falls on the level above: the two texels either
// side and the weight of the second.
struct Tap {
    int first, second;
    float weight;
};

std::vector<Tap> tapsFor(int size, int outSize) {
    std::vector<Tap> taps(static_cast<std::size_t>(outSize));
    for (int i = 0; i < outSize; ++i) {
        const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(size) / static_cast<float>(outSize) - 0.5f;
        const float below = std::floor(at);
        const int first = std::clamp(static_cast<int>(below), 0, size - 1);
        taps[static_cast<std::size_t>(i)] = {first, std::min(first + 1, size - 1), at < 0 ? 0.0f : at - below};
    }
    return taps;
}

float roundedByte(float v) { return std::floor(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

std::vector<std::uint8_t> nextLevel(const std::vector<std::uint8_t>& src, int width, int height, int outWidth,
                                    int outHeight, bool srgb) {
    const auto& toLinear = srgbToLinearTable();
    const auto across = tapsFor(width, outWidth);
    const auto down = tapsFor(height, outHeight);
    // One row of the level above filtered across, per channel: linear light
    // for sRGB colour, 8-bit values otherwise.
    auto filterRow = [&](int y, std::vector<float>& out) {
        const std::uint8_t* row = src.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (int x = 0; x < outWidth; ++x) {
            const Tap& t = across[static_cast<std::size_t>(x)];
            const std::uint8_t* p = row + static_cast<std::size_t>(t.first) * 4;
            const std::uint8_t* q = row + static_cast<std::size_t>(t.second) * 4;
            for (int c = 0; c < 4; ++c) {
                const bool colour = srgb && c < 3;
                const float a = colour ? toLinear[p[c]] : static_cast<float>(p[c]);
                const float b = colour ? toLinear[q[c]] : static_cast<float>(q[c]);
                const float v = a + (b - a) * t.weight;
                out[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(c)] = colour ? v : roundedByte(v);
            }
        }
    };
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight) * 4);
    std::vector<float> upper(static_cast<std::size_t>(outWidth) * 4), lower(upper.size());
    for (int y = 0; y < outHeight; ++y) {
        const Tap& t = down[static_cast<std::size_t>(y)];
        filterRow(t.first, upper);
        filterRow(t.second, lower);
        std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth) * 4;
        for (std::size_t i = 0; i < upper.size(); ++i) {
            const float v = upper[i] + (lower[i] - upper[i]) * t.weight;
            o[i] = srgb && i % 4 < 3 ? linearToSrgbByte(v) : static_cast<std::uint8_t>(roundedByte(v));
        }
    }
    return out;
}

void uploadMipChain(const std::vector<std::uint8_t>& base, int width, int height, GLenum internalFormat, bool srgb) {
    std::vector<std::uint8_t> level;
    const std::vector<std::uint8_t>* above = &base;
    for (int mip = 1; width > 1 || height > 1; ++mip) {
        const int w = std::max(width / 2, 1);
        const int h = std::max(height / 2, 1);
        level = nextLevel(*above, width, height, w, h, srgb);
        glTexImage2D(GL_TEXTURE_2D, mip, static_cast<GLint>(internalFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
        width = w;
        height = h;
        above = &level;
    }
}

}  // namespace

gl::Texture uploadTexture(const RgbaImage& image, bool srgb, bool cpuRasterizer) {
    if (image.empty() || image.width > 16384 || image.height > 16384 ||
        static_cast<std::int64_t>(image.rgba.size()) != image.width * image.height * 4) {
        return {};
    }
    // Shading works on straight colour; premultiplied texels are divided back.
    const std::vector<std::uint8_t>* bytes = &image.rgba;
    std::vector<std::uint8_t> straight;
    if (image.premultipliedAlpha) {
        straight = image.rgba;
        for (std::size_t i = 0; i + 3 < straight.size(); i += 4) {
            const unsigned a = straight[i + 3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c)
                straight[i + c] = static_cast<std::uint8_t>(std::min(255u, straight[i + c] * 255u / a));
        }
        bytes = &straight;
    }

    gl::Texture texture = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLenum internalFormat = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    const auto width = static_cast<GLsizei>(image.width);
    const auto height = static_cast<GLsizei>(image.height);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bytes->data());
    if (cpuRasterizer) {
        uploadMipChain(*bytes, width, height, internalFormat, srgb);
    } else {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (!cpuRasterizer && (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))) {
        GLfloat maxAniso = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(maxAniso, 8.0f));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace orvane::platform
