#include "Classes/DirevView.h"

#include "Classes/DirevAppController.h"
#include "Classes/DirevEntryPoints.h"
#include "Classes/DirevViewController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/TouchStore.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int32_t OrientationAfterTransform(int32_t current, const ShellTransform& transform) {
    const int32_t degrees = static_cast<int32_t>(std::lround(std::atan2(transform.b, transform.a) * 57.29577951308232));
    if (degrees != 0 && degrees != 90 && degrees != -90 && degrees != 180 && degrees != -180) {
        PlatformAssertionFailure("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
        return current;
    }
    if (current < 1 || current > 4) {
        std::printf("rotation unhandled: %d\n", degrees);
        return current;
    }
    static const int32_t kTable[4][4] = {
        // O = 1, 2, 3, 4
        {1, 2, 3, 4}, // 0
        {3, 4, 2, 1}, // 90
        {4, 3, 1, 2}, // -90
        {2, 1, 4, 3}, // 180 or -180
    };
    const int row = degrees == 0 ? 0 : degrees == 90 ? 1 : degrees == -90 ? 2 : 3;
    return kTable[row][current - 1];
}

std::unique_ptr<DirevView> DirevView::InitFromMainScreen() {
    ShellScreen& screen = GetMainScreen();
    return std::make_unique<DirevView>(screen.bounds, ScreenScale(&screen), GetMainNativeWindow());
}

DirevView::DirevView(ShellRect frame, float scaleFactor, uintptr_t nativeWindow)
    : DirevRenderingView(frame, scaleFactor, DirevRenderingView::LayerClass(), nativeWindow) {
    if (MetalLayer() != nullptr) {
        MetalLayer()->framebufferOnly = false;
    }
    OnUpdateSurfaceSize(frame.width, frame.height);
}

void DirevView::OnUpdateSurfaceSize(float width, float height) {
    m_SurfaceWidth = width;
    m_SurfaceHeight = height;
    const auto pixelWidth = static_cast<uint32_t>(width * ContentScaleFactor());
    const auto pixelHeight = static_cast<uint32_t>(height * ContentScaleFactor());
    m_CurOrientation = ReportShellSurfaceSize(int32_t(pixelWidth), int32_t(pixelHeight), m_CurOrientation);
    if (MetalLayer() != nullptr) {
        MetalLayer()->width = pixelWidth;
        MetalLayer()->height = pixelHeight;
    }
}

void DirevView::LayoutSubviews() {
    const ShellRect bounds = Bounds();
    if (m_SurfaceWidth != bounds.width || m_SurfaceHeight != bounds.height) {
        m_RecreateView = true;
    }
    // The layer follows the view's bounds.
    SetFrameAndScale(Frame(), ContentScaleFactor());
    OnUpdateSurfaceSize(bounds.width, bounds.height);
    for (ShellView* subview : Subviews()) {
        subview->LayoutSubviews();
    }
}

void DirevView::WillRotateToOrientation(int32_t to, int32_t from) {
    to = to > 4 ? 1 : to;
    from = from > 4 ? 1 : from;
    if (from == 0) {
        m_CurOrientation = to;
        return;
    }
    // The turn from `from` to `to`: the inverse of R(from) followed by R(to).
    m_CurOrientation = OrientationAfterTransform(
        m_CurOrientation, ShellRotationTransform(ShellOrientationAngle(to) - ShellOrientationAngle(from)));
}

void DirevView::DidRotate() {
    if (m_RecreateView) {
        RecreateGLESSurface();
        if (appReady && !DirevIsPlayerPaused()) {
            DirevDrawFrame();
        }
    }
}

RenderingSurfaceParams WantedMainSurfaceParams() {
    RenderingSurfaceParams params = {};
    params.sampleCount = GetQualitySettings() != nullptr ? GetCurrentQualitySetting().antiAliasing : 0;
    params.sampleCount = std::clamp(params.sampleCount, 0, 4);
    const ShellScreenState& screen = GetShellScreenState();
    params.renderWidth = screen.requestedWidth > 0 ? screen.requestedWidth : screen.screenWidth;
    params.renderHeight = screen.requestedHeight > 0 ? screen.requestedHeight : screen.screenHeight;
    params.srgb = GetActiveColorSpace() == 1 ? 1 : 0;
    const PlayerSettings* settings = GetPlayerSettings();
    params.noDepthStencil = settings != nullptr && settings->disableDepthAndStencilBuffers ? 1 : 0;
    params.useTextureCache = 0;
    return params;
}

void DirevView::RecreateGLESSurfaceIfNeeded() {
    if (!m_RecreateView) {
        DisplayManager* manager = DisplayManager::InstanceIfCreated();
        DirevDisplaySurfaceBase* surface =
            manager != nullptr && manager->MainDisplay() != nullptr ? manager->MainDisplay()->Surface() : nullptr;
        if (surface == nullptr) {
            return;
        }
        const RenderingSurfaceParams wanted = WantedMainSurfaceParams();
        const bool same = surface->targetWidth == uint32_t(wanted.renderWidth) &&
                          surface->targetHeight == uint32_t(wanted.renderHeight) &&
                          surface->noDepthStencil == wanted.noDepthStencil && surface->srgb == wanted.srgb &&
                          (!g_MultisampleSupported || surface->sampleCount == wanted.sampleCount);
        if (same) {
            return;
        }
    }
    RecreateGLESSurface();
}

void DirevView::RecreateGLESSurface() {
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->MainDisplay() : nullptr;
    if (gfxInited && main != nullptr && DirevSelectedRenderingAPI() != 0 && IsGfxDeviceCreated()) {
        RenderingSurfaceParams params = WantedMainSurfaceParams();
        DirevAppController* controller = GetAppController();
        RenderPluginDelegate* delegate = controller != nullptr ? controller->renderDelegate : nullptr;
        if (delegate != nullptr && delegate->RespondsTo("onBeforeMainDisplaySurfaceRecreate:")) {
            delegate->OnBeforeMainDisplaySurfaceRecreate(&params);
        }
        main->RecreateSurface(params);
        DirevDisplaySurfaceBase* surface = main->Surface();
        if (EAGLContext* context = GetMainDisplayContextGLES()) {
            MakeCurrentContextEAGL(context);
        }
        if (surface->engineColorBuffer != nullptr && surface->engineDepthBuffer != nullptr) {
            if (DirevSelectedRenderingAPI() == apiMetal) {
                GetGfxDevice().SetBackBufferSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
            } else {
                BeginDisplayFrame(surface->engineColorBuffer, surface->engineDepthBuffer);
            }
            DirevSetScreenSize(surface->engineColorBuffer->width, surface->engineColorBuffer->height);
        }
        if (delegate != nullptr && delegate->RespondsTo("onAfterMainDisplaySurfaceRecreate")) {
            delegate->OnAfterMainDisplaySurfaceRecreate();
        }
        if (appReady && !DirevIsPlayerPaused()) {
            inSurfaceRepaint = true;
            DirevDrawFrame();
            inSurfaceRepaint = false;
        }
    }
    m_RecreateView = false;
}

void DirevView::Touches(const ShellTouchSet& changed, const ShellTouchSet& all) {
    DirevProcessTouches(changed, all);
}
