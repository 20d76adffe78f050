// The displays and their surfaces: the rebuild rules that pick which parts of a surface are made again,
// the present of a display with its pending resolution request, the frame bracket, the final blit, and
// the installation of these steps into the shell's hooks and the devices' services.
#include "Classes/DisplayManager.h"

#include "Classes/CVTextureCache.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevView.h"
#include "Classes/DisplaySurfaceInternal.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellStepHooks.h"
#include "Platform/Metal/MetalShellServices.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellApplication.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Objects/Object.h"

#include <algorithm>
#include <cmath>

namespace {

DisplayManager* g_Manager = nullptr;
DisplayScreenshotHooks g_ScreenshotHooks = {};
// The main display's view until the game view takes its place; the frame's context scope.
std::unique_ptr<DirevRenderingView> g_MainView;
std::unique_ptr<ContextSwitchScope> g_FrameContext;

bool IsMetal(const DirevDisplaySurfaceBase* surface) {
    return surface->api == apiMetal;
}

DirevDisplaySurfaceBase* MainSurface() {
    DisplayConnection* main = g_Manager != nullptr ? g_Manager->MainDisplay() : nullptr;
    return main != nullptr ? main->Surface() : nullptr;
}

// Nothing of the displays runs without a rendering API (a batch run's null device).
bool Rendering() {
    return DirevSelectedRenderingAPI() != 0 && IsGfxDeviceCreated();
}

} // namespace

bool NeedsSeparateTarget(const DirevDisplaySurfaceBase* surface) {
    return surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight ||
           surface->useTextureCache != 0;
}

bool CreateTargetCacheTexture(DirevDisplaySurfaceBase* surface) {
    if (surface->useTextureCache == 0) {
        return false;
    }
    surface->cvTextureCache = CreateTextureCache();
    if (surface->cvTextureCache != nullptr) {
        surface->cvTextureCacheTexture = CreateReadableTextureFromTextureCache(
            surface->cvTextureCache, surface->targetWidth, surface->targetHeight, &surface->cvPixelBuffer);
    }
    return surface->cvTextureCacheTexture != nullptr;
}

// --- DirevRenderingView ---

DirevRenderingView::DirevRenderingView(ShellRect frame, float contentScaleFactor, int32_t api, uintptr_t nativeWindow)
    : ShellView(frame), m_Scale(contentScaleFactor) {
    if (api == apiMetal) {
        m_MetalLayer = mtl::MetalLayer::Create();
    } else if (api == apiOpenGLES2 || api == apiOpenGLES3) {
        m_GLESLayer = std::make_unique<CAEAGLLayer>(LayerBounds(), contentScaleFactor, nativeWindow);
    }
}

DirevRenderingView::~DirevRenderingView() = default;

namespace {
int32_t g_LayerClass = 0;
}

void DirevRenderingView::InitializeForAPI(int32_t api) {
    g_LayerClass = api == apiOpenGLES2 || api == apiOpenGLES3 || api == apiMetal ? api : 0;
}

int32_t DirevRenderingView::LayerClass() {
    return g_LayerClass;
}

void DirevRenderingView::SetFrameAndScale(const ShellRect& frame, float scale) {
    SetFrame(frame);
    m_Scale = scale;
    if (m_GLESLayer != nullptr) {
        m_GLESLayer->bounds = LayerBounds();
        m_GLESLayer->contentsScale = scale;
    }
}

// --- DisplayConnection ---

DisplayConnection::DisplayConnection(ShellScreen* screen) : m_Screen(screen) {
    screen->currentModeWidth = screen->preferredModeWidth;
    screen->currentModeHeight = screen->preferredModeHeight;
    screen->overscanCompensation = 2;
    m_ScreenSize = {screen->currentModeWidth, screen->currentModeHeight};
}

DisplayConnection::~DisplayConnection() {
    DestroySurface();
    m_OwnedView.reset();
    m_OwnedWindow.reset();
    DestroyNativeWindow(m_NativeWindow);
}

void DisplayConnection::CreateView(bool useForRendering, bool showRightAway) {
    if (m_Screen == &GetMainScreen()) {
        PlatformAssertionFailure("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    if (m_View != nullptr) {
        return;
    }
    m_OwnedWindow = std::make_unique<ShellWindow>(m_Screen->bounds);
    m_OwnedWindow->screen = m_Screen;
    // In the window form the screen's window is an SDL window on its display, behind the view's layer.
    uintptr_t x11Window = 0;
    m_NativeWindow = CreateNativeWindowOnDisplay(m_Screen->displayIndex, int(m_Screen->bounds.width),
                                                 int(m_Screen->bounds.height), &x11Window);
    m_OwnedView = std::make_unique<DirevRenderingView>(
        m_Screen->bounds, ScreenScale(m_Screen), useForRendering ? DirevRenderingView::LayerClass() : 0, x11Window);
    CreateWithWindowAndView(m_OwnedWindow.get(), m_OwnedView.get());
    if (showRightAway) {
        m_OwnedWindow->AddSubview(m_OwnedView.get());
        m_OwnedWindow->hidden = false;
    }
}

void DisplayConnection::ShouldShowWindow(bool show) {
    if (m_Window != nullptr) {
        m_Window->hidden = !show;
        m_Window->screen = show ? m_Screen : nullptr;
    }
}

void DisplayConnection::CreateWithWindowAndView(ShellWindow* window, DirevRenderingView* view) {
    m_Window = window;
    m_View = view;
    if (view != nullptr) {
        const ShellRect bounds = view->LayerBounds();
        m_ScreenSize = {std::round(view->ContentScaleFactor() * bounds.width),
                        std::round(view->ContentScaleFactor() * bounds.height)};
    }
}

DirevDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const {
    if (m_Surface == nullptr || m_Surface->api == apiMetal) {
        PlatformAssertionFailure("_surface->api != apiMetal");
        return nullptr;
    }
    return static_cast<DirevDisplaySurfaceGLES*>(m_Surface.get());
}

DirevDisplaySurfaceMTL* DisplayConnection::SurfaceMTL() const {
    if (m_Surface == nullptr || m_Surface->api != apiMetal) {
        PlatformAssertionFailure("_surface->api == apiMetal");
        return nullptr;
    }
    return static_cast<DirevDisplaySurfaceMTL*>(m_Surface.get());
}

void DisplayConnection::InitRendering() {
    if (m_Surface != nullptr) {
        return;
    }
    const int32_t api = DirevSelectedRenderingAPI();
    if (api == apiMetal) {
        auto surface = std::make_unique<DirevDisplaySurfaceMTL>();
        if (m_View != nullptr) {
            surface->layer = mtl::Ref<mtl::MetalLayer>::Share(m_View->MetalLayer());
        }
        surface->device = mtl::Ref<mtl::Device>::Share(DirevGetMetalDevice());
        if (surface->device) {
            surface->commandQueue = surface->device->NewCommandQueue();
        }
        m_Surface = std::move(surface);
    } else {
        auto surface = std::make_unique<DirevDisplaySurfaceGLES>();
        surface->layer = m_View != nullptr ? m_View->GLESLayer() : nullptr;
        surface->context = CreateSharedContextEAGL(static_cast<EAGLContext*>(DirevGetMasterEAGLContext()));
        m_Surface = std::move(surface);
    }
    m_Surface->api = api;
}

void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params) {
    InitRendering();
    DirevDisplaySurfaceBase& surface = *m_Surface;
    const ShellRect bounds = m_View != nullptr ? m_View->LayerBounds() : m_Screen->bounds;
    const float scale = ScreenScale(m_Screen);
    const double newWidth = static_cast<double>(bounds.width) * scale;
    const double newHeight = static_cast<double>(bounds.height) * scale;
    const uint32_t systemWidth = static_cast<uint32_t>(newWidth);
    const uint32_t systemHeight = static_cast<uint32_t>(newHeight);

    const bool systemSizeChanged = surface.systemWidth != systemWidth || surface.systemHeight != systemHeight;
    const bool targetSizeChanged =
        (params.renderWidth > 0 && static_cast<uint32_t>(params.renderWidth) != surface.targetWidth) ||
        (params.renderHeight > 0 && static_cast<uint32_t>(params.renderHeight) != surface.targetHeight) ||
        (params.renderWidth <= 0 && surface.targetWidth != surface.systemWidth) ||
        (params.renderHeight <= 0 && surface.targetHeight != surface.systemHeight);
    const bool samplesChanged = g_MultisampleSupported && surface.sampleCount != params.sampleCount;
    const bool textureCacheChanged = surface.useTextureCache != params.useTextureCache;
    const bool depthChanged = surface.noDepthStencil != params.noDepthStencil;

    surface.noDepthStencil = params.noDepthStencil;
    surface.systemWidth = systemWidth;
    surface.systemHeight = systemHeight;
    surface.targetWidth = params.renderWidth > 0 ? static_cast<uint32_t>(params.renderWidth) : systemWidth;
    surface.targetHeight = params.renderHeight > 0 ? static_cast<uint32_t>(params.renderHeight) : systemHeight;
    surface.sampleCount = g_MultisampleSupported ? params.sampleCount : 0;
    surface.useTextureCache = params.useTextureCache;
    surface.srgb = params.srgb;

    bool systemMissing = false;
    if (IsMetal(&surface)) {
        systemMissing = !static_cast<DirevDisplaySurfaceMTL&>(surface).drawableTexture;
    } else {
        systemMissing = static_cast<DirevDisplaySurfaceGLES&>(surface).systemFramebuffer == 0;
    }
    const bool rebuildSystem = systemSizeChanged || systemMissing;
    const bool rebuildTarget = systemSizeChanged || targetSizeChanged || samplesChanged || textureCacheChanged;
    const bool rebuildDepth = systemSizeChanged || targetSizeChanged || samplesChanged || depthChanged;
    const bool rebuildHandles = rebuildSystem || rebuildTarget;

    if (IsMetal(&surface)) {
        auto* metal = static_cast<DirevDisplaySurfaceMTL*>(&surface);
        if (rebuildSystem) {
            CreateSystemRenderingSurfaceMTL(metal);
        }
        if (rebuildTarget) {
            CreateRenderingSurfaceMTL(metal);
        }
        if (rebuildDepth) {
            CreateSharedDepthbufferMTL(metal);
        }
        if (rebuildHandles) {
            CreateDirevRenderBuffersMTL(metal);
        }
    } else {
        auto* gles = static_cast<DirevDisplaySurfaceGLES*>(&surface);
        if (rebuildSystem) {
            CreateSystemRenderingSurfaceGLES(gles);
        }
        if (rebuildTarget) {
            CreateRenderingSurfaceGLES(gles);
        }
        if (rebuildDepth) {
            CreateSharedDepthbufferGLES(gles);
        }
        if (rebuildHandles) {
            CreateDirevRenderBuffersGLES(gles);
        }
    }
}

void DisplayConnection::Present() {
    if (m_Surface == nullptr) {
        return;
    }
    if (IsMetal(m_Surface.get())) {
        PreparePresentMTL(SurfaceMTL());
        PresentMTL(SurfaceMTL());
    } else {
        PreparePresentGLES(SurfaceGLES());
        PresentGLES(SurfaceGLES());
    }
    if (m_NeedRecreateSurface) {
        const DirevDisplaySurfaceBase& surface = *m_Surface;
        const RenderingSurfaceParams params = {surface.sampleCount,
                                               static_cast<int32_t>(m_RequestedRenderingSize.width),
                                               static_cast<int32_t>(m_RequestedRenderingSize.height),
                                               surface.srgb,
                                               surface.noDepthStencil,
                                               surface.cvTextureCache != nullptr ? 1 : 0};
        RecreateSurface(params);
        m_NeedRecreateSurface = false;
        m_RequestedRenderingSize = {static_cast<double>(m_Surface->targetWidth),
                                    static_cast<double>(m_Surface->targetHeight)};
    }
}

void DisplayConnection::RequestRenderingResolution(DisplaySize size) {
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::DestroySurface() {
    if (m_Surface == nullptr) {
        return;
    }
    // The engine handles and GL objects belong to the device and its context; without them there is
    // nothing left to give back but the record.
    if (IsGfxDeviceCreated()) {
        if (IsMetal(m_Surface.get())) {
            auto* surface = static_cast<DirevDisplaySurfaceMTL*>(m_Surface.get());
            DestroySystemRenderingSurfaceMTL(surface);
            DestroyRenderingSurfaceMTL(surface);
            DestroySharedDepthbufferMTL(surface);
            DestroyDirevRenderBuffersMTL(surface);
        } else if (GetRealGfxDevice().GetRenderer() != kGfxRendererNull) {
            auto* surface = static_cast<DirevDisplaySurfaceGLES*>(m_Surface.get());
            DestroySystemRenderingSurfaceGLES(surface);
            DestroyRenderingSurfaceGLES(surface);
            DestroySharedDepthbufferGLES(surface);
            DestroyDirevRenderBuffersGLES(surface);
        }
    }
    m_Surface.reset();
}

// --- DisplayManager ---

DisplayManager::DisplayManager() {
    ShellNotificationCenter& center = GetDefaultNotificationCenter();
    m_ConnectObserver = center.AddObserver(kUIScreenDidConnectNotification,
                                           [this](const std::string&, const void* object, const void*) {
                                               ScreenDidConnect(static_cast<ShellScreen*>(const_cast<void*>(object)));
                                           });
    m_DisconnectObserver = center.AddObserver(
        kUIScreenDidDisconnectNotification, [this](const std::string&, const void* object, const void*) {
            ScreenDidDisconnect(static_cast<ShellScreen*>(const_cast<void*>(object)));
        });
    for (ShellScreen* screen : GetScreens()) {
        RegisterScreen(screen);
    }
    m_MainDisplay = Display(&GetMainScreen());
}

DisplayManager::~DisplayManager() {
    GetDefaultNotificationCenter().RemoveObserver(m_ConnectObserver);
    GetDefaultNotificationCenter().RemoveObserver(m_DisconnectObserver);
    // External displays first: the main display's context is the one they share.
    while (m_Displays.size() > 1 && m_Displays.back().get() != m_MainDisplay) {
        m_Displays.pop_back();
    }
    m_Displays.clear();
}

void DisplayManager::Initialize() {
    if (g_Manager != nullptr) {
        PlatformAssertionFailure("[DisplayManager Initialize] called after creating handler");
        return;
    }
    g_Manager = new DisplayManager();
}

DisplayManager& DisplayManager::Instance() {
    if (g_Manager == nullptr) {
        g_Manager = new DisplayManager();
    }
    return *g_Manager;
}

DisplayManager* DisplayManager::InstanceIfCreated() {
    return g_Manager;
}

void DisplayManager::Destroy() {
    g_FrameContext.reset();
    delete g_Manager;
    g_Manager = nullptr;
    // The blit texture's native texture is the surface's: its mapping goes with the surfaces.
    ScreenManager* screen = GetScreenManagerOrNull();
    if (screen != nullptr && screen->HasLowerResBlitTexture() && IsGfxDeviceCreated()) {
        GetGfxDevice().UnregisterNativeTexture(screen->GetLowerResBlitTexture()->GetTextureID());
    }
    ReleaseDisplayBlitGLES();
    g_MainView.reset();
}

void DisplayManager::RegisterScreen(ShellScreen* screen) {
    if (screen != nullptr && Display(screen) == nullptr) {
        m_Displays.push_back(std::make_unique<DisplayConnection>(screen));
    }
}

void DisplayManager::UpdateDisplayListInDirev() {
    const ShellStepHooks& steps = GetShellStepHooks();
    if (steps.updateDisplayListInDirev != nullptr) {
        steps.updateDisplayListInDirev();
    }
}

void DisplayManager::ScreenDidConnect(ShellScreen* screen) {
    RegisterScreen(screen);
    UpdateDisplayListInDirev();
}

void DisplayManager::ScreenDidDisconnect(ShellScreen* screen) {
    auto found = std::find_if(m_Displays.begin(), m_Displays.end(),
                              [screen](const std::unique_ptr<DisplayConnection>& d) { return d->Screen() == screen; });
    if (found != m_Displays.end() && found->get() != m_MainDisplay) {
        if (DirevDisplaySurfaceBase* surface = (*found)->Surface()) {
            DetachCamerasFromSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
        }
        m_Displays.erase(found);
    }
    UpdateDisplayListInDirev();
}

DisplayConnection* DisplayManager::Display(const ShellScreen* screen) const {
    for (const std::unique_ptr<DisplayConnection>& display : m_Displays) {
        if (display->Screen() == screen) {
            return display.get();
        }
    }
    return nullptr;
}

void DisplayManager::EnumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block) const {
    for (const std::unique_ptr<DisplayConnection>& display : m_Displays) {
        if (display->Surface() != nullptr) {
            block(*display);
        }
    }
}

void DisplayManager::StartFrameRendering() {
    EnumerateDisplaysWithBlock([](DisplayConnection& display) {
        if (IsMetal(display.Surface())) {
            StartFrameRenderingMTL(display.SurfaceMTL());
        }
    });
}

void DisplayManager::EndFrameRendering() {
    EnumerateDisplaysWithBlock([](DisplayConnection& display) {
        if (IsMetal(display.Surface())) {
            EndFrameRenderingMTL(display.SurfaceMTL());
        }
    });
}

void DisplayManager::Present() {
    EnumerateDisplaysWithBlock([](DisplayConnection& display) { display.Present(); });
}

// --- Engine-facing functions ---

uint64_t GetDisplayCount() {
    return DisplayManager::Instance().DisplayCount();
}

bool IsDisplayAvailable(const ShellScreen* screen) {
    return DisplayManager::Instance().DisplayAvailable(screen);
}

void ActivateDisplayForRendering(DisplayConnection* display) {
    if (display->View() == nullptr) {
        display->CreateView(true);
    }
    DirevDisplaySurfaceBase* surface = display->Surface();
    bool built = surface != nullptr;
    if (built) {
        built = IsMetal(surface) ? static_cast<DirevDisplaySurfaceMTL*>(surface)->layer != nullptr
                                 : static_cast<DirevDisplaySurfaceGLES*>(surface)->systemFramebuffer != 0;
    }
    if (built || !Rendering()) {
        return;
    }
    const PlayerSettings* settings = GetPlayerSettings();
    const RenderingSurfaceParams params = {
        0, -1, -1, 0, settings != nullptr && settings->disableDepthAndStencilBuffers ? 1 : 0, 0};
    display->RecreateSurface(params);
    if (DirevSelectedRenderingAPI() == apiMetal) {
        if (DirevDisplaySurfaceBase* main = MainSurface()) {
            StartFrameRenderingMTL(static_cast<DirevDisplaySurfaceMTL*>(main));
        }
    } else if (EAGLContext* context = GetMainDisplayContextGLES()) {
        MakeCurrentContextEAGL(context);
    }
}

void GetDisplayRenderSize(const ShellScreen* screen, int32_t* width, int32_t* height) {
    *width = *height = 0;
    DisplayConnection* display = DisplayManager::Instance().Display(screen);
    if (display == nullptr) {
        return;
    }
    ActivateDisplayForRendering(display);
    if (const DirevDisplaySurfaceBase* surface = display->Surface()) {
        *width = int32_t(surface->targetWidth);
        *height = int32_t(surface->targetHeight);
    }
}

float ScreenScale(const ShellScreen* screen) {
    if (screen->respondsToNativeScale) {
        return std::isnan(screen->nativeScale) ? 1.0f : screen->nativeScale;
    }
    return screen->scale;
}

void BeginDisplayFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    if (!Rendering() || color == nullptr || depth == nullptr) {
        return;
    }
    if (DirevSelectedRenderingAPI() == apiMetal) {
        // The device starts the displays' frames when it first renders in this frame.
        MetalBeginFrame(color, depth);
        return;
    }
    BeginDisplayFrameGLES(color, depth);
    DisplayManager::Instance().StartFrameRendering();
}

void CommitFrameCommandBuffer() {
    if (Rendering() && DirevSelectedRenderingAPI() == apiMetal) {
        CommitFrameCommandBufferMTL();
    }
}

void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    if (!IsGfxDeviceCreated()) {
        return;
    }
    if (DirevSelectedRenderingAPI() != apiMetal && DirevSelectedRenderingAPI() != 0) {
        FinishGLES();
    }
    dynamic_array<Object*> cameras(kMemTempAlloc);
    FindAllObjectsOfClass(Camera::kClassID, cameras, false);
    for (Object* object : cameras) {
        auto* camera = static_cast<Camera*>(object);
        const bool usesColor = color != nullptr && camera->GetTargetColorBuffer(0) == color;
        const bool usesDepth = depth != nullptr && camera->GetTargetDepthBuffer() == depth;
        if (usesColor || usesDepth) {
            camera->SetTargetTexture(nullptr);
        }
    }
}

void SetBlitSourceTexture(LowerResBlitTexture* blit, int32_t api, void* nativeTexture, int32_t width, int32_t height) {
    blit->SetSize(width, height);
    blit->SetTexelSize(1.0f / static_cast<float>(width), (api == apiMetal ? -1.0f : 1.0f) / static_cast<float>(height));
    if (api == apiMetal) {
        RegisterBlitSourceMTL(blit->GetTextureID(), static_cast<mtl::Texture*>(nativeTexture));
    } else {
        TextureIdMap::Update(blit->GetTextureID(), *static_cast<const NativeTextureRecord*>(nativeTexture));
    }
}

void BlitToSystemBuffers(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    ScreenManager* screen = GetScreenManagerOrNull();
    if (!Rendering() || screen == nullptr || source == nullptr || color == nullptr) {
        return;
    }
    LowerResBlitTexture* blit = screen->GetLowerResBlitTexture();
    const int32_t api = DirevSelectedRenderingAPI();
    if (api == apiMetal) {
        const auto* metal = static_cast<const RenderSurfaceMetal*>(source);
        mtl::Texture* texture = metal->secondTexture != nullptr ? metal->secondTexture : metal->texture;
        SetBlitSourceTexture(blit, api, texture, source->width, source->height);
        BlitToSystemBuffersMTL(blit->GetTextureID(), color, depth);
        return;
    }
    const NativeTextureRecord* found = TextureIdMap::Query(blit->GetTextureID());
    NativeTextureRecord record = found != nullptr ? *found : NativeTextureRecord{0, 2};
    const NativeTextureRecord* sourceRecord = TextureIdMap::Query(source->textureID);
    record.name = sourceRecord != nullptr ? sourceRecord->name : 0;
    SetBlitSourceTexture(blit, api, &record, source->width, source->height);
    BlitToSystemBuffersGLES(blit->GetTextureID(), color, depth);
}

void BindDisplayBuffersForCapture(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    if (!Rendering()) {
        return;
    }
    if (DirevSelectedRenderingAPI() == apiMetal) {
        BindDisplayBuffersForCaptureMTL(color, depth);
    } else {
        BindDisplayBuffersForCaptureGLES(color, depth);
    }
}

void SetDisplayScreenshotHooks(const DisplayScreenshotHooks& hooks) {
    g_ScreenshotHooks = hooks;
}

bool DisplayScreenCaptureRequested() {
    return g_ScreenshotHooks.screenCaptureRequested != nullptr && g_ScreenshotHooks.screenCaptureRequested();
}

void DisplayCaptureScreen() {
    if (g_ScreenshotHooks.captureScreen != nullptr) {
        g_ScreenshotHooks.captureScreen();
    }
}

void NotifyFrameResolved() {
    DirevAppController* controller = GetAppController();
    RenderPluginDelegate* delegate = controller != nullptr ? controller->renderDelegate : nullptr;
    if (delegate != nullptr && delegate->RespondsTo("onFrameResolved")) {
        delegate->OnFrameResolved();
    }
}

// --- Installation ---

void RecreateMainDisplaySurface() {
    if (!Rendering()) {
        return;
    }
    const PlayerSettings* settings = GetPlayerSettings();
    const RenderingSurfaceParams params = {
        0, -1, -1, 0, settings != nullptr && settings->disableDepthAndStencilBuffers ? 1 : 0, 0};
    DisplayManager::Instance().MainDisplay()->RecreateSurface(params);
    if (EAGLContext* context = GetMainDisplayContextGLES()) {
        MakeCurrentContextEAGL(context);
    }
}

EAGLContext* GetMainDisplayContextGLES() {
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->MainDisplay() : nullptr;
    DirevDisplaySurfaceBase* surface = main != nullptr ? main->Surface() : nullptr;
    if (surface == nullptr || surface->api == apiMetal) {
        return nullptr;
    }
    return static_cast<DirevDisplaySurfaceGLES*>(surface)->context.get();
}

EAGLContext* GetRenderingContextGLES() {
    return GetMainDisplayContextGLES();
}

namespace {

void InitializeMainDisplay() {
    DisplayManager::Initialize();
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    DirevAppController* controller = GetAppController();
    if (main->View() != nullptr) {
        return;
    }
    // The game view, when the view handling made one.
    if (controller != nullptr && controller->GetDirevView() != nullptr) {
        main->CreateWithWindowAndView(controller->Window(), controller->GetDirevView());
        return;
    }
    ShellScreen& screen = GetMainScreen();
    g_MainView = std::make_unique<DirevRenderingView>(screen.bounds, ScreenScale(&screen), DirevSelectedRenderingAPI(),
                                                      GetMainNativeWindow());
    ShellWindow* window = controller != nullptr ? controller->Window() : nullptr;
    if (window != nullptr) {
        window->AddSubview(g_MainView.get());
    }
    if (controller != nullptr && controller->RootView() == nullptr) {
        controller->SetRootView(g_MainView.get());
    }
    main->CreateWithWindowAndView(window, g_MainView.get());
}

void RecreateMainDisplaySurfaceIfNeeded() {
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->MainDisplay() : nullptr;
    if (main == nullptr || main->View() == nullptr || main->Surface() == nullptr) {
        return;
    }
    const ShellRect bounds = main->View()->LayerBounds();
    const float scale = ScreenScale(main->Screen());
    if (static_cast<uint32_t>(static_cast<double>(bounds.width) * scale) != main->Surface()->systemWidth ||
        static_cast<uint32_t>(static_cast<double>(bounds.height) * scale) != main->Surface()->systemHeight) {
        RecreateMainDisplaySurface();
    }
}

} // namespace

void InstallDisplayServices() {
    ShellStepHooks steps = GetShellStepHooks();
    steps.initializeDisplayManager = &InitializeMainDisplay;
    steps.initRenderingGLES = [] {
        if (DirevSelectedRenderingAPI() != 0) {
            InitRenderingGLES();
        }
    };
    steps.initRenderingMTL = &InitRenderingMTL;
    steps.mainDisplayInited = [] {
        DirevAppController* controller = GetAppController();
        if (controller == nullptr || controller->renderDelegate == nullptr || !Rendering()) {
            return;
        }
        // The record exists from here on and is rebuilt in place, so the delegate may keep it.
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        main->InitRendering();
        controller->renderDelegate->MainDisplayInited(main->Surface());
    };
    // The game view's rebuilds, until it exists.
    if (steps.recreateGLESSurface == nullptr) {
        steps.recreateGLESSurface = &RecreateMainDisplaySurface;
    }
    if (steps.recreateGLESSurfaceIfNeeded == nullptr) {
        steps.recreateGLESSurfaceIfNeeded = &RecreateMainDisplaySurfaceIfNeeded;
    }
    steps.setScreenshotAllowed = [](bool allowed) {
        if (!Rendering()) {
            return;
        }
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        main->InitRendering();
        main->Surface()->screenshotAllowed = allowed ? 1 : 0;
    };
    steps.beginFrameContext = [] { g_FrameContext = std::make_unique<ContextSwitchScope>(MainSurface()); };
    steps.endFrameContext = [] { g_FrameContext.reset(); };
    steps.beginDisplayFrame = [] {
        if (DirevDisplaySurfaceBase* surface = MainSurface()) {
            BeginDisplayFrame(surface->engineColorBuffer, surface->engineDepthBuffer);
        }
    };
    steps.endFrameRendering = [] {
        if (DisplayManager* manager = DisplayManager::InstanceIfCreated()) {
            manager->EndFrameRendering();
        }
    };
    steps.commitFrameCommandBuffer = &CommitFrameCommandBuffer;
    steps.presentDisplays = [] {
        if (DisplayManager* manager = DisplayManager::InstanceIfCreated(); manager != nullptr && Rendering()) {
            manager->Present();
        }
    };
    SetShellStepHooks(steps);

    MetalShellServices metal = GetMetalShellServices();
    metal.getMainDisplayCommandQueue = []() -> mtl::CommandQueue* {
        DirevDisplaySurfaceBase* surface = MainSurface();
        return surface != nullptr && IsMetal(surface)
                   ? static_cast<DirevDisplaySurfaceMTL*>(surface)->commandQueue.Get()
                   : nullptr;
    };
    metal.initMainDisplayRendering = [] { DisplayManager::Instance().MainDisplay()->InitRendering(); };
    metal.getMainDisplayColorBuffer = []() -> RenderSurfaceBase* {
        DirevDisplaySurfaceBase* surface = MainSurface();
        return surface != nullptr ? surface->engineColorBuffer : nullptr;
    };
    metal.getMainDisplayDepthBuffer = []() -> RenderSurfaceBase* {
        DirevDisplaySurfaceBase* surface = MainSurface();
        return surface != nullptr ? surface->engineDepthBuffer : nullptr;
    };
    metal.startFrameRenderingAllDisplays = [] { DisplayManager::Instance().StartFrameRendering(); };
    SetMetalShellServices(metal);

    GLESContextServices gles = GetGLESContextServices();
    gles.presentFrame = [](const GfxDeviceStats& stats) {
        if (DirevAppController* controller = GetAppController()) {
            controller->CallbackPresent(&stats);
        }
    };
    SetGLESContextServices(gles);
}

void ShutdownDisplays() {
    DisplayManager::Destroy();
}
