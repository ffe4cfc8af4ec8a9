/*
 * Assembles the GLSL for the surface and shadow-depth programs as strings; nothing is compiled
 * here. The surface fragment program is built from feature defines, the surface-stage
 * declarations, a fixed block of uniforms and lighting helpers, an optional material snippet
 * wrapped in a function, and a main whose placeholder becomes the call to that function. The order
 * matters, because GLSL needs macros, types and functions declared before use. The varyings of the
 * vertex source and the fragment block must match in name and type, and shadowSpiralOffsets must
 * place its taps as the shader's own loop does.
 */
#include "Platform/Render/PbrShaderSource.h"

#include <fmt/format.h>

#include <cmath>

#include "Platform/Scene/SurfaceShaderContract.h"

namespace orvane::platform {

// ============================================================================
// [SECTION] Vertex stage
// ============================================================================

std::string surfaceVertexSource() {
    // Lighting runs in view space, while the world position is passed on for the shadow lookup and
    // the model position for the surface stage. Normals go through their own matrix, because under
    // uneven scaling the model matrix would tilt them off the surface; tangents lie in the surface
    // and follow the model matrix. The tangent's w is only a sign for the bitangent, so it is
    // handed on untransformed.
    return R"GLSL(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec2 a_uv;

uniform mat4 ovModelTransform;
uniform mat4 ovViewTransform;
uniform mat4 u_projection;
uniform mat3 u_normalToView;

out vec3 v_positionView;
out vec3 v_positionModel;
out vec3 v_positionWorld;
out vec3 v_normalView;
out vec4 v_tangentView;
out vec2 v_uv;

void main() {
    vec4 world = ovModelTransform * vec4(a_position, 1.0);
    vec4 view = ovViewTransform * world;
    v_positionWorld = world.xyz;
    v_positionView = view.xyz;
    v_positionModel = a_position;
    v_normalView = u_normalToView * a_normal;
    v_tangentView = vec4(mat3(ovViewTransform) * mat3(ovModelTransform) * a_tangent.xyz, a_tangent.w);
    v_uv = a_uv;
    gl_Position = u_projection * view;
}
)GLSL";
}

// ============================================================================
// [SECTION] Fragment stage
// ============================================================================

namespace {

// Shadow taps add up to a lit share: with 8 taps, 2 lit at the rim and 3 inside give 5/8 = 0.625.
// Rim taps sit diagonally, 0.7071 of the radius on each axis, so they lie on the circle itself,
// and the inner ones reach at most 0.85 of it. The fixed CPU loop takes no more than
// CPU_INNER_TAPS while the sum is divided by u_shadowTaps, so that uniform must stay within
// kCpuShadowTaps there, and within 4 when only the rim is compiled in. Points beyond the shadow
// map's far depth count as lit.
constexpr std::string_view kMaterialAndLights = R"GLSL(
in vec3 v_positionView;
in vec3 v_positionModel;
in vec3 v_positionWorld;
in vec3 v_normalView;
in vec4 v_tangentView;
in vec2 v_uv;
out vec4 o_color;

// Each slot is a constant (linear) or, when its OV_*_MAP is defined, a map.
uniform vec4 u_diffuseValue;    uniform sampler2D u_diffuseMap;
uniform float u_normalIntensity; uniform sampler2D u_normalMap;
uniform float u_roughnessValue; uniform sampler2D u_roughnessMap;
uniform float u_metalnessValue; uniform sampler2D u_metalnessMap;
uniform vec3 u_emissionValue;   uniform sampler2D u_emissionMap;
uniform float u_emissionIntensity;
uniform vec3 u_multiplyValue;   uniform sampler2D u_multiplyMap;
// 0 physically based, 1 blinn, 2 phong, 3 lambert, 4 constant.
uniform int u_lightingModel;

uniform int u_lightCount;
// xyz: view-space direction towards the light (w = 0) or position (w = 1).
uniform vec4 u_lightVector[MAX_LIGHTS];
uniform vec3 u_lightRadiance[MAX_LIGHTS];
uniform vec3 u_ambient;

uniform int u_shadowLight;            // index into the lights, or -1
uniform sampler2DShadow u_shadowMap;
uniform mat4 u_worldToShadow;
uniform float u_shadowTexel;           // one texel in shadow uv
uniform float u_shadowRadius;          // filter radius in texels
uniform int u_shadowTaps;
uniform float u_shadowNormalOffset;    // world units
#ifdef OV_CPU_SHADOW_FILTER
uniform vec2 u_shadowSpiral[CPU_INNER_TAPS];  // the penumbra taps' offsets in shadow uv
#endif

const float PI = 3.14159265;

vec3 linearToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

// Taps at level 0: the map has no mipmaps, and no derivatives are needed.
float shadowTap(vec3 c, vec2 offset) { return textureLod(u_shadowMap, vec3(c.xy + offset, c.z), 0.0); }

float shadowFactor(vec3 worldNormal) {
    vec3 world = v_positionWorld + worldNormal * u_shadowNormalOffset;
    vec4 p = u_worldToShadow * vec4(world, 1.0);
    vec3 c = p.xyz / p.w;
    if (c.z >= 1.0) return 1.0;
    if (u_shadowTaps <= 1) return shadowTap(c, vec2(0.0));
    float radius = u_shadowRadius * u_shadowTexel;
    // Four taps at the rim first: where they agree the point is fully lit or
    // fully shadowed and the rest are skipped (most of the frame).
    float r4 = radius * 0.7071;
    float lit = shadowTap(c, vec2(r4, r4));
    lit += shadowTap(c, vec2(-r4, r4));
    lit += shadowTap(c, vec2(r4, -r4));
    lit += shadowTap(c, vec2(-r4, -r4));
    int inner = u_shadowTaps - 4;
    if (inner <= 0 || lit == 0.0 || lit == 4.0) return lit * 0.25;
    // The penumbra: the other taps on a sunflower spiral inside the rim.
#ifdef OV_CPU_SHADOW_FILTER
    // A CPU rasteriser runs these for every pixel (it shades blocks of
    // pixels together, whichever way the branches go), and a loop whose
    // count it cannot see costs it several times the taps: a fixed count,
    // at offsets made ready on the CPU.
#ifndef OV_CPU_SHADOW_RIM_ONLY
    for (int i = 0; i < CPU_INNER_TAPS; ++i) {
        if (i < inner) lit += shadowTap(c, u_shadowSpiral[i]);
    }
#endif
#else
    for (int i = 0; i < inner; ++i) {
        float r = sqrt((float(i) + 0.5) / float(inner)) * radius * 0.85;
        float a = float(i) * 2.39996323;
        lit += shadowTap(c, r * vec2(cos(a), sin(a)));
    }
#endif
    return lit / float(u_shadowTaps);
}

float distributionGGX(float nDotH, float alpha) {
    float a2 = alpha * alpha;
    float d = nDotH * nDotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}
float visibilitySmithGGX(float nDotV, float nDotL, float alpha) {
    float k = alpha * 0.5;
    float gv = nDotV / (nDotV * (1.0 - k) + k);
    float gl = nDotL / (nDotL * (1.0 - k) + k);
    return gv * gl / max(4.0 * nDotV * nDotL, 1e-4);
}
// By multiplying: pow() is an exp and a log, dear on a CPU rasteriser.
float pow5(float x) {
    float x2 = x * x;
    return x2 * x2 * x;
}
vec3 fresnelSchlick(float cosTheta, vec3 f0) {
    return f0 + (1.0 - f0) * pow5(1.0 - cosTheta);
}

vec3 sampleNormal(vec3 geometric) {
#ifndef OV_NORMAL_MAP
    return geometric;
#else
    if (u_normalIntensity <= 0.0) return geometric;
    vec3 t = v_tangentView.xyz - geometric * dot(geometric, v_tangentView.xyz);
    if (dot(t, t) < 1e-10) return geometric;
    t = normalize(t);
    vec3 b = cross(geometric, t) * (v_tangentView.w < 0.0 ? -1.0 : 1.0);
    vec3 m = texture(u_normalMap, v_uv).xyz * 2.0 - 1.0;
    // The bitangent runs along growing v, as the map's green channel does.
    m = normalize(mix(vec3(0.0, 0.0, 1.0), m, u_normalIntensity));
    return normalize(mat3(t, b, geometric) * m);
#endif
}
)GLSL";

// SURFACE_STAGE_CALL is replaced when the source is assembled, after the surface is filled in and
// before it is shaded, so the snippet can change what the lighting reads. Roughness and metalness
// are clamped after it for that reason; a roughness of 0 would make the GGX highlight degenerate.
// The division by PI is cancelled per light, so radiance 1 striking a surface head-on returns its
// diffuse share unscaled. The shadow offset follows the geometric normal, not the mapped one.
// Multiply comes after emission and therefore tints it too, and sRGB encoding comes last.
constexpr std::string_view kMain = R"GLSL(
void main() {
    vec3 geometric = normalize(v_normalView);
    if (!gl_FrontFacing) geometric = -geometric;

    OvSurface s;
    s.positionView = v_positionView;
    s.positionModel = v_positionModel;
    s.uv = v_uv;
    s.normalView = sampleNormal(geometric);
#ifdef OV_DIFFUSE_MAP
    s.diffuse = texture(u_diffuseMap, v_uv);
#else
    s.diffuse = u_diffuseValue;
#endif
#ifdef OV_ROUGHNESS_MAP
    s.roughness = texture(u_roughnessMap, v_uv).r;
#else
    s.roughness = u_roughnessValue;
#endif
#ifdef OV_METALNESS_MAP
    s.metalness = texture(u_metalnessMap, v_uv).r;
#else
    s.metalness = u_metalnessValue;
#endif
#ifdef OV_EMISSION_MAP
    s.emission = texture(u_emissionMap, v_uv).rgb * u_emissionIntensity;
#else
    s.emission = u_emissionValue * u_emissionIntensity;
#endif
    s.ambientOcclusion = 1.0;

    SURFACE_STAGE_CALL

    vec3 n = normalize(s.normalView);
    vec3 v = normalize(-v_positionView);
    float nDotV = clamp(dot(n, v), 1e-4, 1.0);
    vec3 albedo = s.diffuse.rgb;
    float roughness = clamp(s.roughness, 0.03, 1.0);
    float metalness = clamp(s.metalness, 0.0, 1.0);
    if (u_lightingModel != 0) {
        // The classic models: no metal, a fixed soft highlight (none for lambert).
        metalness = 0.0;
        roughness = u_lightingModel == 3 ? 1.0 : 0.4;
    }
    float alpha = roughness * roughness;
    vec3 f0 = mix(vec3(0.04), albedo, metalness);
    vec3 diffuseColor = albedo * (1.0 - metalness);
    vec3 worldNormal = normalize(mat3(ovInverseViewTransform) * geometric);

    vec3 color = vec3(0.0);
#if defined(OV_SHADOW) && defined(OV_CPU_SHADOW_FILTER)
    // Once, outside the loop: a CPU rasteriser runs a loop's body for every
    // light whichever one it is for, so a filter inside it ran once a light.
    float sunShadow = shadowFactor(worldNormal);
#endif
    if (u_lightingModel == 4) {
        color = albedo;
    } else {
        for (int i = 0; i < u_lightCount; ++i) {
            vec3 l = u_lightVector[i].w == 0.0 ? u_lightVector[i].xyz : normalize(u_lightVector[i].xyz - v_positionView);
            float nDotL = dot(n, l);
            if (nDotL <= 0.0) continue;
            vec3 h = normalize(l + v);
            float nDotH = max(dot(n, h), 0.0);
            vec3 f = fresnelSchlick(max(dot(h, v), 0.0), f0);
            vec3 specular = u_lightingModel == 3 ? vec3(0.0)
                : f * distributionGGX(nDotH, alpha) * visibilitySmithGGX(nDotV, nDotL, alpha);
            vec3 lit = ((1.0 - f) * diffuseColor / PI + specular) * PI * u_lightRadiance[i] * nDotL;
#if defined(OV_SHADOW) && defined(OV_CPU_SHADOW_FILTER)
            if (i == u_shadowLight) lit *= sunShadow;
#elif defined(OV_SHADOW)
            if (i == u_shadowLight) lit *= shadowFactor(worldNormal);
#endif
            color += lit;
        }
        // Ambient: the diffuse share plus a rough-aware specular share, so
        // metals facing away from every light are not black.
        vec3 ambientF = f0 + (max(vec3(1.0 - roughness), f0) - f0) * pow5(1.0 - nDotV);
        color += (diffuseColor * (1.0 - ambientF) + ambientF * (1.0 - 0.6 * roughness)) * u_ambient *
                 s.ambientOcclusion;
    }
    color += s.emission;
#ifdef OV_MULTIPLY_MAP
    color *= texture(u_multiplyMap, v_uv).rgb;
#else
    color *= u_multiplyValue;
#endif
    o_color = vec4(linearToSrgb(color), clamp(s.diffuse.a, 0.0, 1.0));
}
)GLSL";

}  // namespace

// One bit per flag, so different combinations give different numbers: a diffuse map with a shadow
// is 1 + 64 = 65. A flag added to the struct needs a free bit here, or two different programs
// would share a number.
unsigned SurfaceFeatures::bits() const {
    return (diffuseMap ? 1u : 0u) | (normalMap ? 2u : 0u) | (roughnessMap ? 4u : 0u) | (metalnessMap ? 8u : 0u) |
           (emissionMap ? 16u : 0u) | (multiplyMap ? 32u : 0u) | (shadow ? 64u : 0u) | (cpuShadowFilter ? 128u : 0u) |
           (cpuShadowRimOnly ? 256u : 0u);
}

std::string surfaceFragmentSource(std::string_view surfaceSnippet, SurfaceFeatures features) {
    // GLSL allows only comments and white space before #version, so everything else is appended
    // after it.
    std::string source = "#version 330 core\n";
    // These come ahead of the shader blocks because array sizes there depend on them. The rim's
    // four taps are written out in the shader, which leaves 8 - 4 = 4 for the inner loop and the
    // spiral uniform.
    source += fmt::format("#define MAX_LIGHTS {}\n#define CPU_INNER_TAPS {}\n", kMaxLights, kCpuShadowTaps - 4);
    // Each name has to match its #ifdef in the GLSL letter for letter; a mismatch compiles without
    // complaint and silently leaves the feature out.
    const std::pair<bool, const char*> defines[] = {
        {features.diffuseMap, "OV_DIFFUSE_MAP"},
        {features.normalMap, "OV_NORMAL_MAP"},
        {features.roughnessMap, "OV_ROUGHNESS_MAP"},
        {features.metalnessMap, "OV_METALNESS_MAP"},
        {features.emissionMap, "OV_EMISSION_MAP"},
        {features.multiplyMap, "OV_MULTIPLY_MAP"},
        {features.shadow, "OV_SHADOW"},
        {features.cpuShadowFilter, "OV_CPU_SHADOW_FILTER"},
        {features.cpuShadowRimOnly, "OV_CPU_SHADOW_RIM_ONLY"},
    };
    for (const auto& [on, name] : defines) {
        if (on) source += fmt::format("#define {}\n", name);
    }
    // The declarations come first, since main uses OvSurface and the snippet's function takes one.
    // The snippet follows the lighting block, so that block's uniforms and helpers are already in
    // scope for it.
    source += kSurfaceStageDeclarations;
    source += kMaterialAndLights;
    // Stays empty without a snippet, so the placeholder in main then simply vanishes.
    std::string call;
    if (!surfaceSnippet.empty()) {
        // The #line keeps the driver's error lines relative to the snippet.
        source += fmt::format("void {}(inout OvSurface {}) {{\n#line 1\n", kSurfaceStageFunction, kSurfaceVariable);
        source += surfaceSnippet;
        // The newline before the brace keeps it out of a line comment that may end the snippet.
        source += "\n}\n";
        // The read-only members are restored after the snippet so a write to
        // them has no effect on lighting.
        call = fmt::format(
            "{}(s); s.positionView = v_positionView; s.positionModel = v_positionModel; s.uv = v_uv;",
            kSurfaceStageFunction);
    }
    // A copy, because the template is a constant view and cannot be edited in place.
    std::string main(kMain);
    // The token must remain in kMain: without it find returns npos and replace throws
    // std::out_of_range. Only its first occurrence is replaced.
    main.replace(main.find("SURFACE_STAGE_CALL"), std::string_view("SURFACE_STAGE_CALL").size(), call);
    source += main;
    return source;
}

std::vector<Float2> shadowSpiralOffsets(int taps, float radiusUv) {
    std::vector<Float2> offsets;
    // The four rim taps are not in the list, so four taps or fewer give an empty one.
    const int inner = taps - 4;
    // The square root spreads the taps evenly over the disc's area instead of crowding its centre.
    // With 8 taps and a radius of 0.004, the first of the four lies about 0.0012 out and the last
    // about 0.0032. Each turns about 137.5 degrees from the one before, so they do not line up in
    // spokes.
    for (int i = 0; i < inner; ++i) {
        // As the GPU's filter places them (shadowFactor above).
        const float r = std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(inner)) * radiusUv * 0.85f;
        const float a = static_cast<float>(i) * 2.39996323f;
        offsets.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return offsets;
}

// ============================================================================
// [SECTION] Shadow depth
// ============================================================================

std::string shadowDepthVertexSource() {
    // Takes only the position, at the same attribute location as the surface program, and a single
    // matrix straight from model space to the shadow map's clip space.
    return R"GLSL(#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_modelToShadowClip;
void main() { gl_Position = u_modelToShadowClip * vec4(a_position, 1.0); }
)GLSL";
}

std::string shadowDepthFragmentSource() {
    // No colour output is needed: the rasteriser writes the depth by itself.
    return R"GLSL(#version 330 core
void main() {}
)GLSL";
}

}  // namespace orvane::platform
