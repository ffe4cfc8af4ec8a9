// JPEG through libjpeg(-turbo), decoded straight to R, G, B, A.

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include "Platform/Image/JpegFile.h"
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace orvane::platform {

namespace {

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    // libjpeg's default handler exits the process; jump back out instead.
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}  // warnings are not shown

// Kept free of objects with destructors: a longjmp out of libjpeg must not
// skip any, so the pixels are sized by the caller's vector only after the
// header has been read. Returns false on any decoding error.
bool decodeInto(jpeg_decompress_struct& info, ErrorTrap& trap, std::span<const std::uint8_t> bytes,
                std::int64_t maxSide, std::vector<std::uint8_t>* rgba) {
    if (setjmp(trap.jump) != 0) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (info.num_components != 1 && info.num_components != 3) return false;
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > maxSide || info.image_height > maxSide) {
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * 4;
    rgba->resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgba->data() + static_cast<std::size_t>(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

std::optional<RgbaImage> decodeJpeg(std::span<const std::uint8_t> bytes, std::int64_t maxSide) {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.emit_message = onMessage;
    std::vector<std::uint8_t> rgba;
    const bool ok = decodeInto(info, trap, bytes, maxSide, &rgba);
    const std::int64_t width = info.output_width, height = info.output_height;
    jpeg_destroy_decompress(&info);
    if (!ok) return std::nullopt;
    return RgbaImage::make(width, height, std::move(rgba));
}

}  // namespace orvane::platform
