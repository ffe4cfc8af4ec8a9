/*
 * Computes the light matrices of two sun shadow cascades and creates the depth texture meant to
 * hold both maps. make turns away a null device before the constructor needs it. updateCascades
 * puts one focus point per cascade along the camera's forward vector, gets each matrix from
 * lightMatrix and stores the result, which it returns again when a later sun direction is
 * unusable.
 */
#include "OrvaneNextKit/Rendering/ShadowAtlas/CascadedVirtualShadowAtlas.h"

#include <cmath>

#include "Platform/Math/LookAt.h"

namespace orvane {

namespace {

constexpr float kNearFocusDistance = 7;
constexpr float kNearHalfExtent = 14;
constexpr float kFarFocusDistance = 24;
constexpr float kFarHalfExtent = 52;

// Normalising a zero vector would put NaN into the matrices. A finite vector whose squared length
// overflows is rejected too.
bool usableDirection(Float3 v) {
    const float lengthSquared = glm::dot(v, v);
    return std::isfinite(lengthSquared) && lengthSquared > 0;
}

}  // namespace

std::shared_ptr<CascadedVirtualShadowAtlas> CascadedVirtualShadowAtlas::make(
    std::shared_ptr<platform::GpuDevice> device) {
    if (device == nullptr) return nullptr;
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<CascadedVirtualShadowAtlas>(new CascadedVirtualShadowAtlas(std::move(device)));
}

CascadedVirtualShadowAtlas::CascadedVirtualShadowAtlas(std::shared_ptr<platform::GpuDevice> device)
    : device_(std::move(device)) {
    platform::GpuTextureDescriptor descriptor;
    descriptor.format = platform::GpuPixelFormat::depth32Float;
    descriptor.width = atlasWidth_;
    descriptor.height = atlasHeight_;
    descriptor.usage = platform::gpuUsageRenderTarget | platform::gpuUsageShaderRead;
    descriptor.storage = platform::GpuStorageMode::gpuPrivate;
    atlasTexture_ = device_->makeTexture(descriptor);
}

Float3 CascadedVirtualShadowAtlas::lightUpVector(Float3 direction) {
    // Looking (almost) straight along y, the usual up vector is parallel to
    // the view and the look-at frame degenerates.
    return std::abs(direction.y) > 0.95f ? Float3{0, 0, 1} : Float3{0, 1, 0};
}

Float4x4 CascadedVirtualShadowAtlas::lightMatrix(Float3 sunDir, Float3 focus, float halfExtent) {
    const Float3 d = glm::normalize(sunDir);
    // With halfExtent 14 the eye is 28 units back and the depth range is 62.5, so the focus lands
    // at depth (28 - 0.5) / 62.5 = 0.44.
    const Float3 eye = focus - 2 * halfExtent * d;
    const Float4x4 view = lookAtMatrix(eye, focus, lightUpVector(d));

    const float depthRange = 4.5f * halfExtent - 0.5f;
    // The arguments are columns. View-space z = -0.5 maps to depth 0 and z = -4.5 * halfExtent to
    // depth 1.
    const Float4x4 projection(Float4{1 / halfExtent, 0, 0, 0}, Float4{0, 1 / halfExtent, 0, 0},
                              Float4{0, 0, -1 / depthRange, 0}, Float4{0, 0, -0.5f / depthRange, 1});
    return projection * view;
}

CascadedVSMUniforms CascadedVirtualShadowAtlas::updateCascades(Float3 sunDir, Float3 cameraPos,
                                                               Float3 cameraForward) {
    // Until a usable direction has arrived, this returns identity matrices.
    if (!usableDirection(sunDir)) return lastUniforms_;
    CascadedVSMUniforms uniforms;
    uniforms.nearLightVP = lightMatrix(sunDir, cameraPos + kNearFocusDistance * cameraForward, kNearHalfExtent);
    uniforms.farLightVP = lightMatrix(sunDir, cameraPos + kFarFocusDistance * cameraForward, kFarHalfExtent);
    lastUniforms_ = uniforms;
    return uniforms;
}

}  // namespace orvane
