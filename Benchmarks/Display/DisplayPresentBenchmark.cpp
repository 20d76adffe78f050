// Presenting the main display on Mesa's software rasteriser, headless (the layer is a pbuffer): a
// 1280 x 720 display fed by a separate 640 x 360 target through the final blit, against the same
// display rendered directly. Each frame clears the engine's colour buffer, presents and waits for GL.
#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/DirevAppController.h"
#include "Classes/DisplayManager.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Tests/Support/ObjectModel.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// The main display of a 1280 x 720 screen on an OpenGL ES 3 device, made once.
struct Display {
    Display() {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        TestSupport::EnsureObjectModel();
        GetMainScreen().bounds = {0, 0, 1280, 720};
        GetMainScreen().nativeScale = 1.0f;
        std::unique_ptr<EAGLContext> master = EAGLContext::InitWithAPI(3);
        if (master == nullptr) {
            std::abort();
        }
        EAGLContext* const shellContext = master.get();
        SetRenderingSelectionForTests(3, std::move(master));
        SetChosenRenderingInterface(3);
        GfxDevice* made = CreateGfxDeviceForFlags(kGfxRendererOpenGLES3x, kGfxCreateDirect);
        if (made == nullptr) {
            std::abort();
        }
        SetGfxDevice(made);
        device = static_cast<GfxDeviceGLES*>(made);
        controller = CreateAppDelegate("DirevAppController");
        SetAppController(controller.get());
        InstallDisplayServices();
        CreateScreenManager();
        InitRenderingGLES();
        view = std::make_unique<DirevRenderingView>(ShellRect{0, 0, 1280, 720}, 1.0f, 3);
        DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(nullptr, view.get());
        MakeCurrentContextEAGL(shellContext);
    }
    DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }

    GfxDeviceGLES* device = nullptr;
    std::unique_ptr<DirevAppController> controller;
    std::unique_ptr<DirevRenderingView> view;
};

Display& TheDisplay() {
    static Display display;
    return display;
}

void PresentFrames(benchmark::State& state, int32_t renderWidth, int32_t renderHeight) {
    Display& display = TheDisplay();
    display.Main().RecreateSurface({0, renderWidth, renderHeight, 0, 0, 0});
    GfxDeviceGLES& device = *display.device;
    for (auto _ : state) {
        DirevDisplaySurfaceGLES& surface = *display.Main().SurfaceGLES();
        BeginDisplayFrame(surface.engineColorBuffer, surface.engineDepthBuffer);
        device.SetRenderTargets(FramebufferStateGLES::MakeSetup(surface.engineColorBuffer, surface.engineDepthBuffer));
        device.Clear(kGfxClearAll, kRed, 1.0f, 0);
        display.Main().Present();
        device.GetApi().glFinish();
    }
}

void PresentThroughTarget(benchmark::State& state) {
    PresentFrames(state, 640, 360);
}
BENCHMARK(PresentThroughTarget)->Unit(benchmark::kMicrosecond);

void PresentWithoutTarget(benchmark::State& state) {
    PresentFrames(state, -1, -1);
}
BENCHMARK(PresentWithoutTarget)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {
            {"PresentThroughTarget", "PresentWithoutTarget", 1.5,
             "a 1280 x 720 present fed by a 640 x 360 target through the final blit against no target"},
        });
}
