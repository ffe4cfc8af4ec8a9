#pragma once
// The GPU compute facility of the kit: kernels compiled from source text,
// compute pipelines, 2D textures, and command buffers that record compute
// and copy passes until they are committed. The backend is OpenGL 4.3+
// compute (OpenGlGpuDevice.cpp); a machine without it has no device, and the
// components built on this treat "no device" as "feature off".
//
// Kernel text: a library source is one GLSL compute shader (its `#version`,
// `local_size` and bindings) whose kernels are plain `void name()`
// functions. Each function looked up by name becomes its own program, with
// `main` calling that function. Textures bound to slot N are visible both as
// image unit N and as texture unit N; the constant block of slot N is the
// std140 uniform block at binding N.
//
// All objects belong to the GL context that was current when the device was
// made; use them only on a thread where that context is current.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// ============================================================================
// [SECTION] Textures
// ============================================================================

enum class GpuPixelFormat {
    rgba8Unorm,   ///< 8-bit normalised colour (serves where a BGRA8 target is asked for)
    rg16Float,    ///< two 16-bit float channels (motion vectors)
    rgba32Float,  ///< four 32-bit float channels (world positions)
    depth32Float  ///< 32-bit float depth (shadow maps; not writable from kernels)
};

/// Bytes per pixel as read back or uploaded.
std::size_t bytesPerPixel(GpuPixelFormat format);

/// Bit set of what a texture is for.
enum GpuTextureUsage : std::uint32_t {
    gpuUsageShaderRead = 1u << 0,
    gpuUsageShaderWrite = 1u << 1,
    gpuUsageRenderTarget = 1u << 2,
};

enum class GpuStorageMode {
    gpuPrivate,  ///< only the GPU touches it; readback is for tests and tools
    shared
};

struct GpuTextureDescriptor {
    GpuPixelFormat format = GpuPixelFormat::rgba8Unorm;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t usage = gpuUsageShaderRead;
    GpuStorageMode storage = GpuStorageMode::gpuPrivate;
    bool mipmapped = false;

    bool operator==(const GpuTextureDescriptor&) const = default;
};

class GpuTexture {
public:
    virtual ~GpuTexture() = default;
    virtual const GpuTextureDescriptor& descriptor() const = 0;
    std::int64_t width() const { return descriptor().width; }
    std::int64_t height() const { return descriptor().height; }
    GpuPixelFormat format() const { return descriptor().format; }

    /// Replaces the whole image. `bytes` holds rows top to bottom, tightly
    /// packed, `bytesPerPixel(format())` each (RG16F as IEEE half floats).
    /// Returns false when the size does not match.
    virtual bool upload(const void* bytes, std::size_t size) = 0;

    /// The whole image in the same layout as `upload`, after all committed
    /// work has finished.
    virtual std::vector<std::byte> readBack() const = 0;
};

// ============================================================================
// [SECTION] Kernels and pipelines
// ============================================================================

class GpuFunction {
public:
    virtual ~GpuFunction() = default;
    virtual const std::string& name() const = 0;
};

class GpuLibrary {
public:
    virtual ~GpuLibrary() = default;
    /// The kernel `name`, or nothing when the source defines no such function.
    virtual std::shared_ptr<GpuFunction> makeFunction(std::string_view name) const = 0;
};

class GpuComputePipeline {
public:
    virtual ~GpuComputePipeline() = default;
    /// Threads per threadgroup as the kernel declares them.
    virtual std::array<std::uint32_t, 3> threadsPerThreadgroup() const = 0;
};

// ============================================================================
// [SECTION] Passes and command buffers
// ============================================================================

struct GpuSize3 {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t depth = 1;
};

/// Records one compute pass. Bindings persist across dispatches of the pass.
class GpuComputeEncoder {
public:
    virtual ~GpuComputeEncoder() = default;
    virtual void setPipeline(std::shared_ptr<GpuComputePipeline> pipeline) = 0;
    virtual void setTexture(std::shared_ptr<GpuTexture> texture, std::uint32_t slot) = 0;
    /// Copies `size` bytes now; later changes to `bytes` do not reach the GPU.
    virtual void setBytes(const void* bytes, std::size_t size, std::uint32_t slot) = 0;
    /// `threadsPerThreadgroup` must match the kernel's declared size.
    virtual void dispatchThreadgroups(GpuSize3 threadgroups, GpuSize3 threadsPerThreadgroup) = 0;
    virtual void endEncoding() = 0;
};

/// Records one copy pass.
class GpuBlitEncoder {
public:
    virtual ~GpuBlitEncoder() = default;
    /// Whole-image copy; both textures must have one size and format, else
    /// the copy is dropped.
    virtual void copy(std::shared_ptr<GpuTexture> source, std::shared_ptr<GpuTexture> destination) = 0;
    virtual void endEncoding() = 0;
};

/// Work recorded in order and run on `commit`. One encoder open at a time.
class GpuCommandBuffer {
public:
    virtual ~GpuCommandBuffer() = default;
    /// Nothing while another encoder is open or after commit.
    virtual std::unique_ptr<GpuComputeEncoder> makeComputeEncoder() = 0;
    virtual std::unique_ptr<GpuBlitEncoder> makeBlitEncoder() = 0;
    virtual void commit() = 0;
    virtual void waitUntilCompleted() = 0;
};

// ============================================================================
// [SECTION] Device
// ============================================================================

class GpuDevice {
public:
    virtual ~GpuDevice() = default;
    virtual std::string name() const = 0;

    /// Compiles `source`; nothing (and `error` set to the compiler log) when
    /// it does not compile.
    virtual std::shared_ptr<GpuLibrary> makeLibrary(std::string_view source, std::string* error = nullptr) = 0;
    /// Links the kernel into a pipeline; nothing when linking fails.
    virtual std::shared_ptr<GpuComputePipeline> makeComputePipeline(const GpuFunction& function,
                                                                    std::string* error = nullptr) = 0;
    /// Nothing for an empty or oversized image or a format the usage rules out.
    virtual std::shared_ptr<GpuTexture> makeTexture(const GpuTextureDescriptor& descriptor) = 0;
    virtual std::unique_ptr<GpuCommandBuffer> makeCommandBuffer() = 0;
};

/// The device of the GL context current on this thread, or nothing when
/// there is no context or it lacks OpenGL 4.3 compute.
std::shared_ptr<GpuDevice> makeCurrentContextGpuDevice();

}  // namespace orvane::platform
