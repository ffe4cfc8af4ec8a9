// The shadow atlas's light matrix: where points land in the cascade's clip
// space, and the up vector that keeps the light frame defined.

#include <gtest/gtest.h>

#include <cmath>

#include "OrvaneNextKit/Rendering/ShadowAtlas/CascadedVirtualShadowAtlas.h"

using namespace orvane;

namespace {

// Checks the light matrix as pure maths, without a GPU device. Points at known places around a
// focus are sent through lightMatrix and project, and the results are compared with the expected
// clip position: centre, edges, near plane and far plane. The same suns serve several tests and
// include directions along y, where the choice of up vector decides whether the light frame exists
// at all.
Float3 project(const Float4x4& matrix, Float3 point) {
    const Float4 clip = matrix * Float4{point, 1};
    return Float3{clip} / clip.w;
}

void expectNear(Float3 actual, Float3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The first three suns are steep enough for the z up vector, the last two use y. The steep one has
// length of about 3, which shows that lightMatrix accepts directions that are not normalised.
const struct SunRow {
    const char* name;
    Float3 sunDir;
} kSuns[] = {
    {"straight down", {0, -1, 0}},
    {"straight up", {0, 1, 0}},
    {"steep, not normalised", {0.2f, -3.0f, 0.1f}},
    {"low morning sun", {1, -0.3f, 0.4f}},
    {"horizontal", {0, 0, -1}},
};

}  // namespace

TEST(ShadowLightMatrix, UpVectorSwitchesWhenTheLightRunsAlongY) {
    // The two slanted rows enclose the switch from both sides, between |y| of 0.947 and 0.958.
    // Straight up and straight down must agree, so the sign of y may not matter.
    const struct {
        const char* name;
        Float3 direction;
        Float3 up;
    } rows[] = {
        {"straight down", {0, -1, 0}, {0, 0, 1}},
        {"straight up", {0, 1, 0}, {0, 0, 1}},
        {"just steeper than the switch", glm::normalize(Float3{0.3f, -1, 0}), {0, 0, 1}},  // |y| ≈ 0.958
        {"just shallower than the switch", glm::normalize(Float3{0.34f, -1, 0}), {0, 1, 0}},  // |y| ≈ 0.947
        {"horizontal", {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CascadedVirtualShadowAtlas::lightUpVector(row.direction), row.up);
    }
}

TEST(ShadowLightMatrix, SunStraightDownGivesAFiniteFrameWithWorldZUp) {
    const Float3 focus{3, 0, -2};
    const float e = 14;
    const Float4x4 matrix = CascadedVirtualShadowAtlas::lightMatrix({0, -1, 0}, focus, e);
    // With y as up, a light along y would give a zero cross product, and normalising it would fill
    // the matrix with NaN.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) ASSERT_TRUE(std::isfinite(matrix[c][r])) << c << "," << r;
    }
    // With (0, 0, 1) as up, world +z is the top edge of the cascade and
    // world −x its right edge.
    expectNear(project(matrix, focus + Float3{0, 0, e}), {0, 1, (2 * e - 0.5f) / (4.5f * e - 0.5f)});
    expectNear(project(matrix, focus + Float3{-e, 0, 0}), {1, 0, (2 * e - 0.5f) / (4.5f * e - 0.5f)});
}

TEST(ShadowLightMatrix, FocusLandsInTheCentreAtItsDepth) {
    for (const SunRow& sun : kSuns) {
        // Both half extents in use by the atlas. The expected depth depends on e alone, not on the
        // sun: 0.44 for 14 and 103.5 / 233.5, about 0.443, for 52.
        for (float e : {14.0f, 52.0f}) {
            SCOPED_TRACE(std::string(sun.name) + ", half extent " + std::to_string(e));
            const Float3 focus{-4, 1.5f, 9};
            const Float4x4 matrix = CascadedVirtualShadowAtlas::lightMatrix(sun.sunDir, focus, e);
            expectNear(project(matrix, focus), {0, 0, (2 * e - 0.5f) / (4.5f * e - 0.5f)});
        }
    }
}

TEST(ShadowLightMatrix, DepthRunsFromNearToFarPlaneAlongTheLight) {
    for (const SunRow& sun : kSuns) {
        SCOPED_TRACE(sun.name);
        const Float3 focus{1, 2, 3};
        const float e = 52;
        const Float3 d = glm::normalize(sun.sunDir);
        // For e = 52 the eye is 104 units before the focus, so depth 0 lies 0.5 units from the eye
        // and depth 1 lies 234 units from it.
        const Float3 eye = focus - 2 * e * d;
        const Float4x4 matrix = CascadedVirtualShadowAtlas::lightMatrix(sun.sunDir, focus, e);
        EXPECT_NEAR(project(matrix, eye + 0.5f * d).z, 0.0f, 1e-4f);
        EXPECT_NEAR(project(matrix, eye + 4.5f * e * d).z, 1.0f, 1e-4f);
        // Across the light, the square spans ±e.
        const Float3 side = glm::normalize(glm::cross(d, std::abs(d.y) > 0.95f ? Float3{1, 0, 0} : Float3{0, 1, 0}));
        const Float3 projected = project(matrix, focus + e * side);
        // The side vector need not line up with the frame's own x axis, it may fall on y or point
        // the other way. Its length in clip space is 1 in any of these cases.
        EXPECT_NEAR(std::hypot(projected.x, projected.y), 1.0f, 1e-4f);
    }
}
