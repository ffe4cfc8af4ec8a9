#pragma once
// An OpenGL core context with no window and no display server, through EGL.
// On Mesa this runs on llvmpipe when the machine has no GPU, so screenshots,
// benchmarks and GL tests work on build machines. Rendering goes into
// framebuffer objects; the context has no default framebuffer to draw in.

#include <memory>
#include <string>

namespace orvane::platform {

class EglHeadlessContext {
public:
    /// Opens a display (surfaceless, then device, then default) and makes a
    /// GL 3.3+ core context current on the calling thread. Returns nothing
    /// and sets `error` when the machine offers no such context.
    static std::unique_ptr<EglHeadlessContext> create(std::string* error = nullptr);

    EglHeadlessContext(const EglHeadlessContext&) = delete;
    EglHeadlessContext& operator=(const EglHeadlessContext&) = delete;
    ~EglHeadlessContext();

    /// Makes this context current on the calling thread.
    bool makeCurrent();

    /// "llvmpipe (LLVM …)" or the GPU's name.
    std::string rendererName() const;

private:
    EglHeadlessContext() = default;

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
};

}  // namespace orvane::platform
