#pragma once

#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <vector>

// The layer of a view that OpenGL ES draws into. Behind it is an EGL surface of its pixel size (bounds
// times contentsScale): the window surface of its native window where EGL can make one, else a pbuffer,
// which keeps the last presented image for reading back. The surface is made on first use and again when
// the pixel size changed. Main thread only; the master EGL context must exist.
class CAEAGLLayer {
public:
    // nativeWindow: the X11 window of the application's SDL window, or 0 (a pbuffer).
    explicit CAEAGLLayer(ShellRect bounds = {}, float contentsScale = 1.0f, uintptr_t nativeWindow = 0);
    ~CAEAGLLayer();
    CAEAGLLayer(const CAEAGLLayer&) = delete;
    CAEAGLLayer& operator=(const CAEAGLLayer&) = delete;

    ShellRect bounds;
    float contentsScale;
    bool opaque = false;
    // The drawable properties: retained backing, and the colour format by its system name.
    bool retainedBacking = false;
    const char* colorFormat = "EAGLColorFormatRGBA8";

    int32_t PixelWidth() const;
    int32_t PixelHeight() const;
    // The EGL surface, null when EGL gives none.
    void* Surface();
    bool IsWindowSurface() const { return m_Window; }
    // The image last presented into a pbuffer, RGBA8 rows bottom first; false for a window surface or
    // without a surface. The caller's context stays current.
    bool ReadPresentedPixels(std::vector<uint8_t>& rgba);

private:
    void ReleaseSurface();
    uintptr_t m_NativeWindow;
    void* m_Surface = nullptr;
    bool m_Window = false;
    int32_t m_Width = 0, m_Height = 0;
};
