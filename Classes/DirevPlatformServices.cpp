#include "Classes/DirevPlatformServices.h"

#include "Classes/DirevADBanner.h"
#include "Classes/DirevAppController.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Platform/Metal/MetalShellServices.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/Shell/EglContext.h"
#include "Platform/Shell/SystemURL.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"

#include <openssl/evp.h>

namespace {

EAGLContext* g_MasterContext = nullptr;
EAGLContext* g_RenderingContext = nullptr;
BlitProgramGLES g_BlitProgram{};
DirevFrameStats g_PresentedFrame{};

GfxDeviceGLES& DeviceGLES() {
    return static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
}

} // namespace

void DirevOpenURL(const char* url) {
    if (url == nullptr) {
        return;
    }
    if (const std::optional<ParsedURL> parsed = ParseURL(url)) {
        OpenURLInSystem(*parsed);
    }
}

bool DirevComputeMD5(const void* data, size_t length, uint8_t (&digest)[16]) {
    unsigned int written = 0;
    EVP_Digest(data, length, digest, &written, EVP_md5(), nullptr);
    return true;
}

bool DirevCreateMasterGraphicsContext() {
    g_MasterContext = static_cast<EAGLContext*>(DirevGetMasterEAGLContext());
    if (GetMetalShellServices().initMainDisplayRendering != nullptr) {
        DirevInitMainDisplayRendering();
    }
    g_RenderingContext = GetMainDisplayContextGLES();
    DirevMakeRenderingContextCurrent();
    if (CameraRegistry* cameras = GetCameraRegistryPtr()) {
        cameras->OnScreenSizeChanged();
    }
    g_BlitProgram = BlitProgramGLES{};
    return g_MasterContext != nullptr;
}

bool DirevMakeRenderingContextCurrent() {
    for (int attempt = 0; attempt < 2 && g_RenderingContext == nullptr; ++attempt) {
        g_RenderingContext = GetRenderingContextGLES();
    }
    // Without a display context the master one serves: making none current would leave the device
    // without a context.
    MakeCurrentContextEAGL(g_RenderingContext != nullptr ? g_RenderingContext : g_MasterContext);
    return true;
}

void DirevClearCurrentContext() {
    MakeCurrentContextEAGL(nullptr);
}

EAGLContext* DirevGetCurrentContextGLES() {
    return GetCurrentContextEAGL();
}

EAGLContext* DirevGetMasterContextGLES() {
    return g_MasterContext;
}

const BlitProgramGLES& DirevGetBlitProgram() {
    if (g_BlitProgram.program == 0) {
        BuildBlitProgram(g_BlitProgram, DeviceGLES(), true);
    }
    return g_BlitProgram;
}

void DirevReleaseBlitProgram() {
    if (g_BlitProgram.program != 0 && IsGfxDeviceCreated()) {
        ReleaseBlitProgram(g_BlitProgram, DeviceGLES().GetApi());
    }
    g_BlitProgram = BlitProgramGLES{};
}

bool DirevGraphicsContextValid() {
    return true;
}

bool DirevPresentTargetQuery(bool* changeTarget) {
    if (changeTarget != nullptr) {
        *changeTarget = false;
    }
    return true;
}

void DirevFramePresented() {
    const GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    g_PresentedFrame.rendering = stats.frame;
    g_PresentedFrame.timing = GetFrameTimingStats();
    if (GetMetalShellServices().presentCallback != nullptr) {
        DirevPresentCallback(&stats);
    }
}

const DirevFrameStats& DirevGetPresentedFrameStats() {
    return g_PresentedFrame;
}

System::ArrayOf<System::String*>* StringVectorToScriptArray(const std::vector<EngineString>& strings) {
    auto* array = System::ArrayOf<System::String*>::New(static_cast<int64_t>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i) {
        (*array)[static_cast<int64_t>(i)] = System::String::NewUtf8(strings[i].view());
    }
    return array;
}

void InstallPlatformServiceHooks() {
    SetPlatformServiceHooks(
        {&DirevOpenURL, &ADBannerView_Native_DestroyBanner, &ADInterstitialAd_Native_DestroyInterstitial});
}

void InstallDirevGLESContextServices() {
    GLESContextServices services = GetGLESContextServices();
    // The shell made the master context when it chose the interface; without one (a device made outside
    // the launch) EGL's own is made, since the device cannot run without a context.
    services.createMasterContext = [](int32_t apiVersion) {
        return DirevCreateMasterGraphicsContext() || EglCreateMasterContext(apiVersion);
    };
    services.makeMasterContextCurrent = [] {
        return g_MasterContext != nullptr ? DirevMakeRenderingContextCurrent() : EglMakeMasterContextCurrent();
    };
    services.clearCurrentContext = &DirevClearCurrentContext;
    services.queryContextLost = [](bool* lost) {
        *lost = !DirevGraphicsContextValid();
        return true;
    };
    services.releaseMasterContext = [] {
        DirevMakeRenderingContextCurrent();
        DirevReleaseBlitProgram();
        g_MasterContext = nullptr;
        g_RenderingContext = nullptr;
        EglReleaseMasterContext();
    };
    services.presentFrame = [](const GfxDeviceStats&) { DirevFramePresented(); };
    SetGLESContextServices(services);
}

void ResetDirevPlatformServices() {
    g_MasterContext = nullptr;
    g_RenderingContext = nullptr;
    g_BlitProgram = BlitProgramGLES{};
    g_PresentedFrame = DirevFrameStats{};
}
