#include "Runtime/Camera/DeferredLightingFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using DeferredTesting::DeferredFixture;
using DeferredTesting::Draw;
using DeferredTesting::gCalls;

ReflectionProbeData Probe(float importance, float size, float z, float blend = 0.0f) {
    ReflectionProbeData probe;
    probe.importance = importance;
    probe.size = Vector3f(size, size, -size); // the half size takes |size|
    probe.center = Vector3f(0.0f, 0.0f, z);
    probe.blendDistance = blend;
    return probe;
}

class DeferredReflectionsTest : public DeferredFixture {
protected:
    void SetUp() override {
        DeferredFixture::SetUp();
        material = UseShader(1, 2);
        ASSERT_NE(material, nullptr);
    }
    RenderTexture* Render() {
        recorder.draws.clear();
        RenderTexture* reflections = nullptr;
        DeferredShading::RenderReflections(Loop(), nullptr, reflections);
        return reflections;
    }
    Direv::Material* material = nullptr;
};

TEST_F(DeferredReflectionsTest, WithoutProbesTheTextureHoldsTheDefaultReflectionOnly) {
    RenderTexture* reflections = Render();
    ASSERT_NE(reflections, nullptr);
    EXPECT_EQ(std::string(reflections->GetName()), "Deferred Reflections");
    EXPECT_EQ(Loop().GetBuiltinTexture(14), reflections);
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(recorder.draws[0].mesh, nullptr);
    EXPECT_EQ(recorder.draws[0].depthFunc, 8);
    EXPECT_TRUE(std::isinf(recorder.draws[0].boxMin.x) && recorder.draws[0].boxMin.x < 0.0f);
    EXPECT_FLOAT_EQ(recorder.draws[0].probe1Position.w, 1.0f);
}

TEST_F(DeferredReflectionsTest, ProbesDrawInProbeOrderWithTheirVolumesAndBlendDistances) {
    // Equal importance: the larger box first; higher importance last.
    const ReflectionProbeData small = Probe(1.0f, 2.0f, 20.0f), large = Probe(1.0f, 4.0f, 20.0f, 0.5f);
    const ReflectionProbeData important = Probe(2.0f, 1.0f, 20.0f);
    gCalls.probes = {&important, &small, nullptr, &large};
    Render();
    // Sky quad, then per probe (all wholly inside the depth range): mark + pass.
    ASSERT_EQ(recorder.draws.size(), 7u);
    const Draw* passes[3] = {&recorder.draws[2], &recorder.draws[4], &recorder.draws[6]};
    EXPECT_FLOAT_EQ(passes[0]->world.Get(0, 0), 2.0f * (2.0f + 0.5f));
    EXPECT_FLOAT_EQ(passes[0]->probe1Position.w, 0.5f);
    EXPECT_FLOAT_EQ(passes[1]->world.Get(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(passes[1]->probe1Position.w, 0.001f) << "blend distance 0";
    EXPECT_FLOAT_EQ(passes[2]->world.Get(0, 0), 1.0f);
    const Draw& mark = recorder.draws[1];
    EXPECT_EQ(mark.mesh, MeshOf(DeferredShading::kLightMeshCube));
    EXPECT_EQ(mark.stencilRef, 128);
    EXPECT_EQ(passes[0]->stencilRef, 144);
    EXPECT_EQ(passes[0]->stencil.readMask, 144);

    EXPECT_TRUE(CompareReflectionProbes(nullptr, &important));
    EXPECT_FALSE(CompareReflectionProbes(&small, &large));
}

TEST_F(DeferredReflectionsTest, AProbeAroundTheCameraDrawsFromInsideOrAsAQuad) {
    const ReflectionProbeData nearOnly = Probe(1.0f, 4.0f, 0.0f);
    gCalls.probes = {&nearOnly};
    Render();
    ASSERT_EQ(recorder.draws.size(), 2u) << "no marking";
    EXPECT_EQ(recorder.draws[1].mesh, MeshOf(DeferredShading::kLightMeshCube));
    EXPECT_EQ(recorder.draws[1].cull, 1);
    EXPECT_EQ(recorder.draws[1].depthFunc, 5);
    EXPECT_EQ(recorder.draws[1].stencilRef, 128);

    const ReflectionProbeData both = Probe(1.0f, 5000.0f, 0.0f);
    gCalls.probes = {&both};
    Render();
    ASSERT_EQ(recorder.draws.size(), 2u);
    EXPECT_EQ(recorder.draws[1].mesh, nullptr);
}

TEST_F(DeferredReflectionsTest, ATextureThePoolCannotGiveIsReportedAndNothingDraws) {
    GetGraphicsCaps().renderTextureFormatSupported[8] = false;
    GetGraphicsCaps().hasRenderToTexture = false;
    EXPECT_EQ(Render(), nullptr);
    EXPECT_TRUE(log.Has("Failed to create RenderTexture with format 0"));
    EXPECT_TRUE(recorder.draws.empty());
}

TEST_F(DeferredReflectionsTest, BlendingUsesPassOneAndOnlyWithASecondPass) {
    RenderTexture* reflections = Render();
    recorder.draws.clear();
    DeferredShading::BlendReflections(Loop(), reflections, nullptr);
    ASSERT_EQ(recorder.draws.size(), 1u);
    const DeferredPropertyNames& names = DeferredShading::GetPropertyNames();
    EXPECT_FLOAT_EQ(material->GetFloat(names.srcBlend), 2.0f) << "LDR multiplies";
    EXPECT_FLOAT_EQ(material->GetFloat(names.dstBlend), 0.0f);

    UseShader(1, 1);
    recorder.draws.clear();
    DeferredShading::BlendReflections(Loop(), reflections, nullptr);
    EXPECT_TRUE(recorder.draws.empty());
}

} // namespace
