/*
 * Holds the GLSL text of the compute shader that does the temporal blending, one pixel per
 * invocation. A pixel without a valid surface, or with a clip w of 0.05 or less in the previous
 * view, gets zero motion and its current colour. Otherwise motion is stored even if the history
 * cannot be used, and a history colour is limited to the neighbourhood's range, widened by 0.04
 * per channel, before mixing. With blendAlpha 0.1 the result is 0.9 of the history plus 0.1 of the
 * current colour; a weight of 0 is raised to 0.08.
 */
#include "OrvaneNextKit/Rendering/Temporal/TemporalReSTIRKernel.h"

namespace orvane {

namespace {

// Reads go through texel fetches, so any colour format works as input;
// writes go to the accumulator's own RGBA8 and RG16F images. Rows run
// downward: row 0 is the top of the image, hence the flipped y of prevUV.
constexpr std::string_view kSource = R"GLSL(#version 430
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std140, binding = 0) uniform TemporalReSTIRUniforms {
    mat4 prevViewProj;
    uint width;
    uint height;
    float blendAlpha;
    uint resetHistory;
} params;

layout(binding = 0) uniform sampler2D gPosTex;
layout(binding = 1) uniform sampler2D currentColorTex;
layout(binding = 2) uniform sampler2D historyTex;
layout(binding = 3, rgba8) uniform writeonly image2D outputTex;
layout(binding = 4, rg16f) uniform writeonly image2D motionTex;

void ov_temporal_restir_accumulate() {
    uvec2 gid = gl_GlobalInvocationID.xy;
    if (gid.x >= params.width || gid.y >= params.height) {
        return;
    }
    ivec2 pixel = ivec2(gid);
    ivec2 lastPixel = ivec2(int(params.width) - 1, int(params.height) - 1);
    vec2 size = vec2(float(params.width), float(params.height));

    vec4 cur = texelFetch(currentColorTex, pixel, 0);
    vec4 worldPos = texelFetch(gPosTex, pixel, 0);
    vec2 uv = (vec2(gid) + 0.5) / size;
    vec2 motion = vec2(0.0);
    vec3 result = cur.rgb;

    if (worldPos.w > 0.5) {
        vec4 clip = params.prevViewProj * vec4(worldPos.xyz, 1.0);
        if (clip.w > 0.05) {
            vec2 ndc = clip.xy / clip.w;
            vec2 prevUV = vec2(0.5 + 0.5 * ndc.x, 0.5 - 0.5 * ndc.y);
            motion = prevUV - uv;

            vec3 lo = cur.rgb;
            vec3 hi = cur.rgb;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    ivec2 q = clamp(pixel + ivec2(dx, dy), ivec2(0), lastPixel);
                    vec3 c = texelFetch(currentColorTex, q, 0).rgb;
                    lo = min(lo, c);
                    hi = max(hi, c);
                }
            }

            bool onScreen = prevUV.x >= 0.0 && prevUV.x <= 1.0 && prevUV.y >= 0.0 && prevUV.y <= 1.0;
            if (params.resetHistory == 0u && onScreen) {
                ivec2 historyPixel = clamp(ivec2(floor(prevUV * size)), ivec2(0), lastPixel);
                vec3 history = texelFetch(historyTex, historyPixel, 0).rgb;
                history = clamp(history, lo - 0.04, hi + 0.04);
                result = mix(history, cur.rgb, clamp(params.blendAlpha, 0.08, 1.0));
            }
        }
    }

    imageStore(motionTex, pixel, vec4(motion, 0.0, 1.0));
    imageStore(outputTex, pixel, vec4(result, 1.0));
}
)GLSL";

}  // namespace

// The view points at a constant with static storage, so it stays valid for the whole run. The
// shader's function name, local size of 16 and uniform block repeat declarations in the kernel and
// uniforms headers, so each pair must be changed together.
std::string_view temporalReSTIRKernelSource() { return kSource; }

}  // namespace orvane
