/*
 * Draws feature edges as lines whose shader blends each crossed pixel with its neighbour over the
 * edge. `available` must have returned true before `begin`, which binds the program and sets what
 * the whole pass shares. Each `draw` then adds only its own matrices, and `end` puts back part of
 * the GL state. The vertex shader hands both window-space ends to the fragment shader, which
 * counts the samples lying across the line.
 */
#include "Platform/Render/EdgeSmoothing.h"

#include <glm/gtc/type_ptr.hpp>

namespace orvane::platform {

namespace {

// Each vertex carries both ends, so hiding is decided alike for the two and a line vanishes whole.
// An edge not marked always shows only as a silhouette, with one face towards the eye and one
// away. Scaling the view position by 0.997 keeps its place on screen under a perspective
// projection and changes only depth: a point 10 units away is tested as if at 9.97.
constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_otherEnd;
layout(location = 2) in vec3 a_normalA;
layout(location = 3) in vec3 a_normalB;
layout(location = 4) in float a_always;
uniform mat4 u_modelView;
uniform mat3 u_normalToView;
uniform mat4 u_projection;
uniform vec2 u_viewport;
uniform float u_near;
// Both ends in window pixels.
flat out vec2 v_from;
flat out vec2 v_to;

// How far towards the eye the line is drawn, as a share of its distance:
// enough to pass the depth test of the faces it bounds, a pixel either side.
const float kTowardsEye = 0.003;

vec2 toWindow(vec4 clip) { return (clip.xy / clip.w * 0.5 + 0.5) * u_viewport; }

void main() {
    vec3 p = (u_modelView * vec4(a_position, 1.0)).xyz;
    vec3 q = (u_modelView * vec4(a_otherEnd, 1.0)).xyz;
    // Facing is judged at the edge's middle, so both ends of a line agree.
    vec3 middle = 0.5 * (p + q);
    bool frontA = dot(u_normalToView * a_normalA, middle) < 0.0;
    bool frontB = dot(u_normalToView * a_normalB, middle) < 0.0;
    bool shows = a_always > 0.5 ? (frontA || frontB) : (frontA != frontB);
    vec4 clipP = u_projection * vec4(p, 1.0), clipQ = u_projection * vec4(q, 1.0);
    v_from = toWindow(clipP);
    v_to = toWindow(clipQ);
    if (!shows || clipP.w < u_near || clipQ.w < u_near) {
        // Beyond the far plane: clipped away.
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }
    gl_Position = u_projection * vec4(p * (1.0 - kTowardsEye), 1.0);
}
)";

// Colours are mixed as they are stored (sRGB-encoded), as a multisample
// resolve averages them.
constexpr const char* kLineFragment = R"(#version 330 core
flat in vec2 v_from;
flat in vec2 v_to;
out vec4 o_color;
uniform sampler2D u_color;
uniform vec2 u_texel;

// The four sample positions of 4x multisampling, from the pixel's centre.
const vec2 kSamples[4] = vec2[4](vec2(-0.125, -0.375), vec2(0.375, -0.125), vec2(-0.375, 0.125), vec2(0.125, 0.375));

void main() {
    vec2 f = gl_FragCoord.xy;
    vec2 d = v_to - v_from;
    if (d.x == 0.0 && d.y == 0.0) discard;
    // The edge's normal, and on which side of it this pixel's centre lies.
    vec2 normal = vec2(-d.y, d.x);
    float centreSide = dot(f - v_from, normal);
    // The samples a multisampled target would have given to the other side.
    float beyond = 0.0;
    for (int i = 0; i < 4; ++i) {
        float side = dot(f + kSamples[i] - v_from, normal);
        beyond += (side * centreSide < 0.0) ? 0.25 : 0.0;
    }
    if (beyond == 0.0) discard;
    // The other side's colour from the neighbour across the edge, along the
    // axis the edge runs further from.
    vec2 across = abs(d.x) >= abs(d.y) ? vec2(0.0, -sign(centreSide * normal.y))
                                       : vec2(-sign(centreSide * normal.x), 0.0);
    o_color = vec4(mix(texture(u_color, f * u_texel).rgb, texture(u_color, (f + across) * u_texel).rgb, beyond), 1.0);
}
)";

}  // namespace

// A failed build is remembered too, so later calls do not compile again. The sampler's unit is
// stored in the program, which is why `begin` need not set it.
bool EdgeSmoothing::available() {
    if (!programTried_) {
        programTried_ = true;
        program_ = ShaderProgram::build(kLineVertex, kLineFragment);
        if (program_.valid()) {
            modelViewLocation_ = program_.uniform("u_modelView");
            normalToViewLocation_ = program_.uniform("u_normalToView");
            glUseProgram(program_.id());
            glUniform1i(program_.uniform("u_color"), 0);
            glUseProgram(0);
        }
    }
    return program_.valid();
}

void EdgeSmoothing::begin(GLuint color, GLuint target, int width, int height, const Float4x4& projection, float zNear) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // Hidden edges fail against the frame's depth; the lines leave it as it is.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // The shader has already mixed both colours, reading them from `color`, so its output replaces
    // the pixel. Where several visible lines cross one pixel, the last drawn decides it.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_.id());
    glUniformMatrix4fv(program_.uniform("u_projection"), 1, GL_FALSE, glm::value_ptr(projection));
    glUniform2f(program_.uniform("u_viewport"), static_cast<float>(width), static_cast<float>(height));
    // Turns pixel positions into texture coordinates. For a level edge 0.2 pixels above a pixel's
    // centre, only the sample at +0.375 lies beyond, so the pixel takes a quarter of the colour
    // one texel up.
    glUniform2f(program_.uniform("u_texel"), 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    glUniform1f(program_.uniform("u_near"), zNear);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color);
}

// The uniforms go to the program in use, so this belongs between `begin` and `end`. Both matrices
// must lead to the same view space, eye at the origin, or the facing test fails.
void EdgeSmoothing::draw(const GpuEdgeLines& lines, const Float4x4& modelView, const Float3x3& normalToView) {
    glUniformMatrix4fv(modelViewLocation_, 1, GL_FALSE, glm::value_ptr(modelView));
    glUniformMatrix3fv(normalToViewLocation_, 1, GL_FALSE, glm::value_ptr(normalToView));
    lines.draw();
}

void EdgeSmoothing::end() {
    glBindVertexArray(0);
    glUseProgram(0);
    // Depth clears obey this mask too, so leaving it off would stop the next frame's clear from
    // working. The depth test, its LEQUAL comparison and disabled blending stay as `begin` set
    // them.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace orvane::platform
