#pragma once

// Cameras on game objects over a recording device and a screen of a chosen size.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Math/ColorUtility.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace TestSupport {

// A screen whose size the test sets.
class SizedScreen : public ScreenManager {
public:
    static inline int32_t width = 1000;
    static inline int32_t height = 500;
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
};

// A null device that also keeps every clear with the scissor rectangle in force.
class ClearRecordingDevice : public RecordingGfxDevice {
public:
    struct ClearCall {
        uint32_t flags;
        float color[4];
        RectInt scissor;
        bool scissorEnabled;
    };
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override {
        clears.push_back({flags, {color[0], color[1], color[2], color[3]}, GetScissorRect(), IsScissorEnabled()});
        RecordingGfxDevice::Clear(flags, color, depth, stencil);
    }
    std::vector<ClearCall> clears;
};

class CameraFixture : public testing::Test {
protected:
    void SetUp() override {
        EnsureObjectModel();
        // Gamma space unless a test asks otherwise (an earlier test may have left its answer cached).
        ResetCachedActiveColorSpaceForTests();
        SizedScreen::width = 1000;
        SizedScreen::height = 500;
        SetScreenManagerFactory([]() -> ScreenManager* { return new SizedScreen(); });
        DestroyScreenManager();
        CreateScreenManager();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().clearIsLimitedToViewport = true;
        ASSERT_NE(GetCameraRegistryPtr(), nullptr);
    }
    void TearDown() override {
        for (Transform* transform : m_Objects) {
            DestroyGameObjectTree(*transform);
        }
        m_Objects.clear();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
    }
    // An enabled camera on an active game object (so registered), optionally at a depth.
    Camera& MakeCamera(const char* name = "Camera", float depth = 0.0f) {
        Transform& transform = MakeGameObject(name);
        m_Objects.push_back(&transform);
        auto* camera = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
        EXPECT_NE(camera, nullptr);
        camera->SetDepth(depth);
        return *camera;
    }

    TestSupport::JobSystemScope jobs;
    ClearRecordingDevice device;
    LogCapture log;

private:
    std::vector<Transform*> m_Objects;
    GraphicsCaps m_SavedCaps;
};

} // namespace TestSupport
