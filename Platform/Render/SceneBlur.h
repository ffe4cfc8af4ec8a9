#pragma once
// A soft, blurred copy of the rendered frame for translucent UI panels: the
// frame is halved three times with a five-tap filter at each step and
// brought back up once, which gives a wide blur for a few cheap passes. The
// result is a quarter of the frame's size; sample it with linear filtering.

#include <array>

#include "Platform/Render/ColorTarget.h"
#include "Platform/Render/ShaderProgram.h"

namespace orvane::platform {

class SceneBlur {
public:
    SceneBlur() = default;
    SceneBlur(const SceneBlur&) = delete;
    SceneBlur& operator=(const SceneBlur&) = delete;

    /// Blurs `source` (a `width` × `height` texture). Returns false when
    /// the blur's programs or targets cannot be made.
    bool run(GLuint source, int width, int height);

    /// The blurred texture (0 before the first successful run).
    GLuint texture() const { return result_; }
    int width() const { return resultWidth_; }
    int height() const { return resultHeight_; }

private:
    static constexpr int kDownPasses = 3;

    bool ensurePrograms();
    bool ensureLevels(int width, int height);
    void pass(const ShaderProgram& program, GLuint source, int sourceWidth, int sourceHeight, const ColorTarget& target);

    ShaderProgram down_, up_;
    bool programsTried_ = false;
    gl::VertexArray emptyVertexArray_;
    // levels_[0] is half size, levels_[2] an eighth; upLevel_ is a quarter.
    std::array<ColorTarget, kDownPasses> levels_;
    ColorTarget upLevel_;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    GLuint result_ = 0;
    int resultWidth_ = 0, resultHeight_ = 0;
};

}  // namespace orvane::platform
