#pragma once
// Test frames with real rendered text: labels drawn by Cairo in DejaVu Sans
// (Debian's fonts-dejavu-core) at known places, for the text recogniser and
// the text audit to read.

#include <string>

#include "Platform/Canvas/Canvas.h"
#include "Platform/Ocr/TextRecognizer.h"

namespace orvane::testing {

struct Label {
    std::string text;
    double x = 0.1;          // left edge of the ink, 0…1 from the left (right edge with xIsRightEdge)
    double y = 0.5;          // bottom edge of the ink, 0…1 from the bottom
    double sizePx = 24;      // font size in pixels
    double angleDeg = 0;     // counter-clockwise; when turned, (x, y) is the start of the baseline
    platform::CanvasColor color{0.92, 0.92, 0.92, 1};
    bool xIsRightEdge = false;
};

/// An opaque frame to draw labels and blocks on.
class LabelFrame {
public:
    LabelFrame(int width, int height, platform::CanvasColor background = {0.12, 0.15, 0.2, 1});

    /// Draws `label`; returns the box of its ink in normalised coordinates
    /// (origin bottom-left), as placed.
    platform::NormalizedRect draw(const Label& label);
    /// Fills a rectangle given in normalised coordinates (origin bottom-left).
    void fill(platform::NormalizedRect rect, platform::CanvasColor color);

    const platform::CanvasImage& image() const { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

private:
    platform::CanvasImage image_;
};

}  // namespace orvane::testing
