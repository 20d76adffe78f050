#pragma once

// The OpenGL ES device the benchmarks of this folder measure, made once on Mesa's software rasteriser.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstdlib>

inline GfxDeviceGLES& BenchmarkDeviceGLES() {
    static GfxDeviceGLES* device = [] {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        SetChosenRenderingInterface(3);
        GfxDevice* made = CreateGfxDeviceForFlags(kGfxRendererOpenGLES3x, kGfxCreateDirect);
        if (made == nullptr) {
            std::abort();
        }
        SetGfxDevice(made);
        return static_cast<GfxDeviceGLES*>(made);
    }();
    return *device;
}
