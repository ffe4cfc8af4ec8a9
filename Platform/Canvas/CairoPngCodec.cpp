// PNG through Cairo's own reader and writer (libpng underneath).

#include <cairo.h>

#include <cstring>

#include "Platform/Canvas/ImageCodecs.h"
#include "Platform/Files/OutputFile.h"

namespace orvane::platform::detail {

namespace {
// Read position over bytes owned by the caller of decodePng(); offset never passes the end.
struct ByteReader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

// Delivers exactly `length` bytes or fails, since Cairo's read callback has no way to report a
// short read. With 10 bytes and offset 8, a request for 4 finds only 2 left and ends the decoding
// with an error. Comparing the remainder avoids an overflowing sum.
cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* surfaceOver(const CanvasImage& image) {
    // Cairo never writes to a surface used only as a source or saved to a file.
    return cairo_image_surface_create_for_data(const_cast<unsigned char*>(image.data()), CAIRO_FORMAT_ARGB32,
                                               image.width(), image.height(),
                                               static_cast<int>(image.bytesPerRow()));
}
}  // namespace

// Returns nothing when Cairo cannot decode the bytes or the image comes out empty for the decoded
// size.
std::optional<CanvasImage> decodePng(std::span<const std::uint8_t> bytes) {
    ByteReader reader{bytes};
    cairo_surface_t* loaded = cairo_image_surface_create_from_png_stream(readChunk, &reader);
    std::optional<CanvasImage> result;
    if (cairo_surface_status(loaded) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(loaded);
        const int height = cairo_image_surface_get_height(loaded);
        CanvasImage image(width, height);
        if (!image.empty()) {
            // Painting with SOURCE turns whatever format the file decoded to
            // (grey, opaque RGB, RGBA) into premultiplied BGRA.
            cairo_surface_t* target = surfaceOver(image);
            cairo_t* cr = cairo_create(target);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, loaded, 0, 0);
            cairo_paint(cr);
            // The status has to be read before the context is destroyed. The target is then
            // flushed and released before the image is moved out, because it points into the
            // image's pixels.
            const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
            cairo_destroy(cr);
            cairo_surface_flush(target);
            cairo_surface_destroy(target);
            if (ok) result = std::move(image);
        }
    }
    // Cairo returns a surface object even when loading fails, so it is released on every path.
    cairo_surface_destroy(loaded);
    return result;
}

bool writePng(const CanvasImage& image, const std::filesystem::path& path) {
    std::string reason;
    auto file = OutputFile::open(path, reason);
    if (!file) return false;
    cairo_surface_t* surface = surfaceOver(image);
    // Captures nothing, so it converts to the plain function pointer Cairo expects; the output
    // file travels through the closure argument instead.
    const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        return static_cast<OutputFile*>(closure)->write(std::span<const std::uint8_t>(data, length))
                   ? CAIRO_STATUS_SUCCESS
                   : CAIRO_STATUS_WRITE_ERROR;
    };
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                    cairo_surface_write_to_png_stream(surface, write, &*file) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    // The file is committed only after the whole PNG has been written. The reason text is not
    // passed on; the caller learns only success or failure.
    return ok && file->commit(reason);
}

}  // namespace orvane::platform::detail
