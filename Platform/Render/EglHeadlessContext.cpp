/*
 * Tries EGL displays one after another until one yields a current desktop OpenGL core context,
 * then hands its raw handles to an object that releases the context and surface on destruction.
 * Each candidate passes through the same steps in order: initialise, bind the API, choose a
 * config, create a context, make it current. A failure at any step undoes what that candidate had
 * built and moves on to the next. The error text is set only once every candidate has been used
 * up.
 */
#include "Platform/Render/EglHeadlessContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>
#include <vector>

namespace orvane::platform {

namespace {

// Matches whole space-separated names, because strstr alone would also accept a longer name that
// merely contains this one: "EGL_EXT_platform" must not be found inside "EGL_EXT_platform_device".
// A null list counts as having no extensions.
bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == ' ' || p[length] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// Candidate displays in order of preference: surfaceless needs no device
// node at all; the device platform covers drivers without it.
std::vector<EGLDisplay> candidateDisplays() {
    std::vector<EGLDisplay> displays;
    // Asking with EGL_NO_DISPLAY returns the extensions of the EGL client library itself, before
    // any display exists. Where that query is unsupported it returns null, both checks below fail,
    // and just the default display is left to try.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) displays.push_back(d);
    }
    if (hasExtension(clientExtensions, "EGL_EXT_platform_device") &&
        hasExtension(clientExtensions, "EGL_EXT_device_enumeration")) {
        // At most eight devices are considered; count receives how many entries were filled in.
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (eglQueryDevicesEXT(8, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (d != EGL_NO_DISPLAY) displays.push_back(d);
            }
        }
    }
    EGLDisplay fallback = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (fallback != EGL_NO_DISPLAY) displays.push_back(fallback);
    return displays;
}

}  // namespace

std::unique_ptr<EglHeadlessContext> EglHeadlessContext::create(std::string* error) {
    auto fail = [error](const char* why) {
        if (error != nullptr) *error = why;
        return std::unique_ptr<EglHeadlessContext>();
    };

    for (EGLDisplay display : candidateDisplays()) {
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) continue;
        // The bound API is per-thread state and starts as OpenGL ES, so desktop OpenGL must be
        // selected before eglCreateContext.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            eglTerminate(display);
            continue;
        }
        // No depth, stencil or alpha is requested, since drawing goes into framebuffer objects
        // that bring their own attachments.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                           EGL_BLUE_SIZE,    8,               EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configCount = 0;
        eglChooseConfig(display, configAttributes, &config, 1, &configCount);

        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        const bool surfaceless = hasExtension(extensions, "EGL_KHR_surfaceless_context");
        const bool configless = hasExtension(extensions, "EGL_KHR_no_config_context") ||
                                hasExtension(extensions, "EGL_MESA_configless_context");
        // Going on without a config takes both extensions: one to create the context without a
        // config, the other to make it current without a surface, as a pbuffer would need a config
        // too.
        if (configCount == 0 && !(surfaceless && configless)) {
            eglTerminate(display);
            continue;
        }

        EGLContext context = EGL_NO_CONTEXT;
        // The newest core version first; 3.3 is all the renderer needs.
        for (const auto& version : {std::pair{4, 5}, std::pair{4, 3}, std::pair{3, 3}}) {
            const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                               version.first,
                                               EGL_CONTEXT_MINOR_VERSION,
                                               version.second,
                                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                               EGL_NONE};
            // An unsupported version gives EGL_NO_CONTEXT, which just leads to the next lower one;
            // a driver limited to 4.3 fails the 4.5 request and succeeds on the second pass.
            context = eglCreateContext(display, configCount > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                       contextAttributes);
            if (context != EGL_NO_CONTEXT) break;
        }
        if (context == EGL_NO_CONTEXT) {
            eglTerminate(display);
            continue;
        }

        EGLSurface surface = EGL_NO_SURFACE;
        // Without surfaceless support a context needs some surface to become current, so a 1×1
        // pbuffer stands in; its size does not limit framebuffer objects.
        if (!surfaceless && configCount > 0) {
            const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        }
        if (!eglMakeCurrent(display, surface, surface, context)) {
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            eglDestroyContext(display, context);
            eglTerminate(display);
            continue;
        }

        std::unique_ptr<EglHeadlessContext> result(new EglHeadlessContext());
        result->display_ = display;
        result->context_ = context;
        result->surface_ = surface;
        return result;
    }
    return fail("no EGL display offers an OpenGL 3.3 core context");
}

// EGL puts off destroying a context while it is current, so it is first released if this thread
// holds it.
EglHeadlessContext::~EglHeadlessContext() {
    auto display = static_cast<EGLDisplay>(display_);
    if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface_ != nullptr) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    eglDestroyContext(display, static_cast<EGLContext>(context_));
    // The display is shared process-wide by EGL; terminating it would pull
    // it from under any other context on the same display.
}

// A context can be current on one thread at a time, so this returns false while another thread
// still holds it.
bool EglHeadlessContext::makeCurrent() {
    auto surface = static_cast<EGLSurface>(surface_);
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), surface, surface, static_cast<EGLContext>(context_)) ==
           EGL_TRUE;
}

std::string EglHeadlessContext::rendererName() const {
    // glGetString answers for whichever context is current on this thread, so call makeCurrent
    // first; a null answer becomes an empty string.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name != nullptr ? name : "";
}

}  // namespace orvane::platform
