/*
 * Ties every kind of OpenGL name to its own delete call through a template parameter, so a texture
 * owner cannot be assigned to a buffer owner. The make functions generate one name and hand it
 * straight to an owner. From there it travels by move until reset, reassignment or destruction
 * deletes it. Name 0 stands for an empty owner throughout.
 */
#pragma once
// Move-only owners of OpenGL object names. Each frees its name on
// destruction, so every GPU resource has exactly one owner. They must be
// destroyed while the context that made them is current.

#include <epoxy/gl.h>

#include <utility>

namespace orvane::platform::gl {

template <void (*Delete)(GLuint)>
class Handle {
public:
    Handle() = default;
    // Takes over a name that already exists; wrapping the same name twice would delete it twice.
    explicit Handle(GLuint name) : name_(name) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // The source is left at 0, so its destructor deletes nothing.
    Handle(Handle&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    Handle& operator=(Handle&& other) noexcept {
        // Without this test a self-move would delete the name it is meant to keep.
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    ~Handle() { reset(); }

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void reset() {
        // An empty owner makes no GL call, so default-constructed and moved-from handles can be
        // destroyed without a context.
        if (name_ != 0) Delete(name_);
        name_ = 0;
    }

private:
    GLuint name_ = 0;
};

inline void deleteBuffer(GLuint n) { glDeleteBuffers(1, &n); }
inline void deleteVertexArray(GLuint n) { glDeleteVertexArrays(1, &n); }
inline void deleteTexture(GLuint n) { glDeleteTextures(1, &n); }
inline void deleteFramebuffer(GLuint n) { glDeleteFramebuffers(1, &n); }
inline void deleteRenderbuffer(GLuint n) { glDeleteRenderbuffers(1, &n); }
inline void deleteProgram(GLuint n) { glDeleteProgram(n); }
inline void deleteShader(GLuint n) { glDeleteShader(n); }

using Buffer = Handle<deleteBuffer>;
using VertexArray = Handle<deleteVertexArray>;
using Texture = Handle<deleteTexture>;
using Framebuffer = Handle<deleteFramebuffer>;
using Renderbuffer = Handle<deleteRenderbuffer>;
using Program = Handle<deleteProgram>;
using Shader = Handle<deleteShader>;

inline Buffer makeBuffer() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    return Buffer(n);
}
inline VertexArray makeVertexArray() {
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return VertexArray(n);
}
inline Texture makeTexture() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return Texture(n);
}
inline Framebuffer makeFramebuffer() {
    GLuint n = 0;
    glGenFramebuffers(1, &n);
    return Framebuffer(n);
}
inline Renderbuffer makeRenderbuffer() {
    GLuint n = 0;
    glGenRenderbuffers(1, &n);
    return Renderbuffer(n);
}

}  // namespace orvane::platform::gl
