// The GPU facility on a headless GL context: textures, kernels, pipelines,
// command buffers and their failure paths.

#include <gtest/gtest.h>

#include <epoxy/egl.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/packing.hpp>

#include "Platform/Gpu/Gpu.h"
#include "tests/Gpu/HeadlessGpu.h"

using namespace orvane;
using namespace orvane::platform;
using orvane::testing::HeadlessGpu;

namespace {

// Exercises the GPU layer from texture storage up to compute dispatch and blits. A test typically
// makes textures, records work through an encoder, ends the encoder, commits the command buffer,
// waits and compares the bytes read back with a CPU result. The refusal tests look for a null
// result, a false return or an unchanged target instead of an exception. All tests share one
// device and one current GL context, so the test that releases the context has to make it current
// again before it ends.
class GpuDevice_ : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessGpu& gpu = HeadlessGpu::shared();
        ASSERT_NE(gpu.device, nullptr) << gpu.error;
        device_ = gpu.device;
    }

    // Asks for shader write as well as read, so it suits colour formats only: makeTexture refuses
    // depth32Float with write usage. The result is not checked here.
    std::shared_ptr<GpuTexture> texture(GpuPixelFormat format, std::int64_t width, std::int64_t height) {
        GpuTextureDescriptor descriptor;
        descriptor.format = format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.usage = gpuUsageShaderRead | gpuUsageShaderWrite;
        return device_->makeTexture(descriptor);
    }

    // Goes from source to library to named function to pipeline and stops with null at the first
    // stage that fails. EXPECT is used because ASSERT cannot return from a function with a value,
    // so callers assert on the result themselves.
    std::shared_ptr<GpuComputePipeline> pipeline(const std::string& source, const std::string& name) {
        std::string error;
        auto library = device_->makeLibrary(source, &error);
        EXPECT_NE(library, nullptr) << error;
        if (library == nullptr) return nullptr;
        auto function = library->makeFunction(name);
        EXPECT_NE(function, nullptr);
        if (function == nullptr) return nullptr;
        auto made = device_->makeComputePipeline(*function, &error);
        EXPECT_NE(made, nullptr) << error;
        return made;
    }

    std::shared_ptr<GpuDevice> device_;
};

// Overload resolution prefers this plain function over the template below when the elements are
// bytes.
std::vector<std::byte> bytesOf(const std::vector<std::uint8_t>& values) {
    std::vector<std::byte> bytes(values.size());
    std::memcpy(bytes.data(), values.data(), values.size());
    return bytes;
}

template <typename T>
std::vector<std::byte> bytesOf(const std::vector<T>& values) {
    // Copies the object representation, so T has to be trivially copyable; the tests pass float
    // and 16-bit half values.
    std::vector<std::byte> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Writes `offset + scale * source` of slot 2 into slot 5; the constant block
// sits in slot 1 to show slots are honoured.
constexpr const char* kScaleKernel = R"GLSL(#version 430
layout(local_size_x = 8, local_size_y = 4, local_size_z = 1) in;
layout(std140, binding = 1) uniform Params { vec4 offset; float scale; uint width; uint height; } params;
layout(binding = 2) uniform sampler2D source;
layout(binding = 5, rgba32f) uniform writeonly image2D target;
void unused_kernel() { }
void scale_kernel() {
    uvec2 gid = gl_GlobalInvocationID.xy;
    if (gid.x >= params.width || gid.y >= params.height) return;
    imageStore(target, ivec2(gid), params.offset + params.scale * texelFetch(source, ivec2(gid), 0));
}
)GLSL";

// Mirrors the std140 block of the kernel: offset at byte 0, scale at 16, width at 20, height at
// 24. The padding brings the size from 28 to 32, a multiple of 16 as std140 blocks need.
struct ScaleParams {
    float offset[4];
    float scale;
    std::uint32_t width;
    std::uint32_t height;
    float padding;
};

// The seed fixes the sequence, so a failing index can be reproduced.
std::vector<float> randomFloats(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-4, 4);
    std::vector<float> values(count);
    for (float& v : values) v = value(rng);
    return values;
}

}  // namespace

// ============================================================================
// Textures
// ============================================================================

TEST_F(GpuDevice_, TexturesGiveBackWhatWasUploaded) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> value(-100, 100);
    std::uniform_real_distribution<float> depth(0, 1);
    const int width = 19, height = 7, count = width * height;

    std::vector<std::uint8_t> rgba8(count * 4);
    for (auto& b : rgba8) b = static_cast<std::uint8_t>(byte(rng));
    std::vector<std::uint16_t> rg16(count * 2);
    // Values are rounded to half precision before the upload, so the texture can hold them exactly
    // and a byte comparison is fair.
    for (auto& h : rg16) h = glm::packHalf1x16(value(rng));
    std::vector<float> rgba32(count * 4);
    for (auto& f : rgba32) f = value(rng);
    std::vector<float> depth32(count);
    for (auto& f : depth32) f = depth(rng);

    const struct {
        const char* name;
        GpuPixelFormat format;
        std::vector<std::byte> bytes;
    } rows[] = {
        {"rgba8", GpuPixelFormat::rgba8Unorm, bytesOf(rgba8)},
        {"rg16f", GpuPixelFormat::rg16Float, bytesOf(rg16)},
        {"rgba32f", GpuPixelFormat::rgba32Float, bytesOf(rgba32)},
        {"depth32f", GpuPixelFormat::depth32Float, bytesOf(depth32)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GpuTextureDescriptor descriptor;
        descriptor.format = row.format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.usage = gpuUsageShaderRead;
        auto made = device_->makeTexture(descriptor);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->descriptor(), descriptor);
        // One byte too few must be refused. The full-size upload follows on the same texture,
        // which shows that the refusal leaves it usable.
        EXPECT_FALSE(made->upload(row.bytes.data(), row.bytes.size() - 1));
        ASSERT_TRUE(made->upload(row.bytes.data(), row.bytes.size()));
        EXPECT_EQ(made->readBack(), row.bytes);
    }
}

TEST_F(GpuDevice_, RefusesTexturesItCannotMake) {
    // Each row breaks one rule and keeps the other fields valid. The width of 2^33 also guards the
    // narrowing to GL's 32-bit sizes: cut to 32 bits it would become 0.
    const struct {
        const char* name;
        GpuPixelFormat format;
        std::int64_t width;
        std::int64_t height;
        std::uint32_t usage;
    } rows[] = {
        {"zero width", GpuPixelFormat::rgba8Unorm, 0, 4, gpuUsageShaderRead},
        {"negative height", GpuPixelFormat::rgba8Unorm, 4, -1, gpuUsageShaderRead},
        {"beyond any GL limit", GpuPixelFormat::rgba8Unorm, std::int64_t{1} << 33, 4, gpuUsageShaderRead},
        {"depth written by kernels", GpuPixelFormat::depth32Float, 4, 4, gpuUsageShaderWrite},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GpuTextureDescriptor descriptor;
        descriptor.format = row.format;
        descriptor.width = row.width;
        descriptor.height = row.height;
        descriptor.usage = row.usage;
        EXPECT_EQ(device_->makeTexture(descriptor), nullptr);
    }
}

// ============================================================================
// Kernels and pipelines
// ============================================================================

TEST_F(GpuDevice_, LooksKernelsUpByTheirOwnName) {
    std::string error;
    auto library = device_->makeLibrary(kScaleKernel, &error);
    ASSERT_NE(library, nullptr) << error;
    // Lookup has to match a whole kernel name. "scale" is just a prefix, "main" is not defined in
    // the source although GLSL uses it as entry point, and the last row is a piece of GLSL that
    // contains a real name.
    const struct {
        const char* name;
        bool found;
    } rows[] = {
        {"scale_kernel", true}, {"unused_kernel", true}, {"scale", false},
        {"main", false},        {"", false},             {"scale_kernel() {} void x", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto function = library->makeFunction(row.name);
        EXPECT_EQ(function != nullptr, row.found);
        if (function != nullptr) {
            EXPECT_EQ(function->name(), row.name);
        }
    }
}

TEST_F(GpuDevice_, ReportsSourceThatDoesNotCompile) {
    std::string error;
    // The undeclared variable has to be caught when the library is made, before any kernel is
    // looked up, and the compiler message has to reach the caller.
    EXPECT_EQ(device_->makeLibrary("#version 430\nlayout(local_size_x = 1) in;\nvoid k() { undeclared = 1; }\n", &error),
              nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(GpuDevice_, DispatchBindsTexturesAndConstantsBySlot) {
    auto scale = pipeline(kScaleKernel, "scale_kernel");
    ASSERT_NE(scale, nullptr);
    // Taken from the local_size values in the kernel source; dispatches must pass the same three
    // numbers.
    EXPECT_EQ(scale->threadsPerThreadgroup(), (std::array<std::uint32_t, 3>{8, 4, 1}));

    // Neither side is a multiple of the 8 by 4 group, so the dispatch needs partly filled groups
    // at the right and bottom edges.
    const int width = 13, height = 9;
    auto source = texture(GpuPixelFormat::rgba32Float, width, height);
    auto target = texture(GpuPixelFormat::rgba32Float, width, height);
    const std::vector<float> input = randomFloats(width * height * 4, 3);
    ASSERT_TRUE(source->upload(input.data(), input.size() * sizeof(float)));
    // A known starting content makes it possible to tell that the target is still untouched before
    // the commit.
    const std::vector<float> zeros(input.size(), 0.0f);
    ASSERT_TRUE(target->upload(zeros.data(), zeros.size() * sizeof(float)));

    const ScaleParams params{{1, 2, 3, 4}, 0.5f, width, height, 0};
    auto commands = device_->makeCommandBuffer();
    auto encoder = commands->makeComputeEncoder();
    ASSERT_NE(encoder, nullptr);
    encoder->setPipeline(scale);
    encoder->setTexture(source, 2);
    encoder->setTexture(target, 5);
    encoder->setBytes(&params, sizeof params, 1);
    // Rounds the group count up: (13 + 7) / 8 = 2 and (9 + 3) / 4 = 3, which covers 16 by 12
    // threads. The kernel returns early for threads outside 13 by 9.
    encoder->dispatchThreadgroups({(width + 7) / 8, (height + 3) / 4, 1}, {8, 4, 1});
    encoder->endEncoding();

    // Nothing runs before commit.
    EXPECT_EQ(target->readBack(), bytesOf(zeros));
    commands->commit();
    commands->waitUntilCompleted();

    std::vector<float> output(input.size());
    const auto bytes = target->readBack();
    std::memcpy(output.data(), bytes.data(), bytes.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Every channel has its own offset, so swapped channels or a misplaced constant block
        // would show: an input of -2 in the third channel gives 3 + 0.5 * -2 = 2.
        ASSERT_FLOAT_EQ(output[i], params.offset[i % 4] + 0.5f * input[i]) << "at " << i;
    }
}

TEST_F(GpuDevice_, DropsADispatchWhoseThreadgroupSizeDiffersFromTheKernel) {
    auto scale = pipeline(kScaleKernel, "scale_kernel");
    ASSERT_NE(scale, nullptr);
    auto source = texture(GpuPixelFormat::rgba32Float, 4, 4);
    auto target = texture(GpuPixelFormat::rgba32Float, 4, 4);
    const std::vector<float> zeros(64, 0.0f);
    ASSERT_TRUE(target->upload(zeros.data(), zeros.size() * sizeof(float)));
    // The offset of 1 makes a dispatch that ran visible: over a zero source it would write ones
    // into the zeroed target.
    const ScaleParams params{{1, 1, 1, 1}, 1, 4, 4, 0};

    auto commands = device_->makeCommandBuffer();
    auto encoder = commands->makeComputeEncoder();
    encoder->setPipeline(scale);
    encoder->setTexture(source, 2);
    encoder->setTexture(target, 5);
    encoder->setBytes(&params, sizeof params, 1);
    // The kernel declares groups of 8 by 4, so 4 by 4 disagrees with it although it would fit the
    // texture exactly. Recording, commit and wait still go through; the target just stays as it
    // was.
    encoder->dispatchThreadgroups({1, 1, 1}, {4, 4, 1});
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    EXPECT_EQ(target->readBack(), bytesOf(zeros));
}

// ============================================================================
// Copies and command buffers
// ============================================================================

TEST_F(GpuDevice_, CopiesOnlyBetweenTexturesOfOneSizeAndFormat) {
    const std::vector<std::uint8_t> pattern = [] {
        std::vector<std::uint8_t> bytes(6 * 5 * 4);
        // The cast wraps modulo 256: byte 36 is 252 and byte 37 is 259 - 256 = 3.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        return bytes;
    }();
    const struct {
        const char* name;
        GpuPixelFormat format;
        std::int64_t width;
        std::int64_t height;
        bool copied;
    } rows[] = {
        {"same size and format", GpuPixelFormat::rgba8Unorm, 6, 5, true},
        {"other width", GpuPixelFormat::rgba8Unorm, 5, 6, false},
        {"other format", GpuPixelFormat::rg16Float, 6, 5, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto source = texture(GpuPixelFormat::rgba8Unorm, 6, 5);
        ASSERT_TRUE(source->upload(pattern.data(), pattern.size()));
        auto destination = texture(row.format, row.width, row.height);
        // Both formats in the table take 4 bytes per pixel, and 5 by 6 has as many pixels as 6 by
        // 5. Every destination therefore holds 120 bytes, and comparing byte counts alone would
        // not be enough to refuse the copy.
        const std::vector<std::uint8_t> blank(static_cast<std::size_t>(row.width * row.height) * 4, 0);
        ASSERT_TRUE(destination->upload(blank.data(), blank.size()));

        auto commands = device_->makeCommandBuffer();
        auto blit = commands->makeBlitEncoder();
        ASSERT_NE(blit, nullptr);
        blit->copy(source, destination);
        blit->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        // A refused copy must leave the blank content whole, not partly overwritten.
        EXPECT_EQ(destination->readBack(), bytesOf(row.copied ? pattern : blank));
    }
}

TEST_F(GpuDevice_, OpensOneEncoderAtATimeAndNoneAfterCommit) {
    auto commands = device_->makeCommandBuffer();
    auto compute = commands->makeComputeEncoder();
    ASSERT_NE(compute, nullptr);
    // While the compute encoder is open, a second encoder is refused whatever its kind, until
    // endEncoding is called.
    EXPECT_EQ(commands->makeBlitEncoder(), nullptr);
    EXPECT_EQ(commands->makeComputeEncoder(), nullptr);
    compute->endEncoding();
    auto blit = commands->makeBlitEncoder();
    ASSERT_NE(blit, nullptr);
    blit.reset();  // ending by destruction
    // The temporary encoder is destroyed at the end of this statement, so none is open when the
    // buffer is committed.
    EXPECT_NE(commands->makeComputeEncoder(), nullptr);
    commands->commit();
    EXPECT_EQ(commands->makeComputeEncoder(), nullptr);
    EXPECT_EQ(commands->makeBlitEncoder(), nullptr);
}

// ============================================================================
// Device availability
// ============================================================================

TEST_F(GpuDevice_, NoDeviceWithoutACurrentContext) {
    // Has to be read before the release below, because EGL reports no current display once no
    // context is current.
    const EGLDisplay display = eglGetCurrentDisplay();
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    // EXPECT and not ASSERT: the test must carry on to the next line after a failure, or later
    // tests would run without a current context.
    EXPECT_EQ(makeCurrentContextGpuDevice(), nullptr);
    HeadlessGpu& gpu = HeadlessGpu::shared();  // current again
    // A further device can be made on the same context while the shared one still exists.
    EXPECT_NE(makeCurrentContextGpuDevice(), nullptr) << gpu.device->name();
}
