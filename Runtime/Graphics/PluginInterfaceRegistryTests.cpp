#include "Runtime/Graphics/PluginInterfaceRegistry.h"

#include "Runtime/Player/GraphicsPluginEvents.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gEvents;

void EventA(bool released, void*) {
    gEvents += released ? "a-" : "a+";
}
void EventB(bool released, void*) {
    gEvents += released ? "b-" : "b+";
}

class PluginInterfaceTest : public testing::Test {
protected:
    void SetUp() override {
        RunStaticInitializers();
        gEvents.clear();
        m_Graphics = static_cast<GraphicsPluginInterface*>(
            GetPluginInterfaceRegistry()->GetInterface(kGraphicsPluginInterfaceGUID));
        ASSERT_NE(m_Graphics, nullptr);
    }
    void TearDown() override {
        auto& list = GetGlobalCallbacks().graphicsContext;
        while (CallbackArray_Contains(list, &EventA) || CallbackArray_Contains(list, &EventB)) {
            m_Graphics->UnregisterDeviceEventCallback(&EventA);
            m_Graphics->UnregisterDeviceEventCallback(&EventB);
        }
    }

    GraphicsPluginInterface* m_Graphics = nullptr;
};

TEST_F(PluginInterfaceTest, TheFirstRegistrationOfAnIdentifierIsKept) {
    static uint64_t run = 0; // registrations last for the process: a fresh identifier per run
    const PluginInterfaceGUID guid = {0x1234 + ++run, 0x5678};
    int first = 0, second = 0;
    PluginInterfaces* registry = GetPluginInterfaceRegistry();
    EXPECT_EQ(registry->GetInterface(guid), nullptr);
    registry->RegisterInterface(guid, &first);
    registry->RegisterInterface(guid, &second);
    EXPECT_EQ(registry->GetInterface(guid), &first);
    // Identifiers order by both halves: one differing only in its low half is another entry.
    EXPECT_EQ(registry->GetInterface({guid.high, 0x5679}), nullptr);
    EXPECT_EQ(&GetGraphicsPluginInterface(), m_Graphics);
}

TEST_F(PluginInterfaceTest, UnregisteringRemovesOnlyTheFirstOccurrence) {
    m_Graphics->RegisterDeviceEventCallback(&EventA);
    m_Graphics->RegisterDeviceEventCallback(&EventB);
    m_Graphics->RegisterDeviceEventCallback(&EventA);
    m_Graphics->UnregisterDeviceEventCallback(&EventA);
    NotifyGraphicsDeviceEvent(nullptr, GetCurrentRendererType(), kGfxDeviceEventShutdown);
    EXPECT_EQ(gEvents, "b-a-");
    m_Graphics->UnregisterDeviceEventCallback(&EventB);
    m_Graphics->UnregisterDeviceEventCallback(&EventB); // absent: nothing happens
    gEvents.clear();
    NotifyGraphicsDeviceEvent(nullptr, GetCurrentRendererType(), kGfxDeviceEventShutdown);
    EXPECT_EQ(gEvents, "a-");
}

TEST_F(PluginInterfaceTest, GetRendererAnswersTheInitialisedDevicesRenderer) {
    const int32_t before = GetCurrentRendererType();
    if (before == 0) {
        EXPECT_EQ(m_Graphics->GetRenderer(), 0); // no device set up yet in this process
    }
    m_Graphics->RegisterDeviceEventCallback(&EventA);
    NotifyGraphicsDeviceEvent(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(m_Graphics->GetRenderer(), 11);
    EXPECT_EQ(gEvents, "a+");
    NotifyGraphicsDeviceEvent(nullptr, before, kGfxDeviceEventInitialize);
}

TEST_F(PluginInterfaceTest, ASixtyFifthDeviceEventCallbackIsRefused) {
    auto& list = GetGlobalCallbacks().graphicsContext;
    const uint32_t already = list.count.load();
    for (uint32_t i = already; i < 64; ++i) {
        m_Graphics->RegisterDeviceEventCallback(&EventA);
    }
    TestSupport::LogCapture log;
    m_Graphics->RegisterDeviceEventCallback(&EventB);
    EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 1u);
    EXPECT_EQ(list.count.load(), 64u);
    EXPECT_FALSE(CallbackArray_Contains(list, &EventB));
}

} // namespace
