#pragma once
// The showcase clip's clock and orbit: 30 frames a second, and the camera
// going round the van at a slow, fixed rate from a stated angle, so that the
// angle of any frame is known without the renderer (a screenshot taken with
// `--orbit-yaw` at that angle shows the same picture).

#include <cmath>

namespace trailwick::showcase {

inline constexpr int kFramesPerSecond = 30;
/// Where the orbit starts: about where the scene's own camera stands.
inline constexpr double kStartYawDeg = 45;
/// Slow enough to read the caption while the van turns.
inline constexpr double kDegreesPerSecond = 12;

/// How much farther out than the scene camera the orbit runs in a frame of
/// `width` × `height`: in landscape as the window frames it; in portrait
/// farther, so that the van's length fits the narrow frame with sky above.
inline double distanceScale(int width, int height) {
    constexpr double kLandscape = 16.0 / 9.0;
    const double aspect = height > 0 ? static_cast<double>(width) / height : kLandscape;
    return aspect >= kLandscape ? 1.0 : std::pow(kLandscape / aspect, 0.25);
}

/// The frames of a clip `seconds` long.
inline int frameCount(double seconds) { return static_cast<int>(std::lround(seconds * kFramesPerSecond)); }

/// The clip's time at frame `index`, in seconds.
inline double secondsAtFrame(int index) { return static_cast<double>(index) / kFramesPerSecond; }

/// The camera's turn about the vertical at frame `index`, in degrees from
/// -180 to 180, as OrbitCameraControl::yawDeg reads it.
inline double yawDegAtFrame(int index) {
    const double yaw = std::fmod(kStartYawDeg + kDegreesPerSecond * secondsAtFrame(index) + 180.0, 360.0);
    return (yaw < 0 ? yaw + 360.0 : yaw) - 180.0;
}

}  // namespace trailwick::showcase
