/*
 * Checks the view matrices, stereo rig, app description and generated project text of the
 * companion targets. The matrix tests avoid comparing against long tables of numbers: they send
 * known points through a view, or invert it to recover the eye position and direction. The
 * description test then compares its rig with one built directly from the same inputs, so it
 * builds on the stereo test. Tolerances are used where values are computed, and exact equality
 * where they should be passed through or shared.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvaneNextKit/Companion/OrvaneSpatialEcosystem.h"

using namespace orvane;
namespace eco = orvane::OrvaneSpatialEcosystem;

namespace {

// Matrices are indexed column first, so a[3] is the translation column and a[c][r] is row r of
// column c.
void expectMatrixNear(const Float4x4& a, const Float4x4& b, float tolerance) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], tolerance) << "column " << c << " row " << r;
    }
}

}  // namespace

TEST(SpatialEcosystem, LookAtMovesTheEyeToTheOriginFacingMinusZ) {
    struct Row {
        const char* name;
        Float3 eye, center, up;
    };
    // The expected distance differs per row: 0 to 1 metre-free unit for the first, about 1.43 for
    // the second, from the root of 0.85² + 1.15², and 5 for the third. The centre should land at
    // minus that distance on the z axis.
    const Row rows[] = {
        {"identity", {0, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"viewer over a table", {0, 0.85f, 1.15f}, {0, 0, 0}, {0, 1, 0}},
        {"from the side", {5, 1, 0}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Float4x4 view = eco::lookAtMatrix(row.eye, row.center, row.up);
        const Float4 eye = view * Float4(row.eye, 1);
        EXPECT_NEAR(glm::length(Float3(eye)), 0, 1e-5f);
        const Float4 ahead = view * Float4(row.center, 1);
        EXPECT_NEAR(ahead.x, 0, 1e-5f);
        EXPECT_NEAR(ahead.y, 0, 1e-5f);
        EXPECT_NEAR(ahead.z, -glm::length(row.center - row.eye), 1e-5f);
        // Zero and one in the bottom row are what an affine matrix has there, as opposed to a
        // projection, so points keep w = 1.
        EXPECT_EQ(view[0][3], 0.0f);
        EXPECT_EQ(view[3][3], 1.0f);
    }
    expectMatrixNear(eco::lookAtMatrix({0, 0, 0}, {0, 0, -1}, {0, 1, 0}), Float4x4(1.0f), 1e-7f);
}

TEST(SpatialEcosystem, StereoEyesAreParallelAndDifferOnlyInXTranslation) {
    // The arguments are eye, centre, eye separation and model scale. Half of 0.063 is 0.0315, the
    // sideways offset of each eye from the given position.
    const auto rig = eco::makeVisionOSTabletopRig({0, 0.85f, 1.15f}, {0, 0, 0}, 0.063f, 0.1f);
    EXPECT_EQ(rig.ipdMeters, 0.063f);
    // Eye positions: the points each view maps to the origin.
    const Float4x4 leftInverse = glm::inverse(rig.leftEyeView);
    const Float4x4 rightInverse = glm::inverse(rig.rightEyeView);
    EXPECT_NEAR(leftInverse[3].x, -0.0315f, 1e-6f);
    EXPECT_NEAR(rightInverse[3].x, 0.0315f, 1e-6f);
    // Both look along (0, −0.85, −1.15).
    const Float3 look = glm::normalize(Float3{0, -0.85f, -1.15f});
    for (const Float4x4* inverse : {&leftInverse, &rightInverse}) {
        // The camera looks along its own negative z axis, and the third column of the inverse is
        // its positive z axis in world space, hence the minus sign.
        const Float3 forward = -Float3((*inverse)[2]);
        EXPECT_NEAR(glm::dot(forward, look), 1.0f, 1e-6f);
    }
    // Identical rotation columns mean the eyes do not turn in towards each other. The translations
    // have the opposite sign to the eye positions: the left eye at −0.0315 shifts the scene by
    // +0.0315.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(rig.leftEyeView[c], rig.rightEyeView[c]);
    EXPECT_NEAR(rig.leftEyeView[3].x, 0.0315f, 1e-6f);
    EXPECT_NEAR(rig.rightEyeView[3].x, -0.0315f, 1e-6f);
    EXPECT_EQ(rig.leftEyeView[3].y, rig.rightEyeView[3].y);
    EXPECT_EQ(rig.leftEyeView[3].z, rig.rightEyeView[3].z);
}

TEST(SpatialEcosystem, UniversalSpecHoldsTheFixedProfileAndTheScaledTabletop) {
    const auto spec = eco::buildUniversalSpec("Trailwick3D", "com.orvane.trailwick3d", 0.1f);
    EXPECT_EQ(spec.appName, "Trailwick3D");
    EXPECT_EQ(spec.bundleID, "com.orvane.trailwick3d");
    // Vector comparison includes order, so reordering the targets fails here too.
    EXPECT_EQ(spec.supportedTargets,
              (std::vector<AppleEcosystemTarget>{AppleEcosystemTarget::iOS, AppleEcosystemTarget::iPadOS,
                                                 AppleEcosystemTarget::macOS, AppleEcosystemTarget::tvOSConsole,
                                                 AppleEcosystemTarget::visionOSSpatialTabletop}));
    EXPECT_EQ(spec.tvOSProfile, (TVOSLivingRoomProfile{3840, 2160, 90, 60, true, 60}));
    const Float4x4 model = spec.visionOSStereoRig.tabletopModelMatrix;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model[i][i], 0.1f);
    // The last column holds no offset, so the tabletop is scaled about the origin without being
    // moved.
    EXPECT_EQ(model[3], (Float4{0, 0, 0, 1}));
    EXPECT_EQ(spec.visionOSStereoRig.scaleRatio, 0.1f);
    // Pins the viewer position, centre and eye separation that buildUniversalSpec supplies itself;
    // only the scale comes from the caller.
    EXPECT_EQ(spec.visionOSStereoRig, eco::makeVisionOSTabletopRig({0, 0.85f, 1.15f}, {0, 0, 0}, 0.063f, 0.1f));
    EXPECT_EQ(rawValue(AppleEcosystemTarget::visionOSSpatialTabletop), "visionOSSpatialTabletop");
    EXPECT_EQ(eco::tvSafeOverscanPadding(42), 42);
}

TEST(SpatialEcosystem, GeneratorTextIsExact) {
    // Compared character by character, so indentation, the blank line between the targets and the
    // missing newline at the end all count. The app name gains TV or Vision, and the bundle prefix
    // gains .tv or .vision.
    const std::string expected =
        "# One-Codebase Companion Targets (tvOS Living-Room Console + visionOS Spatial Tabletop)\n"
        "targets:\n"
        "  Trailwick3DTV:\n"
        "    type: application\n"
        "    platform: tvOS\n"
        "    deploymentTarget: \"18.0\"\n"
        "    sources:\n"
        "      - path: Sources\n"
        "      - path: Resources/Assets.xcassets\n"
        "    settings:\n"
        "      base:\n"
        "        PRODUCT_BUNDLE_IDENTIFIER: com.example.van.tv\n"
        "        SUPPORTS_GAME_CONTROLLER: YES\n"
        "        SWIFT_VERSION: \"6.0\"\n"
        "    dependencies:\n"
        "      - package: OrvaneNextKit\n"
        "        product: OrvaneNextKit\n"
        "\n"
        "  Trailwick3DVision:\n"
        "    type: application\n"
        "    platform: visionOS\n"
        "    deploymentTarget: \"2.0\"\n"
        "    sources:\n"
        "      - path: Sources\n"
        "      - path: Resources/Assets.xcassets\n"
        "    settings:\n"
        "      base:\n"
        "        PRODUCT_BUNDLE_IDENTIFIER: com.example.van.vision\n"
        "        SPATIAL_TABLETOP_MODE: YES\n"
        "        SWIFT_VERSION: \"6.0\"\n"
        "    dependencies:\n"
        "      - package: OrvaneNextKit\n"
        "        product: OrvaneNextKit";
    EXPECT_EQ(eco::companionXcodeGenYAML("Trailwick3D", "com.example.van"), expected);
    // The description must carry the same text as the direct call, so both routes have to be kept
    // in step.
    EXPECT_EQ(eco::buildUniversalSpec("Trailwick3D", "com.example.van", 1).companionXcodeGenYAML, expected);
}
