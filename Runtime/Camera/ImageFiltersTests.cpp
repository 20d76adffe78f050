#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilterFixture.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

namespace {

using FilterTesting::FilterFixture;
using FilterTesting::FilterOwner;

// One filter call: which owner, from what into what.
struct Call {
    Behaviour* owner;
    Object* source;
    Object* destination;
};
std::vector<Call> gCalls;
std::function<void()> gDuringCall;

void Record(Behaviour& owner, Object* source, Object* destination) {
    gCalls.push_back({&owner, source, destination});
    if (gDuringCall) {
        gDuringCall();
    }
}
void RecordOther(Behaviour& owner, Object* source, Object* destination) {
    Record(owner, source, destination);
}

class ImageFilterTest : public FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        gCalls.clear();
        gDuringCall = nullptr;
        ImageFilters::ResetReportedErrorForTests();
    }
    void TearDown() override {
        gDuringCall = nullptr;
        FilterFixture::TearDown();
    }
    // Owners at component indices 1, 2, 3 of one game object (the transform is 0).
    std::vector<FilterOwner*> MakeOwners(Camera& camera, int32_t count) {
        std::vector<FilterOwner*> owners;
        for (int32_t i = 0; i < count; ++i) {
            void* memory = EngineAllocate(sizeof(FilterOwner), kMemBaseObject, 16, "", __LINE__);
            auto* owner = static_cast<FilterOwner*>(RegisterRuntimeObject(new (memory) FilterOwner()));
            camera.GetGameObject().AddComponentInternal(owner);
            owners.push_back(owner);
        }
        return owners;
    }
};

ImageFilter Final(Behaviour* owner, ImageFilterCallback callback = &Record, bool toLDR = false) {
    return {owner, callback, toLDR, false};
}

TEST_F(ImageFilterTest, FiltersRunInComponentOrderWhateverTheOrderOfAdding) {
    Camera& camera = MakeCamera();                            // components: transform 0, camera 1
    std::vector<FilterOwner*> owners = MakeOwners(camera, 2); // 2 and 3
    ImageFilters filters;
    filters.AddImageFilter(Final(owners[1]));
    filters.AddImageFilter(Final(&camera));
    filters.AddImageFilter(Final(owners[1], &RecordOther)); // same index: after the existing one
    filters.AddImageFilter({owners[0], &Record, false, true});
    ASSERT_EQ(filters.GetFinalFilters().size(), 3u);
    EXPECT_EQ(filters.GetFinalFilters()[0].behaviour, &camera);
    EXPECT_EQ(filters.GetFinalFilters()[1].callback, &Record);
    EXPECT_EQ(filters.GetFinalFilters()[2].callback, &RecordOther);
    EXPECT_EQ(filters.GetOpaqueFilters().size(), 1u);

    GetCameraRegistry().SetCurrentCamera(&camera);
    filters.Prepare(false, false, 1);
    filters.DoRender(nullptr, false, false, false, false);
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0].owner, &camera);
    EXPECT_EQ(gCalls[1].owner, owners[1]);
    EXPECT_EQ(gCalls[2].owner, owners[1]);

    // Removal matches owner and callback in both passes and keeps the order of the rest.
    filters.RemoveImageFilter(Final(owners[1]));
    filters.RemoveImageFilter(Final(owners[0]));
    ASSERT_EQ(filters.GetFinalFilters().size(), 2u);
    EXPECT_EQ(filters.GetFinalFilters()[1].callback, &RecordOther);
    EXPECT_TRUE(filters.GetOpaqueFilters().empty()) << "removal covers both passes";
}

TEST_F(ImageFilterTest, OneFinalFilterReadsTheFirstTemporaryAndWritesTheDestination) {
    Camera& camera = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&camera);
    ImageFilters filters;
    filters.AddImageFilter(Final(&camera));
    filters.Prepare(false, false, 1);
    RenderTexture* first = filters.GetFirstTemp();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "ImageEffects Temp");
    EXPECT_EQ(first->GetDepthFormat(), RenderTexture::kDepth24Stencil);
    EXPECT_EQ(first->GetWidth(), 1000);
    const int32_t made = Pool().GetCreationCount();
    TestSupport::ObjectHandle<RenderTexture> destination = TestSupport::MakeObject<RenderTexture>(kMemTexture);
    filters.DoRender(destination.get(), false, false, false, false);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].source, first);
    EXPECT_EQ(gCalls[0].destination, destination.get());
    EXPECT_EQ(Pool().GetCreationCount(), made) << "no spare";
    EXPECT_EQ(filters.GetFinalTarget(), destination.get());
    EXPECT_EQ(filters.GetFirstTemp(), nullptr) << "the final pass gives the temporaries back";
    EXPECT_EQ(Pool().GetUsedCount(), 0u);
}

TEST_F(ImageFilterTest, ATransformToLDRWritesAFreshLDRTextureAndReleasesTheHDRSourceAtOnce) {
    Camera& camera = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&camera);
    std::vector<FilterOwner*> owners = MakeOwners(camera, 2);
    ImageFilters filters;
    filters.AddImageFilter(Final(&camera));
    filters.AddImageFilter(Final(owners[0], &Record, true));
    filters.AddImageFilter(Final(owners[1]));
    filters.Prepare(false, true, 1);
    RenderTexture* first = filters.GetFirstTemp();
    size_t freeDuringThird = 0;
    gDuringCall = [&] {
        if (gCalls.size() == 3) {
            freeDuringThird = Pool().GetFreeCount();
        }
    };
    const size_t freeBefore = Pool().GetFreeCount();
    TestSupport::ObjectHandle<RenderTexture> destination = TestSupport::MakeObject<RenderTexture>(kMemTexture);
    filters.DoRender(destination.get(), false, false, false, true);
    ASSERT_EQ(gCalls.size(), 3u);
    auto* hdrSpare = static_cast<RenderTexture*>(gCalls[0].destination);
    auto* ldr = static_cast<RenderTexture*>(gCalls[1].destination);
    EXPECT_EQ(gCalls[0].source, first);
    EXPECT_EQ(hdrSpare->GetColorFormat(), device.GetDefaultHDRRenderTextureFormat());
    EXPECT_EQ(gCalls[1].source, hdrSpare);
    EXPECT_NE(ldr, first);
    EXPECT_EQ(ldr->GetColorFormat(), device.GetDefaultRenderTextureFormat());
    EXPECT_EQ(gCalls[2].source, ldr);
    EXPECT_EQ(gCalls[2].destination, destination.get());
    // The first temporary and the HDR source are both back before the third filter runs.
    EXPECT_EQ(freeDuringThird, freeBefore + 2);
    EXPECT_EQ(Pool().GetUsedCount(), 0u);
}

TEST_F(ImageFilterTest, AnEmptyFinalPassWithAnIntermediateCopiesTheFirstTemporary) {
    Camera& camera = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&camera);
    Shader& copy = AddShader("Hidden/BlitCopy");
    ImageFilters filters;
    filters.Prepare(true, false, 1);
    RenderTexture* first = filters.GetFirstTemp();
    ASSERT_NE(first, nullptr);
    TestSupport::ObjectHandle<RenderTexture> destination = TestSupport::MakeObject<RenderTexture>(kMemTexture);
    device.targets.clear();
    filters.DoRender(destination.get(), true, false, false, false);
    EXPECT_EQ(device.immediateShapes, 1);
    ASSERT_FALSE(device.targets.empty());
    EXPECT_EQ(device.targets.front().color[0], destination->GetColorSurface());
    Direv::Material* material = Graphics::GetBlitCopyMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), &copy);
    EXPECT_EQ(material->GetHideFlags(), 61u);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex")), nullptr) << "set back after the copy";
    EXPECT_EQ(filters.GetFinalTarget(), destination.get());
}

TEST_F(ImageFilterTest, WithoutRenderTexturesTheChainsRefuseOnceAndDoNothing) {
    Camera& camera = MakeCamera();
    GetGraphicsCaps().npotRT = 0;
    ImageFilters filters;
    filters.AddImageFilter(Final(&camera));
    filters.Prepare(false, false, 1);
    filters.Prepare(false, false, 1);
    filters.DoRender(nullptr, false, false, false, false);
    EXPECT_EQ(log.Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1u);
    EXPECT_EQ(filters.GetFirstTemp(), nullptr);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ImageFilterTest, ANestedChainLeavesTheOuterChainsDepthSharing) {
    Camera& camera = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&camera);
    std::vector<FilterOwner*> owners = MakeOwners(camera, 1);
    ImageFilters outer;
    outer.AddImageFilter(Final(&camera));
    outer.Prepare(false, false, 1);
    TestSupport::ObjectHandle<RenderTexture> destination = TestSupport::MakeObject<RenderTexture>(kMemTexture);
    destination->SetWidth(1000);
    destination->SetHeight(500);
    RenderSurfaceBase* depthSeen = nullptr;
    ImageFilters inner;
    inner.AddImageFilter(Final(owners[0], &RecordOther));
    gDuringCall = [&] {
        if (gCalls.size() == 1) {
            inner.Prepare(false, false, 1);
            TestSupport::ObjectHandle<RenderTexture> other = TestSupport::MakeObject<RenderTexture>(kMemTexture);
            inner.DoRender(other.get(), false, false, false, false);
            RenderSurfaceBase* color = nullptr;
            ImageFilters::GetRenderSurfaces(destination.get(), color, depthSeen);
        }
    };
    RenderTexture* first = outer.GetFirstTemp();
    outer.DoRender(destination.get(), false, false, false, false);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(depthSeen, first->GetDepthSurface()) << "the outer destination still borrows the first depth";
}

TEST_F(ImageFilterTest, ScriptComponentsReachTheCameraThroughTheBehaviourHooks) {
    Camera& camera = MakeCamera();
    const BehaviourRenderHooks& hooks = GetBehaviourRenderHooks();
    ASSERT_NE(hooks.addImageFilter, nullptr);
    hooks.addImageFilter(camera, Final(&camera));
    EXPECT_TRUE(camera.NeedsIntermediateTexture()) << "a camera with filters needs its own texture";

    // A render of the camera: its image goes through the filter into the back buffer.
    AddShader("Hidden/BlitCopy");
    CullResults results;
    Camera::StandardCull(camera, results);
    Camera::StandardRender(camera, results, GetSharedPassContext(), kRenderSetupTarget);
    ASSERT_EQ(gCalls.size(), 1u);
    auto* source = dynamic_cast<RenderTexture*>(gCalls[0].source);
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->GetName(), "ImageEffects Temp");
    EXPECT_EQ(gCalls[0].destination, nullptr);
    EXPECT_EQ(Pool().GetUsedCount(), 0u);

    hooks.removeImageFilter(camera, Final(&camera));
    EXPECT_FALSE(camera.GetRenderLoop().GetImageFilters().HasFilters());
}

// ---- Blit

using BlitTest = ImageFilterTest;

TEST_F(BlitTest, BothNullDrawsTheCopyPassesOverTheBackBufferLeavingMainTex) {
    Shader& copy = AddShader("Hidden/BlitCopy", 2);
    (void)copy;
    Direv::Material* material = Graphics::GetBlitCopyMaterial();
    ASSERT_NE(material, nullptr);
    TestSupport::ObjectHandle<RenderTexture> marker = TestSupport::MakeObject<RenderTexture>(kMemTexture);
    material->SetTexture(FastPropertyName("_MainTex"), marker.get());
    device.targets.clear();
    Graphics::Blit(nullptr, nullptr);
    EXPECT_EQ(device.immediateShapes, 2);
    ASSERT_EQ(device.targets.size(), 1u);
    EXPECT_EQ(device.targets[0].color[0], device.GetBackBufferColorSurface());
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex")), marker.get());
}

TEST_F(BlitTest, MaterialBlitsDrawEveryPassOrTheValidOneAndRestoreTheMatrices) {
    Shader& shader = AddShader("Three", 3);
    TestSupport::ObjectHandle<Direv::Material> material = TestSupport::MakeObject<Direv::Material>(kMemMaterial);
    material->SetShader(&shader);
    material->SetName("Triple");
    Matrix4x4f projection;
    projection.SetScale({2.0f, 2.0f, 2.0f});
    device.SetProjectionMatrix(projection);
    const Vector2f one(1.0f, 1.0f), zero(0.0f, 0.0f);
    Graphics::BlitMaterial(nullptr, nullptr, material.get(), -1, true, -1, one, zero);
    EXPECT_EQ(device.immediateShapes, 3);
    Graphics::BlitMaterial(nullptr, nullptr, material.get(), 1, true, -1, one, zero);
    EXPECT_EQ(device.immediateShapes, 4);
    for (int32_t pass : {3, -2}) {
        device.immediateShapes = 0;
        Graphics::BlitMaterial(nullptr, nullptr, material.get(), pass, true, -1, one, zero);
        EXPECT_EQ(device.immediateShapes, 0);
        EXPECT_TRUE(log.Has("Invalid pass number (" + std::to_string(pass) +
                            ") for Graphics.Blit. Material=Triple, npasses=3"));
    }
    EXPECT_EQ(device.GetProjectionMatrix().Get(0, 0), 2.0f) << "the matrices are put back";
}

TEST_F(BlitTest, ASourceGoesIntoMainTexWithItsScaleAndIsTakenOutAfterwards) {
    Shader& shader = AddShader("Probe", 1);
    TestSupport::ObjectHandle<Direv::Material> material = TestSupport::MakeObject<Direv::Material>(kMemMaterial);
    material->SetShader(&shader);
    TestSupport::ObjectHandle<RenderTexture> source = TestSupport::MakeObject<RenderTexture>(kMemTexture);
    Texture* seen = nullptr;
    Vector2f seenScale;
    Vector2f seenOffset;
    Graphics::BlitMaterial(source.get(), nullptr, material.get(), 0, true, -1, Vector2f(2.0f, 3.0f),
                           Vector2f(0.5f, 0.25f));
    seen = material->GetTexture(FastPropertyName("_MainTex"));
    material->GetTextureScaleAndOffset(FastPropertyName("_MainTex"), seenScale, seenOffset);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(seenScale, Vector2f(2.0f, 3.0f)) << "the scale stays";
    EXPECT_EQ(seenOffset, Vector2f(0.5f, 0.25f));
    EXPECT_EQ(device.immediateShapes, 1);
}

TEST_F(BlitTest, WithoutTheCopyShaderABlitReportsAndDrawsNothing) {
    Graphics::Blit(nullptr, nullptr);
    Graphics::Blit(nullptr, nullptr);
    EXPECT_EQ(log.Count("Unable to use Blit. Shader is not yet initialized!"), 2u) << "tried again each time";
    EXPECT_EQ(device.immediateShapes, 0);
    AddShader("Hidden/BlitCopy");
    Graphics::Blit(nullptr, nullptr);
    EXPECT_EQ(device.immediateShapes, 1);
}

TEST_F(BlitTest, ANullSourceCopiesTheCurrentCamerasRectangleOfTheFrameBuffer) {
    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.5f, 0.5f));
    GetCameraRegistry().SetCurrentCamera(&camera);
    TestSupport::ObjectHandle<RenderTexture> destination = TestSupport::MakeObject<RenderTexture>(kMemTexture);
    destination->SetWidth(128);
    destination->SetHeight(512);
    Graphics::Blit(nullptr, destination.get());
    ASSERT_EQ(device.grabs.size(), 1u);
    // The camera's 250 x 250 pixels at (250, 250), clipped to the destination's width.
    EXPECT_EQ(device.grabs[0], (RectInt{250, 250, 128, 250}));
    EXPECT_EQ(device.immediateShapes, 0);
}

} // namespace
