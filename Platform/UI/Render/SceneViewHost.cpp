/*
 * Maps a frame in window points to a pixel rectangle of the framebuffer, has the view render off
 * screen at that size, and later presents the result there. prepare() has to run before draw(),
 * pointer() and drag(), which read the scale and rectangle it stored. Differences gather in
 * changed_ until draw() clears it, so repeated prepare() calls keep reporting one not yet shown.
 */
#include "Platform/UI/Render/SceneViewHost.h"

#include <cmath>

#include "Platform/Render/SceneBlur.h"

namespace orvane::platform::ui {

SceneViewHost::SceneViewHost(SceneView& view, std::function<double()> clock) : view_(view), clock_(std::move(clock)) {}

void SceneViewHost::update() {
    if (onUpdate) onUpdate();
}

bool SceneViewHost::prepare(Rect frame, Size windowPoints, Size framebufferPixels) {
    // The width ratio serves both axes: 1600 pixels over 800 points gives 2. A window of zero
    // width falls back to 1 instead of dividing by zero.
    scale_ = windowPoints.width > 0 ? framebufferPixels.width / windowPoints.width : 1.0f;
    frame_ = frame;
    const int x = static_cast<int>(std::lround(frame.x * scale_));
    const int width = static_cast<int>(std::lround(frame.width * scale_));
    const int height = static_cast<int>(std::lround(frame.height * scale_));
    // GL counts rows from the bottom of the framebuffer.
    const int y = static_cast<int>(std::lround(framebufferPixels.height - frame.maxY() * scale_));
    if (x != x_ || y != y_ || width != width_ || height != height_) changed_ = true;
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    // An empty frame renders nothing, and clearing drew_ keeps draw() from presenting an older
    // picture.
    if (width <= 0 || height <= 0) {
        drew_ = false;
        return changed_;
    }
    const bool drew = view_.drawFrame(clock_(), width, height);
    // Gaining or losing a picture counts as a change even when the view did not redraw.
    if (drew != drew_ || view_.redrewLastFrame()) changed_ = true;
    drew_ = drew;
    return changed_;
}

void SceneViewHost::draw() {
    changed_ = false;
    if (drew_ && width_ > 0 && height_ > 0) view_.present(0, x_, y_, width_, height_);
}

// Measured from the view's top-left with no vertical flip, unlike y_: at scale 2, a point 50 right
// of the frame's edge gives 100.
Float2 SceneViewHost::toPixels(Point p) const { return {(p.x - frame_.x) * scale_, (p.y - frame_.y) * scale_}; }

Float2 SceneViewHost::viewPixels() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

void SceneViewHost::pointer(const PointerEvent& event) {
    if (onPointer && onPointer(event, toPixels(event.position), viewPixels())) return;
    // Any button number other than 1 or 2 counts as left.
    const auto button = event.button == 1   ? MouseButton::right
                        : event.button == 2 ? MouseButton::middle
                                            : MouseButton::left;
    switch (event.kind) {
        case PointerEvent::Kind::down: {
            MouseModifiers modifiers;
            modifiers.shift = event.shift;
            modifiers.control = event.control;
            modifiers.alt = event.alt;
            view_.mouseDown(button, toPixels(event.position), modifiers, event.clickCount);
            break;
        }
        case PointerEvent::Kind::move:
            view_.mouseMoved(toPixels(event.position));
            break;
        case PointerEvent::Kind::up:
            view_.mouseUp(button);
            break;
        case PointerEvent::Kind::scroll:
            view_.scrollWheel(event.scrollY);
            break;
    }
}

void SceneViewHost::drag(const SceneDrag& drag) {
    if (onDrag) onDrag(drag, toPixels(drag.position), viewPixels());
}

std::string SceneViewHost::hoverLabel() const { return hoverText ? hoverText() : std::string(); }

BackdropTexture SceneViewHost::backdrop() const {
    const SceneBlur* blur = view_.blurredScene();
    if (!blur || blur->texture() == 0) return {};
    return {blur->texture(), {static_cast<float>(blur->width()), static_cast<float>(blur->height())}};
}

}  // namespace orvane::platform::ui
