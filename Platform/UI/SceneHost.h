#pragma once
// Hosting a 3D view inside the element tree. The host object is created by
// the application and outlives the views; the element only points at it.
// The drawing backend calls prepare() every frame, draw() beneath the
// interface whenever it draws the window, and forwards the pointer events
// the interface does not take.

#include <cstdint>
#include <string>

#include "Platform/UI/Geometry.h"

namespace orvane::platform::ui {

struct PointerEvent {
    enum class Kind : std::uint8_t { down, up, move, scroll } kind = Kind::move;
    Point position;        // points, window coordinates
    int button = 0;        // 0 left, 1 right, 2 middle
    int clickCount = 1;    // down: 2 for the second press of a double-click
    float scrollY = 0;     // wheel steps, positive away from the user
    bool shift = false;
    bool control = false;
    bool alt = false;
    double time = 0;       // when it happened, seconds (wall clock)
};

/// A drag that began on an element's drag source (Element::dragSource), as
/// the 3D view it passes over is told of it: `over` each time it moves over
/// the view, `out` once it leaves it for elsewhere, `drop` when it is
/// released over the view, `cancel` when it is released anywhere else.
struct SceneDrag {
    enum class Kind : std::uint8_t { over, out, drop, cancel } kind = Kind::over;
    std::string payload;
    Point position;  // points, window coordinates
    bool alt = false;
};

/// A texture of the GL context holding a blurred copy of the last frame.
struct BackdropTexture {
    std::uint32_t glTexture = 0;  // 0: none
    Size pixelSize;
};

class SceneHost {
public:
    virtual ~SceneHost() = default;
    /// Runs after each evaluation of the views that host it.
    virtual void update() {}
    /// Brings the view's picture up to date for `frame` (points) of a window
    /// of `windowPoints` whose framebuffer has `framebufferPixels` pixels,
    /// off screen. True when the picture differs from the one `draw` showed
    /// last: otherwise the window may keep what it shows.
    virtual bool prepare(Rect frame, Size windowPoints, Size framebufferPixels) = 0;
    /// Draws the prepared picture into the current framebuffer.
    virtual void draw() = 0;
    /// A pointer event over the 3D view that the interface did not take.
    virtual void pointer(const PointerEvent&) {}
    /// A drag from the interface over this view (see SceneDrag).
    virtual void drag(const SceneDrag&) {}
    /// What the interface shows beside the pointer while it rests over the
    /// view (the name of the thing under it); empty: nothing.
    virtual std::string hoverLabel() const { return {}; }
    /// The blurred frame behind translucent panels, when the host makes one.
    virtual BackdropTexture backdrop() const { return {}; }
};

}  // namespace orvane::platform::ui
