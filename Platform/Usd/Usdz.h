#pragma once
// Loading a USDZ package as a scene. The package's first layer is its root;
// it may be a text or a binary crate layer. The stage's prims become nodes:
// transforms, meshes, spheres, cubes and preview-surface materials with their
// textures. Y is up and one unit is one metre in the result, whatever the
// package authored. What the reader does not support is skipped; malformed
// input fails the whole load.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Platform/Scene/Scene.h"

namespace orvane::platform {

/// What a load found, for tools and tests.
struct UsdzLoadReport {
    std::string rootLayerName;
    bool rootLayerIsBinary = false;
    std::string upAxis;        // as authored, "Y" when not
    double metersPerUnit = 0;  // as authored, or the format's fallback 0.01
    struct PrimEntry {
        std::string path;
        std::string typeName;
    };
    /// Every prim of the root layer in depth-first order.
    std::vector<PrimEntry> prims;
};

/// The largest package we read; bigger files are refused unread.
inline constexpr std::uintmax_t kMaxUsdzBytes = std::uintmax_t{1} << 30;

/// The package's prims under the returned scene's root node, or null (with
/// `error` set) when the file is missing or malformed.
std::shared_ptr<Scene> loadUsdzScene(const std::filesystem::path& file, std::string* error = nullptr,
                                     UsdzLoadReport* report = nullptr);
std::shared_ptr<Scene> loadUsdzScene(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                                     UsdzLoadReport* report = nullptr);

}  // namespace orvane::platform
