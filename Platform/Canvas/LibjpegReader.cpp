// JPEG through libjpeg(-turbo), decoded straight to B, G, R, A.

#include <csetjmp>
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "Platform/Canvas/ImageCodecs.h"

namespace orvane::platform::detail {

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
// skip any. Returns false on any decoding error.
bool decodeInto(jpeg_decompress_struct& info, ErrorTrap& trap, std::span<const std::uint8_t> bytes,
                CanvasImage* image) {
    if (setjmp(trap.jump) != 0) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (info.num_components != 1 && info.num_components != 3) return false;  // CMYK is not shown
    info.out_color_space = JCS_EXT_BGRA;
    if (info.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        info.image_height > static_cast<JDIMENSION>(kMaxImageSide)) {
        return false;
    }
    jpeg_start_decompress(&info);
    *image = CanvasImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (image->empty()) return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->data() + static_cast<std::size_t>(info.output_scanline) * image->bytesPerRow();
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}
}  // namespace

std::optional<CanvasImage> decodeJpeg(std::span<const std::uint8_t> bytes) {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.emit_message = onMessage;
    CanvasImage decoded;
    const bool ok = decodeInto(info, trap, bytes, &decoded);
    jpeg_destroy_decompress(&info);
    if (!ok) return std::nullopt;
    return decoded;
}

}  // namespace orvane::platform::detail
