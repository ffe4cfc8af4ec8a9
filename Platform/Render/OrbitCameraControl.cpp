#include "Platform/Render/OrbitCameraControl.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace orvane::platform {

namespace {

constexpr float kMinDistance = 0.05f;
constexpr float kMaxDistance = 10000.0f;

}  // namespace

void OrbitCameraControl::setHome(const Float4x4& cameraWorld, Float3 pivot) {
    home_ = cameraWorld;
    homePivot_ = pivot;
}

void OrbitCameraControl::setViewport(float widthPixels, float heightPixels, float verticalFovDeg) {
    viewportWidth_ = std::max(widthPixels, 1.0f);
    viewportHeight_ = std::max(heightPixels, 1.0f);
    fovDeg_ = std::clamp(verticalFovDeg, 1.0f, 179.0f);
}

void OrbitCameraControl::takeOverFromHome() {
    if (active_) return;
    active_ = true;
    const Float3 eye(home_[3]);
    pivot_ = homePivot_;
    Float3 offset = eye - pivot_;
    distance_ = std::clamp(glm::length(offset), kMinDistance, kMaxDistance);
    if (glm::length(offset) < 1e-6f) offset = Float3(home_[2]);  // the camera's back axis
    offset = glm::normalize(offset);
    pitchRad_ = std::asin(std::clamp(offset.y, -1.0f, 1.0f));
    yawRad_ = std::atan2(offset.x, offset.z);
    const float limit = glm::radians(kPitchLimitDeg);
    pitchRad_ = std::clamp(pitchRad_, -limit, limit);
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
    if (delta == Float2(0)) return;
    takeOverFromHome();
    if (drag_ == Drag::orbit) {
        // Dragging right turns the scene right (the camera goes left).
        yawRad_ -= glm::radians(delta.x * kOrbitDegreesPerPixel);
        const float limit = glm::radians(kPitchLimitDeg);
        pitchRad_ = std::clamp(pitchRad_ + glm::radians(delta.y * kOrbitDegreesPerPixel), -limit, limit);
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
}

void OrbitCameraControl::mouseUp(MouseButton button) {
    if (drag_ != Drag::none && button == dragButton_) drag_ = Drag::none;
}

void OrbitCameraControl::scroll(float steps) {
    if (steps == 0 || !std::isfinite(steps)) return;
    takeOverFromHome();
    distance_ = std::clamp(distance_ * std::pow(1.0f - kZoomPerStep, steps), kMinDistance, kMaxDistance);
}

void OrbitCameraControl::reset() {
    active_ = false;
    drag_ = Drag::none;
}

Float4x4 OrbitCameraControl::transformNow() const {
    const Float3 offset(std::cos(pitchRad_) * std::sin(yawRad_), std::sin(pitchRad_),
                        std::cos(pitchRad_) * std::cos(yawRad_));
    const Float3 eye = pivot_ + offset * distance_;
    return glm::inverse(glm::lookAt(eye, pivot_, Float3(0, 1, 0)));
}

std::optional<Float4x4> OrbitCameraControl::cameraTransform() const {
    if (!active_) return std::nullopt;
    return transformNow();
}

}  // namespace orvane::platform
