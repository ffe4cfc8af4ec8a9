#pragma once
// The viewer's built-in camera control, in the manner of a 3D model viewer:
// drag to orbit around a pivot, scroll to zoom towards it, right-drag or
// shift-drag to pan, double-click to go back to the scene's own camera.
// It only does the arithmetic: any window layer feeds it abstract mouse
// events in pixels, and the view asks it for the camera transform to use.

#include <limits>
#include <optional>
#include <vector>

#include "Platform/Math/SimdTypes.h"

namespace orvane::platform {

/// Where the orbiting camera may go. The defaults only keep it off the
/// poles; a viewer sets tighter ones from its scene (SceneView does).
struct OrbitLimits {
    /// Elevation of the camera over the pivot's horizon, degrees.
    float minPitchDeg = -88, maxPitchDeg = 88;
    /// Distance from the pivot, metres.
    float minDistance = 0.05f, maxDistance = 10000;
    /// The pivot never sinks below this height (a pan cannot take it
    /// under the floor of the scene).
    float floorY = -std::numeric_limits<float>::infinity();
    /// Boxes the camera stays out of (world space, already grown by the
    /// clearance the near plane needs): zooming in stops at their surface
    /// and orbiting slides the camera out along its line of sight.
    struct Box {
        Float3 lower{0}, upper{0};
    };
    std::vector<Box> keepOut;
};

enum class MouseButton { left, right, middle };

struct MouseModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

class OrbitCameraControl {
public:
    /// Degrees of orbit per pixel dragged.
    static constexpr float kOrbitDegreesPerPixel = 0.3f;
    /// Fraction of the distance to the pivot moved per scroll step.
    static constexpr float kZoomPerStep = 0.1f;
    /// The orbit stops this far short of straight up or down (degrees).
    static constexpr float kPitchLimitDeg = 88.0f;

    /// Where the scene's camera is and what it looks at; the control starts
    /// from here on the first gesture and returns here on a double-click.
    /// `pivot` is the point the orbit turns around; `verticalFovDeg` and
    /// `viewportHeight` scale panning so the scene follows the pointer.
    void setHome(const Float4x4& cameraWorld, Float3 pivot);
    void setViewport(float widthPixels, float heightPixels, float verticalFovDeg);
    /// Applies at once to a camera the user has moved, and to every gesture after.
    void setLimits(OrbitLimits limits);
    const OrbitLimits& limits() const { return limits_; }

    // --- events -------------------------------------------------------------
    /// `clickCount` 2 with the left button is a double-click.
    void mouseDown(MouseButton button, Float2 pixel, MouseModifiers modifiers, int clickCount = 1);
    void mouseMoved(Float2 pixel);
    void mouseUp(MouseButton button);
    /// Positive steps zoom in.
    void scroll(float steps);
    /// Back to the scene's own camera.
    void reset();
    /// Turns the camera about the vertical through the pivot to `yawDeg`
    /// (as yawDeg() reads it), at `distanceScale` times the scene camera's
    /// distance from the pivot, keeping the pitch; a camera not yet moved
    /// starts from the scene's own, as a gesture would. For a camera set
    /// from outside (a screenshot at a stated angle, a video's orbit).
    void turnTo(float yawDeg, float distanceScale = 1);

    /// The camera transform the user has chosen, or nothing while the
    /// scene's own camera is in use.
    std::optional<Float4x4> cameraTransform() const;
    bool isDragging() const { return drag_ != Drag::none; }

    /// Whether the user's camera is in use (not the scene's).
    bool isActive() const { return active_; }
    Float3 pivot() const { return pivot_; }
    Float3 homePivot() const { return homePivot_; }
    float distance() const { return distance_; }
    /// Elevation over the pivot's horizon and turn about the vertical, degrees.
    float pitchDeg() const;
    float yawDeg() const;

private:
    enum class Drag { none, orbit, pan };

    void takeOverFromHome();
    /// Brings pitch, pivot and distance back within the limits.
    void keepWithinLimits();
    Float3 viewDirection() const;  // from the pivot towards the eye
    Float4x4 transformNow() const;

    Float4x4 home_{1};
    Float3 homePivot_{0};
    float viewportHeight_ = 1, viewportWidth_ = 1, fovDeg_ = 60;
    OrbitLimits limits_;

    bool active_ = false;  // the user has moved the camera since the last reset
    Float3 pivot_{0};
    float distance_ = 1;
    float yawRad_ = 0, pitchRad_ = 0;

    Drag drag_ = Drag::none;
    MouseButton dragButton_ = MouseButton::left;
    Float2 lastPixel_{0};
};

}  // namespace orvane::platform
