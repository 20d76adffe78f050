#include "Platform/Shell/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib-xcb.h>

#include <mutex>

namespace {

struct EglState {
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    void* nativeDisplay = nullptr; // an X11 display to open, or null for the surfaceless platform
    bool windowSystem = false;     // the open display makes window surfaces
};

EglState& State() {
    static EglState* state = new EglState(); // lives as long as the display, which is never closed
    return *state;
}

// Opens the surfaceless display once; Mesa reaches it through the platform-display extension.
bool OpenDisplay(EglState& state) {
    if (state.display != EGL_NO_DISPLAY) {
        return true;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return false;
    }
    const bool windowSystem = state.nativeDisplay != nullptr;
    EGLDisplay display = windowSystem ? getPlatformDisplay(EGL_PLATFORM_X11_KHR, state.nativeDisplay, nullptr)
                                      : getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return false;
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 windowSystem ? EGL_PBUFFER_BIT | EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 24,
                                 EGL_STENCIL_SIZE,
                                 8,
                                 EGL_NONE};
    EGLint count = 0;
    if (eglChooseConfig(display, attributes, &state.config, 1, &count) != EGL_TRUE || count < 1) {
        eglTerminate(display);
        return false;
    }
    state.display = display;
    state.windowSystem = windowSystem;
    return true;
}

bool CreateLocked(EglState& state, int32_t apiVersion) {
    if (state.context != EGL_NO_CONTEXT) {
        return true;
    }
    if (!OpenDisplay(state) || eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, apiVersion <= 2 ? 2 : 3, EGL_NONE};
    EGLContext context = eglCreateContext(state.display, state.config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 64, EGL_HEIGHT, 64, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(state.display, state.config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        eglDestroyContext(state.display, context);
        return false;
    }
    state.context = context;
    state.surface = surface;
    return true;
}

// Whether the X connection under the window surfaces has failed (the server went away). Mesa's software
// swap then never returns: it splits the image by the connection's request size, which reads 0.
bool WindowConnectionFailed(const EglState& state) {
    return state.windowSystem &&
           xcb_connection_has_error(XGetXCBConnection(static_cast<Display*>(state.nativeDisplay))) != 0;
}

} // namespace

void EglUseNativeDisplay(void* x11Display) {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.nativeDisplay = x11Display;
}

bool EglSupportsWindowSurfaces() {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.display != EGL_NO_DISPLAY && state.windowSystem;
}

void* EglCreateWindowSurface(uintptr_t nativeWindow) {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.context == EGL_NO_CONTEXT || !state.windowSystem || nativeWindow == 0) {
        return nullptr;
    }
    EGLSurface surface =
        eglCreateWindowSurface(state.display, state.config, static_cast<EGLNativeWindowType>(nativeWindow), nullptr);
    return surface != EGL_NO_SURFACE ? surface : nullptr;
}

void* EglCreatePbufferSurface(int32_t width, int32_t height) {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.context == EGL_NO_CONTEXT || width <= 0 || height <= 0) {
        return nullptr;
    }
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(state.display, state.config, attributes);
    return surface != EGL_NO_SURFACE ? surface : nullptr;
}

void EglDestroySurface(void* surface) {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (surface == nullptr || state.display == EGL_NO_DISPLAY) {
        return;
    }
    // A surface current on this thread goes only once the master pbuffer has taken its place.
    if (eglGetCurrentSurface(EGL_DRAW) == surface && state.context != EGL_NO_CONTEXT) {
        eglMakeCurrent(state.display, state.surface, state.surface, state.context);
    }
    eglDestroySurface(state.display, static_cast<EGLSurface>(surface));
}

bool EglMakeMasterContextCurrentOn(void* surface) {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.context == EGL_NO_CONTEXT) {
        return false;
    }
    EGLSurface target = surface != nullptr ? static_cast<EGLSurface>(surface) : state.surface;
    return eglMakeCurrent(state.display, target, target, state.context) == EGL_TRUE;
}

void* EglGetCurrentSurface() {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    EGLSurface current = eglGetCurrentSurface(EGL_DRAW);
    return current == EGL_NO_SURFACE || current == state.surface ? nullptr : current;
}

void EglSwapSurface(void* surface) {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (surface != nullptr && state.display != EGL_NO_DISPLAY && !WindowConnectionFailed(state)) {
        eglSwapBuffers(state.display, static_cast<EGLSurface>(surface));
    }
}

bool EglCreateMasterContext(int32_t apiVersion) {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!CreateLocked(state, apiVersion)) {
        return false;
    }
    return eglMakeCurrent(state.display, state.surface, state.surface, state.context) == EGL_TRUE;
}

bool EglMakeMasterContextCurrent() {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!CreateLocked(state, 3)) {
        return false;
    }
    return eglMakeCurrent(state.display, state.surface, state.surface, state.context) == EGL_TRUE;
}

void EglClearCurrentContext() {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.display != EGL_NO_DISPLAY) {
        eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

bool EglHasMasterContext() {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.context != EGL_NO_CONTEXT;
}

void EglReleaseMasterContext() {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.context == EGL_NO_CONTEXT) {
        return;
    }
    if (eglGetCurrentContext() == state.context) {
        eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroySurface(state.display, state.surface);
    eglDestroyContext(state.display, state.context);
    state.surface = EGL_NO_SURFACE;
    state.context = EGL_NO_CONTEXT;
}

void EglSwapMasterBuffers() {
    EglState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.context != EGL_NO_CONTEXT) {
        eglSwapBuffers(state.display, state.surface);
    }
}

void* EglGetProcAddress(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
