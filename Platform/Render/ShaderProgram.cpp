/*
 * Turns vertex and fragment source into a linked GL program and finds its uniforms. `build`
 * compiles both stages and links them, gathering the driver's messages from failed steps in the
 * log. The program reaches the result only after a successful link, so a failure at any step
 * leaves it empty.
 */
#include "Platform/Render/ShaderProgram.h"

#include <vector>

namespace orvane::platform {

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero: "error" plus a newline gives 7, which the
    // trim below brings back to 5 characters.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

gl::Shader compile(GLenum stage, std::string_view source, std::string& log) {
    gl::Shader shader(glCreateShader(stage));
    const char* text = source.data();
    // A string_view need not end in a zero, so its length goes along with the pointer.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader.get(), 1, &text, &length);
    glCompileShader(shader.get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + shaderLog(shader.get()) + "\n";
        shader.reset();
    }
    return shader;
}

}  // namespace

ShaderProgram ShaderProgram::build(std::string_view vertexSource, std::string_view fragmentSource) {
    ShaderProgram result;
    gl::Shader vertex = compile(GL_VERTEX_SHADER, vertexSource, result.log_);
    gl::Shader fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, result.log_);
    // Checked only after both compiles, so the log can hold the errors of both stages.
    if (!vertex || !fragment) return result;

    gl::Program program(glCreateProgram());
    glAttachShader(program.get(), vertex.get());
    glAttachShader(program.get(), fragment.get());
    glLinkProgram(program.get());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    // The linked program no longer needs its shaders, and a shader still attached would outlive
    // its own deletion.
    glDetachShader(program.get(), vertex.get());
    glDetachShader(program.get(), fragment.get());
    if (ok != GL_TRUE) {
        result.log_ += "link: " + programLog(program.get()) + "\n";
        return result;
    }
    result.program_ = std::move(program);
    return result;
}

GLint ShaderProgram::uniform(const char* name) const {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint location = program_ ? glGetUniformLocation(program_.get(), name) : -1;
    // A missing name is stored as -1 too, so the driver is not asked again.
    locations_.emplace(name, location);
    return location;
}

}  // namespace orvane::platform
