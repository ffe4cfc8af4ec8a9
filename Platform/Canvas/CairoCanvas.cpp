// Canvas over Cairo image surfaces. Cairo's ARGB32 is a native-endian 32-bit
// word with premultiplied alpha, i.e. B, G, R, A in memory on little-endian
// machines, which is the layout Canvas promises.

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <numbers>

#include "Platform/Canvas/Canvas.h"
#include "Platform/Canvas/ConcentricGradient.h"

static_assert(std::endian::native == std::endian::little, "Canvas pixel layout assumes a little-endian machine");

namespace orvane::platform {

// ---------------------------------------------------------------------------
// [SECTION] CanvasPath
// ---------------------------------------------------------------------------

CanvasPath& CanvasPath::moveTo(CanvasPoint p) {
    // Points share the rectangle field with the other verbs. The unused width and height are zero
    // so that the finiteness check in appendPath() passes.
    elements_.push_back({Verb::moveTo, {p.x, p.y, 0, 0}});
    return *this;
}
CanvasPath& CanvasPath::lineTo(CanvasPoint p) {
    elements_.push_back({Verb::lineTo, {p.x, p.y, 0, 0}});
    return *this;
}
CanvasPath& CanvasPath::close() {
    elements_.push_back({Verb::close, {}});
    return *this;
}
CanvasPath& CanvasPath::addRect(CanvasRect r) {
    elements_.push_back({Verb::rect, r});
    return *this;
}
// The radius is stored as given; appendRoundedRect() limits it to what the rectangle can hold when
// the path is drawn.
CanvasPath& CanvasPath::addRoundedRect(CanvasRect r, double cornerRadius) {
    elements_.push_back({Verb::roundedRect, r, cornerRadius});
    return *this;
}

// ---------------------------------------------------------------------------
// [SECTION] State and helpers
// ---------------------------------------------------------------------------

struct Canvas::State {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int width = 0;
    int height = 0;
    CanvasOrigin origin = CanvasOrigin::bottomLeft;

    // Flushing first brings pending drawing into the pixel memory, which belongs to the caller and
    // outlives this state. Both pointers are tested because wrap() can give up before the context
    // exists.
    ~State() {
        if (surface != nullptr) cairo_surface_flush(surface);
        if (cr != nullptr) cairo_destroy(cr);
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
};

namespace {

bool finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

void setColor(cairo_t* cr, CanvasColor c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

// Builds the outline from four quarter circles; cairo_arc() itself adds the straight line from the
// end of one arc to the start of the next. The radius is held to half the shorter side, so a 10 ×
// 4 rectangle with radius 5 gets 2. Taking the minimum and maximum of each edge lets negative
// widths and heights describe the same shape.
void appendRoundedRect(cairo_t* cr, CanvasRect r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(std::abs(r.width), std::abs(r.height)) / 2);
    const double x0 = std::min(r.x, r.x + r.width), x1 = std::max(r.x, r.x + r.width);
    const double y0 = std::min(r.y, r.y + r.height), y1 = std::max(r.y, r.y + r.height);
    constexpr double quarter = std::numbers::pi / 2;
    // Without a new sub-path the first arc would be joined by a line to the point where the
    // previous path element ended.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -quarter, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, quarter);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

// Returns false when the path holds a value Cairo would reject (which would
// leave the context unusable for every later drawing).
bool appendPath(cairo_t* cr, const CanvasPath& path) {
    // The path lives in the context between calls, so each drawing starts by emptying it. A
    // rejected path is emptied again below, so that its first elements cannot leak into a later
    // drawing.
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        const CanvasRect& r = e.rect;
        if (!finite({r.x, r.y, r.width, r.height, e.radius})) {
            cairo_new_path(cr);
            return false;
        }
        switch (e.verb) {
            case CanvasPath::Verb::moveTo: cairo_move_to(cr, r.x, r.y); break;
            case CanvasPath::Verb::lineTo: cairo_line_to(cr, r.x, r.y); break;
            case CanvasPath::Verb::close: cairo_close_path(cr); break;
            case CanvasPath::Verb::rect: cairo_rectangle(cr, r.x, r.y, r.width, r.height); break;
            case CanvasPath::Verb::roundedRect: appendRoundedRect(cr, r, e.radius); break;
        }
    }
    return true;
}

cairo_filter_t filterFor(ScalingQuality quality) {
    switch (quality) {
        case ScalingQuality::none: return CAIRO_FILTER_NEAREST;
        case ScalingQuality::low: return CAIRO_FILTER_BILINEAR;
        case ScalingQuality::medium: return CAIRO_FILTER_GOOD;
        case ScalingQuality::high: return CAIRO_FILTER_BEST;
    }
    // Reached only for a value outside the enumeration.
    return CAIRO_FILTER_GOOD;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Creation
// ---------------------------------------------------------------------------

Canvas::Canvas(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The special members are defaulted here, after State is complete, because destroying the owned
// state needs its full definition.
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;
Canvas::~Canvas() = default;

// The canvas draws straight into `pixels` without copying them, so the memory must stay valid
// until the canvas is destroyed. On any failure after State is created, its destructor releases
// whatever Cairo objects exist.
std::optional<Canvas> Canvas::wrap(std::uint8_t* pixels, int width, int height, std::ptrdiff_t bytesPerRow,
                                   CanvasOrigin origin) {
    if (pixels == nullptr || width <= 0 || height <= 0 || width > CanvasImage::kMaxSide ||
        height > CanvasImage::kMaxSide) {
        return std::nullopt;
    }
    // Cairo needs rows that start on 4-byte boundaries and takes the stride as an int. For a width
    // of 3, 12 and 16 bytes are accepted, while 8 is too short and 14 is misaligned.
    if (bytesPerRow < static_cast<std::ptrdiff_t>(width) * 4 || bytesPerRow % 4 != 0 || bytesPerRow > INT_MAX) {
        return std::nullopt;
    }
    auto state = std::make_unique<State>();
    state->surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height,
                                                         static_cast<int>(bytesPerRow));
    if (cairo_surface_status(state->surface) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    state->cr = cairo_create(state->surface);
    if (cairo_status(state->cr) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    state->width = width;
    state->height = height;
    state->origin = origin;
    // Cairo's y grows downward from the top row. This transform maps y to height − y: on a canvas
    // 100 high, y = 0 lands on the bottom edge and y = 100 on the top. Every later drawing through
    // the context inherits it.
    if (origin == CanvasOrigin::bottomLeft) {
        cairo_translate(state->cr, 0, height);
        cairo_scale(state->cr, 1, -1);
    }
    return Canvas(std::move(state));
}

// The canvas borrows the image's pixels, so the image must outlive it and keep its storage in
// place.
std::optional<Canvas> Canvas::onImage(CanvasImage& image, CanvasOrigin origin) {
    if (image.empty()) return std::nullopt;
    return wrap(image.data(), image.width(), image.height(), static_cast<std::ptrdiff_t>(image.bytesPerRow()), origin);
}

int Canvas::width() const { return state_->width; }
int Canvas::height() const { return state_->height; }

// Call before reading the pixels directly while the canvas is still alive, since Cairo may hold
// back drawing until a flush.
void Canvas::flush() { cairo_surface_flush(state_->surface); }

// ---------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------

void Canvas::fillRect(CanvasRect rect, CanvasColor color) { fill(CanvasPath().addRect(rect), color); }

void Canvas::fill(const CanvasPath& path, CanvasColor color, FillRule rule) {
    cairo_t* cr = state_->cr;
    if (!appendPath(cr, path)) return;
    cairo_set_fill_rule(cr, rule == FillRule::nonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, color);
    // Filling also clears the context's path, as cairo_stroke() does below, so nothing is left
    // over for the next call.
    cairo_fill(cr);
}

void Canvas::stroke(const CanvasPath& path, CanvasColor color, double lineWidth) {
    cairo_t* cr = state_->cr;
    // A width that is not finite would put the context into a lasting error state; zero or less
    // draws nothing.
    if (!std::isfinite(lineWidth) || lineWidth <= 0) return;
    if (!appendPath(cr, path)) return;
    cairo_set_line_width(cr, lineWidth);
    setColor(cr, color);
    cairo_stroke(cr);
}

void Canvas::drawRadialGradient(CanvasPoint startCenter, double startRadius, CanvasPoint endCenter,
                                double endRadius, std::span<const GradientStop> stops, bool extendBeyondEnds) {
    if (!finite({startCenter.x, startCenter.y, endCenter.x, endCenter.y, startRadius, endRadius})) return;
    if (startRadius < 0 || endRadius < 0 || stops.empty()) return;
    // Rings around a shared center that grow outward and stop at the end radius are painted
    // directly into the pixels. All other gradients, such as shifted centers, shrinking radii or
    // extended ends, go through a Cairo pattern.
    if (startCenter == endCenter && endRadius > startRadius && !extendBeyondEnds) {
        // Direct pixel access has to sit between a flush and a mark-dirty call: the first
        // completes Cairo's earlier drawing, the second tells it that the memory changed behind
        // its back. The context's transform does not apply here, so the origin is passed along
        // instead.
        cairo_surface_flush(state_->surface);
        detail::paintConcentricGradient(cairo_image_surface_get_data(state_->surface), state_->width, state_->height,
                                        cairo_image_surface_get_stride(state_->surface),
                                        state_->origin == CanvasOrigin::bottomLeft, startCenter, startRadius,
                                        endRadius, stops);
        cairo_surface_mark_dirty(state_->surface);
        return;
    }
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius);
    for (const auto& stop : stops) {
        const CanvasColor& c = stop.color;
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(stop.location, 0.0, 1.0), c.red, c.green, c.blue,
                                          c.alpha);
    }
    // PAD continues the end colors outside the circles; NONE leaves those areas transparent, so
    // what is already on the canvas stays visible there.
    cairo_pattern_set_extend(pattern, extendBeyondEnds ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS) {
        // The context takes its own reference to the pattern, so the release below is correct
        // whether or not it was painted.
        cairo_set_source(state_->cr, pattern);
        cairo_paint(state_->cr);
    }
    cairo_pattern_destroy(pattern);
}

void Canvas::drawImage(const CanvasImage& image, CanvasRect destination, ScalingQuality quality) {
    const CanvasRect& d = destination;
    // Zero sizes are refused because a scale of zero cannot be inverted, which Cairo treats as an
    // error that sticks to the context. Negative sizes pass and mirror the picture.
    if (image.empty() || !finite({d.x, d.y, d.width, d.height}) || d.width == 0 || d.height == 0) return;
    cairo_t* cr = state_->cr;
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(image.data()), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
        static_cast<int>(image.bytesPerRow()));
    if (cairo_surface_status(source) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr);
        const double sx = d.width / image.width();
        const double sy = d.height / image.height();
        if (state_->origin == CanvasOrigin::bottomLeft) {
            // Image rows run top to bottom while y grows upward: flip back so
            // the picture stays upright.
            cairo_translate(cr, d.x, d.y + d.height);
            // Drawing a 100 × 80 image into x 10, y 20, width 50, height 40 moves the origin to
            // (10, 60) and scales by 0.5 and −0.5. Image row 0 then lies at y = 60, the upper
            // edge, and the end of the last row at y = 20.
            cairo_scale(cr, sx, -sy);
        } else {
            cairo_translate(cr, d.x, d.y);
            cairo_scale(cr, sx, sy);
        }
        cairo_set_source_surface(cr, source, 0, 0);
        // Setting a source surface creates a fresh pattern, so filter and extend must be set after
        // it and affect this drawing only.
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_filter(pattern, filterFor(quality));
        // Padding keeps the picture's edges crisp instead of fading them into
        // transparency; the rectangle still draws it exactly once.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        // In image coordinates, since the scale above already maps them to the destination. The
        // path is empty at this point because fill() and stroke() use theirs up and appendPath()
        // clears a rejected one.
        cairo_rectangle(cr, 0, 0, image.width(), image.height());
        cairo_fill(cr);
        // Brings back the canvas transform and drops the context's hold on the source, which only
        // borrows the image's pixels.
        cairo_restore(cr);
    }
    cairo_surface_destroy(source);
}

}  // namespace orvane::platform
