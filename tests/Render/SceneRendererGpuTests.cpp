// The renderer on a real GL context (Mesa llvmpipe on build machines).
// Checks are on pixel regions and relations, not exact goldens.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <functional>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "Platform/Render/SceneRenderer.h"
#include "tests/Render/HeadlessGlTest.h"
#include "tests/Render/RenderTestScenes.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::platform::testing;

namespace {

// Gives each test a renderer of its own on the suite's shared GL context, so that counts such as
// shadowPassCount() and targetSetsMade() start from zero.
class SceneRendererGpu : public orvane::testing::HeadlessGlTest {
protected:
    void SetUp() override {
        HeadlessGlTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check a
        // renderer would be built with no current context.
        if (HasFatalFailure()) return;
        renderer_ = std::make_unique<SceneRenderer>();
    }
    // Drops the renderer after each test, while the context its GL objects belong to still exists;
    // that context ends with the suite.
    void TearDown() override { renderer_.reset(); }

    // Renders one frame and reads it back. A failed render is reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value. At the default 96 by 64 the middle is at
    // (48, 32), which is where the patches in the tests below are centred.
    RgbaImage draw(const Scene& scene, int width = 96, int height = 64, int samples = 4) {
        FrameOptions options;
        options.width = width;
        options.height = height;
        options.samples = samples;
        EXPECT_TRUE(renderer_->render(scene, options));
        return renderer_->readPixels();
    }

    std::unique_ptr<SceneRenderer> renderer_;
};


int srgbByte(float linear) {
    linear = std::clamp(linear, 0.0f, 1.0f);
    const float s = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(s * 255));
}

// A wall facing +z filling the view, seen head-on from z = 4.
void addWall(Scene& scene, Float4 color, LightingModel model = LightingModel::physicallyBased) {
    // The slab is 0.2 thick and centred at z = -0.1, so its front face lies exactly at z = 0. It
    // is added before the camera because some tests fetch it as the root's first child.
    addBox(scene, {20, 20, 0.2f}, {0, 0, -0.1f}, color, model);
    addCamera(scene, {0, 0, 4}, {0, 0, 0});
}

}  // namespace

TEST_F(SceneRendererGpu, BackgroundFillsAnEmptyFrame) {
    struct Row {
        const char* name;
        Float4 sceneBackground, viewBackground;
        Rgb expected;
    };
    // Background colours reach the frame without any curve applied: 0.34 * 255 = 86.7 gives 87. In
    // the first row the opaque scene colour must hide the view's red; in the second an alpha of 0
    // must let the view's colour through. Neither scene has a camera, so the background may not
    // depend on one.
    const Row rows[] = {
        {"scene background", {0.2f, 0.34f, 0.5f, 1}, {1, 0, 0, 1}, {51, 87, 128}},
        {"translucent scene background over the view's", {1, 1, 1, 0}, {0.14f, 0.24f, 0.36f, 1}, {36, 61, 92}},
    };
    for (const Row& row : rows) {
        Scene scene;
        scene.backgroundColor = row.sceneBackground;
        FrameOptions options;
        options.width = 32;
        options.height = 16;
        options.viewBackground = row.viewBackground;
        ASSERT_TRUE(renderer_->render(scene, options)) << row.name;
        const RgbaImage image = renderer_->readPixels();
        ASSERT_EQ(image.width, 32);
        ASSERT_EQ(image.height, 16);
        // Two opposite corners show that the whole frame was filled; one step of difference is
        // left for rounding.
        EXPECT_LE(colorDistance(pixelAt(image, 0, 0), row.expected), 1) << row.name;
        EXPECT_LE(colorDistance(pixelAt(image, 31, 15), row.expected), 1) << row.name;
    }
}

// Intensity 1000 of white light lights a white matte surface facing it to
// full white; the scale is linear in intensity.
TEST_F(SceneRendererGpu, LightIntensitiesFollowOneLinearScale) {
    struct Row {
        const char* name;
        LightType type;
        float intensity;
        float expectedLinear;
    };
    // The expected level is the intensity divided by 1000. The omni row also fixes that a light 6
    // units away is not weakened by distance: 300 still gives 0.3.
    const Row rows[] = {
        {"sun at 1000", LightType::directional, 1000, 1.0f},
        {"sun at 500", LightType::directional, 500, 0.5f},
        {"sun at 180", LightType::directional, 180, 0.18f},
        {"ambient at 185", LightType::ambient, 185, 0.185f},
        {"omni at 300 in front", LightType::omni, 300, 0.3f},
    };
    for (const Row& row : rows) {
        Scene scene;
        addWall(scene, {1, 1, 1, 1});
        // At z = 6 the light stands behind the camera and straight in front of the wall. A
        // directional light looks from there at the origin, so it meets the wall head-on.
        addLight(scene, row.type, row.intensity, {0, 0, 6});
        const RgbaImage image = draw(scene);
        // Only the middle is measured, because the omni light's angle grows away from it. Four
        // pixels out is about 0.23 units on the wall, a tilt of some 2 degrees from 6 units away,
        // which hardly dims it.
        const Rgb centre = meanOf(image, 44, 28, 8, 8);
        // Fresnel takes a few percent from the diffuse share.
        EXPECT_NEAR(centre.g, srgbByte(row.expectedLinear), 10) << row.name;
        EXPECT_EQ(centre.r, centre.g) << row.name;
    }
}

TEST_F(SceneRendererGpu, UnlitSceneIsDarkAndEmissionGlows) {
    Scene scene;
    addWall(scene, {1, 1, 1, 1});
    // With no light added the wall must come out black, so the renderer may not supply a light of
    // its own.
    Rgb dark = meanOf(draw(scene), 40, 24, 16, 16);
    EXPECT_LE(dark.luma(), 2);

    auto wall = scene.rootNode()->childNodes().front();
    auto& material = *wall->geometry->firstMaterial();
    material.emission.setColor({0, 1, 0, 1});
    // Emission is scaled in linear light: half of full green reads as 188 after encoding. Red
    // staying near 0 shows that the white diffuse colour still adds nothing.
    material.emission.intensity = 0.5f;
    const Rgb glowing = meanOf(draw(scene), 40, 24, 16, 16);
    EXPECT_NEAR(glowing.g, srgbByte(0.5f), 3);
    EXPECT_LE(glowing.r, 2);
}

TEST_F(SceneRendererGpu, MultiplyColourScalesTheLitResult) {
    Scene scene;
    addWall(scene, {1, 1, 1, 1});
    // Ambient light at 1000 brings the white wall to full white, so what remains in each channel
    // is the multiply colour itself.
    addLight(scene, LightType::ambient, 1000, {0, 0, 0});
    auto& material = *scene.rootNode()->childNodes().front()->geometry->firstMaterial();
    material.multiply.setColor({1, 0.5f, 0, 1});
    const Rgb c = meanOf(draw(scene), 40, 24, 16, 16);
    EXPECT_GE(c.r, 240);
    EXPECT_NEAR(c.g, 128, 12);  // sRGB 0.5 stays 0.5 through linear and back
    EXPECT_LE(c.b, 2);
}

TEST_F(SceneRendererGpu, DirectionalShadowDarkensTheGroundUnderAnOccluder) {
    // Builds the same scene twice, differing only in castsShadow, so any difference between the
    // pictures comes from the shadow. The ground's top is at y = 0 and the box floats from y = 1
    // to 2. The light is almost overhead, so the shadow falls right beneath the box.
    auto makeScene = [](bool castsShadow) {
        auto scene = std::make_unique<Scene>();
        addBox(*scene, {10, 0.1f, 10}, {0, -0.05f, 0}, {0.8f, 0.8f, 0.8f, 1});
        addBox(*scene, {1, 1, 1}, {0, 1.5f, 0}, {0.8f, 0.8f, 0.8f, 1});
        addCamera(*scene, {0, 8, 6}, {0, 0, 0}, 40);
        addLight(*scene, LightType::directional, 1000, {0.2f, 10, 0.2f}, castsShadow);
        addLight(*scene, LightType::ambient, 200, {0, 0, 0});
        return scene;
    };
    // Where the ground point under the box lands in the frame.
    const int w = 128, h = 96;
    // Repeats the camera set up in makeScene: eye, target and the 40 degree view must change
    // together there and here, or the patches land on the wrong ground. The near and far distances
    // do not affect x and y.
    const Float4x4 view = glm::lookAt(Float3(0, 8, 6), Float3(0, 0, 0), Float3(0, 1, 0));
    const Float4x4 projection = glm::perspective(glm::radians(40.0f), float(w) / float(h), 0.1f, 100.0f);
    const Float3 under = glm::project(Float3(0, 0, 0), view, projection, Float4(0, 0, w, h));
    const Float3 away = glm::project(Float3(3, 0, 2), view, projection, Float4(0, 0, w, h));
    // glm::project counts y from the bottom while image rows run from the top, so y is flipped: 48
    // becomes 95 - 48 = 47. The origin stays visible past the box, as the line of sight passes y =
    // 1 at z = 0.75, beyond the box's half depth of 0.5.
    const int ux = static_cast<int>(under.x), uy = h - 1 - static_cast<int>(under.y);
    const int ax = static_cast<int>(away.x), ay = h - 1 - static_cast<int>(away.y);

    const RgbaImage lit = draw(*makeScene(false), w, h);
    const RgbaImage shadowed = draw(*makeScene(true), w, h);
    const Rgb underLit = meanOf(lit, ux - 2, uy - 2, 5, 5);
    const Rgb underShadowed = meanOf(shadowed, ux - 2, uy - 2, 5, 5);
    // The ambient light of 200 still reaches the shadowed ground, so the test asks for a clear
    // drop instead of black.
    EXPECT_LT(underShadowed.luma(), underLit.luma() * 2 / 3) << "no shadow under the box";
    EXPECT_LE(colorDistance(meanOf(lit, ax - 2, ay - 2, 5, 5), meanOf(shadowed, ax - 2, ay - 2, 5, 5)), 3)
        << "shadow where nothing occludes";
}

TEST_F(SceneRendererGpu, TranslucentSurfacesBlendBackToFrontWhateverTheirOrder) {
    for (const bool nearFirst : {true, false}) {
        Scene scene;
        scene.backgroundColor = {0, 0, 0, 1};
        addCamera(scene, {0, 0, 5}, {0, 0, 0});
        // Panes use the constant model so that no light is needed and their colours arrive
        // unchanged.
        auto addPane = [&](Float4 color, float z) {
            addBox(scene, {4, 4, 0.01f}, {0, 0, z}, color, LightingModel::constant);
        };
        if (nearFirst) {
            addPane({0, 1, 0, 0.5f}, 0.5f);
            addPane({1, 0, 0, 0.5f}, -0.5f);
        } else {
            addPane({1, 0, 0, 0.5f}, -0.5f);
            addPane({0, 1, 0, 0.5f}, 0.5f);
        }
        // Drawn in the wrong order the two levels would swap, with red at 128 and green at 64. The
        // numbers also fix that blending works on encoded values: in linear light half green would
        // read 188.
        const Rgb c = meanOf(draw(scene), 44, 28, 8, 8);
        // Green over (red over black): green 0.5, red 0.25 of full.
        EXPECT_NEAR(c.g, 128, 8) << (nearFirst ? "near added first" : "far added first");
        EXPECT_NEAR(c.r, 64, 8) << (nearFirst ? "near added first" : "far added first");
    }
}

TEST_F(SceneRendererGpu, OpaqueSurfacesShowThroughTranslucentOnes) {
    Scene scene;
    addCamera(scene, {0, 0, 5}, {0, 0, 0});
    // The translucent pane is both nearer and added first. If it were drawn first and wrote depth,
    // the blue box behind would be lost. Half white over full blue leaves blue at 255 and puts red
    // at 128.
    addBox(scene, {4, 4, 0.01f}, {0, 0, 1}, {1, 1, 1, 0.5f}, LightingModel::constant);
    addBox(scene, {4, 4, 0.01f}, {0, 0, -1}, {0, 0, 1, 1}, LightingModel::constant);
    const Rgb c = meanOf(draw(scene), 44, 28, 8, 8);
    EXPECT_NEAR(c.b, 255, 3);
    EXPECT_NEAR(c.r, 128, 8);
}

TEST_F(SceneRendererGpu, SurfaceSnippetsRunAndBrokenOnesAreLeftOut) {
    struct Row {
        const char* name;
        const char* snippet;
        Rgb expected;
        std::size_t failures;
    };
    // The plain slab reads 0.5 * 255 = 128. A snippet that does not compile must leave that look
    // and count one failure. Writing to the read-only members does compile, so it counts none, but
    // it must not change the picture.
    const Row rows[] = {
        {"no snippet", "", {128, 128, 128}, 0},
        {"diffuse to red", "ovSurface.diffuse = vec4(1.0, 0.0, 0.0, 1.0);", {255, 0, 0}, 0},
        {"reads the world position",
         "vec3 p = (ovModelTransform * vec4(ovSurface.positionModel, 1.0)).xyz;\n"
         "ovSurface.diffuse.rgb = vec3(p.z > 0.05 ? 1.0 : 0.0);",
         {255, 255, 255}, 0},
        {"does not compile", "this is not a shader;", {128, 128, 128}, 1},
        {"writes to read-only members", "ovSurface.positionView = vec3(0.0); ovSurface.uv = vec2(3.0);",
         {128, 128, 128}, 0},
    };
    for (const Row& row : rows) {
        // A new renderer for each row, so that failures recorded in an earlier row are not counted
        // again.
        renderer_ = std::make_unique<SceneRenderer>();
        Scene scene;
        // A slab whose front face sits at z = 0.1, in front of the snippet's 0.05 test.
        addBox(scene, {20, 20, 0.2f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, LightingModel::constant);
        addCamera(scene, {0, 0, 4}, {0, 0, 0});
        auto& material = *scene.rootNode()->childNodes().front()->geometry->firstMaterial();
        if (*row.snippet != '\0') material.shaderModifiers[ShaderEntryPoint::surface] = row.snippet;
        const Rgb c = meanOf(draw(scene), 40, 24, 16, 16);
        EXPECT_LE(colorDistance(c, row.expected), 3) << row.name;
        EXPECT_EQ(renderer_->snippetFailures().size(), row.failures) << row.name;
        // A second frame does not try the broken snippet again.
        draw(scene);
        EXPECT_EQ(renderer_->snippetFailures().size(), row.failures) << row.name;
    }
}

// Smoothed as four samples would smooth them (on a CPU rasteriser the edge
// pass stands in for them): an edge pixel is white in quarters.
TEST_F(SceneRendererGpu, MultisamplingSmoothsEdges) {
    struct Row {
        int samples;
        bool expectIntermediate;
    };
    for (const Row& row : {Row{1, false}, Row{4, true}}) {
        Scene scene;
        auto box = addBox(scene, {2, 2, 0.1f}, {0, 0, 0}, {1, 1, 1, 1}, LightingModel::constant);
        // Turned by 0.4 radians, about 23 degrees, so the edges cut pixels at many different
        // coverages. Edges along the axes could fall between pixels and leave nothing to smooth.
        box->eulerAngles = {0, 0, 0.4f};
        addCamera(scene, {0, 0, 5}, {0, 0, 0});
        const RgbaImage image = draw(scene, 96, 64, row.samples);
        int intermediate = 0, offQuarters = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 96; ++x) {
                const int g = pixelAt(image, x, y).g;
                // Close to black or white counts as fully outside or inside the box; what remains
                // are edge pixels.
                if (g <= 20 || g >= 235) continue;
                ++intermediate;
                // With four samples an edge pixel is 64, 128 or 191, which gives 1.00, 2.01 and
                // 3.00 quarters. The allowed 0.1 of a quarter is about 6 steps of the byte.
                const float quarters = static_cast<float>(g) / 255.0f * 4.0f;
                if (std::abs(quarters - std::round(quarters)) > 0.1f) ++offQuarters;
            }
        }
        EXPECT_EQ(intermediate > 10, row.expectIntermediate) << row.samples << " samples: " << intermediate;
        EXPECT_EQ(offQuarters, 0) << row.samples << " samples";
    }
}

TEST_F(SceneRendererGpu, TexturesAreMipmappedSoDistantDetailAverages) {
    // One-texel checks: without mipmaps a small box shows a noisy mix of
    // black and white; with them it is an even grey. Odd sizes end their
    // chain on levels that do not halve evenly, and a level left out would
    // make the texture incomplete (drawn black).
    struct Row {
        const char* name;
        int width, height;
    };
    // The chain goes on until both sides reach 1: 255 goes 127, 63, 31, 15, 7, 3, 1, while 37 goes
    // 18, 9, 4, 2, 1 and then stays at 1 for the last levels.
    for (const Row row : {Row{"power of two", 256, 256}, Row{"odd, unequal sizes", 255, 37}}) {
        SCOPED_TRACE(row.name);
        auto checker = std::make_shared<RgbaImage>();
        checker->width = row.width;
        checker->height = row.height;
        checker->rgba.resize(static_cast<std::size_t>(row.width * row.height * 4));
        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < row.width; ++x) {
                const std::uint8_t v = ((x + y) % 2) != 0 ? 255 : 0;
                const std::size_t i = static_cast<std::size_t>((y * row.width + x) * 4);
                checker->rgba[i] = checker->rgba[i + 1] = checker->rgba[i + 2] = v;
                checker->rgba[i + 3] = 255;
            }
        }
        Scene scene;
        auto box = addBox(scene, {1, 1, 0.1f}, {0, 0, 0}, {1, 1, 1, 1}, LightingModel::constant);
        box->geometry->firstMaterial()->diffuse.setImage(checker);
        addCamera(scene, {0, 0, 8}, {0, 0, 0}, 40);
        // One sample per pixel, so that any averaging seen comes from the mipmaps and not from
        // multisampling.
        const RgbaImage image = draw(scene, 96, 64, 1);
        // The box covers about 17 pixels in the middle.
        int lo = 255, hi = 0;
        for (int y = 28; y < 36; ++y) {
            for (int x = 44; x < 52; ++x) {
                lo = std::min(lo, pixelAt(image, x, y).g);
                hi = std::max(hi, pixelAt(image, x, y).g);
            }
        }
        // The bounds admit a grey averaged on encoded values, about 128, as well as one averaged
        // in linear light, 188. The lower bound also rules out the black of an incomplete texture.
        EXPECT_GT(lo, 60);
        EXPECT_LT(hi, 220);
        EXPECT_LT(hi - lo, 60);
    }
}

TEST_F(SceneRendererGpu, ChangesShowInTheNextFrame) {
    // One scene and one renderer serve all the frames here, so data kept from an earlier frame
    // would show up as a stale picture.
    Scene scene;
    auto box = addBox(scene, {1, 1, 0.1f}, {0, 0, 0}, {1, 0, 0, 1}, LightingModel::constant);
    addCamera(scene, {0, 0, 5}, {0, 0, 0});
    EXPECT_GE(meanOf(draw(scene), 46, 30, 4, 4).r, 250);

    box->geometry->firstMaterial()->diffuse.setColor({0, 0, 1, 1});
    EXPECT_GE(meanOf(draw(scene), 46, 30, 4, 4).b, 250);

    // A geometry whose size changes is uploaded again.
    std::static_pointer_cast<BoxGeometry>(box->geometry)->setSize(0.1f, 0.1f, 0.1f, 0);
    // The box one unit wide spans roughly columns 41 to 54, and at 0.1 it is a pixel or two in the
    // middle. Blue left in column 41 would mean that the old mesh was still drawn.
    EXPECT_LE(meanOf(draw(scene), 40, 30, 2, 2).b, 5);

    box->isHidden = true;
    // Grown to cover the middle while hidden, so the patch would turn blue if the new size brought
    // the box back.
    std::static_pointer_cast<BoxGeometry>(box->geometry)->setSize(2, 2, 0.1f, 0);
    EXPECT_LE(meanOf(draw(scene), 46, 30, 4, 4).b, 5);
}

TEST_F(SceneRendererGpu, BlurredFrameIsAQuarterSizeAndSoft) {
    Scene scene;
    scene.backgroundColor = {0, 0, 0, 1};
    // White covers the left half of the frame.
    addBox(scene, {10, 10, 0.1f}, {-5, 0, 0}, {1, 1, 1, 1}, LightingModel::constant);
    addCamera(scene, {0, 0, 5}, {0, 0, 0});
    draw(scene, 128, 64);
    // The blur is made from the frame just drawn, so draw() has to come first. A quarter of 128 by
    // 64 is 32 by 16.
    const SceneBlur* blur = renderer_->blurredFrame();
    ASSERT_NE(blur, nullptr);
    ASSERT_EQ(blur->width(), 32);
    ASSERT_EQ(blur->height(), 16);
    std::vector<std::uint8_t> pixels(32 * 16 * 4);
    glBindTexture(GL_TEXTURE_2D, blur->texture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Red byte of a texel in row 8, halfway down, at four bytes a texel: x = 1 is at (8 * 32 + 1)
    // * 4 = 1028.
    auto at = [&](int x) { return pixels[static_cast<std::size_t>((8 * 32 + x) * 4)]; };
    EXPECT_GE(at(1), 240);
    EXPECT_LE(at(30), 15);
    // Near the edge the blur mixes both sides over several texels.
    int mixed = 0;
    // The white edge sits at pixel 64 of 128, between texels 15 and 16, so shrinking alone would
    // leave no mixed texel. Three or more can only come from the blur.
    for (int x = 0; x < 32; ++x) mixed += (at(x) > 30 && at(x) < 225) ? 1 : 0;
    EXPECT_GE(mixed, 3);
    // Asked twice in one frame, the blur runs once and gives the same texture.
    EXPECT_EQ(renderer_->blurredFrame(), blur);
}

// A view alternates between its lowered moving picture and the full one at
// rest: each size keeps its own targets and blur (nothing is reallocated at
// a switch), and every read-back, blit and blur takes the size of the frame
// just drawn.
TEST_F(SceneRendererGpu, AlternatingSizesKeepTheirOwnTargetsAndReadBackAtTheirOwnSize) {
    Scene scene;
    addBox(scene, {1, 1, 0.1f}, {0, 0, 0}, {1, 0, 0, 1}, LightingModel::constant);
    addCamera(scene, {0, 0, 5}, {0, 0, 0});
    struct Size {
        const char* name;
        int width, height, samples;
    };
    const Size full{"full", 96, 64, 4}, lowered{"lowered", 48, 32, 1}, other{"a third size", 80, 60, 4};
    struct Step {
        Size size;
        std::uint64_t setsMade;  // after the frame
    };
    // The counts show that two sets are kept. The third size takes the place of the full one,
    // which was used less recently than the lowered one. So the lowered frame after it makes
    // nothing new, and the full size then has to be made again as the fourth set.
    const Step steps[] = {{full, 1}, {lowered, 2}, {full, 2}, {lowered, 2}, {other, 3}, {lowered, 3}, {full, 4}};
    for (const Step& step : steps) {
        const Size& size = step.size;
        SCOPED_TRACE(size.name);
        const RgbaImage image = draw(scene, size.width, size.height, size.samples);
        ASSERT_EQ(image.width, size.width);
        ASSERT_EQ(image.height, size.height);
        ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(size.width * size.height * 4));
        EXPECT_GE(meanOf(image, size.width / 2 - 1, size.height / 2 - 1, 2, 2).r, 250);
        EXPECT_EQ(renderer_->samples(), size.samples);
        EXPECT_EQ(renderer_->targetSetsMade(), step.setsMade);
        const SceneBlur* blur = renderer_->blurredFrame();
        ASSERT_NE(blur, nullptr);
        EXPECT_EQ(blur->width(), size.width / 4);
        EXPECT_EQ(blur->height(), size.height / 4);
    }
}

TEST_F(SceneRendererGpu, ShadowMapIsRedrawnOnlyWhenACasterOrTheLightMoves) {
    Scene scene;
    addBox(scene, {10, 0.1f, 10}, {0, -0.05f, 0}, {0.8f, 0.8f, 0.8f, 1});
    auto box = addBox(scene, {1, 1, 1}, {0, 1.5f, 0}, {0.8f, 0.8f, 0.8f, 1});
    addCamera(scene, {0, 8, 6}, {0, 0, 0}, 40);
    auto sun = addLight(scene, LightType::directional, 1000, {0.2f, 10, 0.2f}, true);
    struct Row {
        const char* name;
        std::function<void()> change;
        std::uint64_t passes;
    };
    // The passes are running totals over one scene and one renderer, so the rows depend on their
    // order: a count equal to the one before means that the map was reused. A colour change leaves
    // it alone, as a shadow depends on shape and place. Hiding a caster costs a pass, since its
    // old shadow has to go.
    const Row rows[] = {
        {"first frame", [] {}, 1},
        {"nothing changed", [] {}, 1},
        {"material colour changed", [&] { box->geometry->firstMaterial()->diffuse.setColor({1, 0, 0, 1}); }, 1},
        {"caster moved", [&] { box->position.x = 0.5f; }, 2},
        {"caster resized", [&] { std::static_pointer_cast<BoxGeometry>(box->geometry)->setSize(2, 1, 1, 0); }, 3},
        {"caster hidden", [&] { box->isHidden = true; }, 4},
        {"light turned", [&] { sun->position = {3, 10, 0}, sun->look({0, 0, 0}); }, 5},
    };
    for (const Row& row : rows) {
        row.change();
        // A small frame will do, because only the count of passes is checked and not the picture.
        draw(scene, 32, 24);
        EXPECT_EQ(renderer_->shadowPassCount(), row.passes) << row.name;
    }
}

TEST_F(SceneRendererGpu, ACasterMovingOverStillOnesShadowsAsIfTheMapWereDrawnWhole) {
    // A cloud-like box drifting over a still one: the still casters are kept
    // in a map of their own and the moving one drawn over a copy of it. The
    // picture must be the one a renderer drawing the whole map would give.
    Scene scene;
    addBox(scene, {10, 0.1f, 10}, {0, -0.05f, 0}, {0.8f, 0.8f, 0.8f, 1});
    addBox(scene, {1, 1, 1}, {-1, 0.5f, 0}, {0.7f, 0.6f, 0.5f, 1});
    auto drifting = addBox(scene, {1.2f, 0.3f, 0.8f}, {-1.5f, 2.5f, 0}, {0.9f, 0.9f, 0.9f, 1});
    addCamera(scene, {0, 8, 6}, {0, 0, 0}, 40);
    addLight(scene, LightType::directional, 1000, {2, 10, 1}, true);
    addLight(scene, LightType::ambient, 200, {0, 0, 0});
    const int w = 128, h = 96;
    // The first frame only fills the renderer's caches; comparing starts once the box has moved.
    draw(scene, w, h);
    for (int step = 1; step <= 4; ++step) {
        // Four steps of 0.4 carry the box from x = -1.5 to 0.1, across the still one at x = -1.
        drifting->position.x += 0.4f;
        const RgbaImage cached = draw(scene, w, h);
        // A renderer made for this step has no map from earlier frames to build on. Its sample
        // count stays at the FrameOptions default while draw() asks for 4, and the exact
        // comparison below needs both to give the same picture.
        SceneRenderer whole;
        FrameOptions options;
        options.width = w;
        options.height = h;
        ASSERT_TRUE(whole.render(scene, options));
        const RgbaImage reference = whole.readPixels();
        int most = 0;
        for (std::size_t i = 0; i < cached.rgba.size(); ++i) {
            // The bytes are widened to int before subtracting, so the difference can go below zero
            // and abs gives its true size.
            most = std::max(most, std::abs(cached.rgba[i] - reference.rgba[i]));
        }
        // No tolerance is needed, as both pictures come from the same context and the same scene;
        // a single differing byte means the copied map is not equal to a whole one.
        EXPECT_EQ(most, 0) << "step " << step;
    }
    // One pass for the first frame and one for each of the four steps. The reference renderers
    // keep counts of their own.
    EXPECT_EQ(renderer_->shadowPassCount(), 5u) << "one map a frame while the caster moves";
}
