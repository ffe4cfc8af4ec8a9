#pragma once
// Smooths a noisy colour image over time on the GPU: each pixel's world
// position is reprojected into the previous frame, the history colour found
// there is clamped to the pixel's 3 × 3 neighbourhood and blended with the
// current colour; a screen-space motion vector is written per pixel.
// One accumulator serves one render loop, on the thread that encodes frames.

#include <cstdint>
#include <memory>

#include "Platform/Gpu/Gpu.h"
#include "Platform/Math/SimdTypes.h"

namespace orvane {

class TemporalReSTIRAccumulator {
public:
    /// Nothing without a device. A kernel that fails to build still gives an
    /// accumulator, one that passes every frame's colour through.
    static std::shared_ptr<TemporalReSTIRAccumulator> make(std::shared_ptr<platform::GpuDevice> device);

    TemporalReSTIRAccumulator(const TemporalReSTIRAccumulator&) = delete;
    TemporalReSTIRAccumulator& operator=(const TemporalReSTIRAccumulator&) = delete;

    /// True when the kernel built.
    bool isReady() const { return pipeline_ != nullptr; }

    /// Motion vectors (RG16F, in uv units: previous minus current position)
    /// of the last frame whose work was encoded, or nothing.
    std::shared_ptr<platform::GpuTexture> motionTexture() const;

    /// Forgets the history; the next frame shows its current colour alone.
    void reset() { hasHistory_ = false; }

    /// Encodes one frame into `commandBuffer` (the caller commits it) and
    /// returns the texture to display: the accumulated output, or
    /// `currentColorTex` itself when nothing could be encoded. `gPosTex`
    /// holds world positions in xyz and w > 0.5 on valid surfaces, at the
    /// size of `currentColorTex`.
    std::shared_ptr<platform::GpuTexture> encodeTemporalAccumulate(
        platform::GpuCommandBuffer& commandBuffer, const std::shared_ptr<platform::GpuTexture>& gPosTex,
        const std::shared_ptr<platform::GpuTexture>& currentColorTex, const Float4x4& currentViewProj,
        float blendAlpha);

    // Inspection.
    bool hasHistory() const { return hasHistory_; }
    const Float4x4& prevViewProj() const { return prevViewProj_; }
    std::int64_t cachedWidth() const { return cachedW_; }
    std::int64_t cachedHeight() const { return cachedH_; }

private:
    explicit TemporalReSTIRAccumulator(std::shared_ptr<platform::GpuDevice> device);
    void ensureTextures(std::int64_t width, std::int64_t height);

    std::shared_ptr<platform::GpuDevice> device_;
    std::shared_ptr<platform::GpuComputePipeline> pipeline_;
    std::shared_ptr<platform::GpuTexture> historyTex_;
    std::shared_ptr<platform::GpuTexture> outputTex_;
    std::shared_ptr<platform::GpuTexture> motionTex_;
    Float4x4 prevViewProj_{1.0f};
    bool hasHistory_ = false;
    std::int64_t cachedW_ = 0;
    std::int64_t cachedH_ = 0;
    bool motionWritten_ = false;
};

}  // namespace orvane
