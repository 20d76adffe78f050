#include "Runtime/Graphics/Renderers/IntermediateRenderer.h"

#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

namespace {

using RendererTesting::RendererFixture;

class IntermediateRendererTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        canvasUsers.MakeEmptyHead();
    }
    void TearDown() override {
        GetIntermediateRendererList().ClearFrom(0);
        NotifyIntermediateUsers(canvasUsers, kIntermediateAssetDeleted);
        RendererFixture::TearDown();
    }
    CanvasBatchIntermediateRenderer& MakeBatch(int32_t layer = 3, const Matrix4x4f* matrix = nullptr,
                                               uint16_t sequence = 1) {
        Matrix4x4f identity;
        identity.SetIdentity();
        CanvasBatchIntermediateRenderer* batch = CanvasBatchIntermediateRenderer::Create(
            canvasUsers, nullptr, nullptr, 20, nullptr, matrix != nullptr ? *matrix : identity, sequence,
            AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), 77, layer, nullptr);
        EXPECT_NE(batch, nullptr);
        return *batch;
    }
    static size_t CountUsers(ListElement& users) {
        size_t count = 0;
        for (ListElement* e = users.GetNext(); e != &users; e = e->GetNext()) {
            ++count;
        }
        return count;
    }

    ListElement canvasUsers;
};

void SetValue(ShaderPropertySheet& sheet, float value) {
    sheet.SetFloat(FastPropertyName("_Value"), 0, value);
    sheet.UpdateHash();
}

TEST_F(IntermediateRendererTest, CanvasBatchDrawsItsSubBatchesInOrderWithTheirOwnSheets) {
    CanvasBatchIntermediateRenderer& batch = MakeBatch();
    DrawBuffersRange range;
    ShaderPropertySheet first(kMemTempAlloc);
    ShaderPropertySheet third(kMemTempAlloc);
    SetValue(first, 1.0f);
    SetValue(third, 3.0f);
    range.indexCount = 6;
    batch.AddSubBatch(range, &first);
    range.indexCount = 9;
    batch.AddSubBatch(range, nullptr);
    range.indexCount = 12;
    batch.AddSubBatch(range, &third);
    SetValue(first, 5.0f); // the batch keeps what it was given

    device.order.clear();
    batch.DrawSubset(4, ChannelAssigns());
    EXPECT_EQ(device.order,
              (std::vector<std::string>{"sheet 1.000000", "draw 6", "draw 9", "sheet 3.000000", "draw 12"}));
}

TEST_F(IntermediateRendererTest, BatchReportsItsOneMaterialLayerAndState) {
    CanvasBatchIntermediateRenderer& batch = MakeBatch(3, nullptr, 42);
    EXPECT_EQ(batch.GetRendererType(), 10);
    EXPECT_EQ(batch.GetMaterialCount(), 1);
    EXPECT_EQ(batch.GetMaterialID(5), 77);
    EXPECT_EQ(batch.GetLayer(), 3);
    EXPECT_EQ(batch.GetLayerMask(), 8u);
    EXPECT_EQ(batch.GetDrawSequenceIndex(), 42);
    EXPECT_TRUE(batch.IsVisible());
    EXPECT_FALSE(batch.IsTransformDirty());
    EXPECT_FALSE(batch.IsBoundsDirty());
    EXPECT_EQ(batch.GetCastShadows(), 0);
    EXPECT_FALSE(batch.GetReceiveShadows());
    for (int32_t layer : {-1, 40}) {
        CanvasBatchIntermediateRenderer& outside = MakeBatch(layer);
        EXPECT_EQ(outside.GetLayer(), 0) << layer;
        EXPECT_EQ(outside.GetLayerMask(), 1u) << layer;
    }

    const IntermediateRenderers& list = GetIntermediateRendererList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.GetNodes()[0].renderer, static_cast<BaseRenderer*>(&batch));
    EXPECT_EQ(list.GetNodes()[0].layer, 3);
    EXPECT_EQ(list.GetNodes()[0].occlusionIndex, -1);
    EXPECT_EQ(CountUsers(canvasUsers), 3u);
}

TEST_F(IntermediateRendererTest, MatrixSetsWorldBoundsAndTransformType) {
    struct Case {
        Vector3f scale;
        int32_t type;
        Vector3f worldCenter, worldExtent;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0, {1, 5, 0}, {1, 1, 1}},
        {{2, 2, 2}, 1, {2, 5, 0}, {2, 2, 2}},
        {{1, 1, 1.000005f}, 0, {1, 5, 0}, {1, 1, 1.000005f}},
        {{1, 3, 1}, 2, {1, 5, 0}, {1, 3, 1}},
    };
    for (const Case& c : cases) {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        matrix.Get(0, 0) = c.scale.x;
        matrix.Get(1, 1) = c.scale.y;
        matrix.Get(2, 2) = c.scale.z;
        matrix.Get(1, 3) = 5;
        CanvasBatchIntermediateRenderer& batch = MakeBatch(0, &matrix);
        EXPECT_EQ(batch.GetTransformType(), c.type) << c.scale.y;
        const AABB& world = batch.GetWorldBounds();
        EXPECT_EQ(world.m_Center, c.worldCenter) << c.scale.y;
        EXPECT_EQ(world.m_Extent, c.worldExtent) << c.scale.y;
        EXPECT_EQ(GetIntermediateRendererList().GetBounds().back().m_Center, c.worldCenter);
    }
}

TEST_F(IntermediateRendererTest, ClearingDeletesEveryRendererOnce) {
    MakeBatch();
    MakeBatch().AddSubBatch(DrawBuffersRange(), nullptr);
    IntermediateRenderers& list = GetIntermediateRendererList();
    list.ClearFrom(0);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.GetBounds().size(), 0u);
    EXPECT_EQ(CountUsers(canvasUsers), 0u) << "deleted batches leave the canvas's list";
    list.ClearFrom(0);
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(IntermediateRendererTest, BatchOfADestroyedCanvasDrawsNothingAndIsStillDeleted) {
    CanvasBatchIntermediateRenderer& batch = MakeBatch();
    ShaderPropertySheet sheet(kMemTempAlloc);
    SetValue(sheet, 2.0f);
    batch.AddSubBatch(DrawBuffersRange(), &sheet);
    NotifyIntermediateUsers(canvasUsers, kIntermediateAssetBoundsChanged);
    EXPECT_EQ(batch.GetSubBatches().size(), 1u) << "bounds changes leave a canvas batch as it is";

    NotifyIntermediateUsers(canvasUsers, kIntermediateAssetDeleted);
    EXPECT_EQ(CountUsers(canvasUsers), 0u);
    EXPECT_FALSE(batch.GetAssetLink().IsInList());
    EXPECT_TRUE(batch.GetSubBatches().empty());
    device.order.clear();
    batch.DrawSubset(0, ChannelAssigns());
    EXPECT_TRUE(device.order.empty());
    GetIntermediateRendererList().ClearFrom(0);
    EXPECT_EQ(GetIntermediateRendererList().size(), 0u);
}

TEST_F(IntermediateRendererTest, ADeletedMeshEmptiesTheBatchesThatDrawIt) {
    Mesh* mesh = MakeMesh(1);
    CanvasBatchIntermediateRenderer& batch = MakeBatch();
    batch.AddSubBatch(DrawBuffersRange(), nullptr);
    batch.GetAssetLink().RemoveFromList();
    mesh->AddIntermediateUser(batch.GetAssetLink());
    Forget(mesh);
    DestroySingleObject(mesh);
    EXPECT_TRUE(batch.GetSubBatches().empty());
    EXPECT_FALSE(batch.GetAssetLink().IsInList());
}

} // namespace
