#pragma once
// The caption drawn into the clip's frames: the plan's headline figures on a
// dark panel in the lower third, set in the interface's font (Inter) and
// sized from the frame, so that it reads on a phone in portrait and on a
// screen in landscape alike. Laid out and rasterised once (Cairo); each
// frame only has the panel laid over it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Trailwick3D/Showcase/ShowcaseCaption.h"

namespace trailwick::showcase {

class CaptionPainter {
 public:
    /// Lays `items` out for frames of `width` × `height` pixels: in
    /// landscape the added mass alone, then two items to a line; in
    /// portrait one item to a line.
    CaptionPainter(const std::vector<CaptionItem>& items, int width, int height);
    ~CaptionPainter();
    CaptionPainter(const CaptionPainter&) = delete;
    CaptionPainter& operator=(const CaptionPainter&) = delete;

    /// The first row the caption draws on, from the top; nothing above the
    /// lower third is touched.
    int top() const { return top_; }
    /// The font size the lines are set in, in pixels.
    double fontPixels() const { return fontPixels_; }

    /// Lays the caption over a frame of B, G, R, A premultiplied pixels of
    /// the painter's size, rows `bytesPerRow` apart from the top. False when
    /// the frame's layout cannot be drawn on.
    bool paint(std::uint8_t* pixels, std::ptrdiff_t bytesPerRow) const;

 private:
    struct Band;
    int width_, height_;
    int top_;
    double fontPixels_ = 0;
    std::unique_ptr<Band> band_;  // the lower third, drawn once
};

}  // namespace trailwick::showcase
