#pragma once
// Turns a read layer into scene nodes. Textures are looked up among the
// package's entries, relative to the root layer.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Scene/Scene.h"
#include "Platform/Usd/UsdLayer.h"
#include "Platform/Usd/ZipArchive.h"

namespace orvane::platform::usd {

/// Nothing (with `error` set) when a prim's data is malformed: mesh indices
/// out of range, face counts that do not add up, values of the wrong shape.
std::shared_ptr<Scene> buildSceneFromLayer(const Layer& layer, const std::vector<ZipEntry>& entries,
                                           const std::string& rootLayerName, std::string* error);

}  // namespace orvane::platform::usd
