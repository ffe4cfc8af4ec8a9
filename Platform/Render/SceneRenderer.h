#pragma once
// Draws a scene graph with OpenGL into offscreen targets of its own, in
// whatever context is current: the window's or a headless one. One frame is
// a shadow pass for the first shadow-casting directional light, the opaque
// draws, then the translucent ones back to front, into a multisampled target
// that is resolved to a texture. From there the frame can be shown in a
// framebuffer, blurred for translucent UI panels, or read back. On a CPU
// rasteriser a frame that asks for samples is drawn once per pixel and its
// edges smoothed by the edge pass instead (EdgeSmoothing.h), at about half
// the cost.
//
// GPU copies of meshes, images and programs are cached by the scene object
// they came from and dropped when that object is gone. A material whose
// surface snippet does not compile is drawn without the snippet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Image/RgbaImage.h"
#include "Platform/Render/EdgeSmoothing.h"
#include "Platform/Render/FrameGather.h"
#include "Platform/Render/FrameTargets.h"
#include "Platform/Render/GpuEdgeLines.h"
#include "Platform/Render/GpuMesh.h"
#include "Platform/Render/PbrShaderSource.h"
#include "Platform/Render/SceneBlur.h"
#include "Platform/Render/ShaderProgram.h"
#include "Platform/Render/ShadowMap.h"

namespace orvane::platform {

struct FrameOptions {
    int width = 0;
    int height = 0;
    /// Samples per pixel of the scene target (4 for 4× multisampling).
    int samples = 4;
    /// Behind the scene's own background (which may be translucent).
    Float4 viewBackground{0, 0, 0, 1};
    /// The node whose camera to look through (see chooseCamera).
    const SceneNode* pointOfView = nullptr;
    /// When set, replaces the camera node's world transform (user camera control).
    std::optional<Float4x4> cameraTransform;
    /// Most shadow filter taps per fragment; 0 takes the light's own count.
    int shadowTapLimit = 0;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws one frame of `scene`. Needs a current GL 3.3 core context (the
    /// same one on every call). False when the targets or the base program
    /// cannot be made.
    bool render(const Scene& scene, const FrameOptions& options);
    /// The same with the scene already gathered (`gatherScene(scene)`), for
    /// a caller that looked at the gather first.
    bool render(const Scene& scene, const FrameGather& gather, const FrameOptions& options);

    int width() const { return targets().width(); }
    int height() const { return targets().height(); }
    /// Samples per pixel the frame's edges look as: the scene target's, or
    /// the count asked for where the edge pass stands in for them.
    int samples() const { return targets().smoothsEdges() ? targets().requestedSamples() : targets().samples(); }
    /// The last frame, resolved (0 before the first frame).
    GLuint resolvedTexture() const { return targets().resolvedTexture(); }

    /// Copies the last frame into `framebuffer` (0 = the window), scaled to
    /// the given rectangle.
    void present(GLuint framebuffer, int x, int y, int width, int height) const;

    /// The last frame, blurred for translucent panels; computed at most once
    /// per frame, on first request. Null when the blur cannot run.
    const SceneBlur* blurredFrame();

    /// The last frame's pixels, rows top to bottom, opaque.
    RgbaImage readPixels() const;

    /// Driver logs of surface snippets that failed to compile (one per
    /// distinct snippet), for diagnostics.
    const std::vector<std::string>& snippetFailures() const { return snippetFailures_; }

    /// Whether the driver of the context it draws in rasterises on the CPU
    /// (see contextRasterizesOnCpu); asked of the driver once. Needs the
    /// context current.
    bool rasterizesOnCpu() const;

    /// Frames drawn so far.
    std::uint64_t frameCount() const { return frameNumber_; }
    /// Sets of frame targets made so far (a size drawn before reuses its own;
    /// see slots_).
    std::uint64_t targetSetsMade() const { return targetSetsMade_; }
    /// Shadow maps drawn so far (a still scene reuses the last one).
    std::uint64_t shadowPassCount() const { return shadowPasses_; }

private:
    struct SurfaceProgram;
    struct CachedMesh {
        std::weak_ptr<Geometry> owner;
        std::uint64_t revision = 0;
        GpuMesh mesh;
        // Made on first use by the edge pass.
        std::optional<GpuEdgeLines> edges;
    };
    struct CachedTexture {
        std::weak_ptr<const RgbaImage> owner;
        gl::Texture texture;
        bool translucent = false;
    };
    struct Prepared;

    bool ensureBasePrograms();
    const GpuMesh* meshFor(const GeometryHandle& geometry);
    const GpuEdgeLines* edgeLinesFor(const Geometry* geometry);
    // The edge pass over the resolved frame (EdgeSmoothing.h).
    void smoothEdges(const std::vector<Prepared>& draws, const Float4x4& view, const Float4x4& projection,
                     float zNear);
    const CachedTexture* textureFor(const ImageHandle& image, bool srgb);
    SurfaceFeatures featuresFor(const Material& material, bool shadow, int shadowTaps);
    SurfaceProgram* baseProgramFor(SurfaceFeatures features);
    SurfaceProgram* programFor(const Material* material, SurfaceFeatures features);
    bool isTranslucent(const Material* material);
    template <typename Draws>
    void drawShadowPass(GLuint framebuffer, const Draws& draws, const Float4x4& worldToShadowClip, int size);
    void bindMaterial(const SurfaceProgram& program, const Material& material);
    // Texels [x0, x1) × [y0, y1) of the shadow map.
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // The texels of the shadow map that `draws` can cover.
    static TexelRect shadowRectOf(const std::vector<const Prepared*>& draws, const Float4x4& worldToShadowClip,
                                  int size, float texelWorld);
    void dropExpiredCaches();

    // One size's targets and the blur of what they hold.
    struct FrameSlot {
        FrameTargets targets;
        SceneBlur blur;
    };
    const FrameTargets& targets() const { return slots_[current_].targets; }
    FrameTargets& targets() { return slots_[current_].targets; }

    // A view alternates between two sizes: its lowered picture while it
    // moves and the full one at rest. Each keeps targets of its own, so a
    // switch reuses them instead of freeing and allocating them again (tens
    // of MB of multisampled storage at each switch on a CPU rasteriser,
    // which made the resident memory swing). At most two sets exist; a third
    // size replaces the one used less recently.
    std::array<FrameSlot, 2> slots_;
    std::size_t current_ = 0;
    std::uint64_t targetSetsMade_ = 0;
    EdgeSmoothing edgeSmoothing_;
    ShadowMap shadowMap_;
    bool blurFresh_ = false;
    bool triedBasePrograms_ = false;
    bool baseProgramsWork_ = false;
    ShaderProgram depthProgram_;
    GLint depthMatrixLocation_ = -1;
    // Programs without a snippet by feature bits; with one by bits and text.
    std::unordered_map<unsigned, std::shared_ptr<SurfaceProgram>> basePrograms_;
    std::map<std::pair<unsigned, std::string>, std::shared_ptr<SurfaceProgram>> programs_;
    std::set<std::string> failedSnippets_;
    std::unordered_map<const Geometry*, CachedMesh> meshes_;
    std::map<std::pair<const RgbaImage*, bool>, CachedTexture> textures_;
    std::vector<std::string> snippetFailures_;
    std::uint64_t frameNumber_ = 0;
    // What the shadow map holds: the light's matrix and every caster; and
    // the map of the casters that stood still, copied under the moving ones.
    struct ShadowCaster {
        const Geometry* geometry = nullptr;
        std::uint64_t revision = 0;
        Float4x4 world{1};
        bool operator==(const ShadowCaster&) const = default;
    };
    std::vector<ShadowCaster> shadowCasters_;
    int shadowSize_ = 0;
    Float4x4 shadowWorldToClip_{0};
    ShadowMap staticShadowMap_;
    std::vector<ShadowCaster> staticShadowCasters_;
    bool staticShadowValid_ = false;
    // Where the moving casters were drawn over the still ones' copy.
    std::optional<TexelRect> movedShadowRect_;
    std::uint64_t shadowPasses_ = 0;
    mutable std::optional<bool> cpuRasterizer_;
};

}  // namespace orvane::platform
