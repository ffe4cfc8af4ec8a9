#pragma once
// The accumulation kernel's parameter block, byte for byte as the kernel
// reads it (an std140 uniform block of 80 bytes, little-endian).

#include <bit>
#include <cstddef>
#include <cstdint>

#include "Platform/Math/SimdTypes.h"

namespace orvane {

struct TemporalReSTIRUniforms {
    /// View-projection of the previous frame, column-major.
    Float4x4 prevViewProj{1.0f};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    /// Weight of the current frame; the kernel keeps it within 0.08 … 1.
    float blendAlpha = 0;
    /// 1 = ignore the history this frame, 0 = use it.
    std::uint32_t resetHistory = 1;

    TemporalReSTIRUniforms() = default;
    TemporalReSTIRUniforms(const Float4x4& prevViewProj, std::uint32_t width, std::uint32_t height, float blendAlpha,
                           std::uint32_t resetHistory)
        : prevViewProj(prevViewProj), width(width), height(height), blendAlpha(blendAlpha),
          resetHistory(resetHistory) {}

    bool operator==(const TemporalReSTIRUniforms&) const = default;
};

static_assert(std::endian::native == std::endian::little, "the block is read as little-endian");
static_assert(sizeof(Float4x4) == 64, "matrix must be 16 tightly packed floats");
static_assert(sizeof(TemporalReSTIRUniforms) == 80);
static_assert(offsetof(TemporalReSTIRUniforms, prevViewProj) == 0);
static_assert(offsetof(TemporalReSTIRUniforms, width) == 64);
static_assert(offsetof(TemporalReSTIRUniforms, height) == 68);
static_assert(offsetof(TemporalReSTIRUniforms, blendAlpha) == 72);
static_assert(offsetof(TemporalReSTIRUniforms, resetHistory) == 76);

}  // namespace orvane
