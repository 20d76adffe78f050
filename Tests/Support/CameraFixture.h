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
#include "Tests/Support/SizedScreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace TestSupport {

// A null device that also keeps every clear with the scissor rectangle in force, its immediate-mode
// shapes, render-target bindings and kept surfaces.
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
    // Immediate-mode shapes (screen quads), the render-target bindings and the surfaces kept.
    void ImmediateBegin(int32_t topology, const ChannelAssigns* channels) override {
        ++immediateShapes;
        RecordingGfxDevice::ImmediateBegin(topology, channels);
    }
    void SetRenderTargets(const RenderTargetSetup& setup) override {
        targets.push_back(setup);
        RecordingGfxDevice::SetRenderTargets(setup);
    }
    void SurfaceHint2(RenderSurfaceBase* surface) override { keptSurfaces.push_back(surface); }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override {
        grabs.push_back({x, y, width, height});
        RecordingGfxDevice::GrabIntoRenderTexture(color, depth, x, y, width, height);
    }
    std::vector<ClearCall> clears;
    int32_t immediateShapes = 0;
    std::vector<RenderTargetSetup> targets;
    std::vector<RenderSurfaceBase*> keptSurfaces;
    std::vector<RectInt> grabs;
};

class CameraFixture : public testing::Test {
protected:
    void SetUp() override {
        EnsureObjectModel();
        // Gamma space unless a test asks otherwise (an earlier test may have left its answer cached).
        ResetCachedActiveColorSpaceForTests();
        InstallSizedScreen(1000, 500);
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
        RemoveSizedScreen();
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
