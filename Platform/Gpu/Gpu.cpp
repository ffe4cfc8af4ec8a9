/*
 * Gives the bytes one pixel takes per format, such as two 16-bit channels making 4, or 0 outside
 * the enum.
 */
#include "Platform/Gpu/Gpu.h"

namespace orvane::platform {

std::size_t bytesPerPixel(GpuPixelFormat format) {
    switch (format) {
        case GpuPixelFormat::rgba8Unorm: return 4;
        case GpuPixelFormat::rg16Float: return 4;
        case GpuPixelFormat::rgba32Float: return 16;
        case GpuPixelFormat::depth32Float: return 4;
    }
    return 0;
}

}  // namespace orvane::platform
