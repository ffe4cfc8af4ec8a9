#pragma once
// A linked GLSL program built from vertex and fragment source. Building
// never throws: a compile or link failure leaves an invalid program and the
// driver's log, so callers can fall back to another source.

#include <string>
#include <string_view>
#include <unordered_map>

#include "Platform/Render/GlObjects.h"

namespace orvane::platform {

class ShaderProgram {
public:
    ShaderProgram() = default;

    /// Compiles and links; check `valid()` and `log()` afterwards.
    static ShaderProgram build(std::string_view vertexSource, std::string_view fragmentSource);

    bool valid() const { return static_cast<bool>(program_); }
    const std::string& log() const { return log_; }
    GLuint id() const { return program_.get(); }

    /// Location of a uniform, cached; -1 when the program has no such uniform.
    GLint uniform(const char* name) const;

private:
    gl::Program program_;
    std::string log_;
    mutable std::unordered_map<std::string, GLint> locations_;
};

}  // namespace orvane::platform
