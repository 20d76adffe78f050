#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/ImageFilterFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct HaloVertex {
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

std::vector<HaloVertex> VerticesOf(const HaloManager::Halo& halo, bool linear = false) {
    std::vector<HaloVertex> vertices(HaloManager::kVerticesPerHalo);
    HaloManager::WriteHaloVertices(halo, linear, reinterpret_cast<uint8_t*>(vertices.data()));
    return vertices;
}

HaloManager::Halo HaloAt(float viewZ, float size, ColorRGBA32 color) {
    HaloManager::Halo halo;
    halo.viewPosition = Vector3f(1.0f, 2.0f, viewZ);
    halo.size = size;
    halo.color = color;
    return halo;
}

TEST(HaloManager, HandlesFollowTheLastRecord) {
    HaloManager manager;
    EXPECT_EQ(manager.AddHalo(), 1);
    EXPECT_EQ(manager.AddHalo(), 2);
    EXPECT_EQ(manager.AddHalo(), 3);
    manager.DeleteHalo(3);
    EXPECT_EQ(manager.AddHalo(), 3);
    manager.DeleteHalo(2);
    manager.DeleteHalo(99); // unknown: nothing
    EXPECT_EQ(manager.AddHalo(), 4);
    ASSERT_EQ(manager.GetHalos().size(), 3u);
    EXPECT_EQ(manager.GetHalos()[0].handle, 1);
    EXPECT_EQ(manager.GetHalos()[1].handle, 3);
    EXPECT_EQ(manager.GetHalos()[2].handle, 4);
    EXPECT_EQ(manager.GetHalos()[0].color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(manager.GetHalos()[0].layerMask, 1u);
}

TEST(HaloManager, ColourFadesWithinTwiceTheSizeOfTheCamera) {
    const ColorRGBA32 color(200, 100, 50, 255);
    // Size 2 at depth -3: n = 129.
    EXPECT_EQ(VerticesOf(HaloAt(-3.0f, 2.0f, color))[0].color,
              ColorRGBA32(200 * 129 >> 8, 100 * 129 >> 8, 50 * 129 >> 8, 255 * 129 >> 8));
    EXPECT_EQ(VerticesOf(HaloAt(-4.0f, 2.0f, color))[0].color, color);
    EXPECT_EQ(VerticesOf(HaloAt(-10.0f, 2.0f, color))[0].color, color);
    // Linear space decodes red, green and blue but keeps alpha.
    EXPECT_EQ(VerticesOf(HaloAt(-4.0f, 2.0f, ColorRGBA32(255, 128, 0, 77)), true)[0].color,
              ColorRGBA32(255, 55, 0, 77));
}

TEST(HaloManager, VerticesFanAroundTheRaisedCentre) {
    const std::vector<HaloVertex> v = VerticesOf(HaloAt(-5.0f, 1.0f, ColorRGBA32(1, 2, 3, 4)));
    const float centreZ = -5.0f + 0.333f;
    for (int32_t i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20}) {
        EXPECT_FLOAT_EQ(v[i].z, centreZ) << i;
        EXPECT_FLOAT_EQ(v[i].x, 1.0f) << i;
        EXPECT_FLOAT_EQ(v[i].u, 0.5f) << i;
    }
    // E0, E1, E3, E5 and E0 again, closing the ring.
    struct Ring {
        int32_t index;
        float x, y, u, v;
    };
    for (const Ring& r :
         {Ring{2, 0.0f, 2.0f, 0.0f, 0.5f}, Ring{4, 0.0f, 1.0f, 0.0f, 0.0f}, Ring{8, 2.0f, 1.0f, 1.0f, 0.0f},
          Ring{12, 2.0f, 3.0f, 1.0f, 1.0f}, Ring{18, 0.0f, 2.0f, 0.0f, 0.5f}}) {
        EXPECT_FLOAT_EQ(v[r.index].x, r.x) << r.index;
        EXPECT_FLOAT_EQ(v[r.index].y, r.y) << r.index;
        EXPECT_FLOAT_EQ(v[r.index].z, -5.0f) << r.index;
        EXPECT_FLOAT_EQ(v[r.index].u, r.u) << r.index;
        EXPECT_FLOAT_EQ(v[r.index].v, r.v) << r.index;
    }
}

class HaloRenderTest : public FilterTesting::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        AddShader("Hidden/Internal-Halo", 1, false);
        camera = &MakeCamera();
        GetCameraRegistry().SetCurrentCamera(camera);
        chunks.GetDynamicVBO();
    }
    void TearDown() override {
        manager.reset();
        FilterFixture::TearDown();
    }
    // A halo in front of the camera (which looks down +z from the origin) at distance `depth`.
    int32_t Add(float depth, float size = 1.0f, uint32_t layerMask = 1) {
        const int32_t handle = manager->AddHalo();
        manager->UpdateHalo(handle, Vector3f(0.0f, 0.0f, depth), ColorRGBA32(255, 255, 255, 255), layerMask, size);
        return handle;
    }
    FilterTesting::ChunkRecorder& Recorder() { return *chunks.recorder; }

    FilterTesting::ChunkDevice chunks;
    std::unique_ptr<HaloManager> manager = std::make_unique<HaloManager>();
    Camera* camera = nullptr;
};

TEST_F(HaloRenderTest, VisibleHalosOfTheCameraDrawInOneCall) {
    for (int32_t i = 0; i < 65; ++i) {
        Add(5.0f + float(i));
    }
    Add(1.9f, 2.0f);          // nearer than its size
    Add(9.0f, 1.0f, 1u << 5); // on a layer the camera does not draw
    camera->SetCullingMask(~(1u << 5));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    GetGfxDevice().SetViewMatrix(view);
    manager->Render(nullptr);

    ASSERT_EQ(Recorder().chunks.size(), 1u);
    const FilterTesting::ChunkRecorder::Chunk& chunk = Recorder().chunks.begin()->second;
    EXPECT_EQ(chunk.draws, 1);
    ASSERT_EQ(chunk.ranges.size(), 1u);
    EXPECT_EQ(chunk.ranges[0].vertexCount, 1365u);
    EXPECT_EQ(chunk.ranges[0].stride, 24);
    EXPECT_EQ(chunk.ranges[0].indexCount, 0u);
    EXPECT_EQ(chunk.vertices, 1365u);
    // The jobs wrote each halo's view-space geometry in order, across the batch boundary.
    ASSERT_EQ(chunk.vertexBytes.size(), 1365u * 24u);
    for (int32_t halo : {0, 63, 64}) {
        HaloVertex first;
        std::memcpy(&first, chunk.vertexBytes.data() + size_t(halo) * 21 * 24, sizeof(first));
        EXPECT_NEAR(first.z, -(5.0f + float(halo)) + 0.333f, 1e-4f) << halo;
    }
    // The vertices are in view space; the device's view matrix is restored afterwards.
    EXPECT_FLOAT_EQ(GetGfxDevice().GetViewMatrix().Get(2, 3), 3.0f);
}

TEST_F(HaloRenderTest, NothingDrawsWithAReplacementShaderOrWithoutVisibleHalos) {
    manager->Render(nullptr); // no records
    Add(0.5f);                // too near
    manager->Render(nullptr);
    EXPECT_TRUE(Recorder().chunks.empty());

    Add(5.0f);
    CullResults results;
    results.replacementShader = m_Shaders.back().get();
    manager->Render(&results);
    EXPECT_TRUE(Recorder().chunks.empty());
}

TEST_F(HaloRenderTest, TheGraphicsSettingsHooksRegisterTheManagerAtQueue3000) {
    HaloManager* global = GetHaloManagerPtr();
    ASSERT_NE(global, nullptr);
    bool found = false;
    for (const auto& [queue, object] : GetCameraRegistry().GetRenderObjects()) {
        found = found || (queue == 3000 && object == global);
    }
    EXPECT_TRUE(found);
}

} // namespace
