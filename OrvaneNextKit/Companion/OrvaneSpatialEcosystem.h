#pragma once
// Describes the two companion editions of a portfolio application — a
// living-room console edition and a spatial tabletop edition — and the
// look-at matrix of their cameras (Platform/Math/LookAt.h). Pure functions;
// any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Core/RawEnum.h"
#include "Platform/Math/SimdTypes.h"

namespace orvane {

enum class AppleEcosystemTarget { iOS, iPadOS, macOS, tvOSConsole, visionOSSpatialTabletop };

template <>
struct RawEnumNames<AppleEcosystemTarget> {
    static constexpr std::array<std::string_view, 5> names{
        "iOS", "iPadOS", "macOS", "tvOSConsole", "visionOSSpatialTabletop",
    };
};

struct VisionOSTabletopStereoRig {
    float ipdMeters = 0;
    Float4x4 leftEyeView{1.0f};
    Float4x4 rightEyeView{1.0f};
    /// Uniform scale by `scaleRatio`, translated to the tabletop centre.
    Float4x4 tabletopModelMatrix{1.0f};
    float scaleRatio = 1;

    bool operator==(const VisionOSTabletopStereoRig&) const = default;
};

struct TVOSLivingRoomProfile {
    std::int64_t targetWidth = 3840;
    std::int64_t targetHeight = 2160;
    double overscanHorizontalInsetPt = 90;
    double overscanVerticalInsetPt = 60;
    bool supportsDualSenseController = true;
    std::int64_t targetRefreshHz = 60;

    bool operator==(const TVOSLivingRoomProfile&) const = default;
};

struct UniversalEcosystemSpec {
    std::string appName;
    std::string bundleID;
    std::vector<AppleEcosystemTarget> supportedTargets;
    TVOSLivingRoomProfile tvOSProfile;
    VisionOSTabletopStereoRig visionOSStereoRig;
    /// The project-generator file declaring both companion targets.
    std::string companionXcodeGenYAML;

    bool operator==(const UniversalEcosystemSpec&) const = default;
};

namespace OrvaneSpatialEcosystem {

/// Right-handed view matrix; the camera looks along its −z axis
/// (`orvane::lookAtMatrix`).
Float4x4 lookAtMatrix(Float3 eye, Float3 center, Float3 up);

/// Two parallel eyes `ipdMeters` apart around the head, both looking at the
/// tabletop centre shifted by their own offset (no convergence).
VisionOSTabletopStereoRig makeVisionOSTabletopRig(Float3 viewerHeadPos, Float3 tabletopCenter, float ipdMeters,
                                                  float worldScaleRatio);

UniversalEcosystemSpec buildUniversalSpec(std::string_view appName, std::string_view bundleID,
                                          float tabletopScaleRatio);

/// The generator file text for app `appName` and bundle identifier
/// `bundleID`; lines end in a line feed except the last.
std::string companionXcodeGenYAML(std::string_view appName, std::string_view bundleID);

/// Keeps a view clear of a television's overscan edge. On the desktop there
/// is no overscan, so the view comes back unchanged.
template <class View>
View tvSafeOverscanPadding(View view) {
    return view;
}

}  // namespace OrvaneSpatialEcosystem

}  // namespace orvane
