#pragma once
// One headless GL context and GPU device per test process (Mesa llvmpipe on
// build machines), shared by the GPU test suites.

#include <memory>
#include <string>

#include "Platform/Gpu/Gpu.h"
#include "Platform/Render/EglHeadlessContext.h"

namespace orvane::testing {

struct HeadlessGpu {
    std::unique_ptr<platform::EglHeadlessContext> context;
    std::shared_ptr<platform::GpuDevice> device;
    std::string error;

    /// The process-wide instance, made current on the calling thread.
    static HeadlessGpu& shared() {
        static HeadlessGpu gpu = [] {
            HeadlessGpu made;
            made.context = platform::EglHeadlessContext::create(&made.error);
            if (made.context != nullptr) {
                made.device = platform::makeCurrentContextGpuDevice();
                if (made.device == nullptr) made.error = "the context lacks OpenGL 4.3 compute";
            }
            return made;
        }();
        if (gpu.context != nullptr) gpu.context->makeCurrent();
        return gpu;
    }
};

}  // namespace orvane::testing
