#pragma once

// Deferred lights and reflections over a device that records every draw with the states in force, the
// volume meshes as plain test meshes drawn through a recording hook, the graphics settings with fixture
// deferred shaders, and a test lighting record.

#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/DeferredReflections.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilterFixture.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"

#include <vector>

namespace DeferredTesting {

// One draw: a screen quad (mesh null) or a volume mesh, with the states and values it was drawn with.
struct Draw {
    Mesh* mesh = nullptr;
    Matrix4x4f world;
    GfxStencilState stencil;
    int32_t stencilRef = 0;
    int32_t cull = 2;
    int32_t depthFunc = 4;
    int32_t colorMask = 15;
    std::vector<Vector3f> vertices, texcoords;
    Vector4f lightmapFade, lightShadowData, probe1Position, boxMin;
};

class DrawRecordingDevice : public FilterTesting::ChunkDevice {
public:
    void SetStencilState(const DeviceStencilState* state, int32_t ref) override {
        if (state != nullptr) {
            stencil = state->sourceState;
        }
        stencilRef = ref;
        ChunkDevice::SetStencilState(state, ref);
    }
    void SetRasterState(const DeviceRasterState* state) override {
        if (state != nullptr) {
            cull = state->sourceState.cullMode;
        }
        ChunkDevice::SetRasterState(state);
    }
    void SetDepthState(const DeviceDepthState* state) override {
        if (state != nullptr) {
            depthFunc = state->sourceState.depthFunc;
        }
        ChunkDevice::SetDepthState(state);
    }
    void SetBlendState(const DeviceBlendState* state) override {
        if (state != nullptr) {
            colorMask = state->sourceState.renderTargetWriteMask;
        }
        ChunkDevice::SetBlendState(state);
    }
    void ImmediateBegin(int32_t topology, const ChannelAssigns* channels) override {
        pending = Snapshot(nullptr);
        ChunkDevice::ImmediateBegin(topology, channels);
    }
    void ImmediateTexCoordAll(float x, float y, float z) override { pending.texcoords.emplace_back(x, y, z); }
    void ImmediateVertex(float x, float y, float z) override { pending.vertices.emplace_back(x, y, z); }
    void ImmediateEnd() override {
        draws.push_back(pending);
        ChunkDevice::ImmediateEnd();
    }
    void ReleaseSharedJobData(ThreadSharedObject* data) override { releasedJobs.push_back(data); }

    Vector4f Builtin(const char* name) {
        return GetBuiltinParamValues().vectors[BuiltinShaderParamNames::FindVector(name)];
    }
    Draw Snapshot(Mesh* mesh) {
        Draw draw;
        draw.mesh = mesh;
        draw.world = GetWorldMatrix();
        draw.stencil = stencil;
        draw.stencilRef = stencilRef;
        draw.cull = cull;
        draw.depthFunc = depthFunc;
        draw.colorMask = colorMask;
        draw.lightmapFade = Builtin("direv_LightmapFade");
        draw.lightShadowData = Builtin("_LightShadowData");
        draw.probe1Position = Builtin("direv_SpecCube1_ProbePosition");
        draw.boxMin = Builtin("direv_SpecCube0_BoxMin");
        return draw;
    }

    std::vector<Draw> draws;
    std::vector<ThreadSharedObject*> releasedJobs;
    GfxStencilState stencil;
    int32_t stencilRef = 0, cull = 2, depthFunc = 4, colorMask = 15;

private:
    Draw pending;
};

// What the test lighting record was asked.
struct LightingCalls {
    std::vector<std::pair<int32_t, int32_t>> shadowKeywords; // (light type, shadow type)
    int32_t clears = 0;
    int32_t started = 0;
    std::vector<const ReflectionProbeData*> probes;
};
inline LightingCalls gCalls;
inline int gJobToken = 0;

class DeferredFixture : public FilterTesting::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        BuiltinShaderParamNames::Build();
        gCalls = LightingCalls();
        gRecorder = &recorder;
        m_SavedHooks = GetCameraRenderHooks();
        CameraRenderHooks hooks = m_SavedHooks;
        hooks.drawMesh = [](const ChannelAssigns&, Mesh& mesh, int32_t) {
            gRecorder->draws.push_back(gRecorder->Snapshot(&mesh));
        };
        SetCameraRenderHooks(hooks);
        for (int32_t kind = 0; kind < DeferredShading::kLightMeshCount; ++kind) {
            meshes.push_back(TestSupport::MakeObject<Mesh>(kMemGeometry));
            meshes.back()->SetSubMeshCount(1);
            DeferredShading::SetLightMeshForTests(kind, meshes.back().get());
        }
        m_SavedLighting = GetLightingServices();
        LightingServices lighting = m_SavedLighting;
        lighting.setShadowKeywords = [](ShaderPassContext&, int32_t type, int32_t shadow) {
            gCalls.shadowKeywords.emplace_back(type, shadow);
        };
        lighting.clearShadowKeywords = [](ShaderPassContext&) { ++gCalls.clears; };
        lighting.startShadowMapJob = [](const ActiveLight&, CullResults&, const AABB&) {
            ++gCalls.started;
            return reinterpret_cast<ThreadSharedObject*>(&gJobToken);
        };
        lighting.getReflectionProbes = [](dynamic_array<const ReflectionProbeData*>& out) {
            for (const ReflectionProbeData* probe : gCalls.probes) {
                out.push_back(probe);
            }
        };
        SetLightingServices(lighting);
        settings = TestSupport::MakeManagerInSlot<GraphicsSettings>(kGraphicsSettings);
        quality = TestSupport::MakeManagerInSlot<QualitySettings>(kQualitySettings);
        quality->GetLevelsForEditing().emplace_back();
        quality->SetCurrentIndex(0, false);
        quality->GetLevelsForEditing()[0].shadows = 2;
        DeferredShading::CleanupMaterials();
        // A default material of our own, whose pass 0 marks the volumes.
        Direv::Material::CleanupClass();
        AddShader("Standard", 1, false);
        m_DefaultMaterial = Direv::Material::GetDefaultMaterial();
        camera = &MakeCamera();
        GetCameraRegistry().SetCurrentCamera(camera);
        recorder.GetDynamicVBO();
    }
    void TearDown() override {
        DeferredShading::CleanupMaterials();
        DestroySingleObject(m_DefaultMaterial);
        Direv::Material::CleanupClass();
        SetManagerInTable(kGraphicsSettings, nullptr);
        SetManagerInTable(kQualitySettings, nullptr);
        settings.reset();
        quality.reset();
        SetLightingServices(m_SavedLighting);
        SetCameraRenderHooks(m_SavedHooks);
        for (int32_t kind = 0; kind < DeferredShading::kLightMeshCount; ++kind) {
            DeferredShading::SetLightMeshForTests(kind, nullptr);
        }
        meshes.clear();
        gRecorder = nullptr;
        FilterFixture::TearDown();
    }
    // A deferred shader of `passes` passes as the settings' lighting (kind 0) or reflections (kind 1) shader.
    Direv::Material* UseShader(int32_t kind, int32_t passes) {
        Shader& shader = AddShader(kind == 0 ? "Hidden/TestDeferred" : "Hidden/TestReflections", passes, false);
        settings->GetBuiltinShaderSettings(kind).m_Shader = ShaderReference(shader.GetInstanceID());
        return kind == 0 ? DeferredShading::PrepareLightingMaterial() : DeferredShading::PrepareReflectionsMaterial();
    }
    Mesh* MeshOf(int32_t kind) { return meshes[size_t(kind)].get(); }
    RenderLoop& Loop() { return camera->GetRenderLoop(); }

    inline static DrawRecordingDevice* gRecorder = nullptr;
    DrawRecordingDevice recorder;
    std::vector<TestSupport::ObjectHandle<Mesh>> meshes;
    TestSupport::ObjectHandle<GraphicsSettings> settings;
    TestSupport::ObjectHandle<QualitySettings> quality;
    Camera* camera = nullptr;

private:
    CameraRenderHooks m_SavedHooks;
    LightingServices m_SavedLighting;
    Direv::Material* m_DefaultMaterial = nullptr;
};

} // namespace DeferredTesting
