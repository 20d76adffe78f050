#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilterFixture.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

namespace {

using FilterTesting::FilterFixture;

// A buffer owned by the test (one reference), released at the end.
struct BufferHandle {
    RenderingCommandBuffer* buffer = NewShared<RenderingCommandBuffer>(kMemRenderer);
    explicit BufferHandle(const char* name) { buffer->SetName(name); }
    ~BufferHandle() { ThreadSharedObject::Release(buffer); }
    RenderingCommandBuffer* operator->() const { return buffer; }
};

TextureRef Temporary(const char* name) {
    return {0, 0, FastPropertyName(name).index};
}

TextureRef Builtin(int32_t type) {
    return {0, type, -1};
}

class CommandBufferTest : public FilterFixture {
protected:
    void TearDown() override {
        GetSharedPassContext().insideCommandBuffer = false;
        FilterFixture::TearDown();
    }
    void Clear(RenderingCommandBuffer* buffer, float red) {
        buffer->AddClearTarget(Vector4f(red, 0.0f, 0.0f, 1.0f), kGfxClearColor, 1.0f, 0);
    }
    std::vector<float> ClearedReds() const {
        std::vector<float> reds;
        for (const auto& clear : device.clears) {
            reds.push_back(clear.color[0]);
        }
        return reds;
    }
};

TEST_F(CommandBufferTest, AnUnknownOrCutShortRecordEndsTheBufferOnceReported) {
    BufferHandle unknown("Probe");
    unknown->AddRaw(99, nullptr, 0);
    Clear(unknown.buffer, 0.5f);
    unknown->Execute(GetSharedPassContext());
    unknown->Execute(GetSharedPassContext());
    EXPECT_EQ(log.Count("Unknown RenderingCommandBuffer command: 99 (previous command: 16) in Probe"), 1u);
    EXPECT_TRUE(device.clears.empty());

    // A clear whose payload stops after two words, after a good clear.
    BufferHandle cut("Cut");
    Clear(cut.buffer, 0.25f);
    const int32_t words[2] = {0, 0};
    cut->AddRaw(kRenderCommandClearTarget, words, 2);
    cut->Execute(GetSharedPassContext());
    EXPECT_EQ(ClearedReds(), (std::vector<float>{0.25f}));
    EXPECT_TRUE(log.Has("Unknown RenderingCommandBuffer command: 7 (previous command: 7) in Cut"));
}

TEST_F(CommandBufferTest, AMissingTemporaryTargetIsReportedAndTheTargetStays) {
    BufferHandle buffer("Probe");
    buffer->AddSetRenderTarget(Temporary("_NeverAcquired"), 0, -1);
    Clear(buffer.buffer, 1.0f);
    device.targets.clear();
    buffer->Execute(GetSharedPassContext());
    EXPECT_TRUE(log.Has(
        "CommandBuffer: temporary render texture _NeverAcquired not found while executing Probe (SetRenderTarget)"));
    EXPECT_TRUE(device.targets.empty()) << "nothing bound, nothing re-bound";
    EXPECT_EQ(device.clears.size(), 1u) << "the next record still runs";
}

TEST_F(CommandBufferTest, EventListsRunInOrderOnceForEachOccurrence) {
    Camera& camera = MakeCamera();
    CommandBufferLists& lists = camera.GetCommandBuffers();
    BufferHandle first("First");
    BufferHandle second("Second");
    Clear(first.buffer, 0.25f);
    Clear(second.buffer, 0.75f);
    lists.Add(10, first.buffer);
    lists.Add(10, second.buffer);
    lists.Add(10, first.buffer);
    lists.Add(11, second.buffer);
    EXPECT_EQ(lists.Count(), 4u);
    EXPECT_EQ(first->GetRefCount(), 3);
    Camera::ExecuteCommandBuffers(camera, 10);
    EXPECT_EQ(ClearedReds(), (std::vector<float>{0.25f, 0.75f, 0.25f}));

    lists.Remove(10, first.buffer);
    EXPECT_EQ(first->GetRefCount(), 1);
    ASSERT_EQ(lists.Get(10).size(), 1u);
    EXPECT_EQ(lists.Get(10)[0], second.buffer);
    lists.RemoveAll();
    EXPECT_EQ(lists.Count(), 0u);
    EXPECT_EQ(second->GetRefCount(), 1);

    lists.Add(10, nullptr);
    EXPECT_TRUE(log.Has("A null command buffer was passed to Camera.AddCommandBuffer"));
    EXPECT_EQ(lists.Count(), 0u);
}

TEST_F(CommandBufferTest, ABlitIntoTheCurrentTargetOfACameraWithoutTextureDrawsTheBackBuffer) {
    AddShader("Hidden/BlitCopy");
    Camera& camera = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&camera);
    camera.SetCurrentTargetTexture(nullptr);
    TestSupport::ObjectHandle<RenderTexture> source = TestSupport::MakeObject<RenderTexture>(kMemTexture);
    BufferHandle buffer("Probe");
    buffer->AddBlit({source->GetInstanceID(), 0, -1}, Builtin(2), 0, -1);
    device.targets.clear();
    buffer->Execute(GetSharedPassContext());
    EXPECT_EQ(device.immediateShapes, 1);
    ASSERT_FALSE(device.targets.empty());
    EXPECT_EQ(device.targets.front().color[0], device.GetBackBufferColorSurface());

    // An empty slot of the render loop is reported by type.
    BufferHandle missing("Missing");
    missing->AddBlit({source->GetInstanceID(), 0, -1}, Builtin(10), 0, -1);
    missing->Execute(GetSharedPassContext());
    EXPECT_TRUE(log.Has("CommandBuffer: built-in render texture type 10 not found while executing Missing (Blit "
                        "destination)"));
    EXPECT_EQ(device.immediateShapes, 1);
}

TEST_F(CommandBufferTest, TemporariesOfOneNameStayUntilEachIsReleasedFirstFoundFirst) {
    Camera& camera = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&camera);
    const int32_t name = FastPropertyName("_Scratch").index;
    BufferHandle buffer("Probe");
    buffer->AddAcquireTemporaryTexture(name, 64, 64, 0, 0, 1, 0, 1);
    buffer->AddAcquireTemporaryTexture(name, 32, 32, 0, 24, 0, 0, 1);
    buffer->AddReleaseTemporaryTexture(name);
    buffer->Execute(GetSharedPassContext());
    ASSERT_EQ(buffer->GetTemporaryTextures().size(), 1u);
    RenderTexture* kept = buffer->GetTemporaryTextures()[0].texture;
    EXPECT_EQ(kept->GetWidth(), 32);
    EXPECT_EQ(kept->GetDepthFormat(), RenderTexture::kDepth24Stencil);
    EXPECT_EQ(Pool().GetFreeCount(), 1u);
    EXPECT_EQ(Pool().GetUsedCount(), 1u);
    // The acquired texture is the global texture of its name.
    EXPECT_GE(GetSharedPassContext().properties.FindTexture(FastPropertyName(name)), 0);
    buffer->ReleaseTemporaries();
    EXPECT_EQ(Pool().GetUsedCount(), 0u);
}

TEST_F(CommandBufferTest, ATemporaryTargetIsBoundAndTheTargetsPutBackAfterTheBuffer) {
    Camera& camera = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&camera);
    const int32_t name = FastPropertyName("_Target").index;
    BufferHandle buffer("Probe");
    buffer->AddAcquireTemporaryTexture(name, 64, 64, 0, 0, 1, 0, 1);
    buffer->AddSetRenderTarget({0, 0, name}, 0, -1);
    device.targets.clear();
    buffer->Execute(GetSharedPassContext());
    ASSERT_EQ(device.targets.size(), 2u);
    EXPECT_EQ(device.targets[0].color[0], buffer->GetTemporaryTextures()[0].texture->GetColorSurface());
    EXPECT_EQ(device.targets[1].color[0], device.GetBackBufferColorSurface());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    buffer->ReleaseTemporaries();
}

TEST_F(CommandBufferTest, TheCamerasRenderGivesItsBuffersTemporariesBack) {
    Camera& camera = MakeCamera();
    BufferHandle buffer("Probe");
    buffer->AddAcquireTemporaryTexture(FastPropertyName("_Late").index, 16, 16, 0, 0, 0, 0, 1);
    camera.GetCommandBuffers().Add(20, buffer.buffer);
    CullResults results;
    Camera::StandardCull(camera, results);
    Camera::StandardRender(camera, results, GetSharedPassContext(), kRenderSetupTarget);
    EXPECT_EQ(Pool().GetCreationCount(), 1);
    EXPECT_TRUE(buffer->GetTemporaryTextures().empty());
    EXPECT_EQ(Pool().GetUsedCount(), 0u);
    EXPECT_EQ(Pool().GetFreeCount(), 1u);
}

TEST_F(CommandBufferTest, GlobalValuesGoIntoThePassContextAndTheMatricesComeBack) {
    ShaderPassContext context;
    Matrix4x4f world;
    world.SetScale({3.0f, 3.0f, 3.0f});
    device.SetWorldMatrix(world);
    Matrix4x4f matrix;
    matrix.SetScale({2.0f, 2.0f, 2.0f});
    BufferHandle buffer("Probe");
    buffer->AddSetGlobalFloat(FastPropertyName("_F").index, 0.5f);
    buffer->AddSetGlobalVector(FastPropertyName("_V").index, Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    buffer->AddSetGlobalMatrix(FastPropertyName("_M").index, matrix);
    buffer->AddDrawProcedural(matrix, 0, -1, 0, 3, 1, nullptr); // no material: skipped
    static int32_t pluginEvent = 0;
    buffer->AddPluginEvent([](int32_t id) { pluginEvent = id; }, 42);
    buffer->Execute(context);
    const ShaderPropertySheet& sheet = context.properties;
    ASSERT_GE(sheet.FindFloat(FastPropertyName("_F")), 0);
    EXPECT_EQ(*sheet.GetValueAt(sheet.FindFloat(FastPropertyName("_F"))), 0.5f);
    ASSERT_GE(sheet.FindVector(FastPropertyName("_V")), 0);
    EXPECT_EQ(sheet.GetValueAt(sheet.FindVector(FastPropertyName("_V")))[3], 4.0f);
    ASSERT_GE(sheet.FindMatrix(FastPropertyName("_M")), 0);
    EXPECT_EQ(sheet.GetValueAt(sheet.FindMatrix(FastPropertyName("_M")))[0], 2.0f);
    EXPECT_EQ(pluginEvent, 42);
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 0), 3.0f);
    EXPECT_FALSE(context.insideCommandBuffer);
}

TEST_F(CommandBufferTest, AMeshDrawGoesThroughThePassesWithItsPropertyBlock) {
    Shader& shader = AddShader("Two", 2);
    TestSupport::ObjectHandle<Direv::Material> material = TestSupport::MakeObject<Direv::Material>(kMemMaterial);
    material->SetShader(&shader);
    TestSupport::ObjectHandle<Mesh> mesh = TestSupport::MakeObject<Mesh>(kMemGeometry);
    static std::vector<int32_t> drawn;
    drawn.clear();
    CameraRenderHooks saved = GetCameraRenderHooks();
    CameraRenderHooks hooks = saved;
    hooks.drawMesh = [](const ChannelAssigns&, Mesh&, int32_t subMesh) { drawn.push_back(subMesh); };
    SetCameraRenderHooks(hooks);
    ShaderPropertySheet block(kMemTempAlloc);
    block.SetFloat(FastPropertyName("_Tint"), 0, 0.5f);
    Matrix4x4f matrix;
    BufferHandle buffer("Probe");
    buffer->AddDrawMesh(matrix, mesh->GetInstanceID(), material->GetInstanceID(), 1, -1, &block);
    buffer->AddDrawMesh(matrix, mesh->GetInstanceID(), material->GetInstanceID(), 0, 2, nullptr);
    buffer->AddDrawMesh(matrix, mesh->GetInstanceID(), material->GetInstanceID(), 0, 0, nullptr);
    buffer->Execute(GetSharedPassContext());
    SetCameraRenderHooks(saved);
    EXPECT_EQ(drawn, (std::vector<int32_t>{1, 1, 0})) << "both passes, then the valid one";
    EXPECT_TRUE(log.Has("RenderingCommandBuffer: invalid pass index 2 in DrawMesh"));
}

TEST_F(CommandBufferTest, ACopyHasTheStreamTemporariesAndNameWithOneReference) {
    BufferHandle buffer("Original");
    Clear(buffer.buffer, 0.5f);
    buffer->AddRef();
    RenderingCommandBuffer* copy = buffer->Copy();
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_STREQ(copy->GetName().c_str(), "Original");
    ASSERT_EQ(copy->GetCommands().size(), buffer->GetCommands().size());
    copy->Execute(GetSharedPassContext());
    EXPECT_EQ(ClearedReds(), (std::vector<float>{0.5f}));
    ThreadSharedObject::Release(copy);
    ThreadSharedObject::Release(buffer.buffer);
}

} // namespace
