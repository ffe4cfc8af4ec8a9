#pragma once
// Writes the build sheet as a PDF (A4 pages, text kept as text) or a PNG (the
// pages side by side). The file appears whole or not at all: it is an
// OutputFile (Platform/Files/OutputFile.h), written beside the destination
// and renamed over it only once complete, so a failure leaves nothing behind
// and an older sheet of the same name untouched, and a path that is not a
// regular file is refused.

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Trailwick3D/BuildSheet/BuildSheetPage.h"

namespace trailwick {

enum class SheetFormat { pdf, png };

/// The format a file name asks for by its extension (any case), if any.
std::optional<SheetFormat> sheetFormatFor(const std::filesystem::path& path);

/// Pixels per point of the PNG form.
inline constexpr double kSheetPngScale = 2.0;

/// Whether a sheet could be written to `path` now (its format is known and
/// the path can take a file), so that a sheet is not rendered in vain.
/// Leaves nothing behind; the reason, naming the file, in `error`.
bool canWriteBuildSheet(const std::filesystem::path& path, std::string& error);

/// A sheet of A4 pages: how many, the PDF's title, and how each is drawn
/// (into a context in the page's points; false, with the reason, to stop).
struct SheetPages {
    int count = 0;
    std::string title;
    std::function<bool(cairo_t* cr, int page, std::string& error)> draw;
};

/// Writes `pages` to `path` as writeBuildSheet does.
bool writeSheetPages(const std::filesystem::path& path, const SheetPages& pages, std::string& error);

/// Writes `content` to `path` in the format its extension names. False, with
/// the reason (naming the file), when it could not be written.
bool writeBuildSheet(const std::filesystem::path& path, const BuildSheetContent& content, std::string& error);

}  // namespace trailwick
