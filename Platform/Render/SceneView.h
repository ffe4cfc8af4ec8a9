#pragma once
// The 3D view: a scene, the camera to look through, view options and the
// delegate told once per rendered frame. It draws with SceneRenderer into
// whatever GL context is current, so a window layer hosts it by calling
// `drawFrame` with its context current and `present` into its framebuffer,
// and a headless host does the same with an EGL context and `snapshot`.
//
// The host calls `drawFrame` for every displayed frame. The delegate is told
// each time, but the picture is drawn again only when the scene would look
// different (see PictureChange); otherwise the last picture, and its blurred
// copy, stand.
//
// The delegate is held weakly: a view never keeps its delegate alive. The
// per-frame callback runs on the thread that draws, before the frame is
// drawn, and never concurrently with itself.
//
// The view must be destroyed while its GL context is current (it owns the
// renderer's GPU objects). This header is GL-free, as are the others the
// application includes (EglHeadlessContext.h, OrbitCameraControl.h,
// PictureChange.h, FrameGather.h, GeometryBounds.h); the renderer's own
// headers (SceneRenderer.h, SceneBlur.h and what they include) are for GL
// code only.

#include <memory>

#include "Platform/Image/RgbaImage.h"
#include "Platform/Render/GeometryBounds.h"
#include "Platform/Render/OrbitCameraControl.h"
#include "Platform/Render/PictureChange.h"
#include "Platform/Scene/Scene.h"

namespace orvane::platform {

class SceneBlur;
class SceneRenderer;
class SceneView;

/// Receives the view's per-frame callback.
class SceneRendererDelegate {
public:
    virtual ~SceneRendererDelegate() = default;
    /// Called once per rendered frame, before drawing, with the frame time in
    /// seconds, on the thread that draws.
    virtual void renderer(SceneView& renderer, double updateAtTime) = 0;
};

enum class AntialiasingMode { none, multisampling2X, multisampling4X };

/// When a moving picture (a camera drag, an animation) is drawn at lower
/// cost: at a fraction of the resolution, upscaled, with one sample per
/// pixel and a lighter shadow filter. Once the picture has rested for
/// `SceneView::kRestSeconds` it is drawn again at full quality.
enum class QualityAdaptation {
    never,
    /// Only where the driver rasterises on the processor (no GPU).
    onCpuRasterizer,
    always,
};

class SceneView {
public:
    SceneView();
    ~SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    // --- options ---------------------------------------------------------------
    /// Shown where the scene's background is translucent.
    Float4 backgroundColor{0, 0, 0, 1};
    /// Orbit, zoom and pan with the mouse (see OrbitCameraControl).
    bool allowsCameraControl = false;
    AntialiasingMode antialiasingMode = AntialiasingMode::none;
    /// What the host should aim for; the view itself does not pace frames.
    int preferredFramesPerSecond = 60;
    /// Lowering the cost of a moving picture; the view's default never does.
    QualityAdaptation qualityAdaptation = QualityAdaptation::never;
    /// Tell the delegate every frame even when nothing changed (the host asks
    /// `wantsFrame`). The picture itself is still drawn only when it changed.
    bool rendersContinuously = false;
    bool isPlaying = false;

    std::shared_ptr<Scene> scene;
    NodeHandle pointOfView;
    std::weak_ptr<SceneRendererDelegate> delegate;

    // --- drawing ---------------------------------------------------------------
    /// Whether the host should draw now: always when rendering continuously
    /// or playing, otherwise after a change it was told of (`setNeedsDisplay`).
    bool wantsFrame() const { return rendersContinuously || isPlaying || needsDisplay_; }
    /// Draws the next frame whether or not the scene changed.
    void setNeedsDisplay() { needsDisplay_ = true; }

    /// Calls the delegate with `timeSeconds`, then brings the picture up to
    /// date at `width` × `height` pixels: drawn again when the scene would
    /// look different, kept otherwise. False when there is no scene or the
    /// renderer could not draw (no GL context, driver failure).
    bool drawFrame(double timeSeconds, int width, int height);
    /// Whether the last `drawFrame` drew a new picture.
    bool redrewLastFrame() const { return redrew_; }
    /// Whether the picture shown was drawn at lowered cost (it moves).
    bool isPictureLowered() const { return lowered_; }
    /// Whether the picture shown is at full quality and has not changed for
    /// `kRestSeconds` of frame time.
    bool isPictureAtRest() const { return restSeconds_ >= kRestSeconds && !lowered_ && !needsDisplay_; }

    /// A moving picture drawn at lowered cost comes back at full quality
    /// after this long without change.
    static constexpr double kRestSeconds = 0.2;
    /// Resolution of a lowered picture, per axis.
    static constexpr float kLoweredScale = 0.5f;
    /// Shadow filter taps of a lowered picture.
    static constexpr int kLoweredShadowTaps = 4;

    /// Copies the last frame into the GL framebuffer named `framebuffer`
    /// (0 = the window).
    void present(unsigned framebuffer, int x, int y, int width, int height) const;
    /// The last frame blurred, for translucent panels over the view.
    const SceneBlur* blurredScene();
    /// The last frame's pixels (empty before the first frame).
    RgbaImage snapshot() const;
    /// The renderer, once the first frame has been drawn (diagnostics).
    const SceneRenderer* renderer() const { return renderer_.get(); }

    // --- camera control --------------------------------------------------------
    // Ignored unless `allowsCameraControl`. Pixels from the view's top-left.
    void mouseDown(MouseButton button, Float2 pixel, MouseModifiers modifiers, int clickCount = 1);
    void mouseMoved(Float2 pixel);
    void mouseUp(MouseButton button);
    void scrollWheel(float steps);
    /// Turns the orbit to `yawDeg` about the vertical, at the pitch of the
    /// scene camera (or of the orbit the user has chosen) and `distanceScale`
    /// times the scene camera's distance, within the orbit's limits.
    void orbitTo(float yawDeg, float distanceScale = 1);
    OrbitCameraControl& cameraControl() { return cameraControl_; }

    /// The orbit stays this far above the pivot's horizon, as in a planner:
    /// the camera never looks at the scene from under its floor.
    static constexpr float kMinOrbitPitchDeg = 5;
    /// Zooming out stops at this many times the scene camera's distance to
    /// what it frames, where the subject is still a few dozen pixels tall.
    static constexpr float kFarthestZoomOut = 6;

private:
    void updateCameraHome();
    /// Limits of the orbit from the scene as it stands: a few degrees over
    /// the horizon, outside every drawn geometry (so the near plane clips
    /// nothing), within the far plane and the farthest zoom.
    void updateCameraLimits();

    std::unique_ptr<SceneRenderer> renderer_;
    OrbitCameraControl cameraControl_;
    bool needsDisplay_ = true;
    bool redrew_ = false;
    PictureChange pictureChange_;
    bool lowered_ = false;
    double lastChangeTime_ = -1e9;  // frame time of the last change drawn
    double restSeconds_ = 0;
    int viewWidth_ = 0, viewHeight_ = 0;  // pixels of the last drawFrame
    GeometryBounds bounds_;
};

}  // namespace orvane::platform
