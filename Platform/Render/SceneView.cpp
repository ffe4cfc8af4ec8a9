/*
 * Keeps the view's picture up to date and turns mouse input into a camera orbit. Each frame runs
 * the delegate, gathers the scene, compares it with the last recorded picture and, if a draw is
 * due, hands the same gather to the renderer. A press, a scroll or orbitTo sets the orbit's home
 * if there is no orbit yet, refreshes its limits, then passes the gesture on. The new camera is
 * seen at the next drawFrame, which needs the GL context current.
 */
#include "Platform/Render/SceneView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "Platform/Render/SceneRenderer.h"

namespace orvane::platform {

namespace {

int samplesFor(AntialiasingMode mode) {
    switch (mode) {
        case AntialiasingMode::none:
            return 1;
        case AntialiasingMode::multisampling2X:
            return 2;
        case AntialiasingMode::multisampling4X:
            return 4;
    }
    // Reached only by a value outside the enumerators, which gets one sample.
    return 1;
}

}  // namespace

// Defined here, where SceneRenderer is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
SceneView::SceneView() = default;
SceneView::~SceneView() = default;

bool SceneView::drawFrame(double timeSeconds, int width, int height) {
    // Runs first, so what the delegate changes in the scene or the options shows in this very
    // frame. The locked pointer keeps it alive during the call.
    if (auto d = delegate.lock()) d->renderer(*this, timeSeconds);
    // Cleared before the early returns, so a kept or failed frame does not count as redrawn.
    redrew_ = false;
    if (!scene) return false;
    if (!renderer_) renderer_ = std::make_unique<SceneRenderer>();

    viewWidth_ = width;
    viewHeight_ = height;
    FrameOptions options;
    options.width = width;
    options.height = height;
    options.samples = samplesFor(antialiasingMode);
    options.viewBackground = backgroundColor;
    options.pointOfView = pointOfView.get();
    if (allowsCameraControl) options.cameraTransform = cameraControl_.cameraTransform();

    const FrameGather gather = gatherScene(*scene);
    PictureInputs picture;
    picture.gather = &gather;
    picture.camera = chooseCamera(*scene, options.pointOfView, gather);
    if (options.cameraTransform) picture.camera.worldTransform = *options.cameraTransform;
    picture.sceneBackground = scene->backgroundColor;
    picture.viewBackground = backgroundColor;
    // The size and samples asked for, not the lowered ones, so that going from lowered to full
    // quality is not itself taken for a change.
    picture.width = width;
    picture.height = height;
    picture.samples = options.samples;

    const bool changed = needsDisplay_ || pictureChange_.differs(picture);
    const bool adapts = qualityAdaptation == QualityAdaptation::always ||
                        (qualityAdaptation == QualityAdaptation::onCpuRasterizer && renderer_->rasterizesOnCpu());
    // Moving: a drag is under way, or this change follows another closely.
    // The very first picture is lowered too: the full-quality one follows
    // as soon as the view rests, and the window shows something sooner.
    const bool moving = adapts && changed &&
                        (renderer_->frameCount() == 0 || cameraControl_.isDragging() ||
                         timeSeconds - lastChangeTime_ < kRestSeconds);
    // `moving` was worked out from the previous change time, so that is replaced only now. With
    // adaptation on, changes at 1.00 s and 1.05 s make the second picture a lowered one; if
    // nothing follows, the first frame from 1.25 s on draws it in full.
    if (changed) {
        lastChangeTime_ = timeSeconds;
        restSeconds_ = 0;
    } else {
        // Held at 0 should the host's clock step back.
        restSeconds_ = std::max(timeSeconds - lastChangeTime_, 0.0);
        // A lowered picture stands until the scene has rested, then it is
        // drawn once more at full quality.
        if (!lowered_ || restSeconds_ < kRestSeconds) return true;
    }

    FrameOptions drawn = options;
    if (moving) {
        // Half of each axis is a quarter of the pixels: 1281 × 720 becomes 641 × 360. The lower
        // bound of 1 keeps a tiny view from rounding to nothing.
        drawn.width = std::max(static_cast<int>(std::lround(static_cast<float>(width) * kLoweredScale)), 1);
        drawn.height = std::max(static_cast<int>(std::lround(static_cast<float>(height) * kLoweredScale)), 1);
        drawn.samples = 1;
        drawn.shadowTapLimit = kLoweredShadowTaps;
    }
    const bool ok = renderer_->render(*scene, gather, drawn);
    if (ok) {
        // Cleared only after a successful draw, so a requested frame stays due when rendering
        // fails.
        needsDisplay_ = false;
        redrew_ = true;
        lowered_ = moving;
        pictureChange_.record(picture);
    } else {
        pictureChange_.reset();
    }
    return ok;
}

void SceneView::present(unsigned framebuffer, int x, int y, int width, int height) const {
    if (renderer_) renderer_->present(framebuffer, x, y, width, height);
}

const SceneBlur* SceneView::blurredScene() { return renderer_ ? renderer_->blurredFrame() : nullptr; }

RgbaImage SceneView::snapshot() const { return renderer_ ? renderer_->readPixels() : RgbaImage{}; }

// The orbit's home is wherever the scene's camera is when a gesture starts,
// turning about the point of the camera's line of sight nearest the scene's
// centre.
void SceneView::updateCameraHome() {
    if (!scene) return;
    const FrameGather gather = gatherScene(*scene);
    const GatheredCamera camera = chooseCamera(*scene, pointOfView.get(), gather);
    const Float3 eye(camera.worldTransform[3]);
    Float3 forward = -Float3(camera.worldTransform[2]);
    // A transform whose z axis is scaled to nothing has no direction to normalise; world -z stands
    // in.
    forward = glm::length(forward) > 1e-6f ? glm::normalize(forward) : Float3(0, 0, -1);
    // Projects the centre onto the line of sight: an eye at (0, 1, 5) looking along -z at a centre
    // in the origin gives 5, so the pivot is (0, 1, 0). At least 0.5 keeps the pivot ahead of the
    // eye when the centre is beside or behind it.
    const float along = std::max(glm::dot(gather.boundsCentre - eye, forward), 0.5f);
    cameraControl_.setHome(camera.worldTransform, eye + forward * along);
    // The view's own size: a lowered picture is drawn smaller.
    const float w = viewWidth_ > 0 ? static_cast<float>(viewWidth_) : 1.0f;
    const float h = viewHeight_ > 0 ? static_cast<float>(viewHeight_) : 1.0f;
    cameraControl_.setViewport(w, h, camera.camera.fieldOfViewDeg);
}

void SceneView::updateCameraLimits() {
    if (!scene) return;
    const FrameGather gather = gatherScene(*scene);
    const GatheredCamera camera = chooseCamera(*scene, pointOfView.get(), gather);
    // The near plane's corners lie a little farther out than its centre.
    const float clearance = std::max(camera.camera.zNear, 1e-3f) * 1.5f;

    OrbitLimits limits;
    limits.minPitchDeg = kMinOrbitPitchDeg;
    limits.minDistance = clearance;
    // Measured to the home pivot, so the home must be set before this runs, as the callers do.
    const float homeDistance = glm::length(Float3(camera.worldTransform[3]) - cameraControl_.homePivot());
    // With a home distance of 10 and a scene radius of 5, a far plane at 100 gives 60, one at 50
    // gives 45. The outer max keeps the range valid when the scene outgrows the far plane.
    limits.maxDistance = std::max(std::min(homeDistance * kFarthestZoomOut, camera.camera.zFar - gather.boundsRadius),
                                  limits.minDistance);
    float floor = std::numeric_limits<float>::infinity();
    std::map<std::size_t, OrbitLimits::Box> objectBoxes;
    for (const DrawItem& item : gather.items) {
        if (!item.geometry) continue;
        const LocalBox& local = bounds_.of(item.geometry);
        if (local.empty) continue;
        // Inside out, so the first corner sets both bounds.
        OrbitLimits::Box box{Float3(std::numeric_limits<float>::infinity()),
                             Float3(-std::numeric_limits<float>::infinity())};
        // The bits of `corner` choose upper or lower per axis: 5 is upper x, lower y, upper z. All
        // eight are needed because a rotation can make any of them the extreme.
        for (int corner = 0; corner < 8; ++corner) {
            const Float3 p((corner & 1) ? local.upper.x : local.lower.x, (corner & 2) ? local.upper.y : local.lower.y,
                           (corner & 4) ? local.upper.z : local.lower.z);
            const Float3 world(item.worldTransform * Float4(p, 1));
            box.lower = glm::min(box.lower, world);
            box.upper = glm::max(box.upper, world);
        }
        floor = std::min(floor, box.lower.y);
        // An object made of parts (a van's shell of panels) is kept out of
        // whole: between its parts the eye would be inside it.
        auto [whole, added] = objectBoxes.try_emplace(item.object, box);
        if (!added) {
            whole->second.lower = glm::min(whole->second.lower, box.lower);
            whole->second.upper = glm::max(whole->second.upper, box.upper);
        }
        // Widened only after the merge above, so the object's box stays bare until all its parts
        // are in.
        box.lower -= clearance;
        box.upper += clearance;
        limits.keepOut.push_back(box);
    }
    for (auto& [object, box] : objectBoxes) {
        box.lower -= clearance;
        box.upper += clearance;
        limits.keepOut.push_back(box);
    }
    // With no geometry to stand on, floorY keeps its default.
    if (std::isfinite(floor)) limits.floorY = floor;
    // Boxes of geometries that are gone are forgotten.
    bounds_.dropExpired();
    cameraControl_.setLimits(std::move(limits));
}

void SceneView::mouseDown(MouseButton button, Float2 pixel, MouseModifiers modifiers, int clickCount) {
    if (!allowsCameraControl) return;
    if (!cameraControl_.cameraTransform()) updateCameraHome();
    // Rebuilt at the press and not during the drag, so one drag keeps the same limits throughout.
    updateCameraLimits();
    cameraControl_.mouseDown(button, pixel, modifiers, clickCount);
    setNeedsDisplay();
}

void SceneView::mouseMoved(Float2 pixel) {
    // Moves without a drag stop here, so hovering causes no redraw.
    if (!allowsCameraControl || !cameraControl_.isDragging()) return;
    cameraControl_.mouseMoved(pixel);
    setNeedsDisplay();
}

void SceneView::mouseUp(MouseButton button) {
    if (!allowsCameraControl) return;
    // Asks for no redraw: drawFrame itself replaces a lowered picture once the view has rested.
    cameraControl_.mouseUp(button);
}

void SceneView::orbitTo(float yawDeg, float distanceScale) {
    if (!allowsCameraControl) return;
    if (!cameraControl_.cameraTransform()) updateCameraHome();
    updateCameraLimits();
    cameraControl_.turnTo(yawDeg, distanceScale);
    setNeedsDisplay();
}

void SceneView::scrollWheel(float steps) {
    if (!allowsCameraControl) return;
    if (!cameraControl_.cameraTransform()) updateCameraHome();
    updateCameraLimits();
    cameraControl_.scroll(steps);
    setNeedsDisplay();
}

}  // namespace orvane::platform
