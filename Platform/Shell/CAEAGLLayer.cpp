#include "Platform/Shell/CAEAGLLayer.h"

#include "Platform/Shell/EglContext.h"

#include <GLES3/gl3.h>

#include <cmath>

CAEAGLLayer::CAEAGLLayer(ShellRect layerBounds, float scale, uintptr_t nativeWindow)
    : bounds(layerBounds), contentsScale(scale), m_NativeWindow(nativeWindow) {}

CAEAGLLayer::~CAEAGLLayer() {
    ReleaseSurface();
}

int32_t CAEAGLLayer::PixelWidth() const {
    return static_cast<int32_t>(std::lround(bounds.width * contentsScale));
}

int32_t CAEAGLLayer::PixelHeight() const {
    return static_cast<int32_t>(std::lround(bounds.height * contentsScale));
}

void CAEAGLLayer::ReleaseSurface() {
    if (m_Surface != nullptr) {
        EglDestroySurface(m_Surface);
        m_Surface = nullptr;
    }
}

void* CAEAGLLayer::Surface() {
    const int32_t width = PixelWidth(), height = PixelHeight();
    // A window surface follows its window's size itself.
    if (m_Surface != nullptr && (m_Window || (width == m_Width && height == m_Height))) {
        return m_Surface;
    }
    ReleaseSurface();
    m_Window = false;
    if (m_NativeWindow != 0 && EglSupportsWindowSurfaces()) {
        m_Surface = EglCreateWindowSurface(m_NativeWindow);
        m_Window = m_Surface != nullptr;
    }
    if (m_Surface == nullptr) {
        m_Surface = EglCreatePbufferSurface(width, height);
    }
    m_Width = width;
    m_Height = height;
    return m_Surface;
}

bool CAEAGLLayer::ReadPresentedPixels(std::vector<uint8_t>& rgba) {
    if (m_Surface == nullptr || m_Window) {
        return false;
    }
    void* previous = EglGetCurrentSurface();
    if (!EglMakeMasterContextCurrentOn(m_Surface)) {
        return false;
    }
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4, 0);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    EglMakeMasterContextCurrentOn(previous);
    return glGetError() == GL_NO_ERROR;
}
