// The temporal accumulator on a headless GL context, frame by frame against
// the CPU reference of its per-pixel rules, on small random images.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/packing.hpp>

#include "OrvaneNextKit/Rendering/Temporal/TemporalReSTIRAccumulator.h"
#include "tests/Gpu/HeadlessGpu.h"
#include "tests/Gpu/TemporalReSTIRReference.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::testing;

namespace {

// ============================================================================
// Scene content
// ============================================================================

struct Camera {
    Float3 eye;
    Float3 target;
};

// The vertical field of view of 60 degrees is relied on elsewhere: the test with points around the
// camera uses tan(30°) to keep them on screen.
Float4x4 viewProj(const Camera& camera, int width, int height) {
    const Float4x4 projection =
        glm::perspective(glm::radians(60.0f), static_cast<float>(width) / static_cast<float>(height), 0.1f, 100.0f);
    return projection * glm::lookAt(camera.eye, camera.target, Float3{0, 1, 0});
}

// The second camera is moved slightly from the first, so reprojection gives real motion while much
// of the view still overlaps.
const Camera kCameraA{{0, 1, 6}, {0, 0.5f, 0}};
const Camera kCameraB{{0.35f, 1.1f, 5.8f}, {0.05f, 0.5f, 0}};

/// World positions seen through `camera` at every pixel centre, at random
/// depths; `invalidShare` of the pixels carry no surface (w = 0).
std::vector<Float4> worldPositions(const Camera& camera, int width, int height, float invalidShare,
                                   std::mt19937& rng) {
    // Maps clip space back to the world, so that each point made below projects exactly onto the
    // centre of its own pixel.
    const Float4x4 inverse = glm::inverse(viewProj(camera, width, height));
    std::uniform_real_distribution<float> depth(0.2f, 0.97f);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Float4> positions(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width;
            const float v = (y + 0.5f) / height;
            // Row 0 is the top of the image while clip y points up, hence 1 - 2v. In an image 4
            // pixels high, row 0 has v = 0.125 and y = 0.75.
            Float4 world = inverse * Float4{2 * u - 1, 1 - 2 * v, depth(rng), 1};
            // The perspective divide has to come before w is overwritten, since w then turns into
            // the surface flag.
            world /= world.w;
            // The draw lies in [0, 1), so a share of 0 marks no pixel as empty. The number is
            // drawn in any case, which keeps the random sequence the same for every share.
            world.w = unit(rng) < invalidShare ? 0.0f : 1.0f;
            positions[static_cast<std::size_t>(y) * width + x] = world;
        }
    }
    return positions;
}

// Both limits are inclusive; a low upper limit gives the dark images that the history tests need.
std::vector<Rgba8> randomColors(int width, int height, int lo, int hi, std::mt19937& rng) {
    std::uniform_int_distribution<int> channel(lo, hi);
    std::vector<Rgba8> colors(static_cast<std::size_t>(width) * height);
    for (Rgba8& c : colors) {
        c = {static_cast<std::uint8_t>(channel(rng)), static_cast<std::uint8_t>(channel(rng)),
             static_cast<std::uint8_t>(channel(rng)), 255};
    }
    return colors;
}

// One input frame on the CPU. Positions and colours are stored row by row from the top and hold
// width * height entries each.
struct Frame {
    int width = 0;
    int height = 0;
    Camera camera;
    std::vector<Float4> positions;
    std::vector<Rgba8> colors;

    Float4x4 matrix() const { return viewProj(camera, width, height); }
};

// Braced initialisers are evaluated from left to right, so positions are drawn before colours and
// a seed always gives the same frame.
Frame randomFrame(const Camera& camera, int width, int height, std::mt19937& rng, float invalidShare = 0.2f,
                  int lo = 0, int hi = 255) {
    return {width, height, camera, worldPositions(camera, width, height, invalidShare, rng),
            randomColors(width, height, lo, hi, rng)};
}

// ============================================================================
// Running frames on the GPU
// ============================================================================

struct GpuResult {
    // The texture returned by the accumulator. It can be the same object as currentTexture when
    // the frame is passed through, and later frames may write to it again.
    std::shared_ptr<GpuTexture> shown;
    std::shared_ptr<GpuTexture> currentTexture;
    // A CPU copy made right after the frame. It stays valid as the history for the reference even
    // after the next run has overwritten the texture.
    std::vector<Rgba8> colors;
    std::vector<Float2> motion;  // empty when no motion texture came back
};

std::vector<Rgba8> readColors(const GpuTexture& texture) {
    const auto bytes = texture.readBack();
    std::vector<Rgba8> colors(bytes.size() / 4);
    std::memcpy(colors.data(), bytes.data(), bytes.size());
    return colors;
}

// Two half floats per pixel, x then y, widened to float for the comparison.
std::vector<Float2> readMotion(const GpuTexture& texture) {
    const auto bytes = texture.readBack();
    std::vector<std::uint16_t> halves(bytes.size() / 2);
    std::memcpy(halves.data(), bytes.data(), bytes.size());
    std::vector<Float2> motion(halves.size() / 2);
    for (std::size_t i = 0; i < motion.size(); ++i) {
        motion[i] = {glm::unpackHalf1x16(halves[2 * i]), glm::unpackHalf1x16(halves[2 * i + 1])};
    }
    return motion;
}

class TemporalAccumulatorGpu : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessGpu& gpu = HeadlessGpu::shared();
        ASSERT_NE(gpu.device, nullptr) << gpu.error;
        device_ = gpu.device;
        // A new accumulator for each test, so none starts with history or a previous matrix from
        // another.
        accumulator_ = TemporalReSTIRAccumulator::make(device_);
        ASSERT_NE(accumulator_, nullptr);
        ASSERT_TRUE(accumulator_->isReady());
    }

    std::shared_ptr<GpuTexture> upload(GpuPixelFormat format, int width, int height, const void* bytes) {
        GpuTextureDescriptor descriptor;
        descriptor.format = format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.usage = gpuUsageShaderRead;
        auto texture = device_->makeTexture(descriptor);
        // A failed creation or upload is recorded as a test failure, but the function still
        // returns, with null if there is no texture.
        EXPECT_NE(texture, nullptr);
        if (texture != nullptr) {
            EXPECT_TRUE(texture->upload(bytes, static_cast<std::size_t>(width) * height * bytesPerPixel(format)));
        }
        return texture;
    }

    // Runs one frame in its own command buffer. Successive calls on the same accumulator form a
    // sequence: the output and matrix of one call are the history of the next.
    GpuResult run(const Frame& frame, float blendAlpha) {
        GpuResult result;
        auto positions = upload(GpuPixelFormat::rgba32Float, frame.width, frame.height, frame.positions.data());
        result.currentTexture = upload(GpuPixelFormat::rgba8Unorm, frame.width, frame.height, frame.colors.data());
        auto commands = device_->makeCommandBuffer();
        result.shown = accumulator_->encodeTemporalAccumulate(*commands, positions, result.currentTexture,
                                                              frame.matrix(), blendAlpha);
        commands->commit();
        // The textures are read back below, so the GPU work has to be finished first.
        commands->waitUntilCompleted();
        if (result.shown != nullptr) result.colors = readColors(*result.shown);
        // Without a motion texture the vector stays empty, and the size check in
        // expectMatchesReference then fails instead of reading past its end.
        if (auto motion = accumulator_->motionTexture()) result.motion = readMotion(*motion);
        return result;
    }

    std::shared_ptr<GpuDevice> device_;
    std::shared_ptr<TemporalReSTIRAccumulator> accumulator_;
};

// ============================================================================
// Comparing with the reference
// ============================================================================

TemporalReferenceFrame reference(const Frame& frame, const std::vector<Rgba8>& history, const Float4x4& previous,
                                 float blendAlpha, bool useHistory) {
    // The last argument is a flag with the opposite sense of useHistory: 1 tells the reference to
    // ignore the history image. The previous matrix still counts in that case, because it
    // determines the motion.
    const TemporalReSTIRUniforms uniforms(previous, static_cast<std::uint32_t>(frame.width),
                                          static_cast<std::uint32_t>(frame.height), blendAlpha, useHistory ? 0 : 1);
    return temporalAccumulateReference(frame.positions, frame.colors, history, uniforms);
}

// Allows a relative error for large motion and a small absolute one near zero: for 0.25 the limit
// is 0.00025 + 0.00002. A NaN fails, since its comparison is false.
bool motionClose(Float2 gpu, Float2 cpu) {
    // Half floats keep 11 significant bits.
    auto close = [](float a, float b) { return std::abs(a - b) <= 1e-3f * std::abs(b) + 2e-5f; };
    return close(gpu.x, cpu.x) && close(gpu.y, cpu.y);
}

// Compares pixel by pixel, with slack for half floats in the motion and for one 8-bit step in
// colour. A size mismatch ends this helper early, though not the test that called it.
void expectMatchesReference(const GpuResult& gpu, const TemporalReferenceFrame& cpu) {
    ASSERT_EQ(gpu.colors.size(), cpu.color.size());
    ASSERT_EQ(gpu.motion.size(), cpu.motion.size());
    int colorMisses = 0;
    int motionMisses = 0;
    // Pixels the reference marks as too close to call. They must stay below 2 percent in whole
    // numbers: 37 by 23 gives 851 pixels and a limit of 17, so 16 may pass.
    int ambiguous = 0;
    for (std::size_t i = 0; i < cpu.color.size(); ++i) {
        // The counter goes up for every miss but just the first five are printed, which keeps the
        // log short while the totals are still checked at the end.
        if (!motionClose(gpu.motion[i], cpu.motion[i]) && motionMisses++ < 5) {
            ADD_FAILURE() << "motion at " << i << ": gpu (" << gpu.motion[i].x << ", " << gpu.motion[i].y
                          << ") reference (" << cpu.motion[i].x << ", " << cpu.motion[i].y << ")";
        }
        // Ambiguity concerns colour alone; the motion of such a pixel has already been compared
        // above.
        if (cpu.ambiguous[i]) {
            ++ambiguous;
            continue;
        }
        // The last bit may differ: the GPU may fuse or reorder the blend.
        for (int c = 0; c < 3; ++c) {
            // The reference colour is a float, so it is rounded to 8 bits the way the texture
            // stores it before the two are compared.
            const int expected = toUnorm8(cpu.color[i][c]);
            if (std::abs(gpu.colors[i][c] - expected) > 1 && colorMisses++ < 5) {
                ADD_FAILURE() << "colour at " << i << " channel " << c << ": gpu " << int(gpu.colors[i][c])
                              << " reference " << expected;
            }
        }
        EXPECT_EQ(gpu.colors[i][3], 255);
    }
    EXPECT_EQ(colorMisses, 0);
    EXPECT_EQ(motionMisses, 0);
    // Edge cases must stay rare or the comparison proves little.
    EXPECT_LT(ambiguous, static_cast<int>(cpu.color.size()) / 50);
}

// Alpha is left out, and no tolerance is given: this is for pixels that must show the input colour
// unchanged.
bool rgbEqual(const Rgba8& a, const Rgba8& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

// ============================================================================
// Tests
// ============================================================================

TEST(TemporalAccumulator, NoDeviceGivesNoAccumulator) {
    EXPECT_EQ(TemporalReSTIRAccumulator::make(nullptr), nullptr);
}

TEST_F(TemporalAccumulatorGpu, FirstFrameShowsCurrentColourWithReprojectionMotion) {
    std::mt19937 rng(11);
    const Frame frame = randomFrame(kCameraA, 37, 23, rng);
    const GpuResult gpu = run(frame, 0.3f);

    ASSERT_NE(accumulator_->motionTexture(), nullptr);
    // A different texture from the input means that the pass was really encoded and the frame not
    // just handed through.
    ASSERT_NE(gpu.shown, gpu.currentTexture);
    // Nothing to reproject into yet: the previous matrix is the identity.
    expectMatchesReference(gpu, reference(frame, frame.colors, Float4x4{1.0f}, 0.3f, false));
    // Stricter than the reference comparison, which lets a channel differ by one: without history
    // the colour must come out bit for bit.
    for (std::size_t i = 0; i < frame.colors.size(); ++i) {
        ASSERT_TRUE(rgbEqual(gpu.colors[i], frame.colors[i])) << "pixel " << i;
        if (frame.positions[i].w == 0) {
            ASSERT_EQ(gpu.motion[i], Float2(0, 0)) << "pixel " << i;
        }
    }
    // The first frame has to leave behind what the second one needs, its output as history and its
    // matrix for reprojection.
    EXPECT_TRUE(accumulator_->hasHistory());
    EXPECT_EQ(accumulator_->prevViewProj(), frame.matrix());
}

TEST_F(TemporalAccumulatorGpu, BlendWeightIsKeptBetweenMinimumAndOne) {
    const struct {
        const char* name;
        float blendAlpha;
        float actsAs;
    } rows[] = {
        {"zero acts as the minimum", 0.0f, 0.08f},
        {"negative acts as the minimum", -2.0f, 0.08f},
        {"inside the range is kept", 0.35f, 0.35f},
        {"above one acts as one", 3.5f, 1.0f},
        {"not a number shows the current frame", std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs its own two-frame sequence. The generator is seeded anew as well, so the
        // rows see identical images and differ in the weight alone.
        accumulator_ = TemporalReSTIRAccumulator::make(device_);
        std::mt19937 rng(21);
        const Frame first = randomFrame(kCameraA, 40, 24, rng);
        const Frame second = randomFrame(kCameraB, 40, 24, rng);
        // The weight of the first frame has no effect, because there is no history to blend with
        // yet.
        const GpuResult history = run(first, 0.5f);
        const GpuResult gpu = run(second, row.blendAlpha);
        // The reference gets the weight the row should act as, while the GPU got the raw one. For
        // -2 the GPU result must therefore match a blend at 0.08.
        expectMatchesReference(gpu, reference(second, history.colors, first.matrix(), row.actsAs, true));
        // At full weight no trace of the history may remain, so even a difference of one step is
        // refused.
        if (row.actsAs == 1.0f) {
            for (std::size_t i = 0; i < second.colors.size(); ++i) {
                ASSERT_TRUE(rgbEqual(gpu.colors[i], second.colors[i])) << "pixel " << i;
            }
        }
    }
}

TEST_F(TemporalAccumulatorGpu, PixelsWithoutSurfaceKeepCurrentColourAndZeroMotion) {
    std::mt19937 rng(31);
    // The first frame has a surface everywhere, so the missing surfaces of the second frame are
    // the sole reason for pixels to lose their history here.
    const Frame first = randomFrame(kCameraA, 33, 17, rng, 0.0f);
    const Frame second = randomFrame(kCameraB, 33, 17, rng, 0.5f);
    const GpuResult history = run(first, 0.2f);
    const GpuResult gpu = run(second, 0.2f);
    expectMatchesReference(gpu, reference(second, history.colors, first.matrix(), 0.2f, true));
    int withoutSurface = 0;
    for (std::size_t i = 0; i < second.colors.size(); ++i) {
        if (second.positions[i].w != 0) continue;
        ++withoutSurface;
        ASSERT_TRUE(rgbEqual(gpu.colors[i], second.colors[i])) << "pixel " << i;
        ASSERT_EQ(gpu.motion[i], Float2(0, 0)) << "pixel " << i;
    }
    // About half of the 561 pixels are expected to be empty; the lower bound makes sure that the
    // checks in the loop really ran.
    EXPECT_GT(withoutSurface, 100);
}

TEST_F(TemporalAccumulatorGpu, SameCameraGivesZeroMotion) {
    std::mt19937 rng(41);
    const Frame first = randomFrame(kCameraA, 48, 32, rng);
    // New depths and colours with the same camera: motion must vanish whatever the depth, not just
    // for an unchanged image.
    Frame second = randomFrame(kCameraA, 48, 32, rng);
    const GpuResult history = run(first, 0.1f);
    const GpuResult gpu = run(second, 0.1f);
    expectMatchesReference(gpu, reference(second, history.colors, first.matrix(), 0.1f, true));
    for (std::size_t i = 0; i < gpu.motion.size(); ++i) {
        // Not compared with exact zero, since unprojecting and projecting again leaves rounding
        // errors of a few float steps.
        ASSERT_LT(std::abs(gpu.motion[i].x), 1e-4f) << "pixel " << i;
        ASSERT_LT(std::abs(gpu.motion[i].y), 1e-4f) << "pixel " << i;
    }
}

TEST_F(TemporalAccumulatorGpu, FarHistoryIsPulledToTheNeighbourhood) {
    std::mt19937 rng(51);
    Frame first = randomFrame(kCameraA, 32, 24, rng, 0.0f);
    // White history against a current image of at most 80 is the strongest pull the blend could
    // get from stale colours.
    for (Rgba8& c : first.colors) c = {255, 255, 255, 255};
    const Frame second = randomFrame(kCameraA, 32, 24, rng, 0.0f, 0, 80);
    // Zero acts as the minimum weight of 0.08, which gives the history its greatest influence.
    const GpuResult history = run(first, 0.0f);
    const GpuResult gpu = run(second, 0.0f);
    expectMatchesReference(gpu, reference(second, history.colors, first.matrix(), 0.0f, true));

    const int width = second.width, height = second.height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Brightest channel of the 3 by 3 pixels around this one. Neighbours beyond the border
            // are clamped to the edge pixel.
            float hi = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const auto& c = second.colors[static_cast<std::size_t>(std::clamp(y + dy, 0, height - 1)) * width +
                                                  std::clamp(x + dx, 0, width - 1)];
                    hi = std::max({hi, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f});
                }
            }
            const auto& out = gpu.colors[static_cast<std::size_t>(y) * width + x];
            for (int c = 0; c < 3; ++c) {
                // With all neighbours at most 80, the limit is about 0.314 + 0.04 + 0.004 = 0.358.
                // A linear blend with unclamped white would reach about 0.92, so the margin cannot
                // hide a missing clamp.
                ASSERT_LE(out[c] / 255.0f, hi + 0.04f + 1.0f / 255) << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(TemporalAccumulatorGpu, SurfacesAtOrBehindThePreviousCameraShowCurrentColour) {
    std::mt19937 rng(91);
    const int width = 32, height = 24;
    Frame first = randomFrame(kCameraA, width, height, rng, 0.0f);
    // History far brighter than the current frame, so a pixel that wrongly took some of it would
    // change visibly.
    for (Rgba8& c : first.colors) c = {250, 250, 250, 255};
    Frame second = randomFrame(kCameraA, width, height, rng, 0.0f, 0, 60);

    // Points a distance t in front of the previous camera (behind it when
    // negative), spread so that they still reproject onto its screen.
    const Float3 forward = glm::normalize(kCameraA.target - kCameraA.eye);
    const Float3 right = glm::normalize(glm::cross(forward, Float3{0, 1, 0}));
    // Already of unit length, because right and forward are unit vectors at right angles.
    const Float3 up = glm::cross(right, forward);
    // Half of the 60 degree view angle in viewProj, so t * tanHalf is half the height of the
    // visible area at distance t.
    const float tanHalf = std::tan(glm::radians(30.0f));
    const float aspect = static_cast<float>(width) / height;
    std::uniform_real_distribution<float> distance(-0.3f, 0.3f);
    std::uniform_real_distribution<float> spread(-0.9f, 0.9f);
    std::vector<float> distances(second.positions.size());
    for (std::size_t i = 0; i < second.positions.size(); ++i) {
        const float t = distance(rng);
        distances[i] = t;
        // The sideways offset grows with |t|, so points behind the camera also divide to within
        // ±0.9 on screen. For t = -0.2 and a spread of 0.5, clip y is 0.1 and w is -0.2, which
        // gives -0.5. A bounds check alone would accept such a point; the sign and size of w have
        // to reject it.
        const Float3 p = kCameraA.eye + t * forward + std::abs(t) * tanHalf * aspect * spread(rng) * right +
                         std::abs(t) * tanHalf * spread(rng) * up;
        second.positions[i] = Float4{p, 1};
    }

    const GpuResult history = run(first, 0.1f);
    const GpuResult gpu = run(second, 0.1f);
    expectMatchesReference(gpu, reference(second, history.colors, first.matrix(), 0.1f, true));
    int atOrBehind = 0, inFront = 0;
    for (std::size_t i = 0; i < distances.size(); ++i) {
        // Clip w equals t here. Distances between 0.049 and 0.051 are skipped, since rounding
        // could put them on either side of the limit.
        if (distances[i] > 0.051f) {
            // Counts just those pixels whose colour the history changed, so the final check proves
            // that blending still happens in front of the camera.
            inFront += rgbEqual(gpu.colors[i], second.colors[i]) ? 0 : 1;
        } else if (distances[i] < 0.049f) {
            // Includes small positive distances too: a point 0.03 in front counts as at the camera
            // and gets neither history nor motion.
            ++atOrBehind;
            ASSERT_TRUE(rgbEqual(gpu.colors[i], second.colors[i])) << "pixel " << i << " at " << distances[i];
            ASSERT_EQ(gpu.motion[i], Float2(0, 0)) << "pixel " << i;
        }
    }
    EXPECT_GT(atOrBehind, 300);
    EXPECT_GT(inFront, 100);  // blended with the bright history
}

TEST_F(TemporalAccumulatorGpu, SizeChangeDropsHistoryForExactlyOneFrame) {
    std::mt19937 rng(61);
    // Two frames per size: the first fills the history at that size, the second shows that it is
    // used.
    const Frame small1 = randomFrame(kCameraA, 24, 16, rng);
    const Frame small2 = randomFrame(kCameraB, 24, 16, rng);
    const Frame large1 = randomFrame(kCameraA, 40, 20, rng);
    const Frame large2 = randomFrame(kCameraB, 40, 20, rng);

    const GpuResult a = run(small1, 0.25f);
    const GpuResult b = run(small2, 0.25f);
    // Uses the copied colours of a, because b was written into the same texture.
    expectMatchesReference(b, reference(small2, a.colors, small1.matrix(), 0.25f, true));
    ASSERT_TRUE(accumulator_->hasHistory());
    EXPECT_EQ(b.shown, a.shown) << "textures are kept while the size stays";

    const GpuResult c = run(large1, 0.25f);
    EXPECT_NE(c.shown, b.shown);
    EXPECT_EQ(accumulator_->cachedWidth(), 40);
    EXPECT_EQ(accumulator_->cachedHeight(), 20);
    // History is off, yet the motion is still measured against the matrix of the last small frame.
    // A size change drops the image but not the matrix.
    expectMatchesReference(c, reference(large1, large1.colors, small2.matrix(), 0.25f, false));
    for (std::size_t i = 0; i < large1.colors.size(); ++i) {
        ASSERT_TRUE(rgbEqual(c.colors[i], large1.colors[i])) << "pixel " << i;
    }

    const GpuResult d = run(large2, 0.25f);
    // The second large frame blends with the first one again, so the loss lasts a single frame.
    expectMatchesReference(d, reference(large2, c.colors, large1.matrix(), 0.25f, true));
    // Counts pixels that differ from their input. More than half of the 800 must do so, or the
    // match with the reference could come from frames without any blending.
    int blended = 0;
    for (std::size_t i = 0; i < large2.colors.size(); ++i) blended += rgbEqual(d.colors[i], large2.colors[i]) ? 0 : 1;
    EXPECT_GT(blended, static_cast<int>(large2.colors.size()) / 2);
}

TEST_F(TemporalAccumulatorGpu, ResetShowsCurrentColourOnTheNextFrameOnly) {
    std::mt19937 rng(71);
    const Frame first = randomFrame(kCameraA, 20, 20, rng);
    const Frame second = randomFrame(kCameraB, 20, 20, rng);
    const Frame third = randomFrame(kCameraA, 20, 20, rng);
    // Gives the reset something to drop; the image itself is not needed, but its matrix is used
    // below.
    run(first, 0.3f);
    accumulator_->reset();
    EXPECT_FALSE(accumulator_->hasHistory());
    const GpuResult afterReset = run(second, 0.3f);
    for (std::size_t i = 0; i < second.colors.size(); ++i) {
        ASSERT_TRUE(rgbEqual(afterReset.colors[i], second.colors[i])) << "pixel " << i;
    }
    // The motion still reprojects into the frame before the reset.
    expectMatchesReference(afterReset, reference(second, second.colors, first.matrix(), 0.3f, false));
    // The frame after the reset has become the new history, so this one blends with it at the
    // normal weight.
    const GpuResult next = run(third, 0.3f);
    expectMatchesReference(next, reference(third, afterReset.colors, second.matrix(), 0.3f, true));
}

TEST_F(TemporalAccumulatorGpu, PassesCurrentColourThroughWhenNothingCanBeEncoded) {
    std::mt19937 rng(81);
    const Frame frame = randomFrame(kCameraB, 16, 16, rng);
    auto positions = upload(GpuPixelFormat::rgba32Float, 16, 16, frame.positions.data());
    auto current = upload(GpuPixelFormat::rgba8Unorm, 16, 16, frame.colors.data());
    // Takes the first 64 of the 256 positions. The content does not matter, since the size is what
    // has to be refused.
    auto smallPositions = upload(GpuPixelFormat::rgba32Float, 8, 8, frame.positions.data());

    {
        SCOPED_TRACE("another encoder is open");
        auto commands = device_->makeCommandBuffer();
        // Kept alive until the end of the block, because destroying it would end the encoder and
        // let the accumulator open its own.
        auto busy = commands->makeBlitEncoder();
        // The input texture itself must come back, so a caller can show the result without
        // checking whether the pass was encoded.
        EXPECT_EQ(accumulator_->encodeTemporalAccumulate(*commands, positions, current, frame.matrix(), 0.5f), current);
        EXPECT_FALSE(accumulator_->hasHistory());
        EXPECT_EQ(accumulator_->motionTexture(), nullptr);
        // The matrix is remembered even though no work was encoded.
        EXPECT_EQ(accumulator_->prevViewProj(), frame.matrix());
    }
    {
        SCOPED_TRACE("world positions of another size");
        auto commands = device_->makeCommandBuffer();
        // A matrix unlike the one from the block above, so the check below can tell that this call
        // stored it although the sizes do not fit.
        EXPECT_EQ(accumulator_->encodeTemporalAccumulate(*commands, smallPositions, current, Float4x4{2.0f}, 0.5f),
                  current);
        EXPECT_FALSE(accumulator_->hasHistory());
        EXPECT_EQ(accumulator_->prevViewProj(), Float4x4{2.0f});
    }
    {
        SCOPED_TRACE("no world positions");
        auto commands = device_->makeCommandBuffer();
        // Null positions are handled like a wrong size: the input comes back and no history is
        // recorded.
        EXPECT_EQ(accumulator_->encodeTemporalAccumulate(*commands, nullptr, current, frame.matrix(), 0.5f), current);
        EXPECT_FALSE(accumulator_->hasHistory());
    }
}
