/*
 * Renders a build sheet into a temporary file through Cairo's stream callback and moves it into
 * place once every step has succeeded. writeBuildSheet picks writePdf or writePng from the
 * extension; both run drawPages, and the bytes come back through TemporaryFile::write. The
 * TemporaryFile carries the descriptor and any system error between these steps, so commit has to
 * come last, after Cairo has delivered everything. canWriteBuildSheet runs the same format and
 * open checks beforehand without drawing.
 */
#include "Trailwick3D/BuildSheet/BuildSheetWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace trailwick {

namespace {

// The temporary file beside the destination: created exclusively (with the
// permissions the umask gives a new file), removed unless committed.
class TemporaryFile {
 public:
    explicit TemporaryFile(const std::filesystem::path& destination) : destination_(destination) {
        static std::atomic<unsigned> counter{0};
        // A bare file name has an empty parent path, which would put the temporary file in the
        // root folder.
        const std::filesystem::path folder =
            destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
        // The process id keeps processes apart and the counter keeps files within one process
        // apart: process 4120 writing out/van.pdf first gets out/.van.pdf.4120-0.part.
        path_ = folder / fmt::format(".{}.{}-{}.part", destination.filename().string(), ::getpid(), counter++);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) errno_ = errno;
        created_ = fd_ >= 0;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        // created_ is separate from fd_ because commit closes the descriptor before renaming, and
        // a failed rename must still remove the file. When the exclusive open fails, the name may
        // belong to another file, which stays.
        if (created_ && !committed_) ::unlink(path_.c_str());
    }
    // A copy would close the same descriptor and unlink the same path a second time.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int error() const { return errno_; }

    // Cairo's stream writer: every byte, or the reason it stopped.
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<TemporaryFile*>(closure);
        while (length > 0) {
            const ssize_t n = ::write(self->fd_, data, length);
            if (n < 0) {
                if (errno == EINTR) continue;
                self->errno_ = errno;
                return CAIRO_STATUS_WRITE_ERROR;
            }
            // A write may take only part of the buffer: if 1000 of 4096 bytes go out, the loop
            // continues with the remaining 3096.
            data += n;
            length -= static_cast<unsigned int>(n);
        }
        return CAIRO_STATUS_SUCCESS;
    }

    /// Flushes to disk, closes and renames over the destination.
    bool commit() {
        if (errno_ != 0) return false;
        if (::fsync(fd_) != 0) errno_ = errno;
        // The descriptor is closed even after a failed fsync, and the earlier error is kept as the
        // reason.
        if (::close(fd_) != 0 && errno_ == 0) errno_ = errno;
        // Keeps the destructor from closing a descriptor number that may have been reused since.
        fd_ = -1;
        if (errno_ != 0) return false;
        if (::rename(path_.c_str(), destination_.c_str()) != 0) {
            errno_ = errno;
            return false;
        }
        committed_ = true;
        return true;
    }

 private:
    std::filesystem::path destination_;
    std::filesystem::path path_;
    int fd_ = -1;
    // Zero until a system call fails; a failed write recorded here makes commit refuse.
    int errno_ = 0;
    bool created_ = false;
    bool committed_ = false;
};

// With showPages each page is emitted as its own PDF page; without it the pages share one surface,
// page 1 starting 595.276 + 16 = 611.276 points to the right. That 16 must match the gutter in
// writePng.
bool drawPages(cairo_t* cr, const BuildSheetContent& content, bool showPages, std::string& error) {
    for (int page = 0; page < kSheetPageCount; ++page) {
        if (!showPages) {
            cairo_save(cr);
            cairo_translate(cr, page * (kSheetPageWidth + 16), 0);
        }
        const bool drawn = drawBuildSheetPage(cr, page, content, error);
        // Restored before the result is checked, so the save is balanced on failure too.
        if (!showPages) cairo_restore(cr);
        if (!drawn) return false;
        if (showPages) cairo_show_page(cr);
    }
    return true;
}

bool writePdf(TemporaryFile& file, const BuildSheetContent& content, std::string& error) {
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(&TemporaryFile::write, &file, kSheetPageWidth, kSheetPageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Trailwick 3D build sheet");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "trailwick3d --build-sheet");
    cairo_t* cr = cairo_create(surface);
    const bool drawn = drawPages(cr, content, true, error);
    cairo_destroy(cr);
    // Finishing sends the rest of the PDF through TemporaryFile::write, so the status is read only
    // afterwards and the file must still be open here.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (drawn && status != CAIRO_STATUS_SUCCESS && error.empty()) error = cairo_status_to_string(status);
    return drawn && status == CAIRO_STATUS_SUCCESS;
}

bool writePng(TemporaryFile& file, const BuildSheetContent& content, std::string& error) {
    constexpr double gutter = 16;
    // Two pages and three gutters make 1238.552 points, which at scale 2 rounds up to 2478 pixels;
    // the height of 873.89 points becomes 1748.
    const double widthPt = kSheetPageCount * kSheetPageWidth + (kSheetPageCount + 1) * gutter;
    const double heightPt = kSheetPageHeight + 2 * gutter;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(widthPt * kSheetPngScale)),
                                   static_cast<int>(std::ceil(heightPt * kSheetPngScale)));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.55, 0.58, 0.62);
    cairo_paint(cr);
    cairo_scale(cr, kSheetPngScale, kSheetPngScale);
    cairo_translate(cr, gutter, gutter);
    const bool drawn = drawPages(cr, content, false, error);
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_status(surface);
    if (drawn && status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_write_to_png_stream(surface, &TemporaryFile::write, &file);
    }
    cairo_surface_destroy(surface);
    if (drawn && status != CAIRO_STATUS_SUCCESS && error.empty()) error = cairo_status_to_string(status);
    return drawn && status == CAIRO_STATUS_SUCCESS;
}

std::string lowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // tolower is undefined for negative values, which a plain char can hold in non-ASCII names.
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

bool checkFormat(const std::filesystem::path& path, std::string& error) {
    if (sheetFormatFor(path)) return true;
    error = fmt::format("cannot write '{}': a build sheet is a .pdf or a .png file", path.string());
    return false;
}

bool checkOpen(const TemporaryFile& file, const std::filesystem::path& path, std::string& error) {
    if (file.isOpen()) return true;
    error = fmt::format("cannot write '{}': {}", path.string(), std::strerror(file.error()));
    return false;
}

}  // namespace

bool canWriteBuildSheet(const std::filesystem::path& path, std::string& error) {
    if (!checkFormat(path, error)) return false;
    const TemporaryFile probe(path);  // removed again as it goes
    if (!checkOpen(probe, path, error)) return false;
    // The one thing the rename itself would find out later.
    std::error_code ignored;
    // A path that does not exist yet simply gives false, and the error_code overload reports
    // failures without throwing.
    if (std::filesystem::is_directory(path, ignored)) {
        error = fmt::format("cannot write '{}': {}", path.string(), std::strerror(EISDIR));
        return false;
    }
    return true;
}

bool writeBuildSheet(const std::filesystem::path& path, const BuildSheetContent& content, std::string& error) {
    if (!checkFormat(path, error)) return false;
    TemporaryFile file(path);
    if (!checkOpen(file, path, error)) return false;
    const auto format = sheetFormatFor(path);
    std::string reason;
    const bool written =
        *format == SheetFormat::pdf ? writePdf(file, content, reason) : writePng(file, content, reason);
    // commit runs only after a complete drawing; otherwise the destructor removes the partial file
    // and the destination is untouched.
    if (!written || !file.commit()) {
        // The system's reason first: a full disk also stops Cairo's writer.
        if (file.error() != 0) reason = std::strerror(file.error());
        if (reason.empty()) reason = "the sheet could not be drawn";
        error = fmt::format("cannot write '{}': {}", path.string(), reason);
        return false;
    }
    return true;
}

}  // namespace trailwick
