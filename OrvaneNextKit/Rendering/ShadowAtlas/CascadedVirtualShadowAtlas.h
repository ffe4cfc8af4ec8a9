#pragma once
// Two-cascade sun shadows: one 2048 × 1024 depth atlas (two 1024 × 1024
// maps side by side) and the light view-projections of a near and a far
// cascade placed along the camera's view, with the constants a
// shadow-sampling shader needs. Drawing into the atlas and sampling it are
// the renderer's job. Used from the thread that prepares frames.

#include <cstdint>
#include <memory>

#include "Platform/Gpu/Gpu.h"
#include "Platform/Math/SimdTypes.h"

namespace orvane {

struct CascadedVSMUniforms {
    Float4x4 nearLightVP{1.0f};
    Float4x4 farLightVP{1.0f};
    float nearSplitDist = 14;
    float farSplitDist = 68;
    float shadowBias = 0.0018f;
    float pcfRadiusTexels = 1.5f;

    bool operator==(const CascadedVSMUniforms&) const = default;
};

class CascadedVirtualShadowAtlas {
public:
    /// Nothing without a device. The atlas texture may still be missing if
    /// the device refuses it.
    static std::shared_ptr<CascadedVirtualShadowAtlas> make(std::shared_ptr<platform::GpuDevice> device);

    CascadedVirtualShadowAtlas(const CascadedVirtualShadowAtlas&) = delete;
    CascadedVirtualShadowAtlas& operator=(const CascadedVirtualShadowAtlas&) = delete;

    const std::shared_ptr<platform::GpuTexture>& atlasTexture() const { return atlasTexture_; }
    std::int64_t atlasWidth() const { return atlasWidth_; }
    std::int64_t atlasHeight() const { return atlasHeight_; }
    const CascadedVSMUniforms& lastUniforms() const { return lastUniforms_; }

    /// Recomputes both cascades for a sun shining along `sunDir` and a camera
    /// at `cameraPos` looking along `cameraForward` (used as given, so its
    /// length scales the cascade offsets). A zero or non-finite sun
    /// direction has no light frame; the last cascades are kept.
    CascadedVSMUniforms updateCascades(Float3 sunDir, Float3 cameraPos, Float3 cameraForward);

    /// Orthographic light view-projection around `focus`: ±halfExtent across,
    /// eye 2·halfExtent back against `sunDir`, depth 0 … 1 from 0.5 to
    /// 4.5·halfExtent in front of the eye.
    static Float4x4 lightMatrix(Float3 sunDir, Float3 focus, float halfExtent);

    /// The up vector the light camera uses for a (normalised) direction.
    static Float3 lightUpVector(Float3 direction);

private:
    explicit CascadedVirtualShadowAtlas(std::shared_ptr<platform::GpuDevice> device);

    std::shared_ptr<platform::GpuDevice> device_;
    std::shared_ptr<platform::GpuTexture> atlasTexture_;
    std::int64_t atlasWidth_ = 2048;
    std::int64_t atlasHeight_ = 1024;
    CascadedVSMUniforms lastUniforms_;
};

}  // namespace orvane
