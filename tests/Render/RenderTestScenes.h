#pragma once
// Small scenes and pixel helpers shared by the GL tests.

#include <cstdint>
#include <memory>

#include "Platform/Image/RgbaImage.h"
#include "Platform/Scene/Scene.h"

namespace orvane::platform::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

Rgb pixelAt(const RgbaImage& image, int x, int y);
/// Mean colour of a rectangle.
Rgb meanOf(const RgbaImage& image, int x, int y, int width, int height);
/// Largest per-channel difference between two pixels.
int colorDistance(Rgb a, Rgb b);

/// A camera node at `eye` looking at `target`, added to the scene's root.
NodeHandle addCamera(Scene& scene, Float3 eye, Float3 target, float fovDeg = 50);
/// A light node added to the root; directional lights look from `position`
/// at the origin.
NodeHandle addLight(Scene& scene, LightType type, float intensity, Float3 position, bool castsShadow = false);
/// A box node with a fresh material of the given model and diffuse colour.
NodeHandle addBox(Scene& scene, Float3 size, Float3 position, Float4 diffuse,
                  LightingModel model = LightingModel::physicallyBased);

}  // namespace orvane::platform::testing
