// Which edges of a mesh the edge pass draws: outlines and shading folds
// always, smoothly shaded edges only as silhouette candidates, never the
// diagonal of a flat face.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Platform/Render/FeatureEdges.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

// An axis-aligned unit cube of 12 triangles, each face with vertices of its
// own (normals split at every edge), wound counter-clockwise from outside.
TriangleMesh cube() {
    TriangleMesh mesh;
    const Float3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Float3& n : normals) {
        // Two directions across the face, so that u × v = n.
        const Float3 u =
            std::abs(n.x) > 0 ? Float3(0, n.x, 0) : (std::abs(n.y) > 0 ? Float3(0, 0, n.y) : Float3(n.z, 0, 0));
        const Float3 v = glm::cross(n, u);
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (const Float2 c : {Float2(-1, -1), Float2(1, -1), Float2(1, 1), Float2(-1, 1)}) {
            mesh.positions.push_back(0.5f * (n + c.x * u + c.y * v));
            mesh.normals.push_back(n);
        }
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

// A flat quad of two triangles on z = 0, facing +z.
TriangleMesh quad() {
    TriangleMesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.normals.assign(4, Float3(0, 0, 1));
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// A strip bent by 10 degrees along x = 1, shaded smoothly (the two faces
// share the vertices of the fold, with one averaged normal) or with a
// normal of each face's own there.
TriangleMesh bentStrip(bool splitNormals) {
    const float a = glm::radians(10.0f);
    const Float3 fold0(1, 0, 0), fold1(1, 1, 0);
    const Float3 far0(1 + std::cos(a), 0, std::sin(a)), far1(1 + std::cos(a), 1, std::sin(a));
    const Float3 nFlat(0, 0, 1), nBent(-std::sin(a), 0, std::cos(a));
    TriangleMesh mesh;
    if (splitNormals) {
        mesh.positions = {{0, 0, 0}, fold0, fold1, {0, 1, 0}, fold0, far0, far1, fold1};
        mesh.normals = {nFlat, nFlat, nFlat, nFlat, nBent, nBent, nBent, nBent};
        mesh.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    } else {
        const Float3 nFold = glm::normalize(nFlat + nBent);
        mesh.positions = {{0, 0, 0}, fold0, fold1, {0, 1, 0}, far0, far1};
        mesh.normals = {nFlat, nFold, nFold, nFlat, nBent, nBent};
        mesh.indices = {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
    }
    return mesh;
}

bool hasEdge(const std::vector<FeatureEdge>& edges, Float3 a, Float3 b, bool always) {
    return std::any_of(edges.begin(), edges.end(), [&](const FeatureEdge& e) {
        const bool ends = (glm::distance(e.from, a) < 1e-5f && glm::distance(e.to, b) < 1e-5f) ||
                          (glm::distance(e.from, b) < 1e-5f && glm::distance(e.to, a) < 1e-5f);
        return ends && e.always == always;
    });
}

}  // namespace

TEST(FeatureEdges, ACubeHasItsTwelveFoldsAndNoFaceDiagonal) {
    const std::vector<FeatureEdge> edges = featureEdges(cube());
    ASSERT_EQ(edges.size(), 12u);
    for (const FeatureEdge& e : edges) {
        EXPECT_TRUE(e.always);
        // An edge of the cube runs along one axis, and its faces are at a right angle.
        EXPECT_NEAR(glm::distance(e.from, e.to), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(e.normalA, e.normalB), 0.0f, 1e-5f);
    }
}

TEST(FeatureEdges, AFlatQuadHasItsOutlineOnly) {
    const std::vector<FeatureEdge> edges = featureEdges(quad());
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_FALSE(hasEdge(edges, {0, 0, 0}, {1, 1, 0}, true));
    EXPECT_FALSE(hasEdge(edges, {0, 0, 0}, {1, 1, 0}, false));
    for (const FeatureEdge& e : edges) {
        EXPECT_TRUE(e.always);
        EXPECT_EQ(e.normalA, e.normalB);
        EXPECT_NEAR(e.normalA.z, 1.0f, 1e-6f);
    }
}

TEST(FeatureEdges, AFoldShowsAlwaysOnlyWhereItsShadingParts) {
    struct Row {
        const char* name;
        bool splitNormals;
        bool foldAlways;
    };
    const Row rows[] = {
        {"shaded smoothly: a silhouette candidate", false, false},
        {"a normal each side: a step in shading", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Folded by 10 degrees, which is under kFoldAngleDeg: so the split
        // normals, not the angle, make the fold show.
        const std::vector<FeatureEdge> edges = featureEdges(bentStrip(row.splitNormals));
        EXPECT_TRUE(hasEdge(edges, {1, 0, 0}, {1, 1, 0}, row.foldAlways));
        // The outline: six edges round the strip, each always shown.
        EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const FeatureEdge& e) { return e.always; }),
                  row.foldAlways ? 7 : 6);
    }
}

TEST(FeatureEdges, DegenerateTrianglesAndIndicesPastTheEndAreSkipped) {
    TriangleMesh mesh = quad();
    mesh.indices.insert(mesh.indices.end(), {0, 0, 1, 0, 1, 9});
    EXPECT_EQ(featureEdges(mesh).size(), 4u);
}
