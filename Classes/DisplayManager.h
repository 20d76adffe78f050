#pragma once

#include "Classes/DisplaySurface.h"
#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A size in pixels (the system's CGSize).
struct DisplaySize {
    double width = 0.0, height = 0.0;
};

// The view a display renders into: its layer follows the rendering API (an OpenGL ES layer, or a Metal
// layer of its pixel size) and is made with the view.
class DirevRenderingView : public ShellView {
public:
    // api: the selected rendering API; nativeWindow: the SDL window's X11 window behind an OpenGL ES
    // layer, or 0.
    DirevRenderingView(ShellRect frame, float contentScaleFactor, int32_t api, uintptr_t nativeWindow = 0);
    ~DirevRenderingView() override;
    // The layer class of views made from here on: the EGL window-surface layer for 2 and 3, the Metal
    // layer for 4, none for any other API. Set at launch, before the game view is made.
    static void InitializeForAPI(int32_t api);
    // The API whose layer new views get (0: none, before InitializeForAPI).
    static int32_t LayerClass();
    float ContentScaleFactor() const { return m_Scale; }
    // The layer's bounds are the view's, in points.
    ShellRect LayerBounds() const { return {0, 0, Frame().width, Frame().height}; }
    void SetFrameAndScale(const ShellRect& frame, float scale);
    CAEAGLLayer* GLESLayer() const { return m_GLESLayer.get(); }
    mtl::MetalLayer* MetalLayer() const { return m_MetalLayer.Get(); }

private:
    float m_Scale;
    std::unique_ptr<CAEAGLLayer> m_GLESLayer;
    mtl::Ref<mtl::MetalLayer> m_MetalLayer;
};

// One screen the system reports, with its window, rendering view and rendering surface (null until the
// first recreateSurface). The main display is made at launch with the main window and the game view.
class DisplayConnection {
public:
    // Sets the screen's mode to its preferred one and turns overscan compensation off.
    explicit DisplayConnection(ShellScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The window and view are not owned (the application's for the main display).
    void CreateWithWindowAndView(ShellWindow* window, DirevRenderingView* view);
    // External screens only: a window on the screen and a view of its bounds (a rendering view when
    // for rendering), once; shown at once when asked.
    void CreateView(bool useForRendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);

    // Creates the surface record once.
    void InitRendering();
    // Applies the parameters, rebuilding only the parts they change.
    void RecreateSurface(const RenderingSurfaceParams& params);
    // Prepares and presents this display's frame, then applies a pending resolution request.
    void Present();
    // Stored; the surface is rebuilt at the next present.
    void RequestRenderingResolution(DisplaySize size);

    DirevDisplaySurfaceBase* Surface() const { return m_Surface.get(); }
    DirevDisplaySurfaceGLES* SurfaceGLES() const;
    DirevDisplaySurfaceMTL* SurfaceMTL() const;
    ShellScreen* Screen() const { return m_Screen; }
    ShellWindow* Window() const { return m_Window; }
    DirevRenderingView* View() const { return m_View; }
    DisplaySize ScreenSize() const { return m_ScreenSize; }
    bool NeedRecreateSurface() const { return m_NeedRecreateSurface; }
    DisplaySize RequestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    void DestroySurface();
    bool m_NeedRecreateSurface = false;
    DisplaySize m_RequestedRenderingSize{-1.0, -1.0};
    ShellScreen* m_Screen;
    ShellWindow* m_Window = nullptr;
    DirevRenderingView* m_View = nullptr;
    DisplaySize m_ScreenSize;
    std::unique_ptr<DirevDisplaySurfaceBase> m_Surface;
    // What CreateView made for an external screen (the view goes before its window).
    std::unique_ptr<ShellWindow> m_OwnedWindow;
    std::unique_ptr<DirevRenderingView> m_OwnedView;
    void* m_NativeWindow = nullptr; // the SDL window on the screen's display, in the window form
};

// The displays of the process, one per screen the system reports in its order, the main display first;
// it follows the screens' connect and disconnect notifications. The frame steps run over every display
// that has a surface.
class DisplayManager {
public:
    // Creates the instance; a second call reports it and keeps the existing one.
    static void Initialize();
    // The instance, created on first use.
    static DisplayManager& Instance();
    // Null when none exists.
    static DisplayManager* InstanceIfCreated();
    // Ends the instance and its displays' surfaces (before the graphics device goes; tests).
    static void Destroy();

    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    uint64_t DisplayCount() const { return m_Displays.size(); }
    // Null for a screen without connection.
    DisplayConnection* Display(const ShellScreen* screen) const;
    bool DisplayAvailable(const ShellScreen* screen) const { return Display(screen) != nullptr; }
    // Hands the engine the list of available screens.
    void UpdateDisplayListInDirev();
    void ScreenDidConnect(ShellScreen* screen);
    // Cameras rendering into the screen's surface go back to the device's back buffer first.
    void ScreenDidDisconnect(ShellScreen* screen);
    // Calls the block for every display with a surface, in registration order.
    void EnumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block) const;

    void StartFrameRendering();
    void EndFrameRendering();
    void Present();

    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

private:
    DisplayManager();
    void RegisterScreen(ShellScreen* screen);
    uint64_t m_ConnectObserver = 0;
    uint64_t m_DisconnectObserver = 0;
    std::vector<std::unique_ptr<DisplayConnection>> m_Displays;
    DisplayConnection* m_MainDisplay = nullptr;
};

// --- Engine-facing functions ---
uint64_t GetDisplayCount();
bool IsDisplayAvailable(const ShellScreen* screen);
// Activates the screen's display for rendering (a view and a surface on first use) and gives its
// surface's target size; 0 x 0 for a screen without display.
void GetDisplayRenderSize(const ShellScreen* screen, int32_t* width, int32_t* height);
void ActivateDisplayForRendering(DisplayConnection* display);
// StartFrameRenderingAllDisplays (Platform/Metal/MetalShellServices.h) runs the instance's
// StartFrameRendering once InstallDisplayServices has run.
// nativeScale when the screen answers it (NaN gives 1), else scale.
float ScreenScale(const ShellScreen* screen);
// Both give the main display's OpenGL ES context (null before its surface or on Metal).
EAGLContext* GetMainDisplayContextGLES();
EAGLContext* GetRenderingContextGLES();
// The frame bracket: before the player loop with the main display's engine handles, and after the
// displays' frame end.
void BeginDisplayFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void CommitFrameCommandBuffer();
// Every live camera that renders into either handle renders into the device's back buffer again.
void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Draws the source handle's texture over the colour/depth pair (the final blit).
void BlitToSystemBuffers(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Makes the handles the active render target for a screen capture.
void BindDisplayBuffersForCapture(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// The engine's pending screen capture, until the engine's own lands: whether one was asked for this
// frame, and taking it from the bound read buffer or active target. Both null: none is ever pending.
struct DisplayScreenshotHooks {
    bool (*screenCaptureRequested)();
    void (*captureScreen)();
};
void SetDisplayScreenshotHooks(const DisplayScreenshotHooks& hooks);

// The final blit's source as the screen manager's blit texture: size, texel size (negative y on Metal)
// and the native texture under its id (an mtl::Texture* on Metal, a NativeTextureRecord* on OpenGL ES).
class LowerResBlitTexture;
void SetBlitSourceTexture(LowerResBlitTexture* blit, int32_t api, void* nativeTexture, int32_t width, int32_t height);

// Installs the display steps into the shell's step hooks, the Metal shell services and the OpenGL ES
// device's present service. Called by the entry point before the launch.
void InstallDisplayServices();
// The main display's surface built with the launch's parameters (until the game view does it); on
// OpenGL ES its context is current afterwards.
void RecreateMainDisplaySurface();
// Gives the displays' surfaces, views and the final blit's objects back, before the device goes.
void ShutdownDisplays();
