/*
 * Assembles a specification for the companion editions from an app name, a bundle identifier and a
 * tabletop scale. The stereo rig comes from two look-at matrices and a model matrix, and the
 * project-generator text is built by writing one fixed target block twice with different table
 * entries. Nothing is kept between calls.
 */
#include "OrvaneNextKit/Companion/OrvaneSpatialEcosystem.h"

#include "Platform/Math/LookAt.h"

namespace orvane::OrvaneSpatialEcosystem {

namespace {

// The leading # makes this line a comment in the generated YAML.
constexpr std::string_view kHeadline =
    "# One-Codebase Companion Targets (tvOS Living-Room Console + visionOS Spatial Tabletop)";

// What differs between the two target blocks. The views own nothing, so entries must refer to text
// that outlives them, as string literals do. modeSetting is a complete "key: value" line.
struct CompanionTarget {
    std::string_view nameSuffix;
    std::string_view platform;
    std::string_view deploymentTarget;
    std::string_view bundleSuffix;
    std::string_view modeSetting;
};

constexpr CompanionTarget kTelevision{"TV", "tvOS", "18.0", ".tv", "SUPPORTS_GAME_CONTROLLER: YES"};
constexpr CompanionTarget kTabletop{"Vision", "visionOS", "2.0", ".vision", "SPATIAL_TABLETOP_MODE: YES"};

void appendTarget(std::string& out, const CompanionTarget& t, std::string_view app, std::string_view bundle) {
    // Indentation carries the nesting in YAML, so the first argument decides which block a line
    // belongs to. For example, line(2, "Demo", "TV", ":") appends "  DemoTV:" and a line feed.
    auto line = [&out](int indent, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        out.append(static_cast<std::size_t>(indent), ' ');
        out.append(a).append(b).append(c);
        out.push_back('\n');
    };
    line(2, app, t.nameSuffix, ":");
    line(4, "type: application");
    line(4, "platform: ", t.platform);
    // The quotes keep 18.0 a string; bare, YAML would read it as a number.
    line(4, "deploymentTarget: \"", t.deploymentTarget, "\"");
    line(4, "sources:");
    line(6, "- path: Sources");
    line(6, "- path: Resources/Assets.xcassets");
    line(4, "settings:");
    line(6, "base:");
    line(8, "PRODUCT_BUNDLE_IDENTIFIER: ", bundle, t.bundleSuffix);
    line(8, t.modeSetting);
    line(8, "SWIFT_VERSION: \"6.0\"");
    line(4, "dependencies:");
    line(6, "- package: OrvaneNextKit");
    line(8, "product: OrvaneNextKit");
}

}  // namespace

// The qualification is essential: an unqualified call would find this very function and recurse
// without end.
Float4x4 lookAtMatrix(Float3 eye, Float3 center, Float3 up) { return orvane::lookAtMatrix(eye, center, up); }

VisionOSTabletopStereoRig makeVisionOSTabletopRig(Float3 viewerHeadPos, Float3 tabletopCenter, float ipdMeters,
                                                  float worldScaleRatio) {
    // The eyes are separated along the world x axis, whatever direction the head faces. With 0.063
    // they sit 0.0315 to either side.
    const Float3 half{ipdMeters / 2, 0, 0};
    const Float3 up{0, 1, 0};
    VisionOSTabletopStereoRig rig;
    rig.ipdMeters = ipdMeters;
    // Shifting eye and target by the same offset leaves the viewing direction unchanged, which
    // keeps the two views parallel.
    rig.leftEyeView = lookAtMatrix(viewerHeadPos - half, tabletopCenter - half, up);
    rig.rightEyeView = lookAtMatrix(viewerHeadPos + half, tabletopCenter + half, up);
    const float s = worldScaleRatio;
    // The translation is not scaled: with s = 0.5 and centre (0, 1, 0), the model point (2, 0, 0)
    // lands at (1, 1, 0).
    rig.tabletopModelMatrix = Float4x4(Float4{s, 0, 0, 0}, Float4{0, s, 0, 0}, Float4{0, 0, s, 0},
                                       Float4{tabletopCenter, 1});
    rig.scaleRatio = worldScaleRatio;
    return rig;
}

std::string companionXcodeGenYAML(std::string_view appName, std::string_view bundleID) {
    std::string out;
    out.append(kHeadline).append("\ntargets:\n");
    appendTarget(out, kTelevision, appName, bundleID);
    out.push_back('\n');
    appendTarget(out, kTabletop, appName, bundleID);
    // appendTarget ends every line with a line feed, so exactly one character has to go.
    out.pop_back();  // no line feed after the last line
    return out;
}

UniversalEcosystemSpec buildUniversalSpec(std::string_view appName, std::string_view bundleID,
                                          float tabletopScaleRatio) {
    UniversalEcosystemSpec spec;
    spec.appName = std::string(appName);
    spec.bundleID = std::string(bundleID);
    const auto targets = allCases<AppleEcosystemTarget>();
    spec.supportedTargets.assign(targets.begin(), targets.end());
    spec.tvOSProfile = TVOSLivingRoomProfile{};
    // The head is placed 0.85 up and 1.15 along +z from a tabletop at the origin, so the model
    // matrix here only scales.
    spec.visionOSStereoRig = makeVisionOSTabletopRig({0, 0.85f, 1.15f}, {0, 0, 0}, 0.063f, tabletopScaleRatio);
    spec.companionXcodeGenYAML = companionXcodeGenYAML(appName, bundleID);
    return spec;
}

}  // namespace orvane::OrvaneSpatialEcosystem
