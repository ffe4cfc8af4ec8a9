#pragma once
// Whether the scene as it stands would draw a different picture from the
// one last drawn. A view asks this each frame and draws again only when it
// would: a still scene costs a gather and a comparison, not a frame.
//
// The scene graph is plain data edited in place (node fields, material
// slots, lights), so there is no setter that could bump a version and
// nothing that could be forgotten to bump it: the comparison is made on
// what the renderer would read, gathered the same way the renderer gathers
// it. Everything drawn counts: which nodes are shown, their geometry (by
// object and revision), their materials (by value, so an edited slot
// counts), the lights, the camera, the backgrounds and the target.
//
// Motion counts once it reaches a pixel on screen, measured against
// the picture last drawn, not the previous frame: a spring that settles
// asymptotically is drawn until its remaining change is below a pixel's
// worth, and a slow drift is still drawn once it adds up to one.

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Render/FrameGather.h"
#include "Platform/Render/GeometryBounds.h"

namespace orvane::platform {

/// Everything a frame's picture is made of, as the renderer would read it.
struct PictureInputs {
    const FrameGather* gather = nullptr;
    GatheredCamera camera;  // with any user camera transform applied
    Float4 sceneBackground{0, 0, 0, 1};
    Float4 viewBackground{0, 0, 0, 1};
    int width = 0, height = 0;
    int samples = 1;
};

class PictureChange {
public:
    /// On-screen motion below a pixel is not drawn.
    static constexpr float kPixelThreshold = 1.0f;

    /// Whether drawing `now` would show something the recorded picture does
    /// not. True before anything has been recorded.
    bool differs(const PictureInputs& now);
    /// Remembers `drawn` as the picture on screen.
    void record(const PictureInputs& drawn);
    /// Forgets the recorded picture, so the next frame is drawn.
    void reset() { recorded_ = false; }

    /// How far, in pixels, the item moved most since the recorded picture in
    /// the last call of `differs` (0 when the list of items changed).
    float lastMotionPixels() const { return lastMotionPixels_; }

private:
    struct Item {
        std::weak_ptr<Geometry> geometry;
        std::uint64_t revision = 0;
        std::weak_ptr<Material> material;
        Float4x4 world{1};
    };
    bool sameNonItems(const PictureInputs& now) const;

    bool recorded_ = false;
    std::vector<Item> items_;
    // A copy of each material as drawn: values, not identities, decide.
    std::vector<std::pair<std::weak_ptr<Material>, Material>> materials_;
    std::vector<GatheredLight> lights_;
    GatheredCamera camera_;
    Float4 sceneBackground_{0}, viewBackground_{0};
    int width_ = 0, height_ = 0, samples_ = 0;
    float lastMotionPixels_ = 0;
    GeometryBounds bounds_;
};

}  // namespace orvane::platform
