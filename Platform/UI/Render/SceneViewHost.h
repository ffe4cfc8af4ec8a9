#pragma once
// Hosts the renderer's 3D view in the UI layer: draws it beneath the
// interface each frame, hands it the pointer events the interface leaves,
// and lends its blurred frame to the material backgrounds.

#include <functional>
#include <string>

#include "Platform/Render/SceneView.h"
#include "Platform/UI/SceneHost.h"

namespace orvane::platform::ui {

class SceneViewHost final : public SceneHost {
public:
    /// `clock` gives the frame time in seconds handed to the view's delegate.
    SceneViewHost(SceneView& view, std::function<double()> clock);

    /// Runs after each evaluation of the views (the host-view update hook).
    std::function<void()> onUpdate;
    /// Offered each pointer event over the view before the camera control,
    /// with where it is in the view and the view's size (both in pixels from
    /// its top-left); true takes it (the camera does not move).
    std::function<bool(const PointerEvent&, Float2 pixel, Float2 viewPixels)> onPointer;
    /// Told of each drag from the interface over the view, placed the same way.
    std::function<void(const SceneDrag&, Float2 pixel, Float2 viewPixels)> onDrag;
    /// What hoverLabel() says.
    std::function<std::string()> hoverText;

    void update() override;
    bool prepare(Rect frame, Size windowPoints, Size framebufferPixels) override;
    void draw() override;
    void pointer(const PointerEvent& event) override;
    void drag(const SceneDrag& drag) override;
    std::string hoverLabel() const override;
    BackdropTexture backdrop() const override;

    /// Whether the last draw produced a frame.
    bool drewLastFrame() const { return drew_; }

private:
    Float2 toPixels(Point p) const;
    Float2 viewPixels() const;

    SceneView& view_;
    std::function<double()> clock_;
    float scale_ = 1;
    Rect frame_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;  // pixels, from the framebuffer's bottom-left
    bool drew_ = false;
    bool changed_ = true;  // since the last draw()
};

}  // namespace orvane::platform::ui
