#pragma once
// The van for the build sheet: the window's scene, built from the store and
// rendered once from the scene camera by the same renderer, headless (EGL),
// so it works with or without a display.

#include <optional>
#include <string>

#include "Platform/Image/RgbaImage.h"
#include "Trailwick3D/TrailwickSceneView.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick {

/// Renders `store`'s build at `width` × `height` pixels. The store is only
/// read: the frame's simulation step is never run. Nothing, with the reason
/// in `error`, when the machine offers no GL context or the frame fails.
std::optional<orvane::platform::RgbaImage> renderVanSnapshot(TrailwickStore& store, int width, int height,
                                                             std::string& error,
                                                             SceneResources resources = SceneResources::standard());

}  // namespace trailwick
