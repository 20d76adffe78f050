#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/DeferredLightingFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using DeferredTesting::DeferredFixture;
using DeferredTesting::Draw;
using DeferredTesting::gCalls;

// A light in front of the camera (which looks down +z from the origin).
SharedLightData MakeLight(int32_t type, float z, float range = 2.0f) {
    SharedLightData light;
    light.type = type;
    light.range = range;
    light.position = Vector3f(0.0f, 0.0f, z);
    light.localToWorld.SetTranslate(light.position);
    light.instanceID = 1000 + int32_t(z);
    return light;
}

ActiveLight Activate(const SharedLightData& light, bool nearPlane = false, bool farPlane = false, float height = 0.1f) {
    ActiveLight active;
    active.data = &light;
    active.lightType = light.type;
    active.visible = active.lightsVisibleGeometry = true;
    active.cullingMask = light.cullingMask;
    active.intersectsNear = nearPlane;
    active.intersectsFar = farPlane;
    active.screenRect = Rectf(0.25f, 0.5f, 0.5f, height);
    return active;
}

class DeferredLightTest : public DeferredFixture {
protected:
    void SetUp() override {
        DeferredFixture::SetUp();
        material = UseShader(0, 2);
        ASSERT_NE(material, nullptr);
    }
    // One light drawn on its own, the draws it made.
    std::vector<Draw> DrawLight(const ActiveLight& light, int32_t shadowQuality = 2, bool cached = false,
                                const LightLayerStencilTable& table = LightLayerStencilTable()) {
        DeferredLightEntry entry;
        entry.light = &light;
        entry.hasCachedShadowMap = cached;
        GfxDevice& device = GetGfxDevice();
        DeviceMatrixSnapshot snapshot(device);
        const Vector4f fade(0.1f, 0.2f, 0.3f, 0.4f);
        recorder.draws.clear();
        DeferredShading::RenderLight(Loop(), entry, shadowQuality, nullptr, nullptr, nullptr, snapshot, fade, table,
                                     false, GetSharedPassContext());
        return recorder.draws;
    }
    Direv::Material* material = nullptr;
};

TEST_F(DeferredLightTest, ShapeStatesAndVolumeMarkingFollowTheLightAndItsPlaneCrossings) {
    struct Case {
        const char* name;
        int32_t type;
        bool nearPlane, farPlane;
        float height;
        int32_t mesh; // -1 a screen quad
        bool marked;
        int32_t cull, depthFunc;
    };
    const Case cases[] = {
        {"point inside, tall", 2, false, false, 0.5f, DeferredShading::kLightMeshIcosphere, true, 2, 4},
        {"point inside, short", 2, false, false, 0.25f, DeferredShading::kLightMeshIcosahedron, true, 2, 4},
        {"point crossing near", 2, true, false, 0.1f, DeferredShading::kLightMeshIcosahedron, false, 1, 5},
        {"spot crossing near", 0, true, false, 0.1f, DeferredShading::kLightMeshPyramid, false, 1, 5},
        {"spot inside", 0, false, false, 0.1f, DeferredShading::kLightMeshPyramid, true, 2, 4},
        {"point crossing both", 2, true, true, 0.1f, -1, false, 2, 4},
        {"point crossing far", 2, false, true, 0.1f, DeferredShading::kLightMeshIcosahedron, false, 2, 4},
        {"directional", 1, false, false, 0.1f, -1, false, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SharedLightData light = MakeLight(c.type, 10.0f);
        const std::vector<Draw> draws = DrawLight(Activate(light, c.nearPlane, c.farPlane, c.height));
        ASSERT_EQ(draws.size(), c.marked ? 2u : 1u);
        const Draw& pass = draws.back();
        EXPECT_EQ(pass.mesh, c.mesh < 0 ? nullptr : MeshOf(c.mesh));
        EXPECT_EQ(pass.cull, c.cull);
        EXPECT_EQ(pass.depthFunc, c.depthFunc);
        EXPECT_EQ(pass.stencil.stencilFuncFront, 3); // Equal
        EXPECT_EQ(pass.colorMask, 15);
        if (c.marked) {
            const Draw& mark = draws.front();
            EXPECT_EQ(mark.mesh, pass.mesh);
            EXPECT_EQ(mark.colorMask, 0);
            EXPECT_EQ(mark.cull, 0);
            EXPECT_EQ(mark.stencil.writeMask, 16);
            EXPECT_EQ(mark.stencil.stencilZFailOpFront, 5); // Invert
            EXPECT_EQ(mark.stencilRef, 192);
            // The pass tests and clears the mark.
            EXPECT_EQ(pass.stencilRef, 144);
            EXPECT_EQ(pass.stencil.readMask, 144);
            EXPECT_EQ(pass.stencil.writeMask, 16);
            EXPECT_EQ(pass.stencil.stencilPassOpFront, 1); // Zero
        } else {
            EXPECT_EQ(pass.stencilRef, 128);
            EXPECT_EQ(pass.stencil.readMask, 128);
            EXPECT_EQ(pass.stencil.writeMask, 255);
            EXPECT_EQ(pass.stencil.stencilPassOpFront, 0); // Keep
        }
    }
}

TEST_F(DeferredLightTest, VolumesAreScaledToTheLightAndQuadsCoverItsScreenRectangle) {
    SharedLightData spot = MakeLight(0, 10.0f, 4.0f);
    spot.spotAngle = 90.0f; // cotangent 1
    std::vector<Draw> draws = DrawLight(Activate(spot));
    EXPECT_NEAR(draws.back().world.Get(0, 0), 4.0f, 1e-5f);
    EXPECT_NEAR(draws.back().world.Get(2, 2), 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(draws.back().world.Get(2, 3), 10.0f);

    const SharedLightData sun = MakeLight(1, 0.0f);
    draws = DrawLight(Activate(sun));
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<Vector3f>& v = draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // (x0, y0), (x0, y1), (x1, y1), (x1, y0) of the rectangle (0.25, 0.5, 0.5 x 0.1).
    EXPECT_FLOAT_EQ(v[0].x, 0.25f);
    EXPECT_FLOAT_EQ(v[0].y, 0.5f);
    EXPECT_FLOAT_EQ(v[2].x, 0.75f);
    EXPECT_FLOAT_EQ(v[2].y, 0.6f);
    // Texture coordinates are view rays to the near plane.
    const Vector3f ray = camera->ViewportToCameraPoint(Vector3f(0.25f, 0.5f, camera->GetProjectionNear() * 1.001f));
    EXPECT_FLOAT_EQ(draws[0].texcoords[0].x, ray.x);
    EXPECT_FLOAT_EQ(draws[0].texcoords[0].z, ray.z);
}

TEST_F(DeferredLightTest, LightmappedLightsDrawTheirPassesWithTheirStencilReferencesAndFades) {
    LightLayerStencilTable table;
    LightLayerStencilTable::Build(table, 1u << 3);
    SharedLightData mixed = MakeLight(1, 0.0f);
    mixed.actuallyLightmapped = true;
    mixed.lightmapping = 1;
    mixed.cullingMask = ~(1u << 3);
    mixed.shadowStrength = 0.75f;
    std::vector<Draw> draws = DrawLight(Activate(mixed), 2, false, table);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].stencilRef, 192);
    EXPECT_EQ(draws[0].stencil.readMask, 192 | 8);

    SharedLightData baked = mixed;
    baked.lightmapping = 2;
    draws = DrawLight(Activate(baked), 2, false, table);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].stencilRef, 192);
    EXPECT_EQ(draws[0].stencil.readMask, 192 | 8);
    EXPECT_EQ(draws[1].stencilRef, 128);
    EXPECT_EQ(draws[1].stencil.readMask, 128 | 8);
    // First pass: fade (x, y, 0, 0), shadow data (1 - s, y, z, w); second: the whole fade, (1 - s, y, 0, 0).
    EXPECT_FLOAT_EQ(draws[0].lightmapFade.z, 0.0f);
    EXPECT_FLOAT_EQ(draws[0].lightShadowData.x, 0.25f);
    EXPECT_FLOAT_EQ(draws[0].lightShadowData.w, 0.4f);
    EXPECT_FLOAT_EQ(draws[1].lightmapFade.w, 0.4f);
    EXPECT_FLOAT_EQ(draws[1].lightShadowData.z, 0.0f);

    SharedLightData area = MakeLight(3, 0.0f);
    EXPECT_EQ(DrawLight(Activate(area)).size(), 2u);

    // Multiplied into the encoded LDR buffer, added in HDR.
    const DeferredPropertyNames& names = DeferredShading::GetPropertyNames();
    EXPECT_FLOAT_EQ(material->GetFloat(names.srcBlend), 2.0f);
    EXPECT_FLOAT_EQ(material->GetFloat(names.dstBlend), 0.0f);
    camera->SetHDRActiveForRender(true);
    DrawLight(Activate(area));
    EXPECT_FLOAT_EQ(material->GetFloat(names.srcBlend), 1.0f);
    EXPECT_FLOAT_EQ(material->GetFloat(names.dstBlend), 1.0f);
}

TEST_F(DeferredLightTest, ShadowQualityDecidesTheShadowKeywords) {
    struct Case {
        int32_t quality, shadowType;
        bool cached;
        int32_t expected; // -1: lit without shadows
    };
    const Case cases[] = {{0, 2, true, -1}, {1, 2, true, 1}, {1, 1, true, 1}, {2, 2, true, 2}, {2, 2, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " type " << c.shadowType);
        gCalls = DeferredTesting::LightingCalls();
        SharedLightData light = MakeLight(0, 10.0f);
        light.shadowType = c.shadowType;
        DrawLight(Activate(light, true), c.quality, c.cached);
        if (c.expected < 0) {
            EXPECT_TRUE(gCalls.shadowKeywords.empty());
            EXPECT_EQ(gCalls.clears, 1);
        } else {
            ASSERT_EQ(gCalls.shadowKeywords.size(), 1u);
            EXPECT_EQ(gCalls.shadowKeywords[0], std::make_pair(0, c.expected));
        }
    }
}

// Shadow maps the test lighting record hands out: fresh pool textures.
RenderTexture* gFreshMap = nullptr;
RenderTexture* gCollected = nullptr;

TEST_F(DeferredLightTest, AMapRenderedNowIsSampledWithItsTexelOffsetsAndGivenBackAfterTheLight) {
    LightingServices lighting = GetLightingServices();
    lighting.finishShadowMap = [](ThreadSharedObject*, ShadowMapRecord& record) {
        record.texture = gFreshMap;
        return true;
    };
    lighting.collectScreenSpaceShadows = [](const ShadowMapRecord&, const ActiveLight&, Camera&) { return gCollected; };
    SetLightingServices(lighting);
    for (int32_t type : {0, 1}) {
        SCOPED_TRACE(type == 0 ? "spot" : "directional: the collected screen-space texture replaces the map");
        gFreshMap = Pool().GetTemporary(256, 128, 0, 0, 0, 0, 1);
        gCollected = type == 1 ? Pool().GetTemporary(64, 64, 0, 0, 0, 0, 1) : nullptr;
        const size_t free = Pool().GetFreeCount();
        SharedLightData light = MakeLight(type, 10.0f);
        light.shadowType = 1;
        const ActiveLight active = Activate(light, true);
        DeferredLightEntry entry;
        entry.light = &active;
        entry.pendingShadowJob = reinterpret_cast<ThreadSharedObject*>(&DeferredTesting::gJobToken);
        DeviceMatrixSnapshot snapshot(GetGfxDevice());
        DeferredShading::RenderLight(Loop(), entry, 2, nullptr, nullptr, nullptr, snapshot, Vector4f(),
                                     LightLayerStencilTable(), false, GetSharedPassContext());
        EXPECT_EQ(Pool().GetFreeCount(), free + (type == 1 ? 2u : 1u));
        RenderTexture* sampled = type == 1 ? gCollected : gFreshMap;
        const ShaderPropertySheet* sheet = material->GetBuiltProperties();
        ASSERT_NE(sheet, nullptr);
        const int32_t at = sheet->FindTexture(DeferredShading::GetPropertyNames().shadowMapTexture);
        ASSERT_GE(at, 0);
        EXPECT_EQ(uint32_t(sheet->GetTextureEntryAt(at).textureID), uint32_t(sampled->GetTextureID()));
        const Vector4f offset = recorder.Builtin("_ShadowOffsets3");
        EXPECT_FLOAT_EQ(offset.x, 0.5f / float(sampled->GetWidth()));
        EXPECT_FLOAT_EQ(offset.y, 0.5f / float(sampled->GetHeight()));
    }
}

TEST_F(DeferredLightTest, TheListSkipsUnlitLightsAndTheMainLightIsLitLast) {
    const SharedLightData sun = MakeLight(1, 0.0f);
    const SharedLightData a = MakeLight(2, 5.0f), b = MakeLight(2, 6.0f), c = MakeLight(2, 7.0f);
    ActiveLights lights;
    lights.lights.push_back(Activate(sun));
    lights.lights.push_back(Activate(a));
    lights.lights.push_back(Activate(b));
    lights.lights.push_back(Activate(c));
    lights.lights[2].lightsVisibleGeometry = false;
    lights.lights[3].shadowedLightIndex = 0; // has shadow data: its map is started
    lights.directionalCount = 1;
    lights.visiblePointCount = 3;
    lights.hasMainLight = true;

    CullResults results;
    DeferredLightList list;
    DeferredLightList::Build(list, lights, results, nullptr, AABB());
    ASSERT_EQ(list.count, 2u);
    EXPECT_TRUE(list.hasMainLight);
    EXPECT_EQ(list.mainLight.light, &lights.lights[0]);
    EXPECT_EQ(gCalls.started, 1);
    ASSERT_NE(list.lights[1].pendingShadowJob, nullptr);

    RenderTexture* const gbuffer[4] = {};
    recorder.draws.clear();
    DeferredShading::RenderLighting(Loop(), list, nullptr, gbuffer, Vector4f(), LightLayerStencilTable(), false);
    // a (mark + pass), c (mark + pass), then the sun's quad.
    ASSERT_EQ(recorder.draws.size(), 5u);
    EXPECT_FLOAT_EQ(recorder.draws[1].world.Get(2, 3), 5.0f);
    EXPECT_FLOAT_EQ(recorder.draws[3].world.Get(2, 3), 7.0f);
    EXPECT_EQ(recorder.draws[4].mesh, nullptr);
    EXPECT_EQ(recorder.stencilRef, 0) << "the stencil is disabled afterwards";

    DeferredLightList::Release(list);
    EXPECT_EQ(recorder.releasedJobs.size(), 1u);
    EXPECT_EQ(list.lights, nullptr);
}

TEST_F(DeferredLightTest, ACachedShadowMapIsLookedUpAndNoMapIsStartedWithoutShadows) {
    const SharedLightData light = MakeLight(2, 5.0f);
    ActiveLight active = Activate(light);
    active.shadowedLightIndex = 0;
    ShadowMapCache cache;
    ShadowMapRecord record;
    record.cascadeCount = 3;
    cache.Store(light.instanceID, record);
    CullResults results;
    DeferredLightEntry entry;
    DeferredLightList::InitEntry(entry, active, results, &cache, AABB());
    EXPECT_TRUE(entry.hasCachedShadowMap);
    EXPECT_EQ(entry.cachedShadowMap.cascadeCount, 3);
    EXPECT_EQ(entry.pendingShadowJob, nullptr);

    quality->GetLevelsForEditing()[0].shadows = 0;
    DeferredLightList::InitEntry(entry, active, results, nullptr, AABB());
    EXPECT_EQ(entry.pendingShadowJob, nullptr);
    EXPECT_EQ(gCalls.started, 0);
}

TEST_F(DeferredLightTest, TheShadowMapCacheKeepsTheFirstMapAndGivesTheMapsBackWhenCleared) {
    ShadowMapCache cache;
    ShadowMapRecord first, second;
    first.texture = Pool().GetTemporary(16, 16, 0, 0, 0, 0, 1);
    second.texture = Pool().GetTemporary(32, 32, 0, 0, 0, 0, 1);
    cache.Store(7, first);
    cache.Store(7, second);
    ASSERT_NE(cache.Find(7), nullptr);
    EXPECT_EQ(cache.Find(7)->texture, first.texture);
    const size_t free = Pool().GetFreeCount();
    cache.Clear();
    EXPECT_EQ(Pool().GetFreeCount(), free + 1);
    EXPECT_EQ(cache.Find(7), nullptr);
    Pool().ReleaseTemporary(second.texture);
}

TEST_F(DeferredLightTest, StencilMarkingTestsTheExcludedLayersOnlyWhenThereAreSome) {
    GfxDevice& device = GetGfxDevice();
    EXPECT_NE(DeferredShading::SetupVolumeStencilMark(device, GetSharedPassContext(), 0, 128), nullptr);
    EXPECT_EQ(recorder.stencil.stencilFuncFront, 8); // Always
    EXPECT_EQ(recorder.stencilRef, 128);
    DeferredShading::SetupVolumeStencilMark(device, GetSharedPassContext(), 3, 192);
    EXPECT_EQ(recorder.stencil.stencilFuncBack, 6); // NotEqual
    EXPECT_EQ(recorder.stencil.readMask, 255);
    EXPECT_EQ(recorder.stencilRef, 195);
    EXPECT_EQ(recorder.depthFunc, 4);
    EXPECT_EQ(recorder.colorMask, 0);
}

TEST_F(DeferredLightTest, CookieMatricesAndCookiesFollowTheLightType) {
    SharedLightData spot = MakeLight(0, 0.0f, 10.0f);
    spot.spotAngle = 90.0f;
    Matrix4x4f m;
    ASSERT_TRUE(DeferredShading::ComputeLightCookieMatrix(spot, m));
    // A point on the axis at the far end maps to the cookie's centre.
    Vector4f p(0.0f, 0.0f, 10.0f, 1.0f);
    const float w = m.Get(3, 2) * p.z + m.Get(3, 3);
    EXPECT_NEAR((m.Get(0, 2) * p.z + m.Get(0, 3)) / w, 0.5f, 1e-5f);
    SharedLightData sun = MakeLight(1, 0.0f);
    sun.cookieSize = 4.0f;
    ASSERT_TRUE(DeferredShading::ComputeLightCookieMatrix(sun, m));
    EXPECT_FLOAT_EQ(m.Get(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(m.Get(0, 3), 0.5f);
    EXPECT_FALSE(DeferredShading::ComputeLightCookieMatrix(MakeLight(3, 0.0f), m));

    // No cookie and no spot cookie: the texture is cleared.
    EXPECT_EQ(DeferredShading::SetLightCookie(spot, *material), nullptr);
}

TEST_F(DeferredFixture, TheLightingMaterialNeedsTwoPasses) {
    EXPECT_EQ(DeferredShading::PrepareLightingMaterial(), nullptr) << "no shader set";
    EXPECT_EQ(UseShader(0, 1), nullptr);
    EXPECT_TRUE(log.Has("This custom render path shader needs to have at least 2 passes."));
    EXPECT_NE(UseShader(0, 2), nullptr);
}

} // namespace
