#include "Classes/DirevPlatformServices.h"

#include "Classes/DirevAppController.h"
#include "Platform/Metal/MetalShellServices.h"
#include "Platform/Shell/EAGLContext.h"

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/Shell/SystemURL.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Tests/Support/GLESFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TestSupport;

namespace {

std::vector<std::vector<std::string>> g_Started;

int RecordingRunner(const std::vector<std::string>& arguments, bool, std::string*) {
    g_Started.push_back(arguments);
    return 0;
}

TEST(DirevPlatformServices, OnlyATextThatParsesAsAURLIsHandedToTheOpener) {
    g_Started.clear();
    SetSystemProgramRunner(&RecordingRunner);
    DirevOpenURL("not a url");
    DirevOpenURL("");
    DirevOpenURL("no-scheme/x");
    DirevOpenURL(nullptr);
    EXPECT_TRUE(g_Started.empty());
    DirevOpenURL("https://127.0.0.1/x");
    EXPECT_EQ(g_Started, (std::vector<std::vector<std::string>>{{"xdg-open", "https://127.0.0.1/x"}}));
    // A text that would mean something else to a shell is still one argument.
    g_Started.clear();
    DirevOpenURL("https://h/;rm$(x)");
    EXPECT_EQ(g_Started, (std::vector<std::vector<std::string>>{{"xdg-open", "https://h/;rm$(x)"}}));
    SetSystemProgramRunner(nullptr);
}

TEST(DirevPlatformServices, MD5OfAKnownText) {
    uint8_t digest[16];
    EXPECT_TRUE(DirevComputeMD5("abc", 3, digest));
    std::string hex;
    for (uint8_t byte : digest) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    EXPECT_EQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(DirevPlatformServices, TheBlitProgramIsBuiltOnceAndReleasedToZero) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    ResetDirevPlatformServices();
    GLCallCounter<&GLEntryPointsGLES::glCreateProgram> programs(device.Api());
    const uint32_t first = DirevGetBlitProgram().program;
    EXPECT_NE(first, 0u);
    EXPECT_EQ(DirevGetBlitProgram().program, first);
    EXPECT_EQ(programs.Count(), 1);
    // A released record is built again on the next use.
    GLCallCounter<&GLEntryPointsGLES::glDeleteProgram> deleted(device.Api());
    DirevReleaseBlitProgram();
    EXPECT_EQ(deleted.Count(), 1);
    EXPECT_NE(DirevGetBlitProgram().program, 0u);
    EXPECT_EQ(programs.Count(), 2);
    DirevReleaseBlitProgram();
}

TEST(DirevPlatformServices, TheDeviceStartsOnTheShellsMasterContextAndForgetsItAtItsEnd) {
    SetRenderingSelectionForTests(3, EAGLContext::InitWithAPI(3));
    auto* master = static_cast<EAGLContext*>(DirevGetMasterEAGLContext());
    ASSERT_NE(master, nullptr);
    InstallDirevGLESContextServices();
    {
        GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        EXPECT_EQ(DirevGetMasterContextGLES(), master);
        // Without a display the master context is the current one, and the device draws on it.
        EXPECT_EQ(DirevGetCurrentContextGLES(), master);
        EXPECT_NE(DirevGetBlitProgram().program, 0u);
        DirevClearCurrentContext();
        EXPECT_EQ(DirevGetCurrentContextGLES(), nullptr);
        EXPECT_TRUE(DirevMakeRenderingContextCurrent());
        EXPECT_EQ(DirevGetCurrentContextGLES(), master);
    }
    EXPECT_EQ(DirevGetMasterContextGLES(), nullptr);
    ResetGLESContextServices();
    ResetRenderingSelection();
}

const GfxDeviceStats* g_Presented = nullptr;

TEST(DirevPlatformServices, APresentedFrameKeepsItsStatisticsAndReachesThePresentCallback) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const MetalShellServices saved = GetMetalShellServices();
    MetalShellServices services = saved;
    services.presentCallback = [](const GfxDeviceStats* stats) { g_Presented = stats; };
    SetMetalShellServices(services);
    device->GetFrameStats().AddDrawCall(12, 36, 1);
    device->GetFrameStats().AddDrawCall(2, 6, 1);
    DirevFramePresented();
    EXPECT_EQ(g_Presented, &device->GetFrameStats());
    EXPECT_EQ(DirevGetPresentedFrameStats().rendering.draws.calls, 2);
    EXPECT_EQ(DirevGetPresentedFrameStats().rendering.draws.vertices, 42);
    EXPECT_EQ(DirevGetPresentedFrameStats().timing.fixedStepCount, GetFrameTimingStats().fixedStepCount);
    SetMetalShellServices(saved);
}

TEST(DirevPlatformServices, PresentTargetQueryKeepsTheTarget) {
    bool change = true;
    EXPECT_TRUE(DirevPresentTargetQuery(&change));
    EXPECT_FALSE(change);
    EXPECT_TRUE(DirevGraphicsContextValid());
}

TEST(DirevPlatformServices, EngineStringsBecomeAScriptArrayOfStrings) {
    System::ArrayOf<System::String*>* array =
        StringVectorToScriptArray({EngineString("HDR"), EngineString("caf\xc3\xa9"), EngineString("")});
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetLength(), 3u);
    EXPECT_EQ((*array)[0]->ToUtf8(), "HDR");
    EXPECT_EQ((*array)[1]->ToUtf8(), "caf\xc3\xa9");
    EXPECT_EQ((*array)[2]->ToUtf8(), "");
    EXPECT_EQ(StringVectorToScriptArray({})->GetLength(), 0u);
}

} // namespace
