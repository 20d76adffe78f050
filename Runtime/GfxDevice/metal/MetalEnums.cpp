#include "Runtime/GfxDevice/metal/MetalEnums.h"

mtl::CompareFunction MetalCompareFunction(int32_t engineFunction) {
    static const mtl::CompareFunction kTable[] = {
        mtl::kCompareFunctionAlways,   mtl::kCompareFunctionNever,        mtl::kCompareFunctionLess,
        mtl::kCompareFunctionEqual,    mtl::kCompareFunctionLessEqual,    mtl::kCompareFunctionGreater,
        mtl::kCompareFunctionNotEqual, mtl::kCompareFunctionGreaterEqual, mtl::kCompareFunctionAlways,
    };
    return engineFunction >= 0 && engineFunction <= 8 ? kTable[engineFunction] : mtl::kCompareFunctionAlways;
}

mtl::StencilOperation MetalStencilOperation(int32_t engineOperation) {
    static const mtl::StencilOperation kTable[] = {
        mtl::kStencilOperationKeep,           mtl::kStencilOperationZero,           mtl::kStencilOperationReplace,
        mtl::kStencilOperationIncrementClamp, mtl::kStencilOperationDecrementClamp, mtl::kStencilOperationInvert,
        mtl::kStencilOperationIncrementWrap,  mtl::kStencilOperationDecrementWrap,
    };
    return engineOperation >= 0 && engineOperation <= 7 ? kTable[engineOperation] : mtl::kStencilOperationKeep;
}

mtl::BlendFactor MetalBlendFactor(int32_t engineFactor) {
    static const mtl::BlendFactor kTable[] = {
        mtl::kBlendFactorZero,
        mtl::kBlendFactorOne,
        mtl::kBlendFactorDestinationColor,
        mtl::kBlendFactorSourceColor,
        mtl::kBlendFactorOneMinusDestinationColor,
        mtl::kBlendFactorSourceAlpha,
        mtl::kBlendFactorOneMinusSourceColor,
        mtl::kBlendFactorDestinationAlpha,
        mtl::kBlendFactorOneMinusDestinationAlpha,
        mtl::kBlendFactorSourceAlphaSaturated,
        mtl::kBlendFactorOneMinusSourceAlpha,
    };
    return engineFactor >= 0 && engineFactor <= 10 ? kTable[engineFactor] : mtl::kBlendFactorZero;
}

mtl::BlendOperation MetalBlendOperation(int32_t engineOperation) {
    static const mtl::BlendOperation kTable[] = {
        mtl::kBlendOperationAdd, mtl::kBlendOperationSubtract, mtl::kBlendOperationReverseSubtract,
        mtl::kBlendOperationMin, mtl::kBlendOperationMax,
    };
    return engineOperation >= 0 && engineOperation <= 4 ? kTable[engineOperation] : mtl::kBlendOperationAdd;
}

mtl::CullMode MetalCullMode(int32_t engineCullMode) {
    switch (engineCullMode) {
        case 1:
            return mtl::kCullModeFront;
        case 2:
            return mtl::kCullModeBack;
        default:
            return mtl::kCullModeNone;
    }
}
