#pragma once
// The accumulation kernel's per-pixel rules on the CPU, in the same float
// arithmetic, to hold the GPU kernel against (tests and benchmarks).

#include <array>
#include <cstdint>
#include <vector>

#include "OrvaneNextKit/Rendering/Temporal/TemporalReSTIRUniforms.h"
#include "Platform/Math/SimdTypes.h"

namespace orvane::testing {

using Rgba8 = std::array<std::uint8_t, 4>;

struct TemporalReferenceFrame {
    /// Linear colour before it is stored as 8 bits, and the motion vector.
    std::vector<Float3> color;
    std::vector<Float2> motion;
    /// Pixels whose history pixel sits so close to a texel edge (or whose
    /// reprojection so close to a threshold) that float rounding on another
    /// processor may pick the neighbour; colour checks skip them.
    std::vector<bool> ambiguous;
};

/// Rows top to bottom, `uniforms.width` × `uniforms.height` pixels each.
TemporalReferenceFrame temporalAccumulateReference(const std::vector<Float4>& worldPositions,
                                                   const std::vector<Rgba8>& current,
                                                   const std::vector<Rgba8>& history,
                                                   const TemporalReSTIRUniforms& uniforms);

/// The 8-bit value a unorm target stores for `value`.
std::uint8_t toUnorm8(float value);

}  // namespace orvane::testing
