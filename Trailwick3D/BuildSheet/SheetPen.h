#pragma once
// The pen both build sheets write with: Cairo's own text in one font,
// measured before it is placed so that columns line up and nothing runs past
// its room, rules and filled boxes, and the sheets' colours.

#include <cairo.h>

#include <string>
#include <string_view>

namespace trailwick::sheet {

inline constexpr const char* kFontFamily = "DejaVu Sans";  // the charts' "sans" on Debian, so the page reads as one

struct Rgb {
    double r, g, b;
};
inline constexpr Rgb kInk{0.16, 0.17, 0.20};
inline constexpr Rgb kMuted{0.42, 0.45, 0.50};
inline constexpr Rgb kRule{0.80, 0.82, 0.85};
inline constexpr Rgb kBand{0.14, 0.24, 0.36};  // the scene's backdrop
inline constexpr Rgb kWhite{1, 1, 1};
inline constexpr Rgb kOrange{0.85, 0.45, 0.0};
inline constexpr Rgb kRed{0.76, 0.09, 0.09};
inline constexpr Rgb kAmber{0.72, 0.42, 0.0};
inline constexpr Rgb kGreen{0.08, 0.48, 0.24};

enum class Align { left, right, centre };

// Cairo's own text: one font, laid out on a baseline, measured before it is
// placed so that columns line up and nothing runs past its room.
class Pen {
 public:
    explicit Pen(cairo_t* cr) : cr_(cr) {}

    Pen& font(double size, bool bold = false, bool italic = false) {
        cairo_select_font_face(cr_, kFontFamily, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        size_ = size;
        return *this;
    }
    Pen& colour(Rgb c) {
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        return *this;
    }
    double width(std::string_view text) const {
        cairo_text_extents_t extents;
        const std::string s(text);
        cairo_text_extents(cr_, s.c_str(), &extents);
        return extents.x_advance;
    }
    /// Writes `text` on the baseline y; narrows the font for this text when
    /// it would run past `room` (0: no limit).
    void write(double x, double y, std::string_view text, Align align = Align::left, double room = 0) {
        const double size = size_;
        double w = width(text);
        if (room > 0 && w > room) {
            cairo_set_font_size(cr_, size * room / w);
            w = width(text);
        }
        const double left = align == Align::left ? x : align == Align::right ? x - w : x - w / 2;
        cairo_move_to(cr_, left, y);
        const std::string s(text);
        cairo_show_text(cr_, s.c_str());
        cairo_set_font_size(cr_, size);
    }
    /// Writes `text` in lines no wider than `room`, from the baseline y;
    /// returns the baseline after the last line.
    double paragraph(double x, double y, std::string_view text, double room, double leading) {
        std::string line;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string word(text.substr(start, end - start));
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && width(candidate) > room) {
                write(x, y, line);
                y += leading;
                line = word;
            } else {
                line = candidate;
            }
            start = end + 1;
        }
        if (!line.empty()) {
            write(x, y, line, Align::left, room);
            y += leading;
        }
        return y;
    }
    void rule(double x0, double y, double x1, Rgb c, double lineWidth = 0.6) {
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        cairo_set_line_width(cr_, lineWidth);
        cairo_move_to(cr_, x0, y);
        cairo_line_to(cr_, x1, y);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }
    void box(double x, double y, double w, double h, Rgb c, double alpha = 1) {
        cairo_save(cr_);
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_fill(cr_);
        cairo_restore(cr_);
    }
    cairo_t* context() const { return cr_; }

 private:
    cairo_t* cr_;
    double size_ = 10;
};


}  // namespace trailwick::sheet
