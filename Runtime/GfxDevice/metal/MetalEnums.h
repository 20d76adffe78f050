#pragma once

#include "Platform/Metal/Metal.h"

#include <cstdint>

// The engine's state ids as Metal values.
mtl::CompareFunction MetalCompareFunction(int32_t engineFunction); // 0 (disabled) and 8 are always
mtl::StencilOperation MetalStencilOperation(int32_t engineOperation);
mtl::BlendFactor MetalBlendFactor(int32_t engineFactor);
// Operations Metal lacks (logical and advanced, 5 and up) become add.
mtl::BlendOperation MetalBlendOperation(int32_t engineOperation);
mtl::CullMode MetalCullMode(int32_t engineCullMode);
