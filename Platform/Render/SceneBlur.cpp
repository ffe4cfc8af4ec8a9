/*
 * Blurs a texture with a chain of full-screen passes, each reading the texture the one before it
 * wrote. A run first makes sure the shader programs exist and that the targets fit the source
 * size, then shrinks the source through the levels and enlarges the smallest one once. The
 * programs are built on the first run and the targets are kept between runs, so a steady frame
 * size costs only the draws. A GL context must be current.
 */
#include "Platform/Render/SceneBlur.h"

#include <algorithm>

namespace orvane::platform {

namespace {

// Vertex ids 0, 1 and 2 give the corners (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and
// (-1,3) in clip space; v_uv therefore runs from 0 to 1 across the visible part.
constexpr const char* kFullScreenVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
    // One triangle that covers the viewport; no vertex buffer needed.
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Downsampling: the centre weighs half, the four diagonal half-texel taps
// the rest (each tap is itself a bilinear 2 × 2 average).
constexpr const char* kDownFragment = R"(#version 330 core
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_source;
uniform vec2 u_halfTexel;
void main() {
    vec4 sum = texture(u_source, v_uv) * 4.0;
    sum += texture(u_source, v_uv - u_halfTexel);
    sum += texture(u_source, v_uv + u_halfTexel);
    sum += texture(u_source, v_uv + vec2(u_halfTexel.x, -u_halfTexel.y));
    sum += texture(u_source, v_uv - vec2(u_halfTexel.x, -u_halfTexel.y));
    o_color = vec4((sum / 8.0).rgb, 1.0);
}
)";

// Upsampling: a tent of eight taps around the centre.
constexpr const char* kUpFragment = R"(#version 330 core
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_source;
uniform vec2 u_halfTexel;
void main() {
    vec2 h = u_halfTexel;
    vec4 sum = texture(u_source, v_uv + vec2(-h.x * 2.0, 0.0));
    sum += texture(u_source, v_uv + vec2(-h.x, h.y)) * 2.0;
    sum += texture(u_source, v_uv + vec2(0.0, h.y * 2.0));
    sum += texture(u_source, v_uv + vec2(h.x, h.y)) * 2.0;
    sum += texture(u_source, v_uv + vec2(h.x * 2.0, 0.0));
    sum += texture(u_source, v_uv + vec2(h.x, -h.y)) * 2.0;
    sum += texture(u_source, v_uv + vec2(0.0, -h.y * 2.0));
    sum += texture(u_source, v_uv + vec2(-h.x, -h.y)) * 2.0;
    o_color = vec4((sum / 12.0).rgb, 1.0);
}
)";

}  // namespace

bool SceneBlur::ensurePrograms() {
    // The flag is set before the build, so a failed compile is not repeated each frame; later
    // calls only report how it went.
    if (!programsTried_) {
        programsTried_ = true;
        down_ = ShaderProgram::build(kFullScreenVertex, kDownFragment);
        up_ = ShaderProgram::build(kFullScreenVertex, kUpFragment);
        emptyVertexArray_ = gl::makeVertexArray();
    }
    return down_.valid() && up_.valid();
}

bool SceneBlur::ensureLevels(int width, int height) {
    if (width == sourceWidth_ && height == sourceHeight_ && upLevel_.framebuffer) return true;
    // Replaces `level` with a new target; a failed one leaves it empty.
    auto remake = [](ColorTarget& level, int w, int h) {
        std::optional<ColorTarget> made = ColorTarget::make(w, h);
        level = made ? std::move(*made) : ColorTarget{};
        return made.has_value();
    };
    bool ok = true;
    int w = width, h = height;
    for (ColorTarget& level : levels_) {
        // A 1000 × 600 source gives 500 × 300, 250 × 150 and 125 × 75; the floor of 1 keeps a tiny
        // source from asking for an empty target.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        // remake stands left of the && so that a failure at one level does not skip remaking the
        // next.
        ok = remake(level, w, h) && ok;
    }
    ok = remake(upLevel_, std::max(1, width / 4), std::max(1, height / 4)) && ok;
    sourceWidth_ = width;
    sourceHeight_ = height;
    return ok;
}

void SceneBlur::pass(const ShaderProgram& program, GLuint source, int sourceWidth, int sourceHeight,
                     const ColorTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer.get());
    glViewport(0, 0, target.width, target.height);
    glUseProgram(program.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(program.uniform("u_source"), 0);
    // Half a texel of the texture being read, not of the target: a source 500 wide gives 0.001 in
    // u.
    glUniform2f(program.uniform("u_halfTexel"), 0.5f / static_cast<float>(sourceWidth),
                0.5f / static_cast<float>(sourceHeight));
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

bool SceneBlur::run(GLuint source, int width, int height) {
    if (source == 0 || width <= 0 || height <= 0) return false;
    if (!ensurePrograms() || !ensureLevels(width, height)) return false;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVertexArray_.get());

    GLuint input = source;
    int inputWidth = width, inputHeight = height;
    for (const ColorTarget& level : levels_) {
        pass(down_, input, inputWidth, inputHeight, level);
        input = level.texture.get();
        inputWidth = level.width;
        inputHeight = level.height;
    }
    pass(up_, input, inputWidth, inputHeight, upLevel_);

    // Leaves the default framebuffer bound and depth test, blending and culling off; a caller that
    // needs them must set them again.
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    result_ = upLevel_.texture.get();
    resultWidth_ = upLevel_.width;
    resultHeight_ = upLevel_.height;
    return true;
}

}  // namespace orvane::platform
