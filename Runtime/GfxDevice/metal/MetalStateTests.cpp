#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalEnums.h"

#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::MetalDevice;
using TestSupport::MetalTargets;

// A device inside a frame with an open pass on a render texture, its depth surface with or without
// stencil.
class MetalState : public ::testing::Test {
protected:
    void Bind(bool withDepth, bool withStencil) {
        device.StartFrame();
        RenderSurfaceMetal* color = device.MakeSurface(true, 8, 8);
        RenderSurfaceMetal* depth = withDepth ? device.MakeSurface(false, 8, 8, 1, 0, 1, withStencil) : nullptr;
        device->SetRenderTargets(MetalTargets(color, depth));
        MetalEnsureRenderPass();
        device.Calls().Clear();
    }
    void TearDown() override { device.FinishFrame(); }
    void ApplyState() {
        device->ApplyDepthStencilState();
        device->ApplyRasterState();
    }
    mtl::Call Last(const char* name) {
        std::vector<mtl::Call> calls = device.Calls().Named(name);
        return calls.empty() ? mtl::Call{} : calls.back();
    }
    const mtl::DepthStencilState* SentDepthState() {
        return static_cast<const mtl::DepthStencilState*>(Last("setDepthStencilState").Obj(0));
    }

    MetalDevice device;
};

TEST_F(MetalState, EqualDescriptionsAreInternedOnce) {
    GfxBlendState blendA, blendB;
    blendB.srcBlend = 5;
    GfxRasterState rasterA, rasterB;
    rasterB.depthBias = 3;
    GfxDepthState depthA;
    GfxStencilState stencilA;
    EXPECT_EQ(device->CreateBlendState(blendA), device->CreateBlendState(GfxBlendState(blendA)));
    EXPECT_NE(device->CreateBlendState(blendA), device->CreateBlendState(blendB));
    EXPECT_EQ(device->CreateRasterState(rasterA), device->CreateRasterState(GfxRasterState(rasterA)));
    EXPECT_NE(device->CreateRasterState(rasterA), device->CreateRasterState(rasterB));
    EXPECT_EQ(device->CreateDepthState(depthA), device->CreateDepthState(GfxDepthState(depthA)));
    EXPECT_EQ(device->CreateStencilState(stencilA), device->CreateStencilState(GfxStencilState(stencilA)));
    EXPECT_EQ(device->CreateRasterState(rasterB)->sourceState.depthBias, 3);
}

TEST_F(MetalState, DepthStencilStatesAreCachedByKeyAndLabelledInOrder) {
    Bind(true, false);
    GfxDepthState write;
    GfxDepthState noWrite;
    noWrite.depthWrite = 0;
    device->SetDepthState(device->CreateDepthState(write));
    ApplyState();
    const mtl::DepthStencilState* first = SentDepthState();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLabel(), "DepthState_#0");
    EXPECT_TRUE(first->DepthWriteEnabled());
    EXPECT_EQ(first->DepthCompareFunction(), mtl::kCompareFunctionLessEqual);

    device->SetDepthState(device->CreateDepthState(noWrite));
    ApplyState();
    EXPECT_EQ(SentDepthState()->GetLabel(), "DepthState_#1");
    device->SetDepthState(device->CreateDepthState(write));
    ApplyState();
    EXPECT_EQ(SentDepthState(), first);
    EXPECT_EQ(device->GetDepthStencilStateCount(), 2u);
    // Nothing is sent again until something changes.
    device.Calls().Clear();
    ApplyState();
    EXPECT_EQ(device.Calls().Count("setDepthStencilState"), 0u);
}

TEST_F(MetalState, StencilOnATargetWithoutStencilGivesAStateWithoutStencilDescriptors) {
    Bind(true, false);
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.stencilFuncFront = 3;
    device->SetStencilState(device->CreateStencilState(stencil), 7);
    EXPECT_EQ(device->MakeDepthStencilKey().hasStencil, 0);
    EXPECT_EQ(device->MakeDepthStencilKey().hasDepth, 1);
    ApplyState();
    ASSERT_NE(SentDepthState(), nullptr);
    EXPECT_FALSE(SentDepthState()->Front().present);
    EXPECT_FALSE(SentDepthState()->Back().present);
    EXPECT_EQ(Last("setStencilReferenceValue").Int(0), 7);
}

TEST_F(MetalState, StencilFacesMapTheirOperationsAndADisabledFaceHasNone) {
    Bind(true, true);
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.readMask = 0x0F;
    stencil.writeMask = 0xF0;
    stencil.stencilFuncFront = 6;    // not equal
    stencil.stencilPassOpFront = 2;  // replace
    stencil.stencilFailOpFront = 5;  // invert
    stencil.stencilZFailOpFront = 7; // decrement-wrap
    stencil.stencilFuncBack = 0;     // this face has no stencil test
    device->SetStencilState(device->CreateStencilState(stencil), 1);
    ApplyState();
    const mtl::DepthStencilState* state = SentDepthState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->Front().present);
    EXPECT_EQ(state->Front().compare, mtl::kCompareFunctionNotEqual);
    EXPECT_EQ(state->Front().depthStencilPass, mtl::kStencilOperationReplace);
    EXPECT_EQ(state->Front().stencilFailure, mtl::kStencilOperationInvert);
    EXPECT_EQ(state->Front().depthFailure, mtl::kStencilOperationDecrementWrap);
    EXPECT_EQ(state->Front().readMask, 0x0Fu);
    EXPECT_EQ(state->Front().writeMask, 0xF0u);
    EXPECT_FALSE(state->Back().present);
}

TEST_F(MetalState, BelowSystemEightOneAFlippedProjectionSwapsTheStencilFaces) {
    Bind(true, true);
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.stencilFuncFront = 2;
    stencil.stencilFuncBack = 0;
    device->SetStencilState(device->CreateStencilState(stencil), 0);
    ApplyState();
    EXPECT_TRUE(SentDepthState()->Front().present);
    systemAtLeast81 = false;
    device->SetProjectionFlipY(true);
    ApplyState();
    EXPECT_FALSE(SentDepthState()->Front().present);
    ASSERT_TRUE(SentDepthState()->Back().present);
    EXPECT_EQ(SentDepthState()->Back().compare, mtl::kCompareFunctionLess);
}

TEST_F(MetalState, DisabledDepthCompareIsAlwaysAndWritesNeedADepthTarget) {
    Bind(true, false);
    GfxDepthState off;
    off.depthFunc = 0;
    off.depthWrite = 1;
    device->SetDepthState(device->CreateDepthState(off));
    ApplyState();
    EXPECT_EQ(SentDepthState()->DepthCompareFunction(), mtl::kCompareFunctionAlways);
    EXPECT_TRUE(SentDepthState()->DepthWriteEnabled());

    // Without a depth target the state has no writes and is not sent; the reference still is.
    device.FinishFrame();
    Bind(false, false);
    device->SetStencilState(nullptr, 4);
    ApplyState();
    EXPECT_EQ(device.Calls().Count("setDepthStencilState"), 0u);
    EXPECT_EQ(Last("setStencilReferenceValue").Int(0), 4);
    const DepthStencilKeyMetal key = device->MakeDepthStencilKey();
    EXPECT_EQ(key.hasDepth, 0);
    EXPECT_FALSE(device->MetalGetDepthStencilState(key)->DepthWriteEnabled());
}

TEST_F(MetalState, TheRasterStateSendsCullWindingBiasAndFillMode) {
    Bind(true, false);
    GfxRasterState raster;
    raster.cullMode = 2;
    raster.depthBias = 2;
    raster.slopeScaledDepthBias = 1.5f;
    device->SetGlobalDepthBias(0.25f, 0.5f);
    device->SetRasterState(device->CreateRasterState(raster));
    ApplyState();
    EXPECT_EQ(Last("setCullMode").Int(0), mtl::kCullModeBack);
    EXPECT_EQ(Last("setFrontFacingWinding").Int(0), mtl::kWindingClockwise);
    EXPECT_EQ(Last("setDepthBias").Real(0), 2.25);
    EXPECT_EQ(Last("setDepthBias").Real(1), 2.0);
    EXPECT_EQ(Last("setDepthBias").Real(2), 0.0);
    EXPECT_EQ(Last("setTriangleFillMode").Int(0), mtl::kTriangleFillModeFill);

    device->SetWireframe(true);
    device->SetProjectionFlipY(true);
    ApplyState();
    EXPECT_EQ(Last("setTriangleFillMode").Int(0), mtl::kTriangleFillModeLines);
    EXPECT_EQ(Last("setFrontFacingWinding").Int(0), mtl::kWindingCounterClockwise);
    // A mirrored world turns the winding back.
    device->SetWorldNegativeScale(true);
    ApplyState();
    EXPECT_EQ(Last("setFrontFacingWinding").Int(0), mtl::kWindingClockwise);
}

TEST_F(MetalState, AForcedCullModeHoldsForEveryDescriptionUntilReset) {
    Bind(true, false);
    GfxRasterState back, none;
    none.cullMode = 0;
    device->SetForceCullMode(1);
    for (const GfxRasterState& raster : {back, none}) {
        device->SetRasterState(device->CreateRasterState(raster));
        ApplyState();
        EXPECT_EQ(Last("setCullMode").Int(0), mtl::kCullModeFront);
    }
    device->SetForceCullMode(-1);
    ApplyState();
    EXPECT_EQ(Last("setCullMode").Int(0), mtl::kCullModeNone);
    // Without a raster description nothing is sent.
    device->SetRasterState(nullptr);
    device.Calls().Clear();
    ApplyState();
    EXPECT_EQ(device.Calls().Count("setCullMode"), 0u);
}

TEST_F(MetalState, ANewPassGetsTheStateAgain) {
    Bind(true, false);
    GfxRasterState raster;
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    ApplyState();
    EXPECT_FALSE(device->IsRasterDirty());
    EXPECT_FALSE(device->IsDepthStencilDirty());
    MetalEndRenderPass();
    MetalEnsureRenderPass();
    EXPECT_TRUE(device->IsRasterDirty());
    EXPECT_TRUE(device->IsDepthStencilDirty());
    device->ForgetCachedState();
    EXPECT_EQ(device->GetStencilReference(), -1);
    EXPECT_TRUE(device->AreTexturesDirty());
}

TEST(MetalEnums, EngineIdsMapToMetalValues) {
    EXPECT_EQ(MetalCompareFunction(0), mtl::kCompareFunctionAlways);
    EXPECT_EQ(MetalCompareFunction(1), mtl::kCompareFunctionNever);
    EXPECT_EQ(MetalCompareFunction(4), mtl::kCompareFunctionLessEqual);
    EXPECT_EQ(MetalCompareFunction(7), mtl::kCompareFunctionGreaterEqual);
    EXPECT_EQ(MetalCompareFunction(8), mtl::kCompareFunctionAlways);
    EXPECT_EQ(MetalStencilOperation(3), mtl::kStencilOperationIncrementClamp);
    EXPECT_EQ(MetalStencilOperation(6), mtl::kStencilOperationIncrementWrap);
    EXPECT_EQ(MetalBlendFactor(2), mtl::kBlendFactorDestinationColor);
    EXPECT_EQ(MetalBlendFactor(6), mtl::kBlendFactorOneMinusSourceColor);
    EXPECT_EQ(MetalBlendFactor(9), mtl::kBlendFactorSourceAlphaSaturated);
    EXPECT_EQ(MetalBlendFactor(10), mtl::kBlendFactorOneMinusSourceAlpha);
    EXPECT_EQ(MetalBlendOperation(2), mtl::kBlendOperationReverseSubtract);
    EXPECT_EQ(MetalBlendOperation(4), mtl::kBlendOperationMax);
    for (int32_t advanced = 5; advanced <= 35; ++advanced) {
        EXPECT_EQ(MetalBlendOperation(advanced), mtl::kBlendOperationAdd) << advanced;
    }
    EXPECT_EQ(MetalCullMode(1), mtl::kCullModeFront);
}

} // namespace
