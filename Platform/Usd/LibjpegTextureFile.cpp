/*
 * Decodes a JPEG held in memory into an RGBA image, with libjpeg doing the parsing and colour
 * conversion. Any fatal libjpeg error jumps out of the library back into the decoder, which cleans
 * up and returns nothing. Rows are read one at a time as RGB and widened to four bytes per pixel.
 */
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "Platform/Usd/TextureFiles.h"

namespace orvane::platform::usd {

namespace {

// The base must stay the first member: libjpeg hands back only a pointer to it, and the error
// handler casts that to the whole struct to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would exit the process. It must not return, because
// libjpeg cannot continue after a fatal error.
void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr) {}

}  // namespace

std::optional<RgbaImage> decodeJpegTexture(std::span<const std::uint8_t> bytes) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    // A longjmp must not skip destructors, so the buffers live on the heap
    // and are freed explicitly on both paths.
    struct Buffers {
        std::vector<std::uint8_t> rgba;
        std::vector<JSAMPLE> row;
    };
    Buffers* buffers = new Buffers();
    // This must be armed before the first libjpeg call that can fail. The zeroed info lets the
    // destroy call work even if creation itself failed.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        delete buffers;
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxTextureSide ||
        info.image_height > kMaxTextureSide) {
        jpeg_destroy_decompress(&info);
        delete buffers;
        return std::nullopt;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const std::size_t width = info.output_width;
    const std::size_t height = info.output_height;
    // Filling with 255 makes every pixel opaque, since the loop below writes only the three colour
    // bytes.
    buffers->rgba.assign(width * height * 4, 255);
    buffers->row.assign(width * 3, 0);
    JSAMPROW rows[1] = {buffers->row.data()};
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline.
        const std::size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        std::uint8_t* out = buffers->rgba.data() + y * width * 4;
        const JSAMPLE* row = buffers->row.data();
        for (std::size_t x = 0; x < width; ++x) {
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    auto image = RgbaImage::make(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height), std::move(buffers->rgba));
    delete buffers;
    return image;
}

}  // namespace orvane::platform::usd
