/*
 * Looks for the names of software rasterisers in the driver's GL_RENDERER string.
 */
#include "Platform/Render/CpuRasterizer.h"

#include <string_view>

#include <epoxy/gl.h>

namespace orvane::platform {

bool contextRasterizesOnCpu() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (name == nullptr) return false;
    const std::string_view renderer(name);
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "SWR"}) {
        // A substring is enough, as the name may carry details: "llvmpipe (LLVM …)".
        if (renderer.find(cpu) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace orvane::platform
