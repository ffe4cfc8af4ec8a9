#pragma once
// A radial gradient between two circles with one centre, painted straight
// into B, G, R, A premultiplied memory. The rasteriser's general two-circle
// gradient solves a quadratic per pixel; with one centre the gradient
// parameter is just the distance, which makes a full-picture glow several
// times cheaper. Same result: sampled at pixel centres, colours interpolated
// unpremultiplied between stops, nothing painted inside the start circle or
// outside the end circle, composited over what is there.

#include <cstdint>
#include <span>

#include "Platform/Canvas/Canvas.h"

namespace orvane::platform::detail {

void paintConcentricGradient(std::uint8_t* pixels, int width, int height, int bytesPerRow, bool bottomLeftOrigin,
                             CanvasPoint centre, double startRadius, double endRadius,
                             std::span<const GradientStop> stops);

}  // namespace orvane::platform::detail
