#pragma once
// How a surface looks: a lighting model, six content slots and optional
// shader snippets. Materials are shared between geometries by shared_ptr and
// edited only on the scene thread; the renderer reads them between frames.
//
// Slot contents are one of: nothing, an image (sampled with the mesh's UVs),
// a colour (RGBA in 0…1) or a number (used as a grey level). Which form a slot
// takes matters to the renderer only; callers set whichever they have.

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "Platform/Image/RgbaImage.h"
#include "Platform/Math/SimdTypes.h"

namespace orvane::platform {

/// `physicallyBased` is metallic-roughness shading; the others are the
/// classic models and must never be mistaken for it.
enum class LightingModel { physicallyBased, blinn, phong, lambert, constant };

/// Where a snippet is spliced into the shading pipeline. Only `surface` is
/// run by our renderer (see SurfaceShaderContract.h); the others are kept so
/// that a material's map round-trips unchanged.
enum class ShaderEntryPoint { geometry, surface, lightingModel, fragment };

using ImageHandle = std::shared_ptr<const RgbaImage>;

struct MaterialProperty {
    using Contents = std::variant<std::monostate, ImageHandle, Float4, float>;

    Contents contents;
    /// Scales the slot's effect (the normal slot's bump strength, the
    /// emission slot's brightness).
    float intensity = 1;

    bool isEmpty() const { return std::holds_alternative<std::monostate>(contents); }
    const ImageHandle* image() const { return std::get_if<ImageHandle>(&contents); }
    const Float4* color() const { return std::get_if<Float4>(&contents); }
    const float* number() const { return std::get_if<float>(&contents); }

    void setImage(ImageHandle image) { contents = std::move(image); }
    void setColor(Float4 rgba) { contents = rgba; }
    void setNumber(float value) { contents = value; }
    void clear() { contents = std::monostate{}; }

    bool operator==(const MaterialProperty&) const = default;
};

struct Material {
    std::string name;
    LightingModel lightingModel = LightingModel::blinn;

    /// Base colour; its alpha makes the surface translucent.
    MaterialProperty diffuse{Float4{1, 1, 1, 1}};
    /// Tangent-space normal map, (N × 0.5 + 0.5) × 255 per channel.
    MaterialProperty normal{};
    MaterialProperty roughness{0.5f};
    MaterialProperty metalness{0.0f};
    MaterialProperty emission{Float4{0, 0, 0, 1}};
    /// Multiplies the final lit colour.
    MaterialProperty multiply{Float4{1, 1, 1, 1}};

    /// Snippet source text by entry point.
    std::map<ShaderEntryPoint, std::string> shaderModifiers;

    bool operator==(const Material&) const = default;
};

using MaterialHandle = std::shared_ptr<Material>;

inline MaterialHandle makeMaterial(LightingModel model = LightingModel::blinn) {
    auto material = std::make_shared<Material>();
    material->lightingModel = model;
    return material;
}

}  // namespace orvane::platform
