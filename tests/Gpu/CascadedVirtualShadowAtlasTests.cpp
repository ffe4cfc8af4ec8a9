// The shadow atlas with a real device: its depth texture, the state before
// the first update and the two cascades.

#include <gtest/gtest.h>

#include <string>

#include "OrvaneNextKit/Rendering/ShadowAtlas/CascadedVirtualShadowAtlas.h"
#include "tests/Gpu/HeadlessGpu.h"

using namespace orvane;
using namespace orvane::platform;
using orvane::testing::HeadlessGpu;

namespace {

// Runs the atlas on a real GPU device and compares what it reports with values worked out by hand.
// The fixture takes the device from the shared headless context and builds a new atlas for each
// test, so no test sees matrices left by another. updateCascades both returns its uniforms and
// stores them for lastUniforms, and the tests hold the two against each other. Expected positions
// come from project and focusDepth, which rebuild the cascade geometry independently of the atlas.
class ShadowAtlasGpu : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessGpu& gpu = HeadlessGpu::shared();
        ASSERT_NE(gpu.device, nullptr) << gpu.error;
        atlas_ = CascadedVirtualShadowAtlas::make(gpu.device);
        ASSERT_NE(atlas_, nullptr);
    }
    std::shared_ptr<CascadedVirtualShadowAtlas> atlas_;
};

Float3 project(const Float4x4& matrix, Float3 point) {
    const Float4 clip = matrix * Float4{point, 1};
    return Float3{clip} / clip.w;
}

// Orthographic depth of the focus for half extent e: the eye sits 2e before the focus, the near
// plane is at 0.5 and the far plane at 4.5e. For e = 14 this is 27.5 / 62.5 = 0.44.
float focusDepth(float e) { return (2 * e - 0.5f) / (4.5f * e - 0.5f); }

}  // namespace

TEST(ShadowAtlas, NoDeviceGivesNoAtlas) { EXPECT_EQ(CascadedVirtualShadowAtlas::make(nullptr), nullptr); }

TEST_F(ShadowAtlasGpu, OwnsOneDepthAtlasForTwoSquareMaps) {
    ASSERT_NE(atlas_->atlasTexture(), nullptr);
    // Twice as wide as high, which leaves room for two 1024 squares side by side.
    EXPECT_EQ(atlas_->atlasWidth(), 2048);
    EXPECT_EQ(atlas_->atlasHeight(), 1024);
    const GpuTextureDescriptor& descriptor = atlas_->atlasTexture()->descriptor();
    EXPECT_EQ(descriptor.format, GpuPixelFormat::depth32Float);
    EXPECT_EQ(descriptor.width, 2048);
    EXPECT_EQ(descriptor.height, 1024);
    EXPECT_FALSE(descriptor.mipmapped);
    EXPECT_EQ(descriptor.usage, gpuUsageRenderTarget | gpuUsageShaderRead);
}

TEST_F(ShadowAtlasGpu, ReportsIdentityAndConstantsBeforeTheFirstUpdate) {
    const CascadedVSMUniforms& uniforms = atlas_->lastUniforms();
    // Before any update both matrices are the identity, while the split distances, bias and filter
    // radius already hold their final values.
    EXPECT_EQ(uniforms.nearLightVP, Float4x4{1.0f});
    EXPECT_EQ(uniforms.farLightVP, Float4x4{1.0f});
    EXPECT_EQ(uniforms.nearSplitDist, 14.0f);
    EXPECT_EQ(uniforms.farSplitDist, 68.0f);
    EXPECT_EQ(uniforms.shadowBias, 0.0018f);
    EXPECT_EQ(uniforms.pcfRadiusTexels, 1.5f);
}

TEST_F(ShadowAtlasGpu, EachCascadeCentresOnItsFocusAheadOfTheCamera) {
    // The last row shows that the forward vector is used at its given length: with (0, 0, -2) the
    // near focus lies 14 units ahead, not 7, and the far focus 48, not 24.
    const struct {
        const char* name;
        Float3 sunDir;
        Float3 cameraPos;
        Float3 cameraForward;
    } rows[] = {
        {"sun straight down", {0, -1, 0}, {0, 1.6f, 0}, {0, 0, -1}},
        {"slanted sun", {0.4f, -0.8f, 0.3f}, {5, 2, -3}, glm::normalize(Float3{1, -0.2f, -1})},
        {"forward of length two", {-0.2f, -0.9f, 0.5f}, {0, 1, 0}, {0, 0, -2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CascadedVSMUniforms uniforms = atlas_->updateCascades(row.sunDir, row.cameraPos, row.cameraForward);
        EXPECT_EQ(uniforms, atlas_->lastUniforms());
        const Float3 nearFocus = row.cameraPos + 7.0f * row.cameraForward;
        const Float3 farFocus = row.cameraPos + 24.0f * row.cameraForward;
        const Float3 nearClip = project(uniforms.nearLightVP, nearFocus);
        const Float3 farClip = project(uniforms.farLightVP, farFocus);
        EXPECT_NEAR(nearClip.x, 0, 1e-4f);
        EXPECT_NEAR(nearClip.y, 0, 1e-4f);
        EXPECT_NEAR(nearClip.z, focusDepth(14), 1e-4f);
        EXPECT_NEAR(farClip.x, 0, 1e-4f);
        EXPECT_NEAR(farClip.y, 0, 1e-4f);
        EXPECT_NEAR(farClip.z, focusDepth(52), 1e-4f);
        // Exact equality holds because the same function gets the same focus and half extent; a
        // change to either constant in the atlas shows up here.
        EXPECT_EQ(uniforms.nearLightVP,
                  CascadedVirtualShadowAtlas::lightMatrix(row.sunDir, nearFocus, 14));
        EXPECT_EQ(uniforms.farLightVP, CascadedVirtualShadowAtlas::lightMatrix(row.sunDir, farFocus, 52));
        EXPECT_EQ(uniforms.nearSplitDist, 14.0f);
        EXPECT_EQ(uniforms.farSplitDist, 68.0f);
        EXPECT_EQ(uniforms.shadowBias, 0.0018f);
        EXPECT_EQ(uniforms.pcfRadiusTexels, 1.5f);
    }
}

TEST_F(ShadowAtlasGpu, SunWithoutDirectionKeepsTheLastCascades) {
    // A usable update must come first, so that the kept state differs from the initial identity
    // matrices.
    const CascadedVSMUniforms before = atlas_->updateCascades({0.3f, -1, 0.2f}, {0, 1, 0}, {0, 0, -1});
    const struct {
        const char* name;
        Float3 sunDir;
    } rows[] = {
        {"zero", {0, 0, 0}},
        {"not a number", {std::nanf(""), -1, 0}},
        {"infinite", {0, -INFINITY, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Camera position and direction differ from the first call as well, so a partial update
        // that took the camera but skipped the sun would be noticed.
        EXPECT_EQ(atlas_->updateCascades(row.sunDir, {4, 1, 0}, {1, 0, 0}), before);
        EXPECT_EQ(atlas_->lastUniforms(), before);
    }
}
