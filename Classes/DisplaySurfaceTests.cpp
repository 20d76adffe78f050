// The main display's surface on Mesa's OpenGL ES (headless: the layer is a pbuffer read back after
// present) and on the CPU form of Metal: the rebuild rules, the final blit's pixels, the texture cache's
// fallbacks, the Metal frame and the render delegate's notice.
#include "Classes/CVTextureCache.h"
#include "Classes/DirevAppController.h"
#include "Classes/DisplayManager.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellStepHooks.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/MetalFixture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

RenderingSurfaceParams Params(int32_t samples, int32_t width, int32_t height, int32_t srgb = 0, int32_t noDepth = 0,
                              int32_t cache = 0) {
    return {samples, width, height, srgb, noDepth, cache};
}

// Counts the render delegate's notices and what the device had drawn by then.
class RecordingRenderDelegate : public RenderPluginDelegate {
public:
    void MainDisplayInited(DirevDisplaySurfaceBase*) override {}
    void OnFrameResolved() override {
        ++resolved;
        drawsSeen.push_back(drawsSoFar ? drawsSoFar() : 0);
    }
    bool RespondsTo(const char* selector) const override { return std::string(selector) == "onFrameResolved"; }
    int resolved = 0;
    std::vector<size_t> drawsSeen;
    std::function<size_t()> drawsSoFar;
};

// What every display test sets up: the object model, a 640 x 480 main screen at scale 1, the display
// steps, and an application controller for the render delegate.
class DisplayFixture : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        m_SavedScreen = GetMainScreen();
        GetMainScreen().bounds = {0, 0, 640, 480};
        GetMainScreen().nativeScale = 1.0f;
        m_Controller = CreateAppDelegate("DirevAppController");
        SetAppController(m_Controller.get());
        InstallDisplayServices();
        CreateScreenManager();
    }
    void TearDown() override {
        DisplayManager::Destroy();
        m_View.reset();
        // The screen manager leaves its blit texture to the player's clean-up.
        if (GetScreenManagerOrNull() != nullptr && GetScreenManager().HasLowerResBlitTexture()) {
            DestroySingleObject(GetScreenManager().GetLowerResBlitTexture());
        }
        DestroyScreenManager();
        SetAppController(nullptr);
        m_Controller.reset();
        SetShellStepHooks({});
        ResetGLESContextServices();
        GetMainScreen() = m_SavedScreen;
    }
    void MakeMainView(int32_t api, float width = 640, float height = 480) {
        m_View = std::make_unique<DirevRenderingView>(ShellRect{0, 0, width, height}, 1.0f, api);
        Main().CreateWithWindowAndView(nullptr, m_View.get());
    }
    DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }

    std::unique_ptr<DirevAppController> m_Controller;
    std::unique_ptr<DirevRenderingView> m_View;
    ShellScreen m_SavedScreen;
};

class DisplayGLES : public DisplayFixture {
protected:
    void SetUp() override {
        std::unique_ptr<EAGLContext> master = EAGLContext::InitWithAPI(3);
        ASSERT_NE(master, nullptr);
        SetRenderingSelectionForTests(3, std::move(master));
        m_Device = std::make_unique<TestSupport::GLESDevice>();
        ASSERT_TRUE(m_Device->IsCreated());
        DisplayFixture::SetUp();
        InitRenderingGLES();
        MakeMainView(3);
        // As the device's start-up hook does: the engine renders with the shell's context current.
        MakeCurrentContextEAGL(static_cast<EAGLContext*>(DirevGetMasterEAGLContext()));
    }
    void TearDown() override {
        DisplayFixture::TearDown();
        g_MultisampleSupported = true;
        m_Device.reset();
        ResetRenderingSelection();
    }
    DirevDisplaySurfaceGLES& Surface() { return *Main().SurfaceGLES(); }
    GfxDeviceGLES& Device() { return **m_Device; }

    // One frame whose engine colour buffer is cleared to the colour, presented; the layer's pixels after.
    std::vector<uint8_t> PresentCleared(const float (&rgba)[4]) {
        DirevDisplaySurfaceGLES& surface = Surface();
        BeginDisplayFrame(surface.engineColorBuffer, surface.engineDepthBuffer);
        Device().SetRenderTargets(
            FramebufferStateGLES::MakeSetup(surface.engineColorBuffer, surface.engineDepthBuffer));
        Device().Clear(kGfxClearAll, rgba, 1.0f, 0);
        Main().Present();
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(m_View->GLESLayer()->ReadPresentedPixels(pixels));
        return pixels;
    }
    static bool AllPixels(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != a) {
                ADD_FAILURE() << "pixel " << i / 4 << " is " << int(pixels[i]) << "," << int(pixels[i + 1]) << ","
                              << int(pixels[i + 2]) << "," << int(pixels[i + 3]);
                return false;
            }
        }
        return !pixels.empty();
    }

    std::unique_ptr<TestSupport::GLESDevice> m_Device;
};

// GL objects made and deleted while the counters live.
struct GLObjectCounters {
    explicit GLObjectCounters(GLApiGLES& api)
        : genRenderbuffers(api), genFramebuffers(api), genTextures(api), deleteRenderbuffers(api),
          deleteFramebuffers(api), deleteTextures(api) {}
    int Total() const {
        return genRenderbuffers.Count() + genFramebuffers.Count() + genTextures.Count() + deleteRenderbuffers.Count() +
               deleteFramebuffers.Count() + deleteTextures.Count();
    }
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glGenRenderbuffers> genRenderbuffers;
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glGenFramebuffers> genFramebuffers;
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glGenTextures> genTextures;
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glDeleteRenderbuffers> deleteRenderbuffers;
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glDeleteFramebuffers> deleteFramebuffers;
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glDeleteTextures> deleteTextures;
};

} // namespace

// --- Rebuild rules ---

TEST_F(DisplayGLES, ARebuildWithUnchangedSettingsOrOnlyAnotherSrgbMakesAndDeletesNothing) {
    Main().RecreateSurface(Params(4, 320, 240, 0, 0, 0));
    const uint32_t framebuffer = Surface().systemFramebuffer, texture = Surface().targetColorTexture;
    RenderSurfaceBase* const handle = Surface().engineColorBuffer;
    GLObjectCounters counters(Device().GetApi());
    Main().RecreateSurface(Params(4, 320, 240, 0, 0, 0));
    Main().RecreateSurface(Params(4, 320, 240, 1, 0, 0));
    EXPECT_EQ(counters.Total(), 0);
    EXPECT_EQ(Surface().systemFramebuffer, framebuffer);
    EXPECT_EQ(Surface().targetColorTexture, texture);
    EXPECT_EQ(Surface().engineColorBuffer, handle);
    EXPECT_EQ(Surface().srgb, 1);
}

TEST_F(DisplayGLES, ADepthChangeRebuildsOnlyTheDepthBuffer) {
    Main().RecreateSurface(Params(0, -1, -1));
    GLObjectCounters counters(Device().GetApi());
    Main().RecreateSurface(Params(0, -1, -1, 0, 1));
    EXPECT_EQ(counters.deleteRenderbuffers.Count(), 1);
    EXPECT_EQ(counters.genRenderbuffers.Count() + counters.genFramebuffers.Count() + counters.genTextures.Count(), 0);
    EXPECT_EQ(Surface().depthRenderbuffer, 0u);
}

TEST_F(DisplayGLES, RenderSizesOfZeroOrLessGiveTheDisplaySizeAndNoSeparateTarget) {
    for (int32_t size : {0, -1}) {
        Main().RecreateSurface(Params(0, size, size));
        EXPECT_EQ(Surface().targetWidth, 640u) << size;
        EXPECT_EQ(Surface().targetHeight, 480u) << size;
        EXPECT_EQ(Surface().targetFramebuffer, 0u) << size;
        EXPECT_EQ(Surface().systemColorBuffer, nullptr) << size;
    }
    Main().RecreateSurface(Params(0, 320, 240));
    EXPECT_NE(Surface().targetFramebuffer, 0u);
    EXPECT_NE(Surface().systemColorBuffer, nullptr);
}

TEST_F(DisplayGLES, SamplesWithoutMultisampleSupportAreStoredAsZeroAndMakeNoBuffer) {
    g_MultisampleSupported = false;
    Main().RecreateSurface(Params(4, -1, -1));
    EXPECT_EQ(Surface().sampleCount, 0);
    EXPECT_EQ(Surface().msaaFramebuffer, 0u);
    EXPECT_EQ(Surface().msaaColorRenderbuffer, 0u);
}

TEST_F(DisplayGLES, ASecondInitRenderingKeepsTheSurface) {
    Main().RecreateSurface(Params(0, -1, -1));
    DirevDisplaySurfaceBase* surface = Main().Surface();
    const uint32_t framebuffer = Surface().systemFramebuffer;
    Main().InitRendering();
    EXPECT_EQ(Main().Surface(), surface);
    EXPECT_EQ(Surface().systemFramebuffer, framebuffer);
}

TEST_F(DisplayGLES, NoDepthStencilLeavesTheEngineDepthHandleAPlaceholder) {
    Main().RecreateSurface(Params(0, -1, -1, 0, 1));
    ASSERT_NE(Surface().engineDepthBuffer, nullptr);
    EXPECT_EQ(static_cast<RenderSurfaceGLES*>(Surface().engineDepthBuffer)->renderbuffer, 0u);
    EXPECT_NE(Surface().engineDepthBuffer->flags & kSurfaceNoStorage, 0u);
    EXPECT_EQ(Surface().colorFormat, static_cast<uint32_t>(GL_RGBA8_OES));
    EXPECT_EQ(Surface().depthFormat, 0u);
}

// --- Pixels ---

TEST_F(DisplayGLES, ASmallerRenderSizeIsBlittedOverTheWholeDisplay) {
    Main().RecreateSurface(Params(0, 320, 240));
    ASSERT_NE(Surface().targetColorTexture, 0u);
    EXPECT_TRUE(AllPixels(PresentCleared(kRed), 255, 0, 0, 255));
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture()->GetDataWidth(), 320);
}

TEST_F(DisplayGLES, MultisamplingWithoutATargetResolvesIntoTheSystemFramebuffer) {
    Main().RecreateSurface(Params(4, -1, -1));
    ASSERT_NE(Surface().msaaFramebuffer, 0u);
    EXPECT_EQ(Surface().targetFramebuffer, 0u);
    EXPECT_EQ(Surface().resolvedColorBuffer, nullptr);
    EXPECT_TRUE(AllPixels(PresentCleared(kRed), 255, 0, 0, 255));
}

TEST_F(DisplayGLES, MultisamplingWithATargetBlitsTheResolvedTexture) {
    Main().RecreateSurface(Params(4, 320, 240));
    ASSERT_NE(Surface().resolvedColorBuffer, nullptr);
    const NativeTextureRecord* resolved = TextureIdMap::Query(Surface().resolvedColorBuffer->textureID);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(resolved->name), Surface().targetColorTexture);
    EXPECT_EQ(static_cast<RenderSurfaceGLES*>(Surface().engineColorBuffer)->renderbuffer,
              Surface().msaaColorRenderbuffer);
    EXPECT_TRUE(AllPixels(PresentCleared(kRed), 255, 0, 0, 255));
}

TEST_F(DisplayGLES, ARequestedResolutionIsAppliedAtTheNextPresent) {
    Main().RecreateSurface(Params(0, -1, -1));
    Main().RequestRenderingResolution({320.7, 240.2});
    EXPECT_EQ(Surface().targetWidth, 640u);
    PresentCleared(kRed);
    EXPECT_EQ(Surface().targetWidth, 320u);
    EXPECT_EQ(Surface().targetHeight, 240u);
    EXPECT_FALSE(Main().NeedRecreateSurface());
    EXPECT_EQ(Main().RequestedRenderingSize().width, 320.0);
    EXPECT_TRUE(AllPixels(PresentCleared(kRed), 255, 0, 0, 255));
}

// --- Texture cache ---

TEST_F(DisplayGLES, ATextureCacheTargetRendersThroughTheCacheTexture) {
    Main().RecreateSurface(Params(0, -1, -1, 0, 0, 1));
    ASSERT_NE(Surface().cvTextureCacheTexture, nullptr);
    EXPECT_EQ(Surface().targetColorTexture, GetGLTextureFromCVTextureCache(Surface().cvTextureCacheTexture));
    EXPECT_TRUE(AllPixels(PresentCleared(kRed), 255, 0, 0, 255));
}

TEST_F(DisplayGLES, AFailingCacheOrCacheTextureFallsBackToAPlainTexture) {
    struct Case {
        bool cacheFails;
        const char* message;
    };
    for (const Case& c : {Case{true, "Error at CVOpenGLESTextureCacheCreate: -6660"},
                          Case{false, "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6660"}}) {
        CVSetCacheCreationFailsForTests(c.cacheFails);
        CVSetTextureCreationFailsForTests(!c.cacheFails);
        testing::internal::CaptureStdout();
        Main().RecreateSurface(Params(0, -1, -1, 0, 0, 1));
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        CVSetCacheCreationFailsForTests(false);
        CVSetTextureCreationFailsForTests(false);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(Surface().cvTextureCacheTexture, nullptr);
        EXPECT_NE(Surface().targetColorTexture, 0u);
        EXPECT_TRUE(AllPixels(PresentCleared(kRed), 255, 0, 0, 255));
        Main().RecreateSurface(Params(0, -1, -1));
    }
}

TEST_F(DisplayGLES, RebuildsBetweenTargetsAfterFramesLeaveNoGLError) {
    // Each rebuild follows a presented frame, so the device's back buffer and targets name the old objects.
    for (const RenderingSurfaceParams& params :
         {Params(0, 320, 240), Params(4, -1, -1), Params(4, 320, 240), Params(0, -1, -1), Params(0, -1, -1, 0, 1)}) {
        testing::internal::CaptureStdout();
        Main().RecreateSurface(params);
        const std::vector<uint8_t> pixels = PresentCleared(kRed);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("OpenGLES error"), std::string::npos) << out;
        EXPECT_EQ(Device().GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(AllPixels(pixels, 255, 0, 0, 255)) << params.renderWidth << " " << params.sampleCount;
    }
}

// --- Render delegate ---

TEST_F(DisplayGLES, TheRenderDelegateHearsOfEachResolvedFrameBeforeTheFinalBlit) {
    Main().RecreateSurface(Params(0, 320, 240));
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glDrawElements> draws(Device().GetApi());
    RecordingRenderDelegate delegate;
    delegate.drawsSoFar = [&draws] { return static_cast<size_t>(draws.Count()); };
    m_Controller->renderDelegate = &delegate;
    PresentCleared(kRed);
    PresentCleared(kRed);
    m_Controller->renderDelegate = nullptr;
    EXPECT_EQ(delegate.resolved, 2);
    ASSERT_EQ(delegate.drawsSeen.size(), 2u);
    EXPECT_EQ(delegate.drawsSeen[0], 0u);
    EXPECT_EQ(delegate.drawsSeen[1], 1u);
    EXPECT_EQ(draws.Count(), 2);
}

TEST_F(DisplayGLES, TheFrameStepsRunThroughTheShellsHooks) {
    GetShellStepHooks().recreateGLESSurface();
    ASSERT_NE(Main().Surface(), nullptr);
    EXPECT_EQ(Surface().systemWidth, 640u);
    EXPECT_EQ(EAGLContext::GetCurrentContext(), Surface().context.get());
    GetShellStepHooks().setScreenshotAllowed(true);
    EXPECT_EQ(Surface().screenshotAllowed, 1);
    EAGLContext* const master = static_cast<EAGLContext*>(DirevGetMasterEAGLContext());
    MakeCurrentContextEAGL(master);
    GetShellStepHooks().beginFrameContext();
    EXPECT_EQ(EAGLContext::GetCurrentContext(), Surface().context.get());
    GetShellStepHooks().beginDisplayFrame();
    EXPECT_EQ(Device().GetFramebufferState().GetDefaultFramebuffer(), Surface().systemFramebuffer);
    GetShellStepHooks().endFrameContext();
    EXPECT_EQ(EAGLContext::GetCurrentContext(), master);
}

// --- Metal ---

namespace {

class DisplayMetal : public DisplayFixture {
protected:
    void SetUp() override {
        SetRenderingSelectionForTests(4, nullptr);
        DisplayFixture::SetUp();
        InitRenderingMTL();
        MakeMainView(4);
        m_Device.Create();
        ASSERT_TRUE(m_Device.IsCreated());
    }
    void TearDown() override {
        DisplayFixture::TearDown();
        ResetRenderingSelection();
    }
    DirevDisplaySurfaceMTL& Surface() { return *Main().SurfaceMTL(); }
    // One frame as the shell drives it: begin, the device's first rendering, present, end, commit.
    void RunFrame() {
        BeginDisplayFrame(Surface().engineColorBuffer, Surface().engineDepthBuffer);
        m_Device->BeginFrame();
        m_Device->EndFrame();
        DisplayManager::Instance().Present();
        DisplayManager::Instance().EndFrameRendering();
        CommitFrameCommandBuffer();
    }

    TestSupport::MetalDevice m_Device{200, 400, false};
};

} // namespace

TEST_F(DisplayMetal, TexturesTakeTheirFormatsLabelsAndSamples) {
    Main().RecreateSurface(Params(4, 320, 240, 1, 1));
    ASSERT_TRUE(Surface().targetColorRT && Surface().targetAAColorRT);
    EXPECT_EQ(Surface().colorFormat, 81u);
    EXPECT_EQ(Surface().targetColorRT->GetPixelFormat(), mtl::kPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(Surface().targetColorRT->GetLabel(), "targetColorRT");
    EXPECT_EQ(Surface().targetAAColorRT->GetLabel(), "targetAAColorRT");
    EXPECT_EQ(Surface().targetAAColorRT->SampleCount(), 4u);
    // Made whatever noDepthStencil says.
    ASSERT_TRUE(Surface().depthTexture && Surface().stencilTexture);
    EXPECT_EQ(Surface().depthTexture->GetPixelFormat(), mtl::kPixelFormatDepth32Float);
    EXPECT_EQ(Surface().stencilTexture->GetPixelFormat(), mtl::kPixelFormatStencil8);
    EXPECT_EQ(Surface().depthTexture->SampleCount(), 4u);
    EXPECT_EQ(m_View->MetalLayer()->pixelFormat, mtl::kPixelFormatBGRA8Unorm_sRGB);
    EXPECT_FALSE(m_View->MetalLayer()->framebufferOnly);

    Main().RecreateSurface(Params(0, -1, -1));
    EXPECT_EQ(Surface().colorFormat, 80u);
    EXPECT_FALSE(Surface().targetColorRT);
    EXPECT_EQ(Surface().systemColorBuffer, nullptr);
}

TEST_F(DisplayMetal, EachFrameCommitsTheDevicesCommandBufferOnceAndPresentsItsDrawable) {
    Main().RecreateSurface(Params(0, -1, -1));
    m_Device.Calls().Clear();
    RunFrame();
    RunFrame();
    EXPECT_EQ(m_Device.Calls().Count("commit"), 2u);
    EXPECT_EQ(m_Device.Calls().Count("presentDrawable"), 2u);
    EXPECT_FALSE(Surface().drawable);
    EXPECT_EQ(m_View->MetalLayer()->DrawablesGiven(), 2);
}

TEST_F(DisplayMetal, ASeparateTargetIsBlittedIntoTheDrawableBeforeTheDelegateHears) {
    Main().RecreateSurface(Params(0, 100, 200));
    RecordingRenderDelegate delegate;
    delegate.drawsSoFar = [this] { return m_Device.Calls().Count("drawIndexedPrimitives"); };
    m_Controller->renderDelegate = &delegate;
    m_Device.Calls().Clear();
    RunFrame();
    m_Controller->renderDelegate = nullptr;
    ASSERT_EQ(delegate.drawsSeen.size(), 1u);
    EXPECT_EQ(delegate.drawsSeen[0], 1u);
}

TEST_F(DisplayMetal, NoDrawableSkipsTheFrameAndATexturelessOneDetachesTheCameras) {
    Main().RecreateSurface(Params(0, -1, -1));
    m_View->MetalLayer()->SetDrawableModeForTests(mtl::MetalLayer::DrawableMode::kNone);
    RunFrame();
    EXPECT_FALSE(Surface().drawable);

    Transform& transform = TestSupport::MakeGameObject("Camera");
    auto* camera = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
    ASSERT_NE(camera, nullptr);
    RenderSurfaceBase* color = Surface().engineColorBuffer;
    const int32_t owner = 0;
    camera->SetTargetBuffersRaw(nullptr, 1, &color, Surface().engineDepthBuffer, &owner);
    ASSERT_EQ(camera->GetTargetColorBuffer(0), color);
    m_View->MetalLayer()->SetDrawableModeForTests(mtl::MetalLayer::DrawableMode::kWithoutTexture);
    StartFrameRenderingMTL(&Surface());
    EXPECT_NE(camera->GetTargetColorBuffer(0), color);
    EXPECT_EQ(camera->GetTargetColorBuffer(0), GetGfxDevice().GetBackBufferColorSurface());
    EndFrameRenderingMTL(&Surface());
    TestSupport::DestroyGameObjectTree(transform);
}

// --- External screens ---

namespace {

ShellScreen ExternalScreen(float width, float height) {
    ShellScreen screen;
    screen.bounds = {0, 0, width, height};
    screen.preferredModeWidth = width;
    screen.preferredModeHeight = height;
    screen.currentModeWidth = screen.currentModeHeight = 1;
    screen.displayIndex = 1;
    return screen;
}

std::vector<std::string> gDisplayAssertions;

} // namespace

TEST_F(DisplayMetal, AnExternalScreenGetsItsViewAndSurfaceOnlyWhenTargetedAndOnce) {
    DirevRenderingView::InitializeForAPI(4);
    Main().RecreateSurface(Params(0, -1, -1));
    ShellScreen* screen = ConnectScreen(ExternalScreen(320, 240));
    ASSERT_EQ(DisplayManager::Instance().DisplayCount(), 2u);
    EXPECT_EQ(GetDisplayCount(), 2u);
    DisplayConnection* external = DisplayManager::Instance().Display(screen);
    ASSERT_NE(external, nullptr);
    EXPECT_TRUE(IsDisplayAvailable(screen));
    // Its mode is the preferred one, without overscan compensation.
    EXPECT_EQ(screen->currentModeWidth, 320);
    EXPECT_EQ(screen->overscanCompensation, 2);
    EXPECT_EQ(external->Window(), nullptr);
    EXPECT_EQ(external->View(), nullptr);
    EXPECT_EQ(external->Surface(), nullptr);
    m_Device.Calls().Clear();
    RunFrame();
    EXPECT_EQ(m_Device.Calls().Count("presentDrawable"), 1u);

    int32_t width = 0, height = 0;
    GetDisplayRenderSize(screen, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    DirevRenderingView* view = external->View();
    DirevDisplaySurfaceBase* surface = external->Surface();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(view->MetalLayer(), nullptr);
    EXPECT_EQ(external->Window()->screen, screen);
    mtl::Texture* built = static_cast<DirevDisplaySurfaceMTL*>(surface)->depthTexture.Get();
    GetDisplayRenderSize(screen, &width, &height);
    EXPECT_EQ(external->View(), view);
    EXPECT_EQ(external->Surface(), surface);
    EXPECT_EQ(static_cast<DirevDisplaySurfaceMTL*>(surface)->depthTexture.Get(), built);
    // The main display took its next drawable after the external surface was made.
    EndFrameRenderingMTL(&Surface());
    m_Device.Calls().Clear();
    RunFrame();
    EXPECT_EQ(m_Device.Calls().Count("presentDrawable"), 2u);

    // A camera rendering into the screen's surface goes back to the back buffer when it disconnects.
    Transform& transform = TestSupport::MakeGameObject("Camera");
    auto* camera = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
    ASSERT_NE(camera, nullptr);
    RenderSurfaceBase* color = surface->engineColorBuffer;
    const int32_t owner = 0;
    camera->SetTargetBuffersRaw(nullptr, 1, &color, surface->engineDepthBuffer, &owner);
    DisconnectScreen(screen);
    EXPECT_EQ(DisplayManager::Instance().DisplayCount(), 1u);
    EXPECT_EQ(camera->GetTargetColorBuffer(0), GetGfxDevice().GetBackBufferColorSurface());
    TestSupport::DestroyGameObjectTree(transform);
    DirevRenderingView::InitializeForAPI(0);
}

TEST_F(DisplayMetal, TheMainScreenMakesNoViewOfItsOwnAndASecondInitializeKeepsTheFirst) {
    gDisplayAssertions.clear();
    SetPlatformAssertionHandler([](const char* description) { gDisplayAssertions.push_back(description); });
    DisplayManager* first = &DisplayManager::Instance();
    DisplayManager::Initialize();
    EXPECT_EQ(&DisplayManager::Instance(), first);
    Main().CreateView(true);
    SetPlatformAssertionHandler(nullptr);
    EXPECT_EQ(gDisplayAssertions,
              (std::vector<std::string>{
                  "[DisplayManager Initialize] called after creating handler",
                  "DisplayConnection for mainScreen should be created with createWithWindow:andView:"}));
}

// --- Render plug-in delegates ---

namespace {

// Answers only for the names it is given; records what it heard.
class PartialRenderDelegate : public RenderPluginDelegate {
public:
    explicit PartialRenderDelegate(std::vector<std::string> names) : m_Names(std::move(names)) {}
    bool RespondsTo(const char* selector) const override {
        return std::find(m_Names.begin(), m_Names.end(), selector) != m_Names.end();
    }
    void MainDisplayInited(DirevDisplaySurfaceBase* surface) override {
        RenderPluginDelegate::MainDisplayInited(surface);
        heard.push_back("inited");
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override {
        heard.push_back("before " + std::to_string(params->sampleCount));
        seen = params;
        params->sampleCount += 2;
    }
    void OnFrameResolved() override { heard.push_back("resolved"); }
    void DidBecomeActive(const void*) override { heard.push_back("active"); }
    std::vector<std::string> heard;
    RenderingSurfaceParams* seen = nullptr;

private:
    std::vector<std::string> m_Names;
};

} // namespace

TEST(RenderPluginArrayDelegate, ForwardsEachCallOnlyToTheElementsThatAnswerItInOrder) {
    auto first = std::make_shared<PartialRenderDelegate>(
        std::vector<std::string>{"onBeforeMainDisplaySurfaceRecreate:", "didBecomeActive:"});
    auto second = std::make_shared<PartialRenderDelegate>(
        std::vector<std::string>{"onBeforeMainDisplaySurfaceRecreate:", "mainDisplayInited:"});
    auto third = std::make_shared<PartialRenderDelegate>(std::vector<std::string>{"onFrameResolved"});
    RenderPluginArrayDelegate array;
    array.setDelegateArray({first, second, third});

    DirevDisplaySurfaceMTL surface;
    array.MainDisplayInited(&surface);
    EXPECT_EQ(array.mainDisplaySurface, &surface);
    RenderingSurfaceParams params = Params(0, -1, -1);
    array.OnBeforeMainDisplaySurfaceRecreate(&params);
    array.OnAfterMainDisplaySurfaceRecreate();
    array.OnFrameResolved();
    // The array listens to the application for its elements.
    GetDefaultNotificationCenter().Post(kUIApplicationDidBecomeActiveNotification);

    EXPECT_EQ(first->heard, (std::vector<std::string>{"before 0", "active"}));
    EXPECT_EQ(second->heard, (std::vector<std::string>{"inited", "before 2"}));
    EXPECT_EQ(second->mainDisplaySurface, &surface);
    EXPECT_EQ(third->heard, (std::vector<std::string>{"resolved"}));
    EXPECT_EQ(first->seen, &params);
    EXPECT_EQ(second->seen, &params);
    EXPECT_EQ(params.sampleCount, 4);
}
