// Every sample package of tests/data/usdz loads with the node counts, mesh
// sizes, transforms and material values its layers author.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Platform/Usd/TriangleMeshGeometry.h"
#include "Platform/Usd/Usdz.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

struct Totals {
    std::size_t nodes = 0;
    std::size_t meshes = 0;
    std::size_t vertices = 0;
    std::size_t triangles = 0;
};

// The walk also visits the root, which stands for no prim, so it is left out of the node count. A
// node without geometry gives a null pointer, which dynamic_cast turns into null again, so it
// counts as a node but not as a mesh. Sizes are added per node: a mesh held by two nodes would
// count twice.
Totals totalsOf(const Scene& scene) {
    Totals totals;
    scene.rootNode()->forEachInSubtree([&](const NodeHandle& node) {
        if (node == scene.rootNode()) return;
        ++totals.nodes;
        if (auto* mesh = dynamic_cast<const TriangleMeshGeometry*>(node->geometry.get())) {
            ++totals.meshes;
            totals.vertices += mesh->vertexCount();
            totals.triangles += mesh->triangleCount();
        }
    });
    return totals;
}

// The rows below fill this by position, so a field that is moved or inserted shifts the numbers
// after it, and neighbouring counts of the same type would swap without a compile error.
struct AssetCase {
    const char* name;
    bool binary;
    const char* upAxis;
    double metersPerUnit;
    std::size_t prims;
    std::size_t nodes;  // prims that became nodes (materials, shaders, skeletons do not)
    std::size_t meshes;
    std::size_t vertices;
    std::size_t triangles;
};

class SampleAssets : public ::testing::TestWithParam<AssetCase> {};

std::string assetPath(const std::string& name) { return std::string(ORVANE_TESTDATA_DIR) + "/usdz/" + name + ".usdz"; }

TEST_P(SampleAssets, LoadWithTheirAuthoredStructure) {
    const AssetCase& c = GetParam();
    std::string error;
    UsdzLoadReport report;
    auto scene = loadUsdzScene(std::filesystem::path(assetPath(c.name)), &error, &report);
    // The scene is dereferenced further down, so a failed load has to end the test here; the
    // loader's message goes into the failure text.
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(report.rootLayerIsBinary, c.binary);
    // The report keeps the axis and unit as the layer states them, even though the scene is
    // converted: RoughnessTest expects "Z" here while its top-level node is already turned to
    // Y-up.
    EXPECT_EQ(report.upAxis, c.upAxis);
    EXPECT_DOUBLE_EQ(report.metersPerUnit, c.metersPerUnit);
    EXPECT_EQ(report.prims.size(), c.prims);
    const Totals totals = totalsOf(*scene);
    EXPECT_EQ(totals.nodes, c.nodes);
    EXPECT_EQ(totals.meshes, c.meshes);
    EXPECT_EQ(totals.vertices, c.vertices);
    EXPECT_EQ(totals.triangles, c.triangles);
}

// The name is used twice: as the file stem in assetPath and, through the lambda, as the test's
// suffix. GoogleTest accepts only letters, digits and underscores there, and each name once. The
// counts also show how vertices are shared: BoxAnimated has 762 = 3 × 254, so no triangle shares a
// vertex, while RoughnessTest has 1008 = 2 × 504, as with quads of four vertices and two
// triangles.
INSTANTIATE_TEST_SUITE_P(
    Usdz, SampleAssets,
    ::testing::Values(AssetCase{"AnimatedTriangle", true, "Y", 1, 6, 4, 1, 3, 1},
                      AssetCase{"BoxAnimated", true, "Y", 1, 11, 7, 2, 762, 254},
                      AssetCase{"RiggedSimple", true, "Y", 1, 12, 8, 1, 564, 188},
                      AssetCase{"InterpolationTest", true, "Y", 1, 37, 15, 10, 330, 110},
                      AssetCase{"RoughnessTest", true, "Z", 1, 49, 16, 6, 1008, 504},
                      AssetCase{"NormalsTextureBiasAndScale", false, "Y", 0.01, 24, 11, 3, 72, 36}),
    [](const auto& info) { return std::string(info.param.name); });

// ASSERT_ macros return without a value and so cannot be used in a function that returns one. A
// failed load is therefore recorded here but still returns null, and each caller has to assert the
// result before using it.
std::shared_ptr<Scene> load(const std::string& name) {
    std::string error;
    auto scene = loadUsdzScene(std::filesystem::path(assetPath(name)), &error);
    EXPECT_TRUE(scene) << name << ": " << error;
    return scene;
}

// The result refers to a material that the scene keeps alive, so the scene must outlive it. When
// the node, its geometry or its material is missing, the failure is recorded and a default
// material returned, which lets the caller's remaining checks run without a null reference.
const Material& materialOf(const Scene& scene, const std::string& node) {
    NodeHandle found = scene.rootNode()->descendantNode(node);
    if (!found || !found->geometry || !found->geometry->firstMaterial()) {
        ADD_FAILURE() << "no material on " << node;
        static const Material none;
        return none;
    }
    return *found->geometry->firstMaterial();
}

// A slot gives null for a kind of content it does not hold, so a texture or a number where a
// colour is expected fails at the first line. That assertion leaves only this helper; the calling
// test goes on. The tolerance of 0.002 is about half of one 8-bit step (1/255 ≈ 0.0039).
void expectColor(const MaterialProperty& slot, Float4 expected, const std::string& what) {
    ASSERT_NE(slot.color(), nullptr) << what;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*slot.color())[i], expected[i], 0.002f) << what << " channel " << i;
}

void expectNumber(const MaterialProperty& slot, float expected, const std::string& what) {
    ASSERT_NE(slot.number(), nullptr) << what;
    EXPECT_NEAR(*slot.number(), expected, 1e-4f) << what;
}

TEST(SampleAssetValues, TransformsAreReadAtTheDefaultTimeOrTheFirstSample) {
    // The triangle's orientation has a default (identity) besides its samples;
    // the default wins. The box's translation has only samples; the first
    // (the origin) is taken, not a later one.
    auto triangle = load("AnimatedTriangle");
    ASSERT_TRUE(triangle);
    NodeHandle node = triangle->rootNode()->descendantNode("node_0");
    ASSERT_TRUE(node);
    // The length of the angle vector is near zero only if all three angles are, so one check
    // covers them all.
    EXPECT_NEAR(glm::length(node->eulerAngles), 0, 1e-5f);
    auto box = load("BoxAnimated");
    ASSERT_TRUE(box);
    NodeHandle moving = box->rootNode()->descendantNode("node_0");
    ASSERT_TRUE(moving);
    EXPECT_NEAR(glm::length(moving->position), 0, 1e-5f);

    auto cubes = load("InterpolationTest");
    ASSERT_TRUE(cubes);
    NodeHandle cube1 = cubes->rootNode()->descendantNode("Cube_001");
    ASSERT_TRUE(cube1);
    EXPECT_NEAR(cube1->position.x, -3.2963f, 1e-3f);
    EXPECT_NEAR(cube1->position.y, 0, 1e-3f);
    NodeHandle cube5 = cubes->rootNode()->descendantNode("Cube_005");
    ASSERT_TRUE(cube5);
    EXPECT_NEAR(cube5->position.y, 3.3564f, 1e-3f);
    // Angles are in radians: -0.0785 is about -4.5°.
    EXPECT_NEAR(cube5->eulerAngles.z, -0.0785f, 1e-3f);

    // A Z-up layer's own rotation stays below the prim that makes it Y-up.
    auto rigged = load("RiggedSimple");
    ASSERT_TRUE(rigged);
    NodeHandle zUp = rigged->rootNode()->descendantNode("Z_UP");
    ASSERT_TRUE(zUp);
    EXPECT_NEAR(zUp->eulerAngles.x, -std::numbers::pi_v<float> / 2, 1e-4f);
}

TEST(SampleAssetValues, UpAxisAndUnitsAreFoldedIntoTheTopLevelPrims) {
    // Z up: the top-level prim turns -90° about x so that the layer's z is y.
    auto roughness = load("RoughnessTest");
    ASSERT_TRUE(roughness);
    const NodeHandle& top = roughness->rootNode()->childNodes().at(0);
    const Float4x4 m = top->localTransform();
    // The first index picks the column, so m[2] is where the layer's z axis ends up and [1] is the
    // y part of it. Turning (0, 0, 1) by -90° about x gives y = -sin(-90°) = 1. The layer's unit
    // is one metre, so no scale changes that length.
    EXPECT_NEAR(m[2][1], 1, 1e-5f) << "layer z maps to scene y";
    // Centimetres: the top-level prim is scaled by 0.01.
    auto normals = load("NormalsTextureBiasAndScale");
    ASSERT_TRUE(normals);
    EXPECT_NEAR(normals->rootNode()->childNodes().at(0)->scale.x, 0.01f, 1e-7f);
}

TEST(SampleAssetValues, PreviewSurfaceValuesReachTheMaterials) {
    auto box = load("BoxAnimated");
    ASSERT_TRUE(box);
    const Material& inner = materialOf(*box, "node_2");
    EXPECT_EQ(inner.lightingModel, LightingModel::physicallyBased);
    EXPECT_EQ(inner.name, "inner");
    expectColor(inner.diffuse, {0.8f, 0.4159f, 0.7953f, 1}, "inner diffuse");
    expectNumber(inner.roughness, 1, "inner roughness");
    expectNumber(inner.metalness, 0, "inner metalness");
    expectColor(materialOf(*box, "node_3").diffuse, {0.3016f, 0.5335f, 0.8f, 1}, "outer diffuse");

    auto roughness = load("RoughnessTest");
    ASSERT_TRUE(roughness);
    const Material& const033 = materialOf(*roughness, "Mesh_003");
    expectNumber(const033.roughness, 0.33f, "constant roughness");
    expectNumber(const033.metalness, 0.6f, "metallic");
    // The base colour is a PNG inside the package.
    ASSERT_NE(const033.diffuse.image(), nullptr);
    // image() returns a pointer to a handle, hence the two dereferences; the assertion above
    // guards the first.
    EXPECT_EQ((*const033.diffuse.image())->width, 1280);
    EXPECT_EQ((*const033.diffuse.image())->height, 1024);
    // The roughness texture is a TGA, which we do not decode: the slot keeps a number.
    EXPECT_NE(materialOf(*roughness, "Mesh").roughness.number(), nullptr);
}

TEST(SampleAssetValues, JpegTexturesDecode) {
    auto cubes = load("InterpolationTest");
    ASSERT_TRUE(cubes);
    const Material* textured = nullptr;
    // The mesh is found by its material's name, not by a node name. The walk does not stop at a
    // match, so the last one is kept. The raw pointer stays usable because `cubes` holds the scene
    // until the test ends.
    cubes->rootNode()->forEachInSubtree([&](const NodeHandle& node) {
        if (node->geometry && node->geometry->firstMaterial() && node->geometry->firstMaterial()->name == "Material_009") {
            textured = node->geometry->firstMaterial().get();
        }
    });
    ASSERT_NE(textured, nullptr);
    ASSERT_NE(textured->diffuse.image(), nullptr);
    EXPECT_EQ((*textured->diffuse.image())->width, 1000);
    EXPECT_EQ((*textured->diffuse.image())->height, 100);
}

TEST(SampleAssetValues, NormalMapScaleAndBiasAreApplied) {
    // Three differently encoded files of the same normal map: once each
    // file's scale and bias are applied, they agree.
    auto scene = load("NormalsTextureBiasAndScale");
    ASSERT_TRUE(scene);
    std::vector<ImageHandle> maps;
    for (const char* node : {"RNormals", "RNormalsReversedX0BiasZ", "RNormalsReversedY"}) {
        const Material& material = materialOf(*scene, node);
        ASSERT_NE(material.normal.image(), nullptr) << node;
        maps.push_back(*material.normal.image());
    }
    // Map 0 is the reference for the other two. The sizes must match before the loop, since one
    // index runs through both pixel arrays.
    for (std::size_t k = 1; k < maps.size(); ++k) {
        ASSERT_EQ(maps[k]->rgba.size(), maps[0]->rgba.size());
        double difference = 0;
        std::size_t channels = 0;
        for (std::size_t i = 0; i < maps[0]->rgba.size(); ++i) {
            // Every fourth byte is alpha, which carries no part of the normal.
            if (i % 4 == 3) continue;
            difference += std::abs(int(maps[k]->rgba[i]) - int(maps[0]->rgba[i]));
            ++channels;
        }
        // The limit is on the mean, so rounding in single pixels is tolerated. With 300 compared
        // channels, a summed difference of 450 gives 1.5 and passes, while 600 gives exactly 2.0
        // and fails. Empty images would give 0/0, which is NaN and fails too.
        EXPECT_LT(difference / static_cast<double>(channels), 2.0) << "map " << k;
    }
}

TEST(SampleAssetValues, SkinnedMeshLoadsInItsRestPose) {
    auto rigged = load("RiggedSimple");
    ASSERT_TRUE(rigged);
    NodeHandle mesh = rigged->rootNode()->descendantNode("Cylinder_2");
    ASSERT_TRUE(mesh);
    auto* geometry = dynamic_cast<const TriangleMeshGeometry*>(mesh->geometry.get());
    ASSERT_NE(geometry, nullptr);
    // Both bounds start at 0, so they give the true extent only for a mesh that reaches across z =
    // 0, as this one does, from -4.5751 to 4.5751. The positions are the mesh's own, without any
    // node transform applied.
    float lowest = 0, highest = 0;
    for (const Float3& p : geometry->mesh().positions) {
        lowest = std::min(lowest, p.z);
        highest = std::max(highest, p.z);
    }
    EXPECT_NEAR(lowest, -4.5751f, 1e-3f);
    EXPECT_NEAR(highest, 4.5751f, 1e-3f);
    EXPECT_EQ(rigged->rootNode()->descendantNode("Skeleton"), nullptr);
}

}  // namespace
