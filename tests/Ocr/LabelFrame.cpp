/*
 * Draws text and blocks straight into the frame's pixel memory with Cairo and reports where the
 * ink of a label landed. Each `fill` or `draw` opens a short-lived Cairo context on the same
 * image, so later calls paint over earlier ones. Callers count y from the bottom in fractions of
 * the frame while Cairo counts pixels from the top, so both methods flip y on the way in, and
 * `draw` flips it back for the box it returns.
 */
#include "tests/Ocr/LabelFrame.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace orvane::testing {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Loaded once for the whole test process and never released.
cairo_font_face_t* dejaVuSans() {
    // The lambda runs on the first call. If it throws, the static stays unset and the next call
    // tries again.
    static cairo_font_face_t* face = [] {
        FT_Library library = nullptr;
        FT_Face ftFace = nullptr;
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontFile, 0, &ftFace) != 0) {
            throw std::runtime_error(std::string("cannot load ") + kFontFile);
        }
        return cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    }();
    return face;
}

// Wraps the image's own memory without a copy, so the image must outlive this object. `surface`
// has to be declared before `cr`, which is created from it.
struct CairoOnImage {
    explicit CairoOnImage(platform::CanvasImage& image)
        : surface(cairo_image_surface_create_for_data(image.data(), CAIRO_FORMAT_ARGB32, image.width(),
                                                      image.height(), static_cast<int>(image.bytesPerRow()))),
          cr(cairo_create(surface)) {}
    ~CairoOnImage() {
        // Finishes pending drawing, so that the pixels are in the image before it is read.
        cairo_surface_flush(surface);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

void setColor(cairo_t* cr, platform::CanvasColor c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

}  // namespace

LabelFrame::LabelFrame(int width, int height, platform::CanvasColor background) : image_(width, height) {
    fill({0, 0, 1, 1}, background);
}

void LabelFrame::fill(platform::NormalizedRect rect, platform::CanvasColor color) {
    CairoOnImage c(image_);
    const double w = image_.width(), h = image_.height();
    // Cairo wants the top edge: in a frame 400 px high, y 0.25 and height 0.5 give (1 - 0.25 -
    // 0.5) * 400 = 100.
    cairo_rectangle(c.cr, rect.x * w, (1 - rect.y - rect.height) * h, rect.width * w, rect.height * h);
    setColor(c.cr, color);
    cairo_fill(c.cr);
}

platform::NormalizedRect LabelFrame::draw(const Label& label) {
    CairoOnImage c(image_);
    const double w = image_.width(), h = image_.height();
    cairo_set_font_face(c.cr, dejaVuSans());
    cairo_set_font_size(c.cr, label.sizePx);
    cairo_text_extents_t ink;
    // Measures at the font and size set just above, so those calls must come first. The bearings
    // lead from the text origin to the ink's top-left corner.
    cairo_text_extents(c.cr, label.text.c_str(), &ink);
    setColor(c.cr, label.color);

    if (label.angleDeg == 0) {
        // Put the ink's lower-left (or lower-right) corner at (x, y).
        const double left = label.xIsRightEdge ? label.x - ink.width / w : label.x;
        const double originX = left * w - ink.x_bearing;
        // With h 600, y 0.5, bearing -20 and ink height 25, the ink reaches 5 px below the
        // baseline, so the baseline goes to 300 - 5 = 295.
        const double originY = (1 - label.y) * h - (ink.y_bearing + ink.height);
        cairo_move_to(c.cr, originX, originY);
        cairo_show_text(c.cr, label.text.c_str());
        return {left, label.y, ink.width / w, ink.height / h};
    }
    cairo_translate(c.cr, label.x * w, (1 - label.y) * h);
    // Cairo's positive angles turn clockwise on screen because its y points down, hence the minus
    // sign.
    cairo_rotate(c.cr, -label.angleDeg * std::numbers::pi / 180);
    cairo_move_to(c.cr, 0, 0);
    cairo_show_text(c.cr, label.text.c_str());
    // The turned ink box, then its upright bounds in the frame.
    double x0 = ink.x_bearing, y0 = ink.y_bearing, x1 = x0 + ink.width, y1 = y0 + ink.height;
    double corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (auto& p : corners) {
        // Applies the translation and rotation still set on the context, which turns each corner
        // into frame pixels in place.
        cairo_user_to_device(c.cr, &p[0], &p[1]);
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    // The largest pixel y is the lowest point, so it becomes the bottom edge of the box.
    return {minX / w, 1 - maxY / h, (maxX - minX) / w, (maxY - minY) / h};
}

}  // namespace orvane::testing
