/*
 * Turns a page-drawing callback into a PDF or PNG file, picking the format from the path's
 * extension. writeBuildSheet wraps its content in a SheetPages and hands it to writeSheetPages,
 * which opens the output, runs writePdf or writePng, and commits. Both writers draw through
 * drawPages and send their bytes through SheetFile::write, which remembers errno if the output
 * fails. The commit comes last, so every earlier return leaves the destination as it was.
 */
#include "Trailwick3D/BuildSheet/BuildSheetWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/Files/OutputFile.h"

namespace trailwick {

namespace {

using orvane::platform::OutputFile;

// Cairo's stream writer: every byte, or the reason it stopped (errno, kept
// for the message: a full disk also stops Cairo's writer).
struct SheetFile {
    OutputFile& file;
    // Stays 0 unless a write fails, so writeSheetPages can tell a system failure from a drawing
    // failure.
    int error = 0;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<SheetFile*>(closure);
        if (self->file.write(std::span<const std::uint8_t>(data, length))) return CAIRO_STATUS_SUCCESS;
        // Taken at once, because a later library call may overwrite errno before the message is
        // built.
        self->error = errno;
        return CAIRO_STATUS_WRITE_ERROR;
    }
};

bool drawPages(cairo_t* cr, const SheetPages& pages, bool showPages, std::string& error) {
    for (int page = 0; page < pages.count; ++page) {
        if (!showPages) {
            // Bitmap pages share one surface, so each is shifted right by the pages before it:
            // page 1 starts at 595.276 + 16 = 611.276 points. The 16 must match `gutter` in
            // writePng, or the pages drift from the width reserved there.
            cairo_save(cr);
            cairo_translate(cr, page * (kSheetPageWidth + 16), 0);
        }
        const bool drawn = pages.draw(cr, page, error);
        // Restored before the result is looked at, so a failed page still leaves save and restore
        // balanced.
        if (!showPages) cairo_restore(cr);
        if (!drawn) return false;
        if (showPages) cairo_show_page(cr);
    }
    return true;
}

bool writePdf(SheetFile& file, const SheetPages& pages, std::string& error) {
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(&SheetFile::write, &file, kSheetPageWidth, kSheetPageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, pages.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "trailwick3d --build-sheet");
    cairo_t* cr = cairo_create(surface);
    const bool drawn = drawPages(cr, pages, true, error);
    cairo_destroy(cr);
    // Finishing writes out what the PDF still holds, through SheetFile::write. The status is
    // therefore read after this call, and before the destroy that gives up the surface.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // A reason from the page callback wins; Cairo's text only fills an empty one.
    if (drawn && status != CAIRO_STATUS_SUCCESS && error.empty()) error = cairo_status_to_string(status);
    return drawn && status == CAIRO_STATUS_SUCCESS;
}

bool writePng(SheetFile& file, const SheetPages& pages, std::string& error) {
    constexpr double gutter = 16;
    // A gutter on both sides of each page: two pages give 2 * 595.276 + 3 * 16 = 1238.552 points,
    // which at 2 pixels per point rounds up to 2478 pixels.
    const double widthPt = pages.count * kSheetPageWidth + (pages.count + 1) * gutter;
    const double heightPt = kSheetPageHeight + 2 * gutter;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(widthPt * kSheetPngScale)),
                                   static_cast<int>(std::ceil(heightPt * kSheetPngScale)));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.55, 0.58, 0.62);
    cairo_paint(cr);
    // Scaling precedes the translation, so the gutter is measured in points (32 pixels here) and
    // the pages can draw in points as they do for the PDF.
    cairo_scale(cr, kSheetPngScale, kSheetPngScale);
    cairo_translate(cr, gutter, gutter);
    const bool drawn = drawPages(cr, pages, false, error);
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_status(surface);
    if (drawn && status == CAIRO_STATUS_SUCCESS) {
        // Encoding starts only from a complete drawing on a healthy surface; its result replaces
        // the status, so a failed stream write is reported below.
        status = cairo_surface_write_to_png_stream(surface, &SheetFile::write, &file);
    }
    cairo_surface_destroy(surface);
    if (drawn && status != CAIRO_STATUS_SUCCESS && error.empty()) error = cairo_status_to_string(status);
    return drawn && status == CAIRO_STATUS_SUCCESS;
}

std::string lowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

std::optional<SheetFormat> sheetFormatFor(const std::filesystem::path& path) {
    const std::string ext = lowerExtension(path);
    if (ext == ".pdf") return SheetFormat::pdf;
    if (ext == ".png") return SheetFormat::png;
    return std::nullopt;
}

namespace {

// Shared by the early check and the real write, so both refuse the same names with the same
// message.
bool checkFormat(const std::filesystem::path& path, std::string& error) {
    if (sheetFormatFor(path)) return true;
    error = fmt::format("cannot write '{}': a build sheet is a .pdf or a .png file", path.string());
    return false;
}

}  // namespace

bool canWriteBuildSheet(const std::filesystem::path& path, std::string& error) {
    if (!checkFormat(path, error)) return false;
    if (auto why = orvane::platform::whyNotWritable(path)) {
        error = fmt::format("cannot write '{}': {}", path.string(), *why);
        return false;
    }
    return true;
}

bool writeBuildSheet(const std::filesystem::path& path, const BuildSheetContent& content, std::string& error) {
    SheetPages pages;
    pages.count = kSheetPageCount;
    pages.title = "Trailwick 3D build sheet";
    // Capturing by reference is enough, since writeSheetPages makes all its calls before this
    // function returns.
    pages.draw = [&content](cairo_t* cr, int page, std::string& why) {
        return drawBuildSheetPage(cr, page, content, why);
    };
    return writeSheetPages(path, pages, error);
}

bool writeSheetPages(const std::filesystem::path& path, const SheetPages& pages, std::string& error) {
    if (!checkFormat(path, error)) return false;
    std::string reason;
    auto output = OutputFile::open(path, reason);
    if (!output) {
        error = fmt::format("cannot write '{}': {}", path.string(), reason);
        return false;
    }
    SheetFile file{*output};
    // Dereferenced below without a test because checkFormat has already accepted this same path.
    const auto format = sheetFormatFor(path);
    const bool written =
        *format == SheetFormat::pdf ? writePdf(file, pages, reason) : writePng(file, pages, reason);
    if (!written) {
        // The system's reason first: a full disk also stops Cairo's writer.
        if (file.error != 0) reason = std::strerror(file.error);
        // Covers a page callback that returned false without giving a reason.
        if (reason.empty()) reason = "the sheet could not be drawn";
        error = fmt::format("cannot write '{}': {}", path.string(), reason);
        return false;  // the temporary goes with `output`; an older sheet stays
    }
    if (!output->commit(reason)) {
        error = fmt::format("cannot write '{}': {}", path.string(), reason);
        return false;
    }
    return true;
}

}  // namespace trailwick
