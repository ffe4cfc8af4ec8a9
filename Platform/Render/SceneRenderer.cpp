/*
 * Draws a gathered scene into offscreen targets and hands the finished picture out as a blit, a
 * blurred copy or plain pixels. A frame picks a target set, turns the lights into view-space
 * arrays, resolves each item to a mesh, material and program through caches, brings the shadow map
 * up to date, and draws opaque surfaces before translucent ones. Meshes, textures, programs and
 * the shadow maps outlive the frame, so a still scene uploads and redraws little beyond the main
 * pass. The output methods read the targets of the last render, and a GL context must be current
 * throughout.
 */
#include "Platform/Render/SceneRenderer.h"

// Index
// [SECTION] Programs and uniforms
// [SECTION] Caches
// [SECTION] Frame
// [SECTION] Output

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Platform/Render/CpuRasterizer.h"
#include "Platform/Render/GpuTexture.h"
#include "Platform/Render/PbrShaderSource.h"

namespace orvane::platform {

namespace {

// Every surface program gets the same units, so a texture bound to one of them stays in place
// across program changes. The shadow map relies on this: it is bound once per frame.
enum TextureUnit : GLint {
    kDiffuseUnit = 0,
    kNormalUnit,
    kRoughnessUnit,
    kMetalnessUnit,
    kEmissionUnit,
    kMultiplyUnit,
    kShadowUnit,
};

// Used when the light's own map size or sample count is zero or less.
constexpr int kDefaultShadowMapSize = 1024;
constexpr int kDefaultShadowTaps = 8;

// Stands in for items without a material. Being static, it outlives the pointers to it that a
// frame's draws hold.
const Material& defaultMaterial() {
    static const Material material;
    return material;
}

// These numbers reach the shader through u_lightingModel, so they must agree with the ones it
// tests. The return after the switch catches a value outside the enumerators and treats it as
// blinn.
int lightingModelIndex(LightingModel model) {
    switch (model) {
        case LightingModel::physicallyBased: return 0;
        case LightingModel::blinn: return 1;
        case LightingModel::phong: return 2;
        case LightingModel::lambert: return 3;
        case LightingModel::constant: return 4;
    }
    return 1;
}

// Converts each channel on its own with the sRGB curve: 0.5 becomes about 0.214, and values up to
// 0.04045 take the straight part.
Float3 srgbToLinear(Float3 c) {
    auto one = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return {one(c.r), one(c.g), one(c.b)};
}

// A slot's constant as a colour: numbers are grey levels.
Float4 slotColor(const MaterialProperty& slot, Float4 fallback) {
    if (const Float4* c = slot.color()) return *c;
    // A number gives alpha 1, so a diffuse slot set to 0.3 is an opaque grey for isTranslucent.
    if (const float* n = slot.number()) return {*n, *n, *n, 1};
    return fallback;
}

// A slot's constant as a number: colours give their red channel.
float slotNumber(const MaterialProperty& slot, float fallback) {
    if (const float* n = slot.number()) return *n;
    if (const Float4* c = slot.color()) return c->r;
    return fallback;
}

}  // namespace

// ============================================================================
// [SECTION] Programs and uniforms
// ============================================================================

struct SceneRenderer::SurfaceProgram {
    ShaderProgram program;
    // A uniform that a variant does not use has location -1, which GL ignores in glUniform calls,
    // so most of the code can set values without asking which features a program has.
    struct {
        GLint model, view, inverseView, projection, normalToView;
        GLint diffuseValue, normalIntensity, roughnessValue;
        GLint metalnessValue, emissionValue, emissionIntensity;
        GLint multiplyValue, lightingModel;
        GLint lightCount, lightVector, lightRadiance, ambient;
        GLint shadowLight, worldToShadow, shadowTexel, shadowRadius, shadowTaps, shadowNormalOffset, shadowSpiral;
    } u{};

    explicit SurfaceProgram(ShaderProgram built) : program(std::move(built)) {
        const ShaderProgram& p = program;
        // The values fill `u` by position: this list must keep the order of the members above, and
        // since they are all GLint the compiler will not notice a swap.
        u = {p.uniform("ovModelTransform"),
             p.uniform("ovViewTransform"),
             p.uniform("ovInverseViewTransform"),
             p.uniform("u_projection"),
             p.uniform("u_normalToView"),
             p.uniform("u_diffuseValue"),
             p.uniform("u_normalIntensity"),
             p.uniform("u_roughnessValue"),
             p.uniform("u_metalnessValue"),
             p.uniform("u_emissionValue"),
             p.uniform("u_emissionIntensity"),
             p.uniform("u_multiplyValue"),
             p.uniform("u_lightingModel"),
             p.uniform("u_lightCount"),
             p.uniform("u_lightVector"),
             p.uniform("u_lightRadiance"),
             p.uniform("u_ambient"),
             p.uniform("u_shadowLight"),
             p.uniform("u_worldToShadow"),
             p.uniform("u_shadowTexel"),
             p.uniform("u_shadowRadius"),
             p.uniform("u_shadowTaps"),
             p.uniform("u_shadowNormalOffset"),
             p.uniform("u_shadowSpiral")};
        // glUniform acts on the program in use, hence the bind. Sampler units are stored in the
        // program, so setting them once here lasts for its lifetime.
        glUseProgram(p.id());
        glUniform1i(p.uniform("u_diffuseMap"), kDiffuseUnit);
        glUniform1i(p.uniform("u_normalMap"), kNormalUnit);
        glUniform1i(p.uniform("u_roughnessMap"), kRoughnessUnit);
        glUniform1i(p.uniform("u_metalnessMap"), kMetalnessUnit);
        glUniform1i(p.uniform("u_emissionMap"), kEmissionUnit);
        glUniform1i(p.uniform("u_multiplyMap"), kMultiplyUnit);
        glUniform1i(p.uniform("u_shadowMap"), kShadowUnit);
        glUseProgram(0);
    }
};

// The per-draw facts the passes share.
struct SceneRenderer::Prepared {
    // The pointers borrow from the gather and the caches and are good for one frame only; nothing
    // may drop cache entries while draws are held.
    const Geometry* geometry = nullptr;
    std::uint64_t revision = 0;
    const GpuMesh* mesh = nullptr;
    const Material* material = nullptr;
    SurfaceProgram* program = nullptr;
    Float4x4 world{1};
    float viewDepth = 0;  // view-space z of the bounds centre (negative in front)
};

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::ensureBasePrograms() {
    // Tried once, whatever the outcome. Only the variant without features and the depth program
    // decide whether the renderer can work at all; another variant that fails later costs just the
    // items that need it.
    if (!triedBasePrograms_) {
        triedBasePrograms_ = true;
        baseProgramsWork_ = baseProgramFor({}) != nullptr;
        depthProgram_ = ShaderProgram::build(shadowDepthVertexSource(), shadowDepthFragmentSource());
        depthMatrixLocation_ = depthProgram_.uniform("u_modelToShadowClip");
    }
    return baseProgramsWork_ && depthProgram_.valid();
}

SceneRenderer::SurfaceProgram* SceneRenderer::baseProgramFor(SurfaceFeatures features) {
    auto found = basePrograms_.find(features.bits());
    if (found != basePrograms_.end()) return found->second.get();
    ShaderProgram built = ShaderProgram::build(surfaceVertexSource(), surfaceFragmentSource("", features));
    std::shared_ptr<SurfaceProgram> program;
    if (built.valid()) {
        program = std::make_shared<SurfaceProgram>(std::move(built));
    } else {
        snippetFailures_.push_back("base program: " + built.log());
    }
    // A failed build is stored as null, so it is compiled and logged once; render skips items
    // whose program is null.
    basePrograms_.emplace(features.bits(), program);
    return program.get();
}

SceneRenderer::SurfaceProgram* SceneRenderer::programFor(const Material* material, SurfaceFeatures features) {
    auto it = material->shaderModifiers.find(ShaderEntryPoint::surface);
    // Failure is remembered by snippet text alone: a snippet that fails under one set of features
    // is left out under all of them from then on.
    if (it == material->shaderModifiers.end() || it->second.empty() || failedSnippets_.count(it->second) != 0) {
        return baseProgramFor(features);
    }
    // Keyed by features and snippet text, not by material, so materials with the same snippet
    // share a program, while one snippet may be compiled once per set of features.
    const auto key = std::make_pair(features.bits(), it->second);
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second.get();

    ShaderProgram built = ShaderProgram::build(surfaceVertexSource(), surfaceFragmentSource(it->second, features));
    if (!built.valid()) {
        // Remembered, so a broken snippet is compiled once and its material is
        // drawn without it from then on.
        snippetFailures_.push_back(built.log());
        failedSnippets_.insert(it->second);
        return baseProgramFor(features);
    }
    auto program = std::make_shared<SurfaceProgram>(std::move(built));
    programs_.emplace(key, program);
    return program.get();
}

// ============================================================================
// [SECTION] Caches
// ============================================================================

const GpuMesh* SceneRenderer::meshFor(const GeometryHandle& geometry) {
    auto it = meshes_.find(geometry.get());
    // The key is a bare address, which a new geometry may reuse after the old one is gone. The
    // entry counts only if its weak owner still locks to this very object and the revision has not
    // moved on.
    if (it != meshes_.end() && it->second.owner.lock() == geometry && it->second.revision == geometry->revision()) {
        return &it->second.mesh;
    }
    // The new entry starts without edge lines, so lines made from an older revision are dropped
    // along with the old mesh.
    CachedMesh entry{geometry, geometry->revision(), GpuMesh::upload(geometry->makeMesh()), std::nullopt};
    auto [slot, inserted] = meshes_.insert_or_assign(geometry.get(), std::move(entry));
    (void)inserted;
    return &slot->second.mesh;
}

// Builds the lines on first request, so they cost nothing unless the edge pass runs. It looks only
// at entries meshFor has made, so meshFor must come first in the frame; otherwise the result is
// null.
const GpuEdgeLines* SceneRenderer::edgeLinesFor(const Geometry* geometry) {
    auto it = meshes_.find(geometry);
    if (it == meshes_.end()) return nullptr;
    CachedMesh& entry = it->second;
    if (!entry.edges) {
        const std::shared_ptr<Geometry> owner = entry.owner.lock();
        if (!owner) return nullptr;
        entry.edges = GpuEdgeLines::upload(featureEdges(owner->makeMesh()));
    }
    return &*entry.edges;
}

const SceneRenderer::CachedTexture* SceneRenderer::textureFor(const ImageHandle& image, bool srgb) {
    if (image == nullptr) return nullptr;
    // The flag is part of the key: an image used both as a diffuse map and as a roughness map is
    // uploaded twice, once for each reading.
    const auto key = std::make_pair(image.get(), srgb);
    auto it = textures_.find(key);
    if (it != textures_.end() && it->second.owner.lock() == image) {
        // An upload that failed stays in the cache as an entry without a texture, so it is not
        // tried again each frame and callers simply get null.
        return it->second.texture ? &it->second : nullptr;
    }
    CachedTexture entry{image, uploadTexture(*image, srgb, rasterizesOnCpu()), false};
    // Index 3 is the first pixel's alpha and each step of 4 the next one's. A single value below
    // 255 is enough, and the scan is done only when the image enters the cache.
    for (std::size_t i = 3; i < image->rgba.size(); i += 4) {
        if (image->rgba[i] != 255) {
            entry.translucent = true;
            break;
        }
    }
    auto [slot, inserted] = textures_.insert_or_assign(key, std::move(entry));
    (void)inserted;
    return slot->second.texture ? &slot->second : nullptr;
}

// Chooses the pass for an item. With an image in the diffuse slot only the image's alpha counts,
// and one that failed to upload is treated as opaque; otherwise the constant's alpha decides. The
// other slots have no say.
bool SceneRenderer::isTranslucent(const Material* material) {
    const MaterialProperty& diffuse = material->diffuse;
    if (const ImageHandle* image = diffuse.image()) {
        const CachedTexture* texture = textureFor(*image, true);
        return texture != nullptr && texture->translucent;
    }
    return slotColor(diffuse, {1, 1, 1, 1}).a < 1.0f;
}

// The weak owners do not keep scene objects alive, so the GL objects of a deleted geometry or
// image linger until this runs. Programs are keyed by content and stay.
void SceneRenderer::dropExpiredCaches() {
    std::erase_if(meshes_, [](const auto& entry) { return entry.second.owner.expired(); });
    std::erase_if(textures_, [](const auto& entry) { return entry.second.owner.expired(); });
}

// ============================================================================
// [SECTION] Frame
// ============================================================================

SurfaceFeatures SceneRenderer::featuresFor(const Material& m, bool shadow, int shadowTaps) {
    // A slot counts as mapped only if its image has a texture, so a failed upload selects a
    // variant without that map. Asking also uploads the image, and the sRGB flags below must match
    // those in bindMaterial, or each image would be uploaded a second time.
    auto hasMap = [this](const MaterialProperty& slot, bool srgb) {
        const ImageHandle* image = slot.image();
        return image != nullptr && textureFor(*image, srgb) != nullptr;
    };
    SurfaceFeatures f;
    f.diffuseMap = hasMap(m.diffuse, true);
    f.normalMap = hasMap(m.normal, false);
    f.roughnessMap = hasMap(m.roughness, false);
    f.metalnessMap = hasMap(m.metalness, false);
    f.emissionMap = hasMap(m.emission, true);
    f.multiplyMap = hasMap(m.multiply, true);
    f.shadow = shadow;
    // Both flags stay off without a shadow or on a GPU, so there the tap count does not multiply
    // the variants. On a CPU rasteriser 4 taps set the rim-only flag and 5 do not.
    f.cpuShadowFilter = shadow && rasterizesOnCpu();
    f.cpuShadowRimOnly = f.cpuShadowFilter && shadowTaps <= 4;
    return f;
}

// Expects the program to be in use already and leaves the active texture unit changed.
void SceneRenderer::bindMaterial(const SurfaceProgram& sp, const Material& m) {
    auto bindSlot = [this](const MaterialProperty& slot, GLint unit, bool srgb) {
        const ImageHandle* image = slot.image();
        const CachedTexture* texture = image != nullptr ? textureFor(*image, srgb) : nullptr;
        // The unit then keeps whatever the last material bound. featuresFor made the same test, so
        // the chosen variant was built without this map.
        if (texture == nullptr) return;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture->texture.get());
    };
    // Colour constants are sent linear, with alpha passed on as it is. Roughness and metalness go
    // through slotNumber instead and are not converted.
    auto linear = [](Float4 c) { return Float4(srgbToLinear(Float3(c)), c.a); };
    const auto& u = sp.u;
    bindSlot(m.diffuse, kDiffuseUnit, true);
    glUniform4fv(u.diffuseValue, 1, glm::value_ptr(linear(slotColor(m.diffuse, {1, 1, 1, 1}))));
    bindSlot(m.normal, kNormalUnit, false);
    glUniform1f(u.normalIntensity, m.normal.intensity);
    bindSlot(m.roughness, kRoughnessUnit, false);
    glUniform1f(u.roughnessValue, slotNumber(m.roughness, 0.5f));
    bindSlot(m.metalness, kMetalnessUnit, false);
    glUniform1f(u.metalnessValue, slotNumber(m.metalness, 0.0f));
    bindSlot(m.emission, kEmissionUnit, true);
    glUniform3fv(u.emissionValue, 1, glm::value_ptr(Float3(linear(slotColor(m.emission, {0, 0, 0, 1})))));
    glUniform1f(u.emissionIntensity, m.emission.intensity);
    bindSlot(m.multiply, kMultiplyUnit, true);
    glUniform3fv(u.multiplyValue, 1, glm::value_ptr(Float3(linear(slotColor(m.multiply, {1, 1, 1, 1})))));
    glUniform1i(u.lightingModel, lightingModelIndex(m.lightingModel));
}

// Takes either a list of draws or a list of pointers to them: the full caster list holds values,
// the still and moved subsets hold pointers into it. It does not clear, so the moved casters can
// be added on top of a copied map; a caller that wants a fresh map clears it first.
template <typename Draws>
void SceneRenderer::drawShadowPass(GLuint framebuffer, const Draws& draws, const Float4x4& worldToShadowClip,
                                   int size) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Thin slabs (the bed frame) would lose their shadow with front-face
    // culling; both faces plus a slope-scaled offset keeps them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(depthProgram_.id());
    for (const auto& draw : draws) {
        const Prepared& d = [&]() -> const Prepared& {
            if constexpr (std::is_pointer_v<std::decay_t<decltype(draw)>>) {
                return *draw;
            } else {
                return draw;
            }
        }();
        const Float4x4 m = worldToShadowClip * d.world;
        glUniformMatrix4fv(depthMatrixLocation_, 1, GL_FALSE, glm::value_ptr(m));
        d.mesh->draw();
    }
    // The offset would otherwise also shift the depths of the main pass.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

SceneRenderer::TexelRect SceneRenderer::shadowRectOf(const std::vector<const Prepared*>& draws,
                                                     const Float4x4& worldToShadowClip, int size, float texelWorld) {
    // Starts inside out, so that any draw sets all four sides; with no draws x1 stays below x0 and
    // the copy in render is skipped.
    TexelRect rect{size, size, 0, 0};
    for (const Prepared* d : draws) {
        // The mesh's bounding sphere in the map, with two texels to spare.
        const Float3 centre(worldToShadowClip * d->world * Float4(d->mesh->boundsCentre(), 1));
        // The longest axis is taken, so under uneven scale the circle is too large rather than too
        // small.
        const float scale = std::max(
            {glm::length(Float3(d->world[0])), glm::length(Float3(d->world[1])), glm::length(Float3(d->world[2]))});
        // Dividing by texelWorld turns world units into texels: a radius of 0.5 at scale 2 with
        // texels of 0.01 gives 100, plus 2 to spare.
        const float radius = d->mesh->boundsRadius() * scale / texelWorld + 2.0f;
        // Clip x from -1 to 1 becomes 0 to size, so 0 lands at 512 in a map of 1024. The light's
        // projection is orthographic, so no divide by w is needed.
        const float x = (centre.x * 0.5f + 0.5f) * static_cast<float>(size);
        const float y = (centre.y * 0.5f + 0.5f) * static_cast<float>(size);
        rect.x0 = std::min(rect.x0, static_cast<int>(std::floor(x - radius)));
        rect.y0 = std::min(rect.y0, static_cast<int>(std::floor(y - radius)));
        rect.x1 = std::max(rect.x1, static_cast<int>(std::ceil(x + radius)));
        rect.y1 = std::max(rect.y1, static_cast<int>(std::ceil(y + radius)));
    }
    // A caster wholly outside the map ends with both sides clamped to the same edge, an empty
    // rectangle.
    rect.x0 = std::clamp(rect.x0, 0, size);
    rect.y0 = std::clamp(rect.y0, 0, size);
    rect.x1 = std::clamp(rect.x1, 0, size);
    rect.y1 = std::clamp(rect.y1, 0, size);
    return rect;
}

bool SceneRenderer::render(const Scene& scene, const FrameOptions& options) {
    return render(scene, gatherScene(scene), options);
}

// Items and lights come from `gather`, the background from `scene`, so both must describe the same
// state. Returns false before drawing anything when the base programs or the targets cannot be
// made.
bool SceneRenderer::render(const Scene& scene, const FrameGather& gather, const FrameOptions& options) {
    if (!ensureBasePrograms()) return false;
    // A size the last frame's targets were not made for: the other slot's,
    // kept from before, or made anew there.
    if (!targets().holds(options.width, options.height, options.samples)) current_ = 1 - current_;
    // Neither slot fits, so ensure makes new targets in the slot the last frame did not use. Two
    // sizes that alternate settle into one slot each; a third size replaces the older one.
    if (!targets().holds(options.width, options.height, options.samples)) ++targetSetsMade_;
    // On a CPU rasteriser the edge pass stands in for multisampling.
    const bool edgePass = rasterizesOnCpu() && edgeSmoothing_.available();
    if (!targets().ensure(options.width, options.height, options.samples, edgePass)) return false;
    ++frameNumber_;
    blurFresh_ = false;
    // Done before the draws are collected, because they point into these caches.
    if (frameNumber_ % 120 == 0) dropExpiredCaches();

    GatheredCamera camera = chooseCamera(scene, options.pointOfView, gather);
    // Only the placement is replaced; field of view and clip distances remain those of the chosen
    // camera.
    if (options.cameraTransform) camera.worldTransform = *options.cameraTransform;
    const Float4x4 view = glm::inverse(camera.worldTransform);
    const Float4x4 inverseView = camera.worldTransform;
    const float aspect = static_cast<float>(targets().width()) / static_cast<float>(targets().height());
    // The projection divides by zNear and by the distance between the planes, so near is kept
    // above zero and far beyond near: near 1 with far 0.5 gives a far of 1.001.
    const float zNear = std::max(camera.camera.zNear, 1e-4f);
    const float zFar = std::max(camera.camera.zFar, zNear * 1.001f);
    // The tangent of half the angle is zero at 0 degrees and unbounded at 180, so the angle is
    // kept from 1 to 179.
    const Float4x4 projection =
        glm::perspective(glm::radians(std::clamp(camera.camera.fieldOfViewDeg, 1.0f, 179.0f)), aspect, zNear, zFar);

    // --- lights --------------------------------------------------------------
    Float3 ambient(0);
    std::vector<const GatheredLight*> direct;
    int shadowLight = -1;
    for (const GatheredLight& l : gather.lights) {
        if (l.light.type == LightType::ambient) {
            // An intensity of 1000 stands for a factor of 1, so 500 adds half of the light's
            // linear colour. Ambient lights are summed and take no place in the light arrays.
            ambient += srgbToLinear(Float3(l.light.color)) * (l.light.intensity / 1000.0f);
            continue;
        }
        // Lights beyond the limit are dropped in the gather's order. The loop goes on instead of
        // stopping, since ambient lights further down still count.
        if (static_cast<int>(direct.size()) >= kMaxLights) continue;
        // The first directional light that casts a shadow gets the only map. Its index is the
        // current size because it is pushed right below.
        if (shadowLight < 0 && l.light.type == LightType::directional && l.light.castsShadow) {
            shadowLight = static_cast<int>(direct.size());
        }
        direct.push_back(&l);
    }
    if (shadowLight >= 0) {
        const Light& light = direct[static_cast<std::size_t>(shadowLight)]->light;
        const int requested =
            light.shadowMapSize.x > 0 ? static_cast<int>(light.shadowMapSize.x) : kDefaultShadowMapSize;
        // An empty scene has no radius to fit the map around, and its texel size would be zero.
        // Here, or when the map cannot be made, the light keeps shining without a shadow.
        if (gather.boundsRadius <= 0 || !shadowMap_.ensure(requested)) shadowLight = -1;
    }
    float shadowRadius = 0;
    int shadowTaps = 1;
    if (shadowLight >= 0) {
        const Light& light = direct[static_cast<std::size_t>(shadowLight)]->light;
        shadowRadius = std::max(light.shadowRadius, 0.0f);
        // The limits that follow can only lower the count: an unset one starts from 8, and a
        // shadowTapLimit of 1 brings it down to 1. The result has to be final here, since it helps
        // choose the programs.
        shadowTaps =
            std::clamp(light.shadowSampleCount > 0 ? light.shadowSampleCount : kDefaultShadowTaps, 1, kMaxShadowTaps);
        if (options.shadowTapLimit > 0) shadowTaps = std::min(shadowTaps, options.shadowTapLimit);
        if (rasterizesOnCpu()) shadowTaps = std::min(shadowTaps, kCpuShadowTaps);
        // The radius is in texels; taps spread over less than half a texel would read nearly the
        // same spot.
        if (shadowRadius < 0.5f) shadowTaps = 1;
    }
    // Both lists run parallel to `direct`, so shadowLight is a valid index into all three.
    std::vector<Float4> lightVectors;
    std::vector<Float3> lightRadiance;
    for (const GatheredLight* l : direct) {
        if (l->light.type == LightType::directional) {
            // worldDirection is the way the light travels; negated, it points towards the light.
            // The fourth component tells the kinds apart: 0 for a direction, 1 for a position.
            lightVectors.emplace_back(glm::normalize(Float3(view * Float4(-l->worldDirection, 0))), 0);
        } else {
            lightVectors.emplace_back(Float3(view * Float4(l->worldPosition, 1)), 1);
        }
        lightRadiance.push_back(srgbToLinear(Float3(l->light.color)) * (l->light.intensity / 1000.0f));
    }

    // --- draws -------------------------------------------------------------
    std::vector<Prepared> opaque, translucent;
    // Every caster in the gather's order, which does not depend on the view.
    std::vector<Prepared> casters;
    for (const DrawItem& item : gather.items) {
        Prepared p;
        p.geometry = item.geometry.get();
        p.revision = item.geometry->revision();
        p.mesh = meshFor(item.geometry);
        if (p.mesh->indexCount() == 0) continue;
        p.material = item.material ? item.material.get() : &defaultMaterial();
        // Needs the lights settled first, as a shadow that was given up above changes the
        // features.
        p.program = programFor(p.material, featuresFor(*p.material, shadowLight >= 0, shadowTaps));
        // An item without a program is left out of the casters too, so it drops no shadow without
        // being seen.
        if (p.program == nullptr) continue;
        p.world = item.worldTransform;
        // The camera looks along negative z: a centre 10 units ahead gives -10, one 2 units ahead
        // -2. An ascending sort therefore puts the farther one first.
        p.viewDepth = (view * p.world * Float4(p.mesh->boundsCentre(), 1)).z;
        (isTranslucent(p.material) ? translucent : opaque).push_back(p);
        // Translucent items are casters as well, and the shadow pass binds no material, so their
        // alpha does not lighten the shadow.
        casters.push_back(p);
    }
    // Far to near, so each translucent surface blends over what lies behind it.
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const Prepared& a, const Prepared& b) { return a.viewDepth < b.viewDepth; });
    // Near to far, so that what lies behind a drawn surface fails the depth
    // test before it is shaded (a CPU rasteriser pays for every shaded
    // fragment; the depth test decides the picture whatever the order).
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Prepared& a, const Prepared& b) { return a.viewDepth > b.viewDepth; });

    // --- shadow pass ---------------------------------------------------------
    Float4x4 worldToShadow(1);
    float shadowTexel = 0, normalOffset = 0;
    if (shadowLight >= 0) {
        const Float3 dir = direct[static_cast<std::size_t>(shadowLight)]->worldDirection;
        {
            const int size = shadowMap_.size();
            const float r = gather.boundsRadius;
            // A light that points almost straight up or down would be parallel to the y axis, and
            // lookAt cannot build a frame from two parallel vectors.
            const Float3 up = std::abs(dir.y) > 0.99f ? Float3(0, 0, 1) : Float3(0, 1, 0);
            Float4x4 lightView = glm::lookAt(gather.boundsCentre - dir * (r * 2.0f), gather.boundsCentre, up);
            // Snapping the light's origin to whole texels keeps shadow edges
            // from crawling while the scene moves.
            const float texelWorld = 2.0f * r / static_cast<float>(size);
            // With r = 5.12 and a map of 1024 a texel is 0.01 wide, so an offset of 1.237 becomes
            // 1.23.
            lightView[3].x = std::floor(lightView[3].x / texelWorld) * texelWorld;
            lightView[3].y = std::floor(lightView[3].y / texelWorld) * texelWorld;
            // The eye stands 2r from the centre, so the scene's sphere fills depths r to 3r; the
            // planes at 0.5r and 3.5r leave half a radius on each side.
            const Float4x4 lightProjection = glm::ortho(-r, r, -r, r, r * 0.5f, r * 3.5f);
            const Float4x4 worldToClip = lightProjection * lightView;
            // The map is drawn again only when a caster or the light changed:
            // a still scene (most frames) reuses the last one. Casters that
            // did not move since the last map are kept in a map of their
            // own, so a drifting cloud costs the cloud and a copy, not every
            // caster again.
            std::vector<ShadowCaster> keys;
            keys.reserve(casters.size());
            for (const Prepared& d : casters) keys.push_back({d.geometry, d.revision, d.world});
            // The matrix is built from the scene's bounds, so a caster that alters them enough to
            // change it counts as a changed light and leads to a full redraw.
            const bool sameLight = size == shadowSize_ && worldToClip == shadowWorldToClip_;
            if (!sameLight || keys != shadowCasters_) {
                // Casters are compared by position in the list, which works because the gather's
                // order does not depend on the view. When the count or the light differs no
                // pairing is possible; all then count as still and the map is drawn whole.
                const bool comparable = sameLight && keys.size() == shadowCasters_.size();
                std::vector<const Prepared*> still, moved;
                std::vector<ShadowCaster> stillKeys;
                for (std::size_t i = 0; i < casters.size(); ++i) {
                    if (comparable && !(keys[i] == shadowCasters_[i])) {
                        moved.push_back(&casters[i]);
                    } else {
                        still.push_back(&casters[i]);
                        stillKeys.push_back(keys[i]);
                    }
                }
                // The second map is requested only once something moves; if it cannot be made,
                // everything is drawn into the main map instead.
                const bool cacheStill = !moved.empty() && staticShadowMap_.ensure(size);
                if (!cacheStill) {
                    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.framebuffer());
                    // glClear leaves depth untouched while the depth mask is off.
                    glDepthMask(GL_TRUE);
                    glClear(GL_DEPTH_BUFFER_BIT);
                    drawShadowPass(shadowMap_.framebuffer(), casters, worldToClip, size);
                    staticShadowCasters_.clear();
                } else {
                    // The map holds the still casters' map everywhere but
                    // where the moving ones were drawn last time: only there
                    // is it copied again, unless the still map is new.
                    TexelRect copied{0, 0, size, size};
                    // Take casters A, B and C with C moving: the still map holds A and B and is
                    // reused for as long as C alone moves. When B starts too, the still list is
                    // just A and the map is drawn anew, which also makes the full copy necessary.
                    if (!staticShadowValid_ || stillKeys != staticShadowCasters_) {
                        glBindFramebuffer(GL_FRAMEBUFFER, staticShadowMap_.framebuffer());
                        glDepthMask(GL_TRUE);
                        glClear(GL_DEPTH_BUFFER_BIT);
                        drawShadowPass(staticShadowMap_.framebuffer(), still, worldToClip, size);
                        staticShadowCasters_ = std::move(stillKeys);
                        staticShadowValid_ = true;
                    } else if (movedShadowRect_) {
                        // Elsewhere the main map already equals the still map, so restoring the
                        // patch where the movers were last drawn erases their old shadow.
                        copied = *movedShadowRect_;
                    }
                    if (copied.x1 > copied.x0 && copied.y1 > copied.y0) {
                        const GLsizei w = copied.x1 - copied.x0, h = copied.y1 - copied.y0;
                        // A plain copy where the driver has one (a blit of
                        // depth may run as a full-screen draw on a CPU
                        // rasteriser).
                        if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image")) {
                            glCopyImageSubData(staticShadowMap_.depthTexture(), GL_TEXTURE_2D, 0, copied.x0, copied.y0,
                                               0, shadowMap_.depthTexture(), GL_TEXTURE_2D, 0, copied.x0, copied.y0, 0,
                                               w, h, 1);
                        } else {
                            glBindFramebuffer(GL_READ_FRAMEBUFFER, staticShadowMap_.framebuffer());
                            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowMap_.framebuffer());
                            glDepthMask(GL_TRUE);
                            // Both maps have the same size, so the rectangles match, and GL
                            // accepts only GL_NEAREST when blitting depth.
                            glBlitFramebuffer(copied.x0, copied.y0, copied.x1, copied.y1, copied.x0, copied.y0,
                                              copied.x1, copied.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
                        }
                    }
                    // Drawn over the copied depths without a clear, so the depth test merges
                    // movers and still casters. The rectangle stored next is what the following
                    // update has to restore.
                    drawShadowPass(shadowMap_.framebuffer(), moved, worldToClip, size);
                    movedShadowRect_ = shadowRectOf(moved, worldToClip, size, texelWorld);
                }
                if (!cacheStill) {
                    // A full redraw also follows a changed light or caster list, for which the
                    // still map would be out of date. Marking it invalid makes the next move draw
                    // it again.
                    staticShadowValid_ = false;
                    movedShadowRect_.reset();
                }
                // These describe what the main map now holds and are what the next frame compares
                // against, so they must change together with it.
                shadowCasters_ = std::move(keys);
                shadowSize_ = size;
                shadowWorldToClip_ = worldToClip;
                ++shadowPasses_;
            }
            // Maps clip coordinates from -1..1 to the 0..1 of texture coordinates and stored
            // depth: -1 gives 0 and 1 gives 1. It is computed even when the map is reused, since
            // the uniforms need it each frame.
            const Float4x4 bias(Float4(0.5f, 0, 0, 0), Float4(0, 0.5f, 0, 0), Float4(0, 0, 0.5f, 0),
                                Float4(0.5f, 0.5f, 0.5f, 1));
            worldToShadow = bias * worldToClip;
            shadowTexel = 1.0f / static_cast<float>(size);
            normalOffset = texelWorld * 1.5f;
        }
    }

    // The radius goes from texels to texture coordinates: 3 texels in a map of 1024 are about
    // 0.003.
    const std::vector<Float2> shadowSpiral = shadowSpiralOffsets(shadowTaps, shadowRadius * shadowTexel);

    // --- main pass -------------------------------------------------------------
    glBindFramebuffer(GL_FRAMEBUFFER, targets().drawFramebuffer());
    glViewport(0, 0, targets().width(), targets().height());
    const Float4 bg = scene.backgroundColor;
    // The scene's background lies over the view's by its alpha: 0 shows only the view's colour,
    // 0.25 a quarter of the scene's.
    const Float3 clear = glm::mix(Float3(options.viewBackground), Float3(bg), std::clamp(bg.a, 0.0f, 1.0f));
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The shadow pass turns culling off and may or may not have run this frame, so the state is
    // set here in full.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    if (targets().samples() > 1) glEnable(GL_MULTISAMPLE);
    // Bound once for the whole frame: bindMaterial touches only the units before this one.
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowLight >= 0 ? shadowMap_.depthTexture() : 0);

    // Starts at null so that the first draw sends the values shared by the frame. They live in
    // each program, so every switch sends them again.
    const SurfaceProgram* current = nullptr;
    auto draw = [&](const Prepared& d) {
        if (d.program != current) {
            current = d.program;
            const auto& u = current->u;
            glUseProgram(current->program.id());
            glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(view));
            glUniformMatrix4fv(u.inverseView, 1, GL_FALSE, glm::value_ptr(inverseView));
            glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(projection));
            glUniform1i(u.lightCount, static_cast<GLint>(lightVectors.size()));
            // Element 0 of an empty vector must not be touched; a count of 0 has already been
            // sent.
            if (!lightVectors.empty()) {
                glUniform4fv(u.lightVector, static_cast<GLsizei>(lightVectors.size()), glm::value_ptr(lightVectors[0]));
                glUniform3fv(u.lightRadiance, static_cast<GLsizei>(lightRadiance.size()),
                             glm::value_ptr(lightRadiance[0]));
            }
            glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
            glUniform1i(u.shadowLight, shadowLight);
            glUniformMatrix4fv(u.worldToShadow, 1, GL_FALSE, glm::value_ptr(worldToShadow));
            glUniform1f(u.shadowTexel, shadowTexel);
            glUniform1f(u.shadowRadius, shadowRadius);
            glUniform1i(u.shadowTaps, shadowTaps);
            glUniform1f(u.shadowNormalOffset, normalOffset);
            if (u.shadowSpiral >= 0 && !shadowSpiral.empty()) {
                glUniform2fv(u.shadowSpiral, static_cast<GLsizei>(shadowSpiral.size()),
                             glm::value_ptr(shadowSpiral[0]));
            }
        }
        const auto& u = current->u;
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a
        // scale of (2, 1, 1) turns the direction (1, 1, 0) into (0.5, 1, 0), where the plain
        // matrix would tilt it the other way.
        const Float3x3 normalToView = glm::transpose(glm::inverse(Float3x3(view * d.world)));
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(d.world));
        glUniformMatrix3fv(u.normalToView, 1, GL_FALSE, glm::value_ptr(normalToView));
        bindMaterial(*current, *d.material);
        d.mesh->draw();
    };

    glDisable(GL_BLEND);
    for (const Prepared& d : opaque) draw(d);

    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target stays opaque: a surface of alpha 0.4 over 1
    // gives 0.4 + 0.6 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Translucent surfaces are still hidden by opaque ones but write no depth, so they do not cut
    // each other off where they overlap.
    glDepthMask(GL_FALSE);
    for (const Prepared& d : translucent) draw(d);
    // Must be on again, as it also governs later depth clears.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    glBindVertexArray(0);
    glUseProgram(0);
    // The edge pass and the output methods work on the resolved picture, so this has to come
    // before them.
    targets().resolve();
    if (targets().smoothsEdges()) {
        // Every drawn surface's edges, the translucent ones' too, as a
        // multisampled target would have smoothed them.
        smoothEdges(opaque, view, projection, zNear);
        smoothEdges(translucent, view, projection, zNear);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void SceneRenderer::smoothEdges(const std::vector<Prepared>& draws, const Float4x4& view, const Float4x4& projection,
                                float zNear) {
    edgeSmoothing_.begin(targets().sceneTexture(), targets().resolveFramebuffer(), targets().width(),
                         targets().height(), projection, zNear);
    for (const Prepared& d : draws) {
        // The lines hang on the cached meshes that render fetched for these same draws; a draw
        // without an entry is left unsmoothed.
        const GpuEdgeLines* lines = edgeLinesFor(d.geometry);
        if (lines == nullptr) continue;
        const Float4x4 modelView = view * d.world;
        edgeSmoothing_.draw(*lines, modelView, glm::transpose(glm::inverse(Float3x3(modelView))));
    }
    edgeSmoothing_.end();
}

bool SceneRenderer::rasterizesOnCpu() const {
    // The context is asked once and the answer kept, so the renderer must stay with the same kind
    // of context.
    if (!cpuRasterizer_) cpuRasterizer_ = contextRasterizesOnCpu();
    return *cpuRasterizer_;
}

// ============================================================================
// [SECTION] Output
// ============================================================================

void SceneRenderer::present(GLuint framebuffer, int x, int y, int width, int height) const {
    // Without a resolved picture the caller's framebuffer is left untouched.
    if (targets().resolvedTexture() == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets().resolveFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // At equal size GL_NEAREST copies pixel for pixel; otherwise GL_LINEAR smooths the scaling.
    const bool sameSize = width == targets().width() && height == targets().height();
    glBlitFramebuffer(0, 0, targets().width(), targets().height(), x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

const SceneBlur* SceneRenderer::blurredFrame() {
    if (targets().resolvedTexture() == 0) return nullptr;
    // The blur runs on the first request after a frame and is shared until render clears the flag,
    // so frames nobody blurs cost nothing. Each target slot has a blur of its own, which keeps its
    // levels when two sizes alternate.
    if (!blurFresh_) {
        if (!slots_[current_].blur.run(targets().resolvedTexture(), targets().width(), targets().height())) return nullptr;
        blurFresh_ = true;
    }
    return &slots_[current_].blur;
}

RgbaImage SceneRenderer::readPixels() const {
    RgbaImage image;
    // An image without pixels tells the caller that nothing has been drawn.
    if (targets().resolvedTexture() == 0) return image;
    const int w = targets().width(), h = targets().height();
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets().resolveFramebuffer());
    // With 4 bytes per pixel each row is a multiple of 4, so GL adds no padding and the buffer
    // size above is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images run top to bottom.
    image.width = w;
    image.height = h;
    image.rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // With three rows, output row 0 comes from row 2 of the buffer, row 1 from row 1 and row 2
    // from row 0.
    for (int r = 0; r < h; ++r) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(h - 1 - r)), row,
                    image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(r)));
    }
    // Makes the image opaque whatever alpha the target held.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace orvane::platform
