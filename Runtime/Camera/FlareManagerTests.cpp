#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/ImageFilterFixture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Answers every ray cast with `hit`, recording the casts; safe to call from jobs.
class FixedRaycast : public IRaycast {
public:
    struct Cast {
        Vector3f origin, direction;
        float distance;
        uint32_t mask;
    };
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t mask) const override {
        std::lock_guard<std::mutex> lock(m_Lock);
        casts.push_back({origin, direction, distance, mask});
        return hit;
    }
    bool hit = false;
    mutable std::vector<Cast> casts;

private:
    mutable std::mutex m_Lock;
};

struct FlareVertex {
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

TEST(FlareManager, ImageRectanglesFollowTheTextureLayout) {
    struct Case {
        int32_t layout, image;
        float u0, u1, v0, v1;
    };
    const float h = 0.01f;
    for (const Case& c :
         {Case{0, 0, h, 1 - h, h, 0.5f - h}, Case{0, 3, h, 0.5f - h, 0.75f + h, 1 - h},
          Case{1, 2, 0, 0.5f - h, 0.75f, 1 - h}, Case{1, 4, 0.75f + h, 1 - h, 0.5f + h, 0.625f - h},
          Case{2, 0, h, 1 - h, h, 1 - h}, Case{2, 5, h, 1 - h, 5 + h, 6 - h}, // the rows repeat the whole texture
          Case{3, 0, h, 0.5f - h, h, 0.5f - h}, Case{3, 3, 0.5f + h, 1 - h, 0.5f + h, 1 - h}}) {
        float rect[4];
        FlareManager::GetImageRect(c.layout, c.image, h, h, rect);
        EXPECT_FLOAT_EQ(rect[0], c.u0) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(rect[1], c.u1) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(rect[2], c.v0) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(rect[3], c.v1) << c.layout << " " << c.image;
    }
    EXPECT_FLOAT_EQ(FlareManager::EncodeBrightness(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(FlareManager::EncodeBrightness(0.002f), 12.92f * 0.002f);
    EXPECT_NEAR(FlareManager::EncodeBrightness(0.5f), 0.7353569f, 1e-5f);
    EXPECT_FLOAT_EQ(FlareManager::EncodeBrightness(1.0f), 1.0f);
    EXPECT_NEAR(FlareManager::EncodeBrightness(4.0f), 1.8778618f, 1e-5f);
}

class FlareTest : public FilterTesting::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        AddShader("Hidden/Internal-Flare", 1, false);
        manager = std::make_unique<FlareManager>();
        camera = &MakeCamera();
        GetCameraRegistry().SetCurrentCamera(camera);
        manager->AddCamera(*camera);
        chunks.GetDynamicVBO();
        time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        static double now = 0.0;
        time->SetClockFunction([] { return now; });
        now = 0.0;
        time->Update();
        now = 0.01;
        time->Update();
        now = 0.11;
        time->Update();
        ASSERT_NEAR(time->GetDeltaTime(), 0.1f, 1e-6f);
        textureA = MakeTexture();
        textureB = MakeTexture();
    }
    void TearDown() override {
        SetRaycastInterface(nullptr);
        manager.reset();
        textureA.reset();
        textureB.reset();
        time.reset();
        SetManagerInTable(kTimeManager, nullptr);
        FilterFixture::TearDown();
    }
    static TestSupport::ObjectHandle<Texture2D> MakeTexture() {
        auto texture = TestSupport::MakeObject<Texture2D>(kMemTexture);
        texture->InitTexture(64, 32, kTexFormatRGBA32, 0);
        return texture;
    }
    std::unique_ptr<Flare> MakeFlare(const Texture2D& texture, std::vector<float> positions = {0.0f}) {
        auto flare = std::make_unique<Flare>();
        flare->texture = texture.GetInstanceID();
        for (float position : positions) {
            Flare::Element element;
            element.position = position;
            flare->elements.push_back(element);
        }
        return flare;
    }
    int32_t Add(const Flare* flare, const Vector3f& position, bool directional = false) {
        const int32_t handle = manager->AddFlare();
        manager->UpdateFlare(handle, flare, position, directional, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);
        return handle;
    }
    float Seen(int32_t handle) const { return (*manager->GetVisibilities(*camera))[size_t(handle)]; }
    FilterTesting::ChunkRecorder& Recorder() { return *chunks.recorder; }

    FilterTesting::ChunkDevice chunks;
    std::unique_ptr<FlareManager> manager;
    Camera* camera = nullptr;
    TestSupport::ObjectHandle<TimeManager> time;
    TestSupport::ObjectHandle<Texture2D> textureA, textureB;
};

TEST_F(FlareTest, SlotsAreReusedLowestFirstWithTheirVisibilityReset) {
    auto flare = MakeFlare(*textureA);
    EXPECT_EQ(Add(flare.get(), Vector3f(0, 0, 10)), 0);
    EXPECT_EQ(Add(flare.get(), Vector3f(0, 0, 10)), 1);
    EXPECT_EQ(Add(flare.get(), Vector3f(0, 0, 10)), 2);
    manager->UpdateVisibility();
    manager->DeleteFlare(1);
    manager->DeleteFlare(0);
    EXPECT_EQ(manager->AddFlare(), 0);
    EXPECT_FLOAT_EQ(Seen(0), 0.0f);
    EXPECT_FLOAT_EQ(Seen(2), 0.3f);
    // A camera added later gets one zero per slot, free ones included.
    Camera& other = MakeCamera("Other");
    manager->AddCamera(other);
    ASSERT_NE(manager->GetVisibilities(other), nullptr);
    EXPECT_EQ(manager->GetVisibilities(other)->size(), 3u);
    manager->RemoveCamera(other);
    EXPECT_EQ(manager->GetVisibilities(other), nullptr);
}

TEST_F(FlareTest, VisibilityFadesInAndOutAtTheFadeSpeed) {
    FixedRaycast raycast;
    SetRaycastInterface(&raycast);
    auto flare = MakeFlare(*textureA);
    const int32_t handle = Add(flare.get(), Vector3f(0, 0, 10));
    for (float expected : {0.3f, 0.6f, 0.9f, 1.0f}) {
        manager->UpdateVisibility();
        EXPECT_NEAR(Seen(handle), expected, 1e-5f);
    }
    ASSERT_FALSE(raycast.casts.empty());
    EXPECT_FLOAT_EQ(raycast.casts[0].distance, 10.0f);
    EXPECT_FLOAT_EQ(raycast.casts[0].direction.z, 1.0f);
    EXPECT_EQ(raycast.casts[0].mask, ~6u);
    raycast.hit = true;
    for (float expected : {0.85f, 0.7f}) {
        manager->UpdateVisibility();
        EXPECT_NEAR(Seen(handle), expected, 1e-5f);
    }
}

TEST_F(FlareTest, TargetVisibilityNeedsTheViewportInteriorAndTheFarClipUnlessDirectional) {
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f); // x from -10 to 10 at aspect 2
    camera->SetFar(5.0f);
    struct Case {
        Vector3f position;
        bool directional;
        bool seen;
    };
    for (const Case& c : {Case{Vector3f(0, 0, 4), false, true}, Case{Vector3f(-10, 0, 4), false, false},
                          Case{Vector3f(10, 0, 4), false, false}, Case{Vector3f(0, 0, 6), false, false},
                          Case{Vector3f(0, 0, 1), true, true}}) {
        auto flare = MakeFlare(*textureA);
        const int32_t handle = Add(flare.get(), c.position, c.directional);
        camera->SetFar(c.directional ? 0.5f : 5.0f);
        manager->UpdateVisibility();
        EXPECT_FLOAT_EQ(Seen(handle), c.seen ? 0.3f : 0.0f) << c.position.x << " " << c.position.z;
        manager->DeleteFlare(handle);
    }
}

TEST_F(FlareTest, FlaresDrawOneRunPerTextureChange) {
    auto a = MakeFlare(*textureA, {0.0f, 0.5f});
    auto b = MakeFlare(*textureB);
    Add(a.get(), Vector3f(0, 0, 10));
    Add(a.get(), Vector3f(1, 0, 10));
    manager->RenderFlares();
    ASSERT_EQ(Recorder().chunks.size(), 1u);
    ASSERT_EQ(Recorder().chunks.begin()->second.ranges.size(), 1u);
    EXPECT_EQ(Recorder().chunks.begin()->second.ranges[0].vertexCount, 16u);
    EXPECT_EQ(Recorder().chunks.begin()->second.ranges[0].indexCount, 24u);

    Recorder().chunks.clear();
    Add(b.get(), Vector3f(0, 1, 10));
    Add(a.get(), Vector3f(1, 1, 10));
    // Slots 0 and 1 of A, then B, then A: three runs.
    manager->RenderFlares();
    ASSERT_EQ(Recorder().chunks.size(), 1u);
    const std::vector<DynamicVBOSubMesh>& ranges = Recorder().chunks.begin()->second.ranges;
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[1].firstVertexByte, 16u * 24u);
    EXPECT_EQ(ranges[1].vertexCount, 4u);
    EXPECT_EQ(ranges[2].firstVertexByte, 20u * 24u);
    EXPECT_EQ(ranges[2].firstIndexByte, 30u * 2u);
    EXPECT_EQ(ranges[2].vertexCount, 8u);
}

TEST_F(FlareTest, ElementsLieAlongTheLineThroughTheScreenCentre) {
    auto flare = MakeFlare(*textureA, {0.0f, 1.0f, 2.0f});
    Add(flare.get(), Vector3f(2, 1, 10));
    manager->UpdateVisibility(); // 0.3, then 0.6 when drawn
    manager->RenderFlares();
    ASSERT_EQ(Recorder().chunks.size(), 1u);
    const FilterTesting::ChunkRecorder::Chunk& chunk = Recorder().chunks.begin()->second;
    ASSERT_EQ(chunk.vertexBytes.size(), 12u * sizeof(FlareVertex));
    std::vector<FlareVertex> v(12);
    std::memcpy(v.data(), chunk.vertexBytes.data(), chunk.vertexBytes.size());
    struct Centre {
        float x, y;
    };
    const Centre centres[] = {{2, 1}, {0, 0}, {-2, -1}};
    for (int32_t e = 0; e < 3; ++e) {
        float x = 0, y = 0;
        for (int32_t k = 0; k < 4; ++k) {
            x += v[size_t(e * 4 + k)].x / 4;
            y += v[size_t(e * 4 + k)].y / 4;
            EXPECT_FLOAT_EQ(v[size_t(e * 4 + k)].z, -10.0f);
        }
        EXPECT_NEAR(x, centres[e].x, 1e-4f) << e;
        EXPECT_NEAR(y, centres[e].y, 1e-4f) << e;
    }
    // Size 10 at depth -10: half extent -1 (the quad's corners swap with the sign of z).
    EXPECT_NEAR(v[0].x, 2.0f + 1.0f, 1e-4f);
    // Layout 0, image 0 on a 64 x 32 texture: (U1, 1 - V0) first.
    EXPECT_FLOAT_EQ(v[0].u, 1.0f - 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(v[0].v, 1.0f - 0.5f / 32.0f);
    // Light colour, faded by the encoded brightness 0.6.
    const uint8_t byte = uint8_t(FlareManager::EncodeBrightness(0.6f) * 255.0f + 0.5f);
    EXPECT_EQ(v[0].color, ColorRGBA32(byte, byte, byte, byte));
}

TEST_F(FlareTest, TheFlareLayerGivesItsCameraAVisibilityArray) {
    Camera& other = MakeCamera("Layered");
    auto* layer = static_cast<FlareLayer*>(AddComponentByClassName(other.GetGameObject(), "FlareLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->GetEnabled());
    EXPECT_NE(GetFlareManager().GetVisibilities(other), nullptr);
    layer->SetEnabled(false);
    EXPECT_EQ(GetFlareManager().GetVisibilities(other), nullptr);
    DestroyFlareManager();
}

} // namespace
