#pragma once
// The GLSL compute source of the temporal accumulation kernel.

#include <string_view>

namespace orvane {

inline constexpr std::string_view kTemporalReSTIRKernelName = "ov_temporal_restir_accumulate";

/// Threads per threadgroup along x and y, as the kernel declares them.
inline constexpr unsigned kTemporalReSTIRThreadgroupSize = 16;

/// One compute shader defining `ov_temporal_restir_accumulate`.
std::string_view temporalReSTIRKernelSource();

}  // namespace orvane
