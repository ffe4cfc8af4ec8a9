#pragma once
// The contract between a material's surface-stage snippet and the renderer.
//
// A surface snippet is GLSL (version 330 core) that the renderer places as
// the body of
//
//     void ovSurfaceStage(inout OvSurface ovSurface) { <snippet> }
//
// after `kSurfaceStageDeclarations` below. It runs once per shaded fragment,
// after the material's slots have been sampled into `ovSurface` and before
// lighting. The snippet may declare local variables and use GLSL built-in
// functions; it may not declare functions, uniforms or inputs of its own.
//
// Read-only (writes are ignored):
//   ovSurface.positionView   vec3  surface point in view (camera) space
//   ovSurface.positionModel  vec3  surface point in the node's local space
//   ovSurface.uv             vec2  texture coordinate (see Geometry.h)
//   ovModelTransform         mat4  the node's world transform
//   ovViewTransform          mat4  world → view
//   ovInverseViewTransform   mat4  view → world
// Read-write (the lighting uses what the snippet leaves):
//   ovSurface.normalView     vec3  unit normal in view space, normal map applied
//   ovSurface.diffuse        vec4  base colour RGBA, linear, alpha = opacity
//   ovSurface.roughness      float 0…1
//   ovSurface.metalness      float 0…1
//   ovSurface.emission       vec3  emitted colour, intensity applied
//   ovSurface.ambientOcclusion float 0…1, multiplies ambient light
//
// So the world-space position of the surface point is
//   (ovModelTransform * vec4(ovSurface.positionModel, 1.0)).xyz

#include <string_view>

namespace orvane::platform {

/// Text the renderer emits once before every surface-stage function.
inline constexpr std::string_view kSurfaceStageDeclarations = R"GLSL(
struct OvSurface {
    vec3 positionView;
    vec3 positionModel;
    vec2 uv;
    vec3 normalView;
    vec4 diffuse;
    float roughness;
    float metalness;
    vec3 emission;
    float ambientOcclusion;
};
uniform mat4 ovModelTransform;
uniform mat4 ovViewTransform;
uniform mat4 ovInverseViewTransform;
)GLSL";

/// Name of the function that wraps the snippet, and of its parameter.
inline constexpr std::string_view kSurfaceStageFunction = "ovSurfaceStage";
inline constexpr std::string_view kSurfaceVariable = "ovSurface";

}  // namespace orvane::platform
