/*
 * Keeps an orbiting camera as a pivot, a distance, a yaw and a pitch, and turns it into a
 * camera-to-world matrix on request. Until the first gesture the control is inactive and
 * cameraTransform gives nothing; a drag that moves, a scroll or a turnTo first derives the four
 * values from the home camera, then changes them and finally pulls them back within the limits.
 * The home camera itself is left untouched by gestures, so reset only has to drop the active flag
 * and the drag.
 */
#include "Platform/Render/OrbitCameraControl.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace orvane::platform {

namespace {

constexpr float kMinDistance = 0.05f;
constexpr float kMaxDistance = 10000.0f;

// How far along a ray from `origin` (inside or before the box) it leaves the box.
float exitDistance(Float3 origin, Float3 direction, const OrbitLimits::Box& box) {
    // Slab test: on each axis the larger of the two crossings is where the ray leaves, and the
    // nearest of those leaves the box. From z = 0 along +z with a box from z = 2 to 5, the
    // crossings are 2 and 5 and the result is 5. Axes the ray runs parallel to are skipped, as
    // dividing by them would blow up.
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::abs(direction[i]) < 1e-7f) continue;
        const float a = (box.lower[i] - origin[i]) / direction[i];
        const float b = (box.upper[i] - origin[i]) / direction[i];
        exit = std::min(exit, std::max(a, b));
    }
    return exit;
}

// Strict comparisons, so an eye exactly on a face counts as outside.
bool contains(const OrbitLimits::Box& box, Float3 p) {
    return p.x > box.lower.x && p.x < box.upper.x && p.y > box.lower.y && p.y < box.upper.y && p.z > box.lower.z &&
           p.z < box.upper.z;
}

}  // namespace

void OrbitCameraControl::setHome(const Float4x4& cameraWorld, Float3 pivot) {
    home_ = cameraWorld;
    homePivot_ = pivot;
}

void OrbitCameraControl::setViewport(float widthPixels, float heightPixels, float verticalFovDeg) {
    // At least one pixel, because panning divides by the height; the field of view stays below 180
    // degrees so that its half-angle tangent is finite.
    viewportWidth_ = std::max(widthPixels, 1.0f);
    viewportHeight_ = std::max(heightPixels, 1.0f);
    fovDeg_ = std::clamp(verticalFovDeg, 1.0f, 179.0f);
}

void OrbitCameraControl::setLimits(OrbitLimits limits) {
    limits_ = std::move(limits);
    // Each minimum is settled before its maximum, which is then clamped from it, since std::clamp
    // requires its lower bound not to exceed its upper one.
    limits_.minDistance = std::clamp(limits_.minDistance, kMinDistance, kMaxDistance);
    limits_.maxDistance = std::clamp(limits_.maxDistance, limits_.minDistance, kMaxDistance);
    limits_.minPitchDeg = std::clamp(limits_.minPitchDeg, -kPitchLimitDeg, kPitchLimitDeg);
    limits_.maxPitchDeg = std::clamp(limits_.maxPitchDeg, limits_.minPitchDeg, kPitchLimitDeg);
    if (active_) keepWithinLimits();
}

float OrbitCameraControl::pitchDeg() const { return glm::degrees(pitchRad_); }
float OrbitCameraControl::yawDeg() const { return glm::degrees(yawRad_); }

Float3 OrbitCameraControl::viewDirection() const {
    // Unit length, with yaw 0 and pitch 0 pointing along +z and yaw 90 degrees along +x;
    // takeOverFromHome inverts exactly this mapping.
    return {std::cos(pitchRad_) * std::sin(yawRad_), std::sin(pitchRad_), std::cos(pitchRad_) * std::cos(yawRad_)};
}

void OrbitCameraControl::keepWithinLimits() {
    pitchRad_ = std::clamp(pitchRad_, glm::radians(limits_.minPitchDeg), glm::radians(limits_.maxPitchDeg));
    pivot_.y = std::max(pivot_.y, limits_.floorY);
    distance_ = std::clamp(distance_, limits_.minDistance, limits_.maxDistance);
    // Out of every box the eye has got into, along the line of sight; a box
    // left may put the eye into another, so go round until none holds it.
    const Float3 direction = viewDirection();
    for (std::size_t round = 0; round <= limits_.keepOut.size(); ++round) {
        bool moved = false;
        for (const auto& box : limits_.keepOut) {
            if (!contains(box, pivot_ + direction * distance_)) continue;
            const float exit = exitDistance(pivot_, direction, box);
            // The eye is only ever pushed outwards, so the rounds cannot swing back and forth
            // between boxes.
            if (!std::isfinite(exit) || exit <= distance_) continue;
            // A little past the face, so that rounding cannot leave the eye inside: an exit at 5
            // gives 5.0006.
            distance_ = exit * 1.0001f + 1e-4f;
            moved = true;
        }
        if (!moved) break;
    }
    // Getting out of a box may take more than limits_.maxDistance, so only the hard cap applies
    // here.
    distance_ = std::min(distance_, kMaxDistance);
}

void OrbitCameraControl::takeOverFromHome() {
    if (active_) return;
    active_ = true;
    const Float3 eye(home_[3]);
    pivot_ = homePivot_;
    Float3 offset = eye - pivot_;
    distance_ = std::clamp(glm::length(offset), kMinDistance, kMaxDistance);
    // With the eye on the pivot there is no direction to normalise.
    if (glm::length(offset) < 1e-6f) offset = Float3(home_[2]);  // the camera's back axis
    offset = glm::normalize(offset);
    pitchRad_ = std::asin(std::clamp(offset.y, -1.0f, 1.0f));
    yawRad_ = std::atan2(offset.x, offset.z);
    keepWithinLimits();
}

void OrbitCameraControl::mouseDown(MouseButton button, Float2 pixel, MouseModifiers modifiers, int clickCount) {
    if (button == MouseButton::left && clickCount >= 2) {
        reset();
        return;
    }
    if (drag_ != Drag::none) return;
    const bool pan = button == MouseButton::right || button == MouseButton::middle ||
                     (button == MouseButton::left && modifiers.shift);
    drag_ = pan ? Drag::pan : Drag::orbit;
    dragButton_ = button;
    lastPixel_ = pixel;
}

void OrbitCameraControl::mouseMoved(Float2 pixel) {
    if (drag_ == Drag::none) return;
    const Float2 delta = pixel - lastPixel_;
    lastPixel_ = pixel;
    // A press without movement must not switch away from the scene's camera.
    if (delta == Float2(0)) return;
    takeOverFromHome();
    if (drag_ == Drag::orbit) {
        // Dragging right turns the scene right (the camera goes left).
        yawRad_ -= glm::radians(delta.x * kOrbitDegreesPerPixel);
        pitchRad_ += glm::radians(delta.y * kOrbitDegreesPerPixel);
    } else {
        // One pixel moves the pivot by the width a pixel covers at its depth,
        // so the point under the pointer stays under it.
        const float worldPerPixel =
            2.0f * distance_ * std::tan(glm::radians(fovDeg_) * 0.5f) / viewportHeight_;
        const Float4x4 t = transformNow();
        const Float3 right = glm::normalize(Float3(t[0]));
        const Float3 up = glm::normalize(Float3(t[1]));
        pivot_ += (-right * delta.x + up * delta.y) * worldPerPixel;
    }
    keepWithinLimits();
}

void OrbitCameraControl::mouseUp(MouseButton button) {
    if (drag_ != Drag::none && button == dragButton_) drag_ = Drag::none;
}

void OrbitCameraControl::scroll(float steps) {
    if (steps == 0 || !std::isfinite(steps)) return;
    takeOverFromHome();
    // Zoom is by ratio: from 10, one step in gives 9 and one step out about 11.1.
    distance_ = std::clamp(distance_ * std::pow(1.0f - kZoomPerStep, steps), kMinDistance, kMaxDistance);
    keepWithinLimits();
}

void OrbitCameraControl::turnTo(float yawDeg, float distanceScale) {
    if (!std::isfinite(yawDeg) || !(distanceScale > 0 && std::isfinite(distanceScale))) return;
    takeOverFromHome();
    yawRad_ = glm::radians(yawDeg);
    // Measured from the home camera, not the current distance, so repeated calls do not compound.
    distance_ = std::clamp(glm::length(Float3(home_[3]) - homePivot_) * distanceScale, kMinDistance, kMaxDistance);
    keepWithinLimits();
}

void OrbitCameraControl::reset() {
    active_ = false;
    drag_ = Drag::none;
}

Float4x4 OrbitCameraControl::transformNow() const {
    const Float3 eye = pivot_ + viewDirection() * distance_;
    // lookAt maps world to view, hence the inverse. The pitch limit keeps the line of sight from
    // becoming parallel to the up vector, where lookAt breaks down.
    return glm::inverse(glm::lookAt(eye, pivot_, Float3(0, 1, 0)));
}

std::optional<Float4x4> OrbitCameraControl::cameraTransform() const {
    if (!active_) return std::nullopt;
    return transformNow();
}

}  // namespace orvane::platform
