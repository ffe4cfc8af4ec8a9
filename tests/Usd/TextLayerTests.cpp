// Text layers in small packages built in the test: transform ops, time
// samples, mesh triangulation and primvars, materials and the things the
// reader skips or refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "Platform/Usd/TriangleMeshGeometry.h"
#include "Platform/Usd/Usdz.h"
#include "tests/Usd/PackageBuilder.h"

namespace {

using namespace orvane;
using namespace orvane::platform;
using orvane::platform::usd::testing::textPackage;

// Metres and y up are the scene's own conventions, so values written in a test body can be
// compared with the result without conversion.
const std::string kHeader = "#usda 1.0\n(\n    metersPerUnit = 1\n    upAxis = \"Y\"\n)\n";

// The body is placed after the header, so it must hold prims only. A caller that gives no error
// string has the reason dropped.
std::shared_ptr<Scene> loadText(const std::string& body, std::string* error = nullptr) {
    const auto package = textPackage(kHeader + body);
    std::string ignored;
    return loadUsdzScene(std::span<const std::uint8_t>(package), error ? error : &ignored);
}

// A missing node is reported here but still returned as null, because EXPECT does not end the
// test.
NodeHandle nodeNamed(const Scene& scene, const std::string& name) {
    NodeHandle node = scene.rootNode()->descendantNode(name);
    EXPECT_TRUE(node) << name;
    return node;
}

// Indexed by column, then row, as glm stores matrices, so a translation sits in column 3. The
// tolerance covers the step from double expectations to the node's floats.
void expectMatrix(const Float4x4& actual, const glm::dmat4& expected, const std::string& what) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4) << what << " [" << c << "][" << r << "]";
    }
}

struct XformCase {
    const char* name;
    // Pasted into the body of a prim, so each case has to give its own xformOpOrder.
    const char* ops;
    glm::dmat4 expected;
};

// These build the expected matrices for column vectors: in T * R * S the scale acts first and the
// translation last.
glm::dmat4 T(double x, double y, double z) { return glm::translate(glm::dmat4(1), {x, y, z}); }
// Takes degrees because USD's rotate ops do; glm wants radians.
glm::dmat4 R(double degrees, glm::dvec3 axis) { return glm::rotate(glm::dmat4(1), glm::radians(degrees), axis); }
glm::dmat4 S(double x, double y, double z) { return glm::scale(glm::dmat4(1), {x, y, z}); }

class XformOps : public ::testing::TestWithParam<XformCase> {};

TEST_P(XformOps, ComposeInOpOrder) {
    const XformCase& c = GetParam();
    // The ops stand on lines of their own between the braces, so a case needs no line break at
    // either end.
    auto scene = loadText(std::string("def Xform \"X\"\n{\n") + c.ops + "\n}\n");
    ASSERT_TRUE(scene);
    NodeHandle node = nodeNamed(*scene, "X");
    ASSERT_TRUE(node);
    expectMatrix(node->localTransform(), c.expected, c.name);
}

// Some expectations worked out: a quaternion with real part 0.7071, the cosine of 45 degrees, is a
// turn of 90. USD multiplies row vectors, so matrix row 0, (0, 1, 0, 0), says where x goes, and
// equals column 0 in glm. With the inverted pivot the origin moves to (-1, 0, 0), turns to (0, -1,
// 0) and ends at (1, -1, 0). The unsorted samples 24 and 1 must give the value at 1.
INSTANTIATE_TEST_SUITE_P(
    Usda, XformOps,
    ::testing::Values(
        XformCase{"TranslateRotateScale",
                  "double3 xformOp:translate = (1, 2, 3)\nfloat3 xformOp:rotateXYZ = (0, 90, 0)\n"
                  "float3 xformOp:scale = (2, 2, 2)\n"
                  "uniform token[] xformOpOrder = [\"xformOp:translate\", \"xformOp:rotateXYZ\", \"xformOp:scale\"]",
                  T(1, 2, 3) * R(90, {0, 1, 0}) * S(2, 2, 2)},
        XformCase{"RotateXYZTurnsAboutXFirst",
                  "float3 xformOp:rotateXYZ = (30, 40, 50)\nuniform token[] xformOpOrder = [\"xformOp:rotateXYZ\"]",
                  R(50, {0, 0, 1}) * R(40, {0, 1, 0}) * R(30, {1, 0, 0})},
        XformCase{"RotateZYXTurnsAboutZFirst",
                  "float3 xformOp:rotateZYX = (30, 40, 50)\nuniform token[] xformOpOrder = [\"xformOp:rotateZYX\"]",
                  R(30, {1, 0, 0}) * R(40, {0, 1, 0}) * R(50, {0, 0, 1})},
        XformCase{"MatrixRowsHoldTheTranslationLast",
                  "matrix4d xformOp:transform = ( (0, 1, 0, 0), (-1, 0, 0, 0), (0, 0, 1, 0), (5, 6, 7, 1) )\n"
                  "uniform token[] xformOpOrder = [\"xformOp:transform\"]",
                  T(5, 6, 7) * R(90, {0, 0, 1})},
        XformCase{"OrientIsRealPartFirst",
                  "quatf xformOp:orient = (0.70710677, 0, 0.70710677, 0)\nuniform token[] xformOpOrder = [\"xformOp:orient\"]",
                  R(90, {0, 1, 0})},
        XformCase{"InvertedPivot",
                  "double3 xformOp:translate:pivot = (1, 0, 0)\nfloat xformOp:rotateZ = 90\n"
                  "uniform token[] xformOpOrder = [\"xformOp:translate:pivot\", \"xformOp:rotateZ\", "
                  "\"!invert!xformOp:translate:pivot\"]",
                  T(1, 0, 0) * R(90, {0, 0, 1}) * T(-1, 0, 0)},
        XformCase{"OpsNotInTheOrderAreIgnored",
                  "double3 xformOp:translate = (1, 2, 3)\nuniform token[] xformOpOrder = []", glm::dmat4(1)},
        XformCase{"DefaultBeatsTimeSamples",
                  "double3 xformOp:translate = (1, 0, 0)\ndouble3 xformOp:translate.timeSamples = { 0: (9, 9, 9) }\n"
                  "uniform token[] xformOpOrder = [\"xformOp:translate\"]",
                  T(1, 0, 0)},
        XformCase{"EarliestSampleWithoutDefault",
                  "double3 xformOp:translate.timeSamples = { 24: (5, 0, 0), 1: (2, 0, 0), }\n"
                  "uniform token[] xformOpOrder = [\"xformOp:translate\"]",
                  T(2, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayer, StageUnitsAndUpAxisApplyToTopLevelPrims) {
    // Built without loadText, whose header already fixes the units and the up axis.
    const auto package = textPackage("#usda 1.0\n(\n    upAxis = \"Z\"\n    metersPerUnit = 0.01\n)\n"
                                     "def Xform \"Top\" { double3 xformOp:translate = (100, 200, 300)\n"
                                     "uniform token[] xformOpOrder = [\"xformOp:translate\"]\n"
                                     "def Xform \"Child\" { double3 xformOp:translate = (100, 0, 0)\n"
                                     "uniform token[] xformOpOrder = [\"xformOp:translate\"] } }\n");
    std::string error;
    auto scene = loadUsdzScene(std::span<const std::uint8_t>(package), &error);
    ASSERT_TRUE(scene) << error;
    NodeHandle top = nodeNamed(*scene, "Top");
    ASSERT_TRUE(top);
    // (100, 200, 300) cm with z up is (1, 3, -2) m with y up.
    EXPECT_NEAR(top->worldPosition().x, 1, 1e-5);
    // The authored z of 300 cm becomes y, and the authored y of 200 cm becomes -z.
    EXPECT_NEAR(top->worldPosition().y, 3, 1e-5);
    EXPECT_NEAR(top->worldPosition().z, -2, 1e-5);
    NodeHandle child = nodeNamed(*scene, "Child");
    ASSERT_TRUE(child);
    // The parent stands at 1 m and the child adds 100 cm, so x is 2. If the unit scale were
    // applied again at the child, it would add only 0.01.
    EXPECT_NEAR(child->worldPosition().x, 2, 1e-5) << "children inherit the unit scale";
}

// Five points but seven face corners, and st has one value per corner. Point 1 has st (1, 0) in
// the quad and (0, 0) in the triangle, so the two faces cannot share that vertex. The placeholder
// line lets one text serve both windings.
const char* const kQuadAndTriangle = R"(
def Mesh "M" {
    int[] faceVertexCounts = [4, 3]
    int[] faceVertexIndices = [0, 1, 2, 3, 1, 4, 2]
    point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0)]
    texCoord2f[] primvars:st = [(0, 0), (1, 0), (1, 1), (0, 1), (0, 0), (1, 0), (1, 1)] (
        interpolation = "faceVarying"
    )
    color3f[] primvars:displayColor = [(0.2, 0.4, 0.6)]
    %ORIENTATION%
}
)";

std::string withOrientation(const std::string& orientation) {
    std::string text = kQuadAndTriangle;
    // 13 is the length of the placeholder. It has to be present in the text, as replace throws
    // when find returns npos.
    text.replace(text.find("%ORIENTATION%"), 13, orientation);
    return text;
}

TEST(TextLayer, MeshesAreTriangulatedPerFaceWithTheirPrimvars) {
    auto scene = loadText(withOrientation(""));
    ASSERT_TRUE(scene);
    NodeHandle node = nodeNamed(*scene, "M");
    ASSERT_TRUE(node);
    auto* mesh = dynamic_cast<const TriangleMeshGeometry*>(node->geometry.get());
    ASSERT_NE(mesh, nullptr);
    const TriangleMesh& m = mesh->mesh();
    // One vertex per face corner, 4 + 3, and not one per point.
    ASSERT_EQ(m.positions.size(), 7u);
    // The quad is split as a fan from its first corner, (0, 1, 2) and (0, 2, 3). The triangle
    // follows with its corners numbered from 4.
    ASSERT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    // Corner 5 is the triangle's second one; it uses point 4, at (2, 0, 0).
    EXPECT_EQ(m.positions[5], Float3(2, 0, 0));
    // st has v up; the scene's uv has v down.
    EXPECT_EQ(m.uvs[2], Float2(1, 0));
    // v becomes 1 - v: st (0, 0) turns into (0, 1), and (1, 1) into (1, 0).
    EXPECT_EQ(m.uvs[0], Float2(0, 1));
    for (const Float3& n : m.normals) EXPECT_NEAR(n.z, 1, 1e-5f) << "counter-clockwise faces face +z";
    ASSERT_EQ(m.tangents.size(), 7u);
    // In the quad u grows from 0 to 1 as x does, so the tangent must be +x.
    EXPECT_NEAR(m.tangents[0].x, 1, 1e-5f) << "tangent along increasing u";
    // Without a material the display colour is used.
    const Material& material = *mesh->firstMaterial();
    ASSERT_NE(material.diffuse.color(), nullptr);
    EXPECT_NEAR(material.diffuse.color()->b, 0.6f, 1e-6f);
}

TEST(TextLayer, LeftHandedMeshesAreWoundTheOtherWay) {
    auto scene = loadText(withOrientation("uniform token orientation = \"leftHanded\""));
    ASSERT_TRUE(scene);
    auto* mesh = dynamic_cast<const TriangleMeshGeometry*>(nodeNamed(*scene, "M")->geometry.get());
    ASSERT_NE(mesh, nullptr);
    // The first triangle has 2 in second place, where the right-handed mesh has 1.
    EXPECT_EQ(mesh->mesh().indices[1], 2u);
    // The mesh authors no normals, so they follow from the winding and turn over with it.
    EXPECT_NEAR(mesh->mesh().normals[0].z, -1, 1e-5f);
}

// The first mesh has fewer normals than points and works only through its index array; the second
// has none and must get them from its faces.
TEST(TextLayer, IndexedVertexNormalsAndSmoothDefaults) {
    auto scene = loadText(R"(
def Mesh "Authored" {
    int[] faceVertexCounts = [3]
    int[] faceVertexIndices = [0, 1, 2]
    point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
    normal3f[] primvars:normals = [(0, 0, 1), (1, 0, 0)] ( interpolation = "vertex" )
    int[] primvars:normals:indices = [1, 0, 0]
}
def Mesh "Computed" {
    int[] faceVertexCounts = [3, 3]
    int[] faceVertexIndices = [0, 1, 2, 0, 3, 1]
    point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
}
)");
    ASSERT_TRUE(scene);
    auto* authored = dynamic_cast<const TriangleMeshGeometry*>(nodeNamed(*scene, "Authored")->geometry.get());
    ASSERT_NE(authored, nullptr);
    // Indices [1, 0, 0] give point 0 the second normal. Reading the values in order would give (0,
    // 0, 1) here instead.
    EXPECT_EQ(authored->mesh().normals[0], Float3(1, 0, 0));
    EXPECT_EQ(authored->mesh().normals[1], Float3(0, 0, 1));
    // Shared points get the average of their faces' normals, +z and +y here
    // (the default subdivision scheme is smooth).
    auto* computed = dynamic_cast<const TriangleMeshGeometry*>(nodeNamed(*scene, "Computed")->geometry.get());
    ASSERT_NE(computed, nullptr);
    // Point 0 is in both faces. The edges x and y of the first give +z, the edges z and x of the
    // second give +y. Their sum (0, 1, 1) scaled to length 1 has 0.7071 in y and z.
    const Float3 shared = computed->mesh().normals[0];
    EXPECT_NEAR(shared.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(shared.z, std::sqrt(0.5f), 1e-5f);
    // The average must be normalised again: (0, 0.5, 0.5) alone is only 0.7071 long.
    EXPECT_NEAR(glm::length(shared), 1, 1e-5f);
}

// Ball has no binding of its own and must take the one on Root, while Crate blocks it with None.
// The colour is reached through a connection to an input of the material, not to a shader's
// output.
TEST(TextLayer, BoundPreviewSurfacesBecomePhysicallyBasedMaterials) {
    auto scene = loadText(R"(
def Xform "Root" {
    rel material:binding = </Root/Looks/Paint>
    def Scope "Looks" {
        def Material "Paint" {
            token outputs:surface.connect = </Root/Looks/Paint/Surface.outputs:surface>
            color3f inputs:tint = (0.1, 0.2, 0.3)
            def Shader "Surface" {
                uniform token info:id = "UsdPreviewSurface"
                color3f inputs:diffuseColor.connect = </Root/Looks/Paint.inputs:tint>
                float inputs:roughness = 0.25
                float inputs:metallic = 0.75
                float inputs:opacity = 0.5
                color3f inputs:emissiveColor = (1, 0.5, 0)
                token outputs:surface
            }
        }
    }
    def Sphere "Ball" { double radius = 0.5 }
    def Cube "Crate" ( prepend apiSchemas = ["MaterialBindingAPI"] ) {
        double size = 0.25
        rel material:binding = None
    }
    class Xform "Template" { def Sphere "Hidden" {} }
    def Xform "Gone" { token visibility = "invisible" }
}
)");
    ASSERT_TRUE(scene);
    NodeHandle ball = nodeNamed(*scene, "Ball");
    ASSERT_TRUE(ball);
    auto* sphere = dynamic_cast<const SphereGeometry*>(ball->geometry.get());
    ASSERT_NE(sphere, nullptr);
    // Exact comparison works for 0.5, 0.25 and 0.75, which binary floats hold exactly; 0.2 has no
    // exact form and needs a tolerance.
    EXPECT_EQ(sphere->radius(), 0.5f);
    const Material& paint = *sphere->firstMaterial();
    EXPECT_EQ(paint.name, "Paint");
    EXPECT_EQ(paint.lightingModel, LightingModel::physicallyBased);
    ASSERT_NE(paint.diffuse.color(), nullptr);
    EXPECT_NEAR(paint.diffuse.color()->g, 0.2f, 1e-6f) << "followed through the material's interface input";
    // Opacity has no slot of its own in this check: it arrives as the alpha of the diffuse colour.
    EXPECT_NEAR(paint.diffuse.color()->a, 0.5f, 1e-6f) << "opacity";
    ASSERT_NE(paint.roughness.number(), nullptr);
    EXPECT_EQ(*paint.roughness.number(), 0.25f);
    ASSERT_NE(paint.metalness.number(), nullptr);
    EXPECT_EQ(*paint.metalness.number(), 0.75f);
    ASSERT_NE(paint.emission.color(), nullptr);
    EXPECT_EQ(*paint.emission.color(), Float4(1, 0.5f, 0, 1));

    NodeHandle crate = nodeNamed(*scene, "Crate");
    ASSERT_TRUE(crate);
    auto* box = dynamic_cast<const BoxGeometry*>(crate->geometry.get());
    ASSERT_NE(box, nullptr);
    // A cube's size is its full edge length, so the width is 0.25 and not twice that.
    EXPECT_EQ(box->width(), 0.25f);
    EXPECT_EQ(scene->rootNode()->descendantNode("Template"), nullptr) << "class prims are not instantiated";
    EXPECT_EQ(scene->rootNode()->descendantNode("Paint"), nullptr) << "materials are not nodes";
    // An invisible prim still becomes a node, only a hidden one, unlike the class prim above,
    // which leaves no node.
    EXPECT_TRUE(nodeNamed(*scene, "Gone")->isHidden);
}

// The mesh has two triangles and the subset claims face 1. The mesh's own geometry must keep just
// face 0, or the claimed face would be drawn twice.
TEST(TextLayer, SubsetsBoundToMaterialsAreDrawnSeparately) {
    auto scene = loadText(R"(
def Material "Red" {
    token outputs:surface.connect = </Red/S.outputs:surface>
    def Shader "S" { uniform token info:id = "UsdPreviewSurface"
        color3f inputs:diffuseColor = (1, 0, 0) }
}
def Mesh "M" {
    int[] faceVertexCounts = [3, 3]
    int[] faceVertexIndices = [0, 1, 2, 0, 2, 3]
    point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    def GeomSubset "Second" {
        uniform token elementType = "face"
        uniform token familyName = "materialBind"
        int[] indices = [1]
        rel material:binding = </Red>
    }
}
)");
    ASSERT_TRUE(scene);
    NodeHandle mesh = nodeNamed(*scene, "M");
    ASSERT_TRUE(mesh && mesh->geometry);
    // The cast is to a reference, so a geometry of another type throws and GoogleTest reports the
    // test as failed.
    EXPECT_EQ(dynamic_cast<const TriangleMeshGeometry&>(*mesh->geometry).triangleCount(), 1u);
    // The claimed face arrives as a child node, which gives it a geometry and material of its own.
    ASSERT_EQ(mesh->childNodes().size(), 1u);
    const auto& part = mesh->childNodes()[0];
    ASSERT_TRUE(part->geometry);
    EXPECT_EQ(part->geometry->firstMaterial()->name, "Red");
}

struct BadTextCase {
    const char* name;
    // An owned string, since the two deep nesting cases are put together at run time and are not
    // literals.
    std::string text;
};

class BadText : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(BadText, FailsWithAReason) {
    std::string error;
    // Wrong syntax and wrong mesh data are held to the same rule: no scene, and a reason in the
    // string.
    EXPECT_FALSE(loadText(GetParam().text, &error));
    EXPECT_FALSE(error.empty());
}

// Each mesh case breaks one rule. With three points the valid indices are 0 to 2, so 7 is too
// high, and -1 would become 4,294,967,295 if taken as unsigned. A count of 4 asks for one index
// more than the three given. The nesting cases are so deep that a recursive parser without a limit
// could run out of stack.
INSTANTIATE_TEST_SUITE_P(
    Usda, BadText,
    ::testing::Values(
        BadTextCase{"UnterminatedString", "def Xform \"X {\n}\n"},
        BadTextCase{"UnbalancedBraces", "def Xform \"X\" {\n def Xform \"Y\" {\n}\n"},
        BadTextCase{"FaceIndexOutOfRange",
                    "def Mesh \"M\" { int[] faceVertexCounts = [3]\n int[] faceVertexIndices = [0, 1, 7]\n"
                    " point3f[] points = [(0,0,0), (1,0,0), (0,1,0)] }\n"},
        BadTextCase{"CountsDisagreeWithIndices",
                    "def Mesh \"M\" { int[] faceVertexCounts = [4]\n int[] faceVertexIndices = [0, 1, 2]\n"
                    " point3f[] points = [(0,0,0), (1,0,0), (0,1,0)] }\n"},
        BadTextCase{"PointsNotTriples", "def Mesh \"M\" { point3f[] points = [(0,0,0), (1,0)] }\n"},
        BadTextCase{"NegativeIndex",
                    "def Mesh \"M\" { int[] faceVertexCounts = [3]\n int[] faceVertexIndices = [0, 1, -1]\n"
                    " point3f[] points = [(0,0,0), (1,0,0), (0,1,0)] }\n"},
        BadTextCase{"DeepValueNesting", "def Xform \"X\" { float f = " + std::string(100000, '(') + " }\n"},
        BadTextCase{"DeepPrimNesting", [] {
                        std::string text;
                        // As many braces are closed as opened, so depth is the only thing left to
                        // refuse.
                        for (int i = 0; i < 5000; ++i) text += "def Xform \"X\" {\n";
                        return text + std::string(5000, '}');
                    }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayer, ZeroMetersPerUnitIsRefused) {
    // A scale of zero would shrink the whole scene to a point and leave a transform without an
    // inverse. The text brings its own header because the shared one sets the unit to 1.
    const auto package = textPackage("#usda 1.0\n(\n    metersPerUnit = 0\n)\ndef Xform \"X\" {}\n");
    EXPECT_FALSE(loadUsdzScene(std::span<const std::uint8_t>(package)));
}

}  // namespace
