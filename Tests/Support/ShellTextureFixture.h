#pragma once

#include "Classes/DirevAppController.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/MediaServices.h"
#include "Classes/ShellStepHooks.h"
#include "Platform/Shell/EAGLContext.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/ObjectModel.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace TestSupport {

// The shell's OpenGL ES texture cache as the player has it: the selected API's master context, the
// device on Mesa, the main display's surface over a 320 x 240 view, the media services installed and
// the master context current.
class ShellTextureFixture {
public:
    ShellTextureFixture() {
        std::unique_ptr<EAGLContext> master = EAGLContext::InitWithAPI(3);
        if (master == nullptr) {
            return;
        }
        SetRenderingSelectionForTests(3, std::move(master));
        m_Device = std::make_unique<GLESDevice>();
        if (!m_Device->IsCreated()) {
            return;
        }
        EnsureObjectModel();
        InstallDisplayServices();
        CreateScreenManager();
        InitRenderingGLES();
        InstallMediaServices();
        m_View = std::make_unique<DirevRenderingView>(ShellRect{0, 0, 320, 240}, 1.0f, 3);
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        main->CreateWithWindowAndView(nullptr, m_View.get());
        // The surface and its context; the texture cache hangs on that context.
        main->RecreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        MakeCurrentContextEAGL(static_cast<EAGLContext*>(DirevGetMasterEAGLContext()));
        m_Ready = true;
    }
    ~ShellTextureFixture() {
        DisplayManager::Destroy();
        m_View.reset();
        if (GetScreenManagerOrNull() != nullptr && GetScreenManager().HasLowerResBlitTexture()) {
            DestroySingleObject(GetScreenManager().GetLowerResBlitTexture());
        }
        DestroyScreenManager();
        SetShellStepHooks({});
        ResetGLESContextServices();
        m_Device.reset();
        ResetRenderingSelection();
    }
    ShellTextureFixture(const ShellTextureFixture&) = delete;
    ShellTextureFixture& operator=(const ShellTextureFixture&) = delete;

    bool IsReady() const { return m_Ready; }
    GfxDeviceGLES& Device() { return **m_Device; }

    // The texture's pixels as RGBA bytes, rows from the bottom; the bindings it changes are put back.
    static std::vector<uint8_t> ReadTexture(uint32_t name, int32_t width, int32_t height) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

private:
    std::unique_ptr<GLESDevice> m_Device;
    std::unique_ptr<DirevRenderingView> m_View;
    bool m_Ready = false;
};

} // namespace TestSupport
