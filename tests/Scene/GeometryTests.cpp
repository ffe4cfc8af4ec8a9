/*
 * Checks the box and sphere meshes and the materials attached to them, without drawing anything.
 * Meshes pass through one shared helper for the rules common to convex shapes, and each test then
 * adds what is specific to its shape, such as the full extent of a box or the radius of a sphere.
 * The remaining tests cover how geometries share materials and how a material slot changes its
 * content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Platform/Scene/Geometry.h"
#include "Platform/Scene/Material.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

// Checks what a drawer relies on for a convex shape centred on the origin:
// matching array sizes, valid indices, unit normals pointing outwards, unit
// tangents perpendicular to the normals, outward counter-clockwise triangles,
// UVs in 0…1 and positions inside the given half extents.
void expectWellFormed(const TriangleMesh& mesh, Float3 half) {
    // The size checks are fatal because the loops below index every array with the same n. A fatal
    // failure leaves only this helper, and the calling test carries on.
    const std::size_t n = mesh.positions.size();
    ASSERT_GT(n, 0u);
    ASSERT_EQ(mesh.normals.size(), n);
    ASSERT_EQ(mesh.tangents.size(), n);
    ASSERT_EQ(mesh.uvs.size(), n);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (std::size_t i = 0; i < n; ++i) {
        const Float3 p = mesh.positions[i];
        const Float3 nn = mesh.normals[i];
        const Float3 t(mesh.tangents[i]);
        EXPECT_NEAR(glm::length(nn), 1, 1e-5f);
        EXPECT_NEAR(glm::length(t), 1, 1e-5f);
        EXPECT_NEAR(glm::dot(nn, t), 0, 1e-5f);
        // For a convex shape around the origin, an outward normal never points against the
        // position of its vertex. The small negative allowance absorbs float error.
        EXPECT_GE(glm::dot(nn, p), -1e-6f);
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(p[k]), half[k] + 1e-5f);
        EXPECT_GE(mesh.uvs[i].x, 0);
        EXPECT_LE(mesh.uvs[i].x, 1);
        EXPECT_GE(mesh.uvs[i].y, 0);
        EXPECT_LE(mesh.uvs[i].y, 1);
    }
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        // Indices are checked before they are used to read positions, so a bad mesh fails the test
        // instead of reading out of bounds.
        ASSERT_LT(mesh.indices[i], n);
        ASSERT_LT(mesh.indices[i + 1], n);
        ASSERT_LT(mesh.indices[i + 2], n);
        const Float3 a = mesh.positions[mesh.indices[i]];
        const Float3 b = mesh.positions[mesh.indices[i + 1]];
        const Float3 c = mesh.positions[mesh.indices[i + 2]];
        // The cross product points to the side from which the corners run counter-clockwise. For
        // (-1,-1,1), (1,-1,1), (1,1,1) it is (0,0,4), and its dot product with the centroid is 4,
        // so the triangle faces outwards. Swapping two corners gives -4. A zero length means the
        // corners lie on one line.
        const Float3 area = glm::cross(b - a, c - a);
        EXPECT_GT(glm::length(area), 0) << "degenerate triangle " << i / 3;
        EXPECT_GT(glm::dot(area, (a + b + c) / 3.0f), 0) << "inward triangle " << i / 3;
    }
}

}  // namespace

TEST(BoxGeometry, MeshesAreWellFormedWithAndWithoutChamfer) {
    struct Row {
        const char* name;
        float w, h, l, r;
    };
    // In the third row the shortest side is 0.1, leaving room for a chamfer of at most 0.05, yet
    // 0.5 is asked for. The mesh must still be well formed and keep its full size.
    const Row rows[] = {
        {"ground slab", 14, 0.16f, 14, 0.04f},
        {"sharp cube", 1, 1, 1, 0},
        {"chamfer larger than half a side", 0.2f, 0.1f, 0.3f, 0.5f},
        {"bed frame", 0.08f, 1.56f, 1.72f, 0.02f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BoxGeometry box(row.w, row.h, row.l, row.r);
        const TriangleMesh mesh = box.makeMesh();
        expectWellFormed(mesh, {row.w / 2, row.h / 2, row.l / 2});
        // The extreme points reach every face.
        Float3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        // The helper only proves that no vertex lies outside the box. Measuring the span also
        // catches a mesh that is too small.
        for (const auto& p : mesh.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR(hi.x - lo.x, row.w, 1e-5f);
        EXPECT_NEAR(hi.y - lo.y, row.h, 1e-5f);
        EXPECT_NEAR(hi.z - lo.z, row.l, 1e-5f);
    }
}

TEST(BoxGeometry, FrontFaceMapsTheImageUprightAndTheRevisionTracksResizing) {
    BoxGeometry box(2, 2, 2, 0);
    const TriangleMesh mesh = box.makeMesh();
    // Top-left of the front face (seen from +z) is uv (0, 0).
    bool found = false;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        // Exact comparison works because a side of 2 without chamfer puts the corners at exactly
        // -1 and 1.
        if (mesh.normals[i] == Float3{0, 0, 1} && mesh.positions[i] == Float3{-1, 1, 1}) {
            EXPECT_EQ(mesh.uvs[i], (Float2{0, 0}));
            found = true;
        }
    }
    // Without this the test would pass even if no vertex matched and no UV was compared.
    EXPECT_TRUE(found);
    const auto before = box.revision();
    box.setSize(1, 1, 1, 0.1f);
    EXPECT_NE(box.revision(), before);
}

TEST(SphereGeometry, MeshIsWellFormedAndOnTheRadius) {
    SphereGeometry sphere(0.87f);
    const TriangleMesh mesh = sphere.makeMesh();
    expectWellFormed(mesh, {0.87f, 0.87f, 0.87f});
    // The helper's box-shaped limit would accept points off the sphere, so the distance from the
    // centre is checked as well.
    for (const auto& p : mesh.positions) EXPECT_NEAR(glm::length(p), 0.87f, 1e-5f);
}

TEST(Geometry, MaterialsAreSharedAndReplaceable) {
    auto sphere = std::make_shared<SphereGeometry>(1.0f);
    EXPECT_EQ(sphere->firstMaterial(), nullptr);
    auto pbr = makeMaterial(LightingModel::physicallyBased);
    auto phong = makeMaterial(LightingModel::phong);
    sphere->setMaterials({pbr, phong});
    // The change is made through the original pointer after attaching and read back through the
    // geometry, which shows that both refer to one material.
    pbr->roughness.setNumber(0.95f);
    EXPECT_EQ(*sphere->firstMaterial()->roughness.number(), 0.95f);
    sphere->setMaterials({phong});
    EXPECT_EQ(sphere->firstMaterial(), phong);
}

TEST(Material, SlotsHoldOneKindOfContentAtATime) {
    Material m;
    EXPECT_EQ(m.lightingModel, LightingModel::blinn);
    EXPECT_TRUE(m.normal.isEmpty());
    ASSERT_NE(m.diffuse.color(), nullptr);
    // Setting a number replaces the default colour, so the colour accessor must then return null.
    m.diffuse.setNumber(0.3f);
    EXPECT_EQ(m.diffuse.color(), nullptr);
    ASSERT_NE(m.diffuse.number(), nullptr);
    auto image = std::make_shared<const RgbaImage>(*RgbaImage::make(1, 1, {1, 2, 3, 255}));
    m.diffuse.setImage(image);
    ASSERT_NE(m.diffuse.image(), nullptr);
    // Comparing addresses shows that the slot shares the image instead of holding a copy of the
    // pixels.
    EXPECT_EQ(m.diffuse.image()->get(), image.get());
    m.diffuse.clear();
    EXPECT_TRUE(m.diffuse.isEmpty());
}
