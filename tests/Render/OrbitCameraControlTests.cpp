#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "Platform/Render/OrbitCameraControl.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

// The scene camera of the tests: at (0, 0, 10) looking at the origin.
OrbitCameraControl homedControl() {
    OrbitCameraControl control;
    // lookAt gives a world-to-camera matrix, while the control takes the camera's own placement in
    // the world, hence the inverse. The last argument is the pivot, which makes the home distance
    // 10.
    control.setHome(glm::inverse(glm::lookAt(Float3(0, 0, 10), Float3(0), Float3(0, 1, 0))), Float3(0));
    control.setViewport(800, 600, 60);
    return control;
}

Float3 eyeOf(const Float4x4& m) { return Float3(m[3]); }
// A camera looks along its local −z, so the third column has to be negated to get the viewing
// direction.
Float3 forwardOf(const Float4x4& m) { return -glm::normalize(Float3(m[2])); }

}  // namespace

TEST(OrbitCameraControl, UsesTheSceneCameraUntilTheUserMovesIt) {
    OrbitCameraControl control = homedControl();
    EXPECT_FALSE(control.cameraTransform());
    control.mouseDown(MouseButton::left, {100, 100}, {});
    EXPECT_FALSE(control.cameraTransform()) << "a click without movement takes nothing over";
    control.mouseMoved({140, 100});
    EXPECT_TRUE(control.cameraTransform());
}

TEST(OrbitCameraControl, GesturesOrbitZoomAndPan) {
    struct Row {
        const char* name;
        MouseButton button;
        MouseModifiers modifiers;
        Float2 drag;
        float scrollSteps;
        bool keepsPivot, keepsDistance;
    };
    const Row rows[] = {
        {"left drag orbits", MouseButton::left, {}, {120, 40}, 0, true, true},
        {"right drag pans", MouseButton::right, {}, {120, 40}, 0, false, true},
        {"shift drag pans", MouseButton::left, {.shift = true}, {120, 40}, 0, false, true},
        {"middle drag pans", MouseButton::middle, {}, {0, 50}, 0, false, true},
        {"scroll zooms", MouseButton::left, {}, {0, 0}, 3, true, false},
    };
    for (const Row& row : rows) {
        // A fresh control for each row keeps one gesture's pivot and distance from leaking into
        // the next.
        OrbitCameraControl control = homedControl();
        if (row.scrollSteps != 0) {
            control.scroll(row.scrollSteps);
        } else {
            control.mouseDown(row.button, {400, 300}, row.modifiers);
            control.mouseMoved(Float2(400, 300) + row.drag);
            control.mouseUp(row.button);
        }
        const auto t = control.cameraTransform();
        ASSERT_TRUE(t) << row.name;
        // The pivot starts at the origin, so its length is how far the gesture moved it. Comparing
        // two booleans also makes a row fail when a pan leaves the pivot where it was.
        EXPECT_EQ(glm::length(control.pivot()) < 1e-4f, row.keepsPivot) << row.name;
        EXPECT_EQ(std::abs(control.distance() - 10) < 1e-3f, row.keepsDistance) << row.name;
        // Whatever the gesture, the camera keeps looking at the pivot from its distance.
        EXPECT_NEAR(glm::length(eyeOf(*t) - control.pivot()), control.distance(), 1e-3f) << row.name;
        const Float3 toPivot = glm::normalize(control.pivot() - eyeOf(*t));
        EXPECT_GT(glm::dot(toPivot, forwardOf(*t)), 0.9999f) << row.name;
    }
}

TEST(OrbitCameraControl, OrbitTurnsAboutTheVerticalAndStopsShortOfThePoles) {
    OrbitCameraControl control = homedControl();
    control.mouseDown(MouseButton::left, {0, 0}, {});
    // 300 px at 0.3°/px is 90°: the camera goes round to the side.
    control.mouseMoved({300, 0});
    Float3 eye = eyeOf(*control.cameraTransform());
    // The eye ends at x = 10 or x = −10 depending on the turning direction, which this test leaves
    // open.
    EXPECT_NEAR(std::abs(eye.x), 10, 1e-3f);
    EXPECT_NEAR(eye.y, 0, 1e-3f);
    // A long vertical drag cannot flip the camera over the top.
    control.mouseMoved({300, 5000});
    eye = eyeOf(*control.cameraTransform());
    EXPECT_LT(eye.y, 10);
    // The eye is 10 from a pivot at the origin, so asin(y / 10) is its pitch. The drag is long
    // enough to pass the pole many times, so the pitch must rest exactly on the limit.
    EXPECT_NEAR(std::asin(eye.y / 10), glm::radians(OrbitCameraControl::kPitchLimitDeg), 1e-3f);
    const Float3 up = Float3((*control.cameraTransform())[1]);
    EXPECT_GT(up.y, 0);
}

TEST(OrbitCameraControl, TurnsToAStatedAngleAtTheHomeHeightAndDistance) {
    // Home at 30 degrees over the horizon, 10 m out along +z (yaw 0).
    OrbitCameraControl control;
    const Float3 home(0, 10 * std::sin(glm::radians(30.0f)), 10 * std::cos(glm::radians(30.0f)));
    control.setHome(glm::inverse(glm::lookAt(home, Float3(0), Float3(0, 1, 0))), Float3(0));
    struct Row {
        float yawDeg;
        Float3 eye;  // where the camera stands
    };
    const float across = 10 * std::cos(glm::radians(30.0f));
    const Row rows[] = {{90, {across, home.y, 0}}, {-90, {-across, home.y, 0}}, {180, {0, home.y, -across}},
                        {0, home}};
    for (const Row& row : rows) {
        control.turnTo(row.yawDeg);
        ASSERT_TRUE(control.cameraTransform()) << row.yawDeg;
        const Float3 eye = eyeOf(*control.cameraTransform());
        EXPECT_NEAR(glm::length(eye - row.eye), 0, 1e-4f) << row.yawDeg;
        EXPECT_NEAR(control.pitchDeg(), 30, 1e-3f) << row.yawDeg;
        EXPECT_NEAR(control.distance(), 10, 1e-4f) << row.yawDeg;
        EXPECT_GT(glm::dot(glm::normalize(control.pivot() - eye), forwardOf(*control.cameraTransform())), 0.9999f);
    }
    // Farther out along the same line, whatever the distance was.
    control.scroll(3);
    control.turnTo(90, 2);
    EXPECT_NEAR(glm::length(eyeOf(*control.cameraTransform()) - Float3(2 * across, 2 * home.y, 0)), 0, 1e-3f);
    // An angle or a scale that is not a number leaves the camera where it is.
    control.turnTo(std::nanf(""));
    control.turnTo(0, std::nanf(""));
    control.turnTo(0, 0);
    EXPECT_NEAR(control.yawDeg(), 90, 1e-3f);
    EXPECT_NEAR(control.distance(), 20, 1e-3f);
}

TEST(OrbitCameraControl, PanKeepsThePointUnderThePointer) {
    OrbitCameraControl control = homedControl();
    control.mouseDown(MouseButton::right, {400, 300}, {});
    control.mouseMoved({500, 300});
    // At distance 10 with a 60° view over 600 px, a pixel spans 2·10·tan 30° / 600.
    const float perPixel = 2 * 10 * std::tan(glm::radians(30.0f)) / 600;
    // A pixel is 20 · 0.577 / 600 ≈ 0.0192 units, so 100 px move the pivot by about −1.92. The
    // sign is negative because the camera moves left for the scene to follow the pointer to the
    // right.
    EXPECT_NEAR(control.pivot().x, -100 * perPixel, 1e-4f);
    EXPECT_NEAR(control.pivot().y, 0, 1e-5f);
}

TEST(OrbitCameraControl, ZoomIsBoundedAndDoubleClickGoesHome) {
    OrbitCameraControl control = homedControl();
    control.scroll(1000);
    EXPECT_GT(control.distance(), 0);
    EXPECT_LT(control.distance(), 0.1f);
    control.scroll(-5000);
    EXPECT_LE(control.distance(), 10000);
    // A NaN step must not reach the stored distance, because later zooms computed from it would be
    // NaN as well.
    control.scroll(std::nanf(""));
    EXPECT_TRUE(std::isfinite(control.distance()));

    // The last argument is the click count; 2 drops the user's camera and must leave no drag
    // running.
    control.mouseDown(MouseButton::left, {10, 10}, {}, 2);
    EXPECT_FALSE(control.cameraTransform());
    EXPECT_FALSE(control.isDragging());
    // The next gesture starts again from the scene camera.
    control.scroll(1);
    // One step in from the home distance of 10 gives 9. A distance left over from the scrolling
    // above would give another value.
    EXPECT_NEAR(control.distance(), 9, 1e-3f);
}

TEST(OrbitCameraControl, LimitsHoldWhateverTheGesture) {
    // The home camera looks at the origin from (0, 0, 10); the pivot sits in
    // a 2 m cube the camera must stay out of.
    OrbitLimits limits;
    limits.minPitchDeg = 5;
    limits.maxPitchDeg = 80;
    limits.maxDistance = 30;
    limits.floorY = -0.5f;
    // The two corners span −1 to 1 on each axis, so the pivot itself is inside the box; the limit
    // concerns the eye.
    limits.keepOut.push_back({Float3(-1), Float3(1)});
    struct Row {
        const char* name;
        MouseButton button;
        Float2 drag;
        float scrollSteps;
        // Each limit shows in a different quantity, so the row carries its own check instead of
        // one expected number.
        std::function<void(const OrbitCameraControl&)> check;
    };
    const Row rows[] = {
        {"dragging up stops a few degrees over the horizon", MouseButton::left, {0, -5000}, 0,
         [](const OrbitCameraControl& c) { EXPECT_NEAR(c.pitchDeg(), 5, 1e-3f); }},
        {"dragging down stops short of overhead", MouseButton::left, {0, 5000}, 0,
         [](const OrbitCameraControl& c) { EXPECT_NEAR(c.pitchDeg(), 80, 1e-3f); }},
        {"zooming in stops at the cube's face", MouseButton::left, {0, 0}, 1000,
         [](const OrbitCameraControl& c) {
             const Float3 eye = eyeOf(*c.cameraTransform());
             // The front face is at z = 1. The distance to it may be slightly more than 1 when the
             // camera is tilted: at 5° it is 1 / cos 5° ≈ 1.004.
             EXPECT_NEAR(eye.z, 1, 0.01f);
             EXPECT_GE(c.distance(), 1.0f);
         }},
        {"zooming out stops at the farthest distance", MouseButton::left, {0, 0}, -1000,
         [](const OrbitCameraControl& c) { EXPECT_NEAR(c.distance(), 30, 1e-3f); }},
        {"a pan stops at the floor", MouseButton::right, {0, -100000}, 0,
         [](const OrbitCameraControl& c) { EXPECT_NEAR(c.pivot().y, -0.5f, 1e-4f); }},
    };
    for (const Row& row : rows) {
        OrbitCameraControl control = homedControl();
        control.setLimits(limits);
        if (row.scrollSteps != 0) {
            control.scroll(row.scrollSteps);
        } else {
            control.mouseDown(row.button, {400, 300}, {});
            control.mouseMoved(Float2(400, 300) + row.drag);
            control.mouseUp(row.button);
        }
        ASSERT_TRUE(control.cameraTransform()) << row.name;
        row.check(control);
        const Float3 eye = eyeOf(*control.cameraTransform());
        // The comparison is strict on all three axes, so an eye resting exactly on a face counts
        // as outside.
        EXPECT_FALSE(glm::all(glm::lessThan(glm::abs(eye), Float3(1)))) << row.name << ": inside the cube";
        // With a minimum pitch of 5° the eye cannot drop below the pivot's height, even after the
        // pan has lowered the pivot to −0.5.
        EXPECT_GE(eye.y, control.pivot().y) << row.name << ": under the pivot's horizon";
    }
}

TEST(OrbitCameraControl, OrbitingSlidesTheCameraOutOfWhatItWouldEnter) {
    // A long beam along x through the pivot: orbiting the camera round to
    // the side would put it inside; it slides out along its line of sight.
    OrbitCameraControl control = homedControl();
    OrbitLimits limits;
    limits.keepOut.push_back({Float3(-20, -0.5f, -0.5f), Float3(20, 0.5f, 0.5f)});
    control.setLimits(limits);
    control.mouseDown(MouseButton::left, {0, 0}, {});
    control.mouseMoved({300, 0});  // 90° round: looking along the beam
    const Float3 eye = eyeOf(*control.cameraTransform());
    // The beam ends at x = ±20, so the eye must slide from its distance of 10 out to 20 along the
    // line of sight.
    EXPECT_NEAR(std::abs(eye.x), 20, 0.01f);
    EXPECT_NEAR(control.distance(), 20, 0.01f);
    // Limits set while the user's camera is in use apply at once.
    limits.maxPitchDeg = 10;
    // Equal limits leave 10° as the one allowed pitch. No gesture follows, so setLimits itself has
    // to move the camera there.
    limits.minPitchDeg = 10;
    control.setLimits(limits);
    EXPECT_NEAR(control.pitchDeg(), 10, 1e-3f);
}
