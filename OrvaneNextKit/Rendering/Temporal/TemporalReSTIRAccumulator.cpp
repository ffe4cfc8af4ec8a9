/*
 * Runs a compute pass for each frame that blends the current colour with the result of earlier
 * frames. The constructor builds the pipeline; each encode call then sizes the textures, fills the
 * parameter block, dispatches the kernel and copies its output into the history that the next call
 * reads. The stored view-projection, history flag and cached size link one frame to the next, so
 * calls must follow frame order.
 */
#include "OrvaneNextKit/Rendering/Temporal/TemporalReSTIRAccumulator.h"

#include <cmath>
#include <limits>

#include "OrvaneNextKit/Rendering/Temporal/TemporalReSTIRKernel.h"
#include "OrvaneNextKit/Rendering/Temporal/TemporalReSTIRUniforms.h"

namespace orvane {

using platform::GpuPixelFormat;
using platform::GpuTexture;
using platform::GpuTextureDescriptor;

std::shared_ptr<TemporalReSTIRAccumulator> TemporalReSTIRAccumulator::make(
    std::shared_ptr<platform::GpuDevice> device) {
    if (device == nullptr) return nullptr;
    return std::shared_ptr<TemporalReSTIRAccumulator>(new TemporalReSTIRAccumulator(std::move(device)));
}

TemporalReSTIRAccumulator::TemporalReSTIRAccumulator(std::shared_ptr<platform::GpuDevice> device)
    : device_(std::move(device)) {
    // Any stage that fails leaves pipeline_ null, which isReady reports and the encode call
    // answers by passing the colour through.
    const auto library = device_->makeLibrary(temporalReSTIRKernelSource());
    if (library == nullptr) return;
    const auto function = library->makeFunction(kTemporalReSTIRKernelName);
    if (function == nullptr) return;
    pipeline_ = device_->makeComputePipeline(*function);
}

std::shared_ptr<GpuTexture> TemporalReSTIRAccumulator::motionTexture() const {
    // Keeps a newly allocated image, not yet written by the kernel, from being handed out.
    return motionWritten_ ? motionTex_ : nullptr;
}

void TemporalReSTIRAccumulator::ensureTextures(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return;
    // Testing historyTex_ too lets a failed history allocation be tried again at the same size.
    // Past this point both flags must fall, because the new images hold no earlier frame.
    if (width == cachedW_ && height == cachedH_ && historyTex_ != nullptr) return;
    cachedW_ = width;
    cachedH_ = height;
    hasHistory_ = false;
    motionWritten_ = false;

    auto make = [&](GpuPixelFormat format) {
        GpuTextureDescriptor descriptor;
        descriptor.format = format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.usage = platform::gpuUsageShaderRead | platform::gpuUsageShaderWrite;
        descriptor.storage = platform::GpuStorageMode::gpuPrivate;
        return device_->makeTexture(descriptor);
    };
    historyTex_ = make(GpuPixelFormat::rgba8Unorm);
    outputTex_ = make(GpuPixelFormat::rgba8Unorm);
    motionTex_ = make(GpuPixelFormat::rg16Float);
}

std::shared_ptr<GpuTexture> TemporalReSTIRAccumulator::encodeTemporalAccumulate(
    platform::GpuCommandBuffer& commandBuffer, const std::shared_ptr<GpuTexture>& gPosTex,
    const std::shared_ptr<GpuTexture>& currentColorTex, const Float4x4& currentViewProj, float blendAlpha) {
    if (currentColorTex == nullptr) {
        prevViewProj_ = currentViewProj;
        return nullptr;
    }
    const std::int64_t width = currentColorTex->width();
    const std::int64_t height = currentColorTex->height();
    ensureTextures(width, height);

    auto passThrough = [&] {
        prevViewProj_ = currentViewProj;
        return currentColorTex;
    };
    if (pipeline_ == nullptr || historyTex_ == nullptr || outputTex_ == nullptr || motionTex_ == nullptr) {
        return passThrough();
    }
    // A position buffer of another size would be read outside its image.
    if (gPosTex == nullptr || gPosTex->width() != width || gPosTex->height() != height) return passThrough();
    // The kernel takes its size as 32-bit unsigned values, so a longer side would be cut by the
    // casts below.
    constexpr auto kMaxSide = static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max());
    if (width > kMaxSide || height > kMaxSide) return passThrough();

    auto encoder = commandBuffer.makeComputeEncoder();
    if (encoder == nullptr) return passThrough();

    // A NaN weight would blank the image; treat it as "current frame only".
    const float weight = std::isnan(blendAlpha) ? 1.0f : blendAlpha;
    // prevViewProj_ must still hold the earlier matrix here, so this path overwrites it only after
    // encoding.
    const TemporalReSTIRUniforms uniforms(prevViewProj_, static_cast<std::uint32_t>(width),
                                          static_cast<std::uint32_t>(height), weight, hasHistory_ ? 0u : 1u);

    // Texture slots 0 to 4 and buffer slot 0 match the binding numbers in the GLSL source.
    encoder->setPipeline(pipeline_);
    encoder->setTexture(gPosTex, 0);
    encoder->setTexture(currentColorTex, 1);
    encoder->setTexture(historyTex_, 2);
    encoder->setTexture(outputTex_, 3);
    encoder->setTexture(motionTex_, 4);
    encoder->setBytes(&uniforms, sizeof uniforms, 0);
    constexpr std::uint32_t group = kTemporalReSTIRThreadgroupSize;
    // Rounds up so that partial groups cover the edges: 1920 × 1080 gives 120 × 68 groups, or 1088
    // rows, and the kernel returns early for the 8 rows past the image.
    encoder->dispatchThreadgroups(
        {static_cast<std::uint32_t>((width + group - 1) / group), static_cast<std::uint32_t>((height + group - 1) / group),
         1},
        {group, group, 1});
    encoder->endEncoding();

    // The kernel reads history while it writes output, so they are separate images and the copy
    // waits until the compute pass has ended.
    if (auto blit = commandBuffer.makeBlitEncoder()) {
        blit->copy(outputTex_, historyTex_);
        blit->endEncoding();
    }

    prevViewProj_ = currentViewProj;
    hasHistory_ = true;
    motionWritten_ = true;
    return outputTex_;
}

}  // namespace orvane
