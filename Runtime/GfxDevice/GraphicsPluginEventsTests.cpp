#include "Runtime/Player/GraphicsPluginEvents.h"

#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::string>* gLog = nullptr;
} // namespace

TEST(GraphicsPluginEvents, PassDeviceAndRenderEventsToCallbacksAndPlugins) {
    TestSupport::EnsureObjectModel();
    std::vector<std::string> log;
    gLog = &log;
    auto context = [](bool released, void*) { gLog->push_back(released ? "released" : "set up"); };
    CallbackArray_Register(GetGlobalCallbacks().graphicsContext, +context);
    RegisterRenderingPlugin("native", "libnative.so",
                            {[](GfxDevice*, int32_t type, int32_t event) {
                                 gLog->push_back(std::to_string(type) + ":" + std::to_string(event));
                             },
                             [](int32_t id) { gLog->push_back("render " + std::to_string(id)); }});

    NotifyRenderEvent(1); // no device yet
    EXPECT_TRUE(log.empty());
    {
        TestSupport::RecordingGfxDevice device;
        NotifyGraphicsDeviceEvent(&device, 8, kGfxDeviceEventInitialize);
        EXPECT_EQ(GetCurrentRendererType(), 8);
        NotifyRenderEvent(42);
        NotifyGraphicsDeviceEvent(&device, 11, kGfxDeviceEventShutdown);
        EXPECT_EQ(GetCurrentRendererType(), 8);
        EXPECT_EQ(device.calls, (std::vector<std::string>{"begin", "end"}));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"set up", "8:0", "render 42", "released", "11:1"}));
    CallbackArray_Unregister(GetGlobalCallbacks().graphicsContext, +context);
    ClearRenderingPlugins();
    gLog = nullptr;
}
