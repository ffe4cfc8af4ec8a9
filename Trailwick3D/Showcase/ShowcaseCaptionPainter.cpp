/*
 * Splits caption items into lines, finds one font size that fits them all, and rasterises panel
 * and text into a transparent band that covers the frame's lower third. The constructor does all
 * the measuring and text drawing; paint() only wraps the caller's pixels from row top_ down and
 * composites the band over them. If the band's surface could not be made, the constructor returns
 * normally and paint() answers false.
 */
#include "Trailwick3D/Showcase/ShowcaseCaptionPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace trailwick::showcase {

namespace {

constexpr const char* kFontFamily = "Inter";  // the interface's font (fonts-inter)
constexpr double kLeading = 1.45;             // line pitch, in font sizes
constexpr double kPadding = 0.6;              // inside the panel, in font sizes
constexpr double kItemGap = 1.4;              // between two items on a line, in font sizes
constexpr double kPanelAlpha = 0.62;

struct Rgb {
    double r, g, b;
};

Rgb colourOf(CaptionItem::Tone tone) {
    switch (tone) {
        case CaptionItem::Tone::plain:
            return {1, 1, 1};
        case CaptionItem::Tone::caution:
            return {1, 0.8, 0.32};
        case CaptionItem::Tone::over:
            return {1, 0.45, 0.4};
    }
    return {1, 1, 1};
}

// Which items share a line.
std::vector<std::vector<std::size_t>> linesOf(std::size_t count, bool landscape) {
    std::vector<std::vector<std::size_t>> lines;
    for (std::size_t i = 0; i < count; ++i) {
        // In landscape the first two items each open a line, which leaves item 0 alone; later a
        // line opens only when the last one holds two. Five items give {0}, {1, 2}, {3, 4}.
        const bool startsLine = !landscape || lines.size() < 2 || lines.back().size() == 2;
        if (startsLine) lines.emplace_back();
        lines.back().push_back(i);
    }
    return lines;
}

void selectFont(cairo_t* cr, double size) {
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
}

// Measures with the font last selected on `cr`, so selectFont() has to come first. The advance,
// unlike the ink width, is how far the pen moves.
double advance(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corner arcs overlap.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    // Cairo's y axis points down, so growing angles run clockwise: top right, bottom right, bottom
    // left, top left. Each arc is joined to the one before by a straight edge.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

struct CaptionPainter::Band {
    cairo_surface_t* surface = nullptr;
    ~Band() {
        if (surface) cairo_surface_destroy(surface);
    }
};

// The division rounds up, so the band is never taller than a third: a height of 1000 gives 2002 /
// 3 = 667, where two thirds would be 666.67.
CaptionPainter::CaptionPainter(const std::vector<CaptionItem>& items, int width, int height)
    : width_(width), height_(height), top_((2 * height + 2) / 3), band_(std::make_unique<Band>()) {
    const int bandHeight = std::max(height_ - top_, 1);
    band_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width_, 1), bandHeight);
    // With no items the band stays fully transparent and fontPixels_ stays 0; paint() can still
    // succeed and changes nothing. It also keeps the search for the widest line below from running
    // on an empty list.
    if (cairo_surface_status(band_->surface) != CAIRO_STATUS_SUCCESS || items.empty()) return;
    cairo_t* cr = cairo_create(band_->surface);

    const auto lines = linesOf(items.size(), width_ >= height_);
    // Widths at a font size of 1: each line's items and the gaps between them.
    selectFont(cr, 100);
    std::vector<double> lineWidths;
    for (const auto& line : lines) {
        double w = kItemGap * static_cast<double>(line.size() - 1);
        // Measured at 100 and scaled down, because Cairo may round advances to whole pixels, which
        // would swamp widths taken at size 1.
        for (std::size_t i : line) w += advance(cr, items[i].text) / 100;
        lineWidths.push_back(w);
    }
    const double widest = *std::max_element(lineWidths.begin(), lineWidths.end());
    const double margin = 0.04 * std::min(width_, height_);
    // Three lines need 3 * 1.45 - 0.45 + 1.2 = 5.1 font sizes, as no leading follows the last. At
    // 1920x1080 the band has 360 rows and the margin is 43.2, so the height allows 273.6 / 5.1,
    // about 53.6 pixels.
    const double n = static_cast<double>(lines.size());
    // As large as the lower third allows, narrowed to the frame's width.
    const double byHeight = (bandHeight - 2 * margin) / (n * kLeading + 2 * kPadding - (kLeading - 1));
    const double byWidth = (width_ - 2 * margin) / (widest + 2 * kPadding);
    fontPixels_ = std::max(std::min(byHeight, byWidth), 1.0);
    const double s = fontPixels_;

    const double panelW = (widest + 2 * kPadding) * s;
    const double panelH = (n * kLeading - (kLeading - 1) + 2 * kPadding) * s;
    const double panelX = (width_ - panelW) / 2;
    // The panel rests on the bottom margin; when the width limits the font, the spare rows are
    // left above it.
    const double panelY = bandHeight - margin - panelH;
    roundedRectangle(cr, panelX, panelY, panelW, panelH, 0.5 * s);
    cairo_set_source_rgba(cr, 0, 0, 0, kPanelAlpha);
    cairo_fill(cr);

    selectFont(cr, s);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // Each line centred; the baseline set so the line's capitals sit in
        // the middle of its pitch.
        double x = (width_ - lineWidths[l] * s) / 2;
        const double y = panelY + (kPadding + static_cast<double>(l) * kLeading) * s + font.ascent -
                         (font.ascent + font.descent - s) / 2;
        for (std::size_t i : lines[l]) {
            const Rgb c = colourOf(items[i].tone);
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_move_to(cr, x, y);
            cairo_show_text(cr, items[i].text.c_str());
            x += advance(cr, items[i].text) + kItemGap * s;
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(band_->surface);
}

CaptionPainter::~CaptionPainter() = default;

bool CaptionPainter::paint(std::uint8_t* pixels, std::ptrdiff_t bytesPerRow) const {
    // Cairo needs a stride that is a multiple of 4 and holds a full row; a negative stride fails
    // the first comparison too.
    if (!pixels || bytesPerRow < 4 * static_cast<std::ptrdiff_t>(width_) || bytesPerRow % 4 != 0) return false;
    if (cairo_surface_status(band_->surface) != CAIRO_STATUS_SUCCESS) return false;
    // The surface borrows the caller's memory and starts at row top_, so rows above cannot be
    // reached. On a little-endian machine ARGB32 lies in memory as B, G, R, A.
    cairo_surface_t* frame = cairo_image_surface_create_for_data(pixels + bytesPerRow * top_, CAIRO_FORMAT_ARGB32,
                                                                 width_, height_ - top_, static_cast<int>(bytesPerRow));
    const bool ok = cairo_surface_status(frame) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_t* cr = cairo_create(frame);
        cairo_set_source_surface(cr, band_->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo may hold drawing back; the flush puts it into the pixels before the caller reads
        // them directly.
        cairo_surface_flush(frame);
    }
    cairo_surface_destroy(frame);
    return ok;
}

}  // namespace trailwick::showcase
