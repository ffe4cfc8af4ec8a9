// OpenGL 4.3+ backend of the GPU facility (Gpu.h), through libepoxy.
//
// Index:
//   [SECTION] Context probing and GL helpers
//   [SECTION] Textures
//   [SECTION] Libraries, functions and pipelines
//   [SECTION] Command buffers and encoders
//   [SECTION] Device
//
// Command buffers record closures and run them on `commit`, in order, so
// callers can encode a frame first and submit it later. Every pass ends in
// a full memory barrier: a kernel's image writes are visible to the next
// pass, the next copy and readback without the caller ordering anything.
// Shared with the renderer's context: texture uploads restore the 2D
// binding they change; a compute pass leaves the texture and image units
// of its slots bound, and the renderer binds its own before each draw.

#include "Platform/Gpu/Gpu.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <utility>

namespace orvane::platform {

// ============================================================================
// [SECTION] Context probing and GL helpers
// ============================================================================

namespace {

// Epoxy aborts on a GL call with no current context, so find one first:
// EGL (headless, Wayland) or GLX (SDL on X11), without linking X11.
bool hasCurrentContext() {
    // The availability test has to come first, because the EGL call after it is resolved by epoxy
    // from an EGL library that may not be installed.
    if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) return true;
    using GetCurrentContext = void* (*)();
    // Looks only among libraries already loaded into the process. If none of them offers the
    // symbol, no GLX context can be current through them, so the answer is no.
    void* symbol = dlsym(RTLD_DEFAULT, "glXGetCurrentContext");
    if (symbol == nullptr) return false;
    return reinterpret_cast<GetCurrentContext>(symbol)() != nullptr;
}

// The internal format describes storage on the GPU and the image unit binding, while the other two
// fields describe the bytes on the CPU side for upload and readback.
struct GlFormat {
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
};

// The pixel format and type must agree with bytesPerPixel: GL_RG with GL_HALF_FLOAT is 2 channels
// of 2 bytes, so 4. GL gets a bare pointer in upload and readBack, so a pair that meant more bytes
// would run past the end of the buffer.
GlFormat glFormat(GpuPixelFormat format) {
    switch (format) {
        case GpuPixelFormat::rgba8Unorm: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case GpuPixelFormat::rg16Float: return {GL_RG16F, GL_RG, GL_HALF_FLOAT};
        case GpuPixelFormat::rgba32Float: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        case GpuPixelFormat::depth32Float: return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Leaves the caller's (the renderer's) 2D texture binding as it found it.
class ScopedTextureBinding {
public:
    // The query and the bind both act on the active texture unit, so the active unit must not
    // change while this object lives, or the old binding would be put back on the wrong unit.
    explicit ScopedTextureBinding(GLuint texture) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~ScopedTextureBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    GLint previous_ = 0;
};

// The reported length counts the terminating null and is 0 when there is no log. At least one
// character is allocated, so an empty log still ends in a null for strlen, which then trims the
// string to the text itself.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Same sizing and trimming as shaderLog, but for link messages, which GL keeps on the program and
// not on the shader.
std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Returns the compiled shader, or 0 with the log in `error`.
GLuint compileComputeShader(std::string_view source, std::string* error) {
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    const char* text = source.data();
    // The length is passed explicitly because a string_view need not end in a null character.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error != nullptr) *error = shaderLog(shader);
        // A failed shader is deleted here, after its log was read, so a caller that gets 0 has
        // nothing to free. On success the caller owns the shader and must delete it.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// ============================================================================
// [SECTION] Textures
// ============================================================================

namespace {

// Sole owner of one GL texture name. Copying is disabled because two owners would delete the same
// name twice. Recorded commands hold shared pointers to it, so the name outlives its last recorded
// use even when the caller lets go before commit.
class GlTexture final : public GpuTexture {
public:
    GlTexture(GLuint id, const GpuTextureDescriptor& descriptor) : id_(id), descriptor_(descriptor) {}
    ~GlTexture() override { glDeleteTextures(1, &id_); }
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    GLuint id() const { return id_; }
    const GpuTextureDescriptor& descriptor() const override { return descriptor_; }

    // Size of mip level 0, the one level that upload and readBack transfer. A 4 by 2 rgba32Float
    // image gives 4 * 2 * 16 = 128 bytes. Both sides are widened before multiplying, so the
    // product is not computed in 32 bits on a 64-bit build.
    std::size_t byteCount() const {
        return static_cast<std::size_t>(descriptor_.width) * static_cast<std::size_t>(descriptor_.height) *
               bytesPerPixel(descriptor_.format);
    }

    bool upload(const void* bytes, std::size_t size) override {
        // GL is told only the image dimensions and never the buffer size, so this exact match is
        // what keeps it from reading beyond `bytes`.
        if (bytes == nullptr || size != byteCount()) return false;
        const GlFormat format = glFormat(descriptor_.format);
        ScopedTextureBinding binding(id_);
        // With a buffer bound here, GL would take `bytes` as an offset into that buffer instead of
        // as a memory address.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // Rows arrive without padding, whatever alignment other code left set. With an alignment
        // of 8, for instance, GL would expect a 3-pixel RGBA8 row to take 16 bytes instead of 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(descriptor_.width),
                        static_cast<GLsizei>(descriptor_.height), format.pixelFormat, format.pixelType, bytes);
        return true;
    }

    std::vector<std::byte> readBack() const override {
        std::vector<std::byte> bytes(byteCount());
        const GlFormat format = glFormat(descriptor_.format);
        ScopedTextureBinding binding(id_);
        // Makes image writes by earlier kernels visible to glGetTexImage. That call then blocks
        // until the pixels have arrived in client memory, so no glFinish is needed.
        glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
        // As in upload, a bound buffer would turn the destination pointer into an offset, and a
        // larger alignment would pad the rows beyond what byteCount allowed for.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format.pixelFormat, format.pixelType, bytes.data());
        return bytes;
    }

private:
    GLuint id_ = 0;
    GpuTextureDescriptor descriptor_;
};

// Checks the descriptor before generating a name, so a refused request leaves no GL object behind.
// The returned GlTexture takes over the name.
std::shared_ptr<GpuTexture> makeGlTexture(const GpuTextureDescriptor& descriptor) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (descriptor.width <= 0 || descriptor.height <= 0 || descriptor.width > maxSize ||
        descriptor.height > maxSize) {
        return nullptr;
    }
    // Depth images cannot be bound as storage images.
    if (descriptor.format == GpuPixelFormat::depth32Float && (descriptor.usage & gpuUsageShaderWrite) != 0) {
        return nullptr;
    }
    int levels = 1;
    if (descriptor.mipmapped) {
        // Counts one level for the full size plus one per halving of the longer side. 256 by 64
        // takes 8 halvings to reach 1, giving 9 levels; a side of 5 goes 5, 2, 1 and gives 3. That
        // is the largest count glTexStorage2D accepts.
        for (std::int64_t size = std::max(descriptor.width, descriptor.height); size > 1; size /= 2) ++levels;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    ScopedTextureBinding binding(id);
    // Allocates all levels at once as immutable storage, so size and format cannot drift from the
    // descriptor that byteCount and the copy checks rely on.
    glTexStorage2D(GL_TEXTURE_2D, levels, glFormat(descriptor.format).internalFormat,
                   static_cast<GLsizei>(descriptor.width), static_cast<GLsizei>(descriptor.height));
    // GL's defaults blend neighbouring texels or mip levels and repeat at the edges. These
    // settings make a sampler return one stored texel and clamp coordinates outside the image to
    // its border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, descriptor.mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // glTexStorage2D returns nothing, so a failure such as running out of memory can only be seen
    // through the error flag. Deleting the name while it is bound resets the binding to 0, and
    // `binding` then restores the previous texture on return.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        return nullptr;
    }
    return std::make_shared<GlTexture>(id, descriptor);
}

}  // namespace

// ============================================================================
// [SECTION] Libraries, functions and pipelines
// ============================================================================

namespace {

// Holds no GL object, just the kernel name and a share of the library's text, so it stays usable
// after the GlLibrary is gone. Compiling for this kernel waits until makeGlComputePipeline.
class GlFunction final : public GpuFunction {
public:
    GlFunction(std::string name, std::shared_ptr<const std::string> source)
        : name_(std::move(name)), source_(std::move(source)) {}
    const std::string& name() const override { return name_; }
    const std::string& source() const { return *source_; }

private:
    std::string name_;
    std::shared_ptr<const std::string> source_;
};

class GlLibrary final : public GpuLibrary {
public:
    explicit GlLibrary(std::string source) : source_(std::make_shared<const std::string>(std::move(source))) {}

    // Finds a kernel by searching the text for a parameterless definition. For `blur`, both `void
    // blur() {` and `void blur( void ) {` match, while the prototype `void blur();` and `void
    // blur(int r) {` do not.
    std::shared_ptr<GpuFunction> makeFunction(std::string_view name) const override {
        static const std::regex identifier("[A-Za-z_][A-Za-z0-9_]*");
        const std::string wanted(name);
        // The name is pasted into the regular expression below and later into generated GLSL, so
        // only plain identifiers may pass. `main` is refused because the pipeline adds its own,
        // which would then be defined twice.
        if (!std::regex_match(wanted, identifier) || wanted == "main") return nullptr;
        const std::regex definition("\\bvoid\\s+" + wanted + "\\s*\\(\\s*(void)?\\s*\\)\\s*\\{");
        if (!std::regex_search(*source_, definition)) return nullptr;
        return std::make_shared<GlFunction>(wanted, source_);
    }

private:
    std::shared_ptr<const std::string> source_;
};

// Owns a linked program together with the threadgroup size read from it. Each recorded dispatch
// keeps a share, so the program exists until the command buffer has run or been dropped.
class GlComputePipeline final : public GpuComputePipeline {
public:
    GlComputePipeline(GLuint program, std::array<std::uint32_t, 3> threads) : program_(program), threads_(threads) {}
    ~GlComputePipeline() override { glDeleteProgram(program_); }
    GlComputePipeline(const GlComputePipeline&) = delete;
    GlComputePipeline& operator=(const GlComputePipeline&) = delete;

    GLuint program() const { return program_; }
    std::array<std::uint32_t, 3> threadsPerThreadgroup() const override { return threads_; }

private:
    GLuint program_ = 0;
    std::array<std::uint32_t, 3> threads_{};
};

std::shared_ptr<GpuComputePipeline> makeGlComputePipeline(const GpuFunction& function, std::string* error) {
    // Only a GlFunction carries the source text needed here, so any other implementation of the
    // interface is refused.
    const auto* glFunction = dynamic_cast<const GlFunction*>(&function);
    if (glFunction == nullptr) {
        if (error != nullptr) *error = "the function comes from another device";
        return nullptr;
    }
    // For `blur` this appends `void main() { blur(); }`. Adding it at the end keeps `#version`
    // first and leaves line numbers in the compiler log matching the caller's text. The leading
    // newline stops a final `//` comment from swallowing it.
    const std::string text = glFunction->source() + "\nvoid main() { " + glFunction->name() + "(); }\n";
    const GLuint shader = compileComputeShader(text, error);
    if (shader == 0) return nullptr;
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // While attached, the shader is only marked for deletion; GL frees it together with the
    // program, so neither path below has to deal with it.
    glDeleteShader(shader);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error != nullptr) *error = programLog(program);
        glDeleteProgram(program);
        return nullptr;
    }
    // The size can be queried only after a successful link. A kernel declaring local_size_x = 8
    // and local_size_y = 8 reports 8, 8, 1, since an axis left out counts as 1.
    GLint size[3] = {0, 0, 0};
    glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, size);
    return std::make_shared<GlComputePipeline>(
        program, std::array<std::uint32_t, 3>{static_cast<std::uint32_t>(size[0]), static_cast<std::uint32_t>(size[1]),
                                              static_cast<std::uint32_t>(size[2])});
}

}  // namespace

// ============================================================================
// [SECTION] Command buffers and encoders
// ============================================================================

namespace {

using GlCommand = std::function<void()>;

// One uniform buffer per constant slot, refilled (orphaned) per dispatch.
class GlConstantBuffers {
public:
    GlConstantBuffers() = default;
    // Runs when the last holder lets go, which may be a command buffer or encoder that outlives
    // the device, so the context must still be current at that point.
    ~GlConstantBuffers() {
        for (auto& [slot, buffer] : buffers_) glDeleteBuffers(1, &buffer);
    }
    GlConstantBuffers(const GlConstantBuffers&) = delete;
    GlConstantBuffers& operator=(const GlConstantBuffers&) = delete;

    void bind(std::uint32_t slot, const std::vector<std::byte>& bytes) {
        // A slot seen for the first time is inserted as 0, which glGenBuffers never hands out, so
        // 0 means the buffer has yet to be made.
        GLuint& buffer = buffers_[slot];
        if (buffer == 0) glGenBuffers(1, &buffer);
        glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        // Giving the buffer a fresh store leaves the old contents intact for dispatches the GPU
        // has not finished. Several dispatches can thus use different constants in the same slot
        // without waiting.
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STREAM_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, slot, buffer);
    }

private:
    std::map<std::uint32_t, GLuint> buffers_;
};

// What a command buffer has recorded; encoders share it, so an encoder
// left open past its command buffer stays harmless.
struct GlCommandList {
    std::vector<GlCommand> commands;
    bool encoderOpen = false;
    bool committed = false;

    // Calls arriving after commit are dropped, so an encoder still open at that moment can be used
    // without effect.
    void record(GlCommand command) {
        if (!committed) commands.push_back(std::move(command));
    }
};

// The setters change only members on the CPU side; GL is not touched until commit runs the
// closures that dispatchThreadgroups recorded. A new encoder starts with no pipeline, textures or
// constants.
class GlComputeEncoder final : public GpuComputeEncoder {
public:
    GlComputeEncoder(std::shared_ptr<GlCommandList> list, std::shared_ptr<GlConstantBuffers> constants)
        : list_(std::move(list)), constants_(std::move(constants)) {}
    // Dropping an encoder without ending it must still clear encoderOpen, or the command buffer
    // could never open another.
    ~GlComputeEncoder() override { endEncoding(); }

    void setPipeline(std::shared_ptr<GpuComputePipeline> pipeline) override {
        // A null pipeline, or one from another implementation, becomes null here, and dispatches
        // are then ignored until a usable one is set.
        pipeline_ = std::dynamic_pointer_cast<GlComputePipeline>(std::move(pipeline));
    }
    void setTexture(std::shared_ptr<GpuTexture> texture, std::uint32_t slot) override {
        // A null or foreign texture is stored as null, replacing what the slot held before;
        // dispatches then skip that slot.
        textures_[slot] = std::dynamic_pointer_cast<GlTexture>(std::move(texture));
    }
    void setBytes(const void* bytes, std::size_t size, std::uint32_t slot) override {
        const auto* begin = static_cast<const std::byte*>(bytes);
        constantBytes_[slot] = std::vector<std::byte>(begin, begin + size);
    }
    void dispatchThreadgroups(GpuSize3 threadgroups, GpuSize3 threadsPerThreadgroup) override;
    void endEncoding() override;

private:
    std::shared_ptr<GlCommandList> list_;
    std::shared_ptr<GlConstantBuffers> constants_;
    std::shared_ptr<GlComputePipeline> pipeline_;
    std::map<std::uint32_t, std::shared_ptr<GlTexture>> textures_;
    std::map<std::uint32_t, std::vector<std::byte>> constantBytes_;
    bool ended_ = false;
};

// Keeps no bindings between calls: each copy names both textures and records one self-contained
// command.
class GlBlitEncoder final : public GpuBlitEncoder {
public:
    explicit GlBlitEncoder(std::shared_ptr<GlCommandList> list) : list_(std::move(list)) {}
    ~GlBlitEncoder() override { endEncoding(); }
    void copy(std::shared_ptr<GpuTexture> source, std::shared_ptr<GpuTexture> destination) override;
    void endEncoding() override;

private:
    std::shared_ptr<GlCommandList> list_;
    bool ended_ = false;
};

// One-shot recorder: open an encoder, record, end it, repeat as needed, then commit. The list is
// shared with the encoders so that the open and committed flags are seen by both sides. After
// commit no encoder can be made, so further work needs a new command buffer.
class GlCommandBuffer final : public GpuCommandBuffer {
public:
    explicit GlCommandBuffer(std::shared_ptr<GlConstantBuffers> constants) : constants_(std::move(constants)) {}

    std::unique_ptr<GpuComputeEncoder> makeComputeEncoder() override {
        if (list_->encoderOpen || list_->committed) return nullptr;
        list_->encoderOpen = true;
        return std::make_unique<GlComputeEncoder>(list_, constants_);
    }
    std::unique_ptr<GpuBlitEncoder> makeBlitEncoder() override {
        if (list_->encoderOpen || list_->committed) return nullptr;
        list_->encoderOpen = true;
        return std::make_unique<GlBlitEncoder>(list_);
    }
    void commit() override {
        if (list_->committed) return;
        // Set before the loop so that record refuses additions while the vector is being walked.
        list_->committed = true;
        for (const GlCommand& command : list_->commands) command();
        // Destroying the closures releases their shares in textures, pipelines and constant
        // buffers. GL itself keeps deleted objects alive for work already submitted.
        list_->commands.clear();
        // Hands the queued work to the GPU without waiting for it; waiting is left to
        // waitUntilCompleted.
        glFlush();
    }
    void waitUntilCompleted() override {
        // glFinish waits for everything issued in the context, not just for this buffer. Before
        // commit nothing has been issued from here, so the call returns at once.
        if (list_->committed) glFinish();
    }

private:
    std::shared_ptr<GlConstantBuffers> constants_;
    std::shared_ptr<GlCommandList> list_ = std::make_shared<GlCommandList>();
};

void GlComputeEncoder::dispatchThreadgroups(GpuSize3 threadgroups, GpuSize3 threadsPerThreadgroup) {
    if (ended_ || pipeline_ == nullptr) return;
    // GL fixes the threadgroup size in the kernel text; a different size
    // would run a different grid from the one the caller asked for.
    const auto declared = pipeline_->threadsPerThreadgroup();
    // With a kernel declared as 8, 8, 1, a request for 16, 16, 1 records nothing.
    if (declared[0] != threadsPerThreadgroup.width || declared[1] != threadsPerThreadgroup.height ||
        declared[2] != threadsPerThreadgroup.depth) {
        return;
    }
    if (threadgroups.width == 0 || threadgroups.height == 0 || threadgroups.depth == 0) return;
    // Captures by value, so each dispatch sees the bindings as they are now: a setTexture or
    // setBytes between two dispatches affects only the second. The shared pointers keep the
    // objects alive until commit.
    list_->record([pipeline = pipeline_, textures = textures_, constantBytes = constantBytes_,
                   constants = constants_, threadgroups] {
        glUseProgram(pipeline->program());
        for (const auto& [slot, texture] : textures) {
            if (texture == nullptr) continue;
            glActiveTexture(GL_TEXTURE0 + slot);
            glBindTexture(GL_TEXTURE_2D, texture->id());
            // Depth textures can be sampled but have no storage image format, so they are bound to
            // the texture unit alone.
            if (texture->format() != GpuPixelFormat::depth32Float) {
                // Binds mip level 0 for reading and writing, which lets the kernel itself declare
                // the image readonly, writeonly or both. The format must match what the kernel's
                // layout qualifier expects.
                glBindImageTexture(slot, texture->id(), 0, GL_FALSE, 0, GL_READ_WRITE,
                                   glFormat(texture->format()).internalFormat);
            }
        }
        // Later binds that name no unit, including those in ScopedTextureBinding, act on the
        // active one, so it must not stay at the last slot used.
        glActiveTexture(GL_TEXTURE0);
        for (const auto& [slot, bytes] : constantBytes) constants->bind(slot, bytes);
        // The counts are groups, not threads: 240 by 135 groups of 8 by 8 cover 1920 by 1080
        // pixels.
        glDispatchCompute(threadgroups.width, threadgroups.height, threadgroups.depth);
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        // A program that is still current is only marked when deleted, so unbinding it lets the
        // pipeline's destructor really free it.
        glUseProgram(0);
    });
}

void GlComputeEncoder::endEncoding() {
    // The destructor calls this again after an explicit end. Without the check, destroying an old
    // encoder would clear encoderOpen while a newer encoder is in use.
    if (ended_) return;
    ended_ = true;
    list_->encoderOpen = false;
}

void GlBlitEncoder::copy(std::shared_ptr<GpuTexture> source, std::shared_ptr<GpuTexture> destination) {
    if (ended_) return;
    auto from = std::dynamic_pointer_cast<GlTexture>(std::move(source));
    auto to = std::dynamic_pointer_cast<GlTexture>(std::move(destination));
    // Both pointers must be textures of this backend. Copying an image onto itself would change
    // nothing, and GL leaves overlapping copies undefined.
    if (from == nullptr || to == nullptr || from == to) return;
    if (from->width() != to->width() || from->height() != to->height() || from->format() != to->format()) return;
    list_->record([from, to] {
        // Copies the texels of level 0 directly, with no texture binding or framebuffer, so the
        // renderer's state is untouched. The final 1 is the depth, as for any 2D image.
        glCopyImageSubData(from->id(), GL_TEXTURE_2D, 0, 0, 0, 0, to->id(), GL_TEXTURE_2D, 0, 0, 0, 0,
                           static_cast<GLsizei>(from->width()), static_cast<GLsizei>(from->height()), 1);
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
    });
}

void GlBlitEncoder::endEncoding() {
    // Same guard as in the compute encoder, so a late destructor cannot release an encoder opened
    // after this one.
    if (ended_) return;
    ended_ = true;
    list_->encoderOpen = false;
}

}  // namespace

// ============================================================================
// [SECTION] Device
// ============================================================================

namespace {

// Entry point of the backend: makeLibrary checks the text, the library hands out functions, and
// makeComputePipeline turns one into a program. The constant buffers are shared by all command
// buffers of the device, so they are reused from frame to frame.
class OpenGlGpuDevice final : public GpuDevice {
public:
    std::string name() const override {
        // glGetString returns null on error, and building a std::string from null is undefined,
        // hence the fallback.
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return renderer != nullptr ? renderer : "OpenGL";
    }

    std::shared_ptr<GpuLibrary> makeLibrary(std::string_view source, std::string* error) override {
        // Kernels have no `main` yet, which only linking demands; compiling
        // now reports syntax errors against the text as written.
        const GLuint shader = compileComputeShader(source, error);
        if (shader == 0) return nullptr;
        // This shader served only as a check. Each pipeline compiles the stored text again with
        // its own `main` added.
        glDeleteShader(shader);
        return std::make_shared<GlLibrary>(std::string(source));
    }

    std::shared_ptr<GpuComputePipeline> makeComputePipeline(const GpuFunction& function,
                                                            std::string* error) override {
        return makeGlComputePipeline(function, error);
    }

    std::shared_ptr<GpuTexture> makeTexture(const GpuTextureDescriptor& descriptor) override {
        return makeGlTexture(descriptor);
    }

    std::unique_ptr<GpuCommandBuffer> makeCommandBuffer() override {
        return std::make_unique<GlCommandBuffer>(constants_);
    }

private:
    std::shared_ptr<GlConstantBuffers> constants_ = std::make_shared<GlConstantBuffers>();
};

}  // namespace

std::shared_ptr<GpuDevice> makeCurrentContextGpuDevice() {
    // Must precede the epoxy queries below, since they make GL calls themselves.
    if (!hasCurrentContext()) return nullptr;
    // Epoxy reports the version as major times ten plus minor, so 4.3 is 43 and 4.6 is 46. OpenGL
    // ES numbers its versions separately, so it is ruled out first.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 43) return nullptr;
    return std::make_shared<OpenGlGpuDevice>();
}

}  // namespace orvane::platform
