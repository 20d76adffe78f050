#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class RendererDevice : public GfxDeviceNull {
public:
    explicit RendererDevice(int32_t renderer) { SetRenderer(renderer); }
};

GfxDevice* MakeRendererDevice(int32_t renderer) {
    return new RendererDevice(renderer);
}

int gBeforeGraphics = 0;

class DeviceCreation : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t renderer : {8, 11, 16}) {
            RegisterGfxDeviceFactory(renderer, &MakeRendererDevice);
        }
    }
    void TearDown() override {
        for (int32_t renderer : {8, 11, 16}) {
            RegisterGfxDeviceFactory(renderer, nullptr);
        }
        RegisterGfxDeviceFactory(kGfxRendererNull, [](int32_t) -> GfxDevice* { return new GfxDeviceNull(); });
        SetChosenRenderingInterface(0);
        if (IsGfxDeviceCreated()) {
            GetGfxDevice().DeleteDevice();
            SetGfxDevice(nullptr);
        }
    }
};

} // namespace

TEST_F(DeviceCreation, InterfaceCodesPickTheRendererAndTheDeviceIsMadeDirectly) {
    gBeforeGraphics = 0;
    auto before = [] { ++gBeforeGraphics; };
    CallbackArray_Register(GetGlobalCallbacks().beforeGraphicsDevice, +before);
    const struct { int32_t code, renderer; } cases[] = {{2, 8}, {3, 11}, {4, 16}, {0, 4}, {9, 4}};
    int expectedCalls = 0;
    for (const auto& c : cases) {
        SetChosenRenderingInterface(c.code);
        GfxDevice* device = InitializeGfxDevice(0);
        ++expectedCalls;
        ASSERT_NE(device, nullptr) << c.code;
        EXPECT_EQ(device->GetRenderer(), c.renderer);
        EXPECT_TRUE(IsGfxDeviceCreated());
        EXPECT_EQ(&GetGfxDevice(), device);
        EXPECT_EQ(&GetRealGfxDevice(), device);
        EXPECT_NE(GetLastGfxCreateFlags() & kGfxCreateDirect, 0u);
        EXPECT_EQ(GetGfxClientMode(), 0);
        EXPECT_EQ(gBeforeGraphics, expectedCalls);
        device->DeleteDevice();
        SetGfxDevice(nullptr);
    }
    CallbackArray_Unregister(GetGlobalCallbacks().beforeGraphicsDevice, +before);
}

TEST_F(DeviceCreation, AskedNotToBecomeCurrentTheDeviceStaysUnseen) {
    SetChosenRenderingInterface(3);
    GfxDevice* device = InitializeGfxDevice(kGfxCreateDontSetCurrent);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_NE(GetLastGfxCreateFlags() & kGfxCreateDontSetCurrent, 0u);
    device->DeleteDevice();
}

TEST_F(DeviceCreation, ARendererWithoutAFactoryLeavesNoDevice) {
    RegisterGfxDeviceFactory(16, nullptr);
    SetChosenRenderingInterface(4);
    EXPECT_EQ(InitializeGfxDevice(0), nullptr);
    EXPECT_FALSE(IsGfxDeviceCreated());
    RegisterGfxDeviceFactory(kGfxRendererNull, nullptr);
    SetChosenRenderingInterface(0);
    EXPECT_EQ(InitializeGfxDevice(0), nullptr);
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(CreateApiGfxDevice(99, false), nullptr);
    EXPECT_EQ(CreateApiGfxDevice(-1, false), nullptr);
}

TEST_F(DeviceCreation, TheRealDeviceBelongsToTheThreadThatSetIt) {
    bool elsewhere = false;
    std::thread([&] { elsewhere = IsRealGfxDeviceThread(); }).join();
    EXPECT_TRUE(elsewhere);
    EXPECT_TRUE(IsRealGfxDeviceThread());

    GfxDeviceNull current;
    SetGfxDevice(&current);
    SetRealGfxDevice(new RendererDevice(11));
    EXPECT_EQ(GetRealGfxDevice().GetRenderer(), 11);
    EXPECT_EQ(&GetGfxDevice(), &current);
    EXPECT_TRUE(IsRealGfxDeviceThread());
    std::thread([&] { elsewhere = IsRealGfxDeviceThread(); }).join();
    EXPECT_FALSE(elsewhere);
    DestroyRealGfxDevice();
    EXPECT_EQ(&GetRealGfxDevice(), &current);
    SetGfxDevice(nullptr);
}
