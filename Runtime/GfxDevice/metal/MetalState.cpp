// The Metal device's fixed-function state: interned descriptions, the depth-stencil state cache, and
// the raster state as the encoder receives it.
#include "Platform/Metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalEnums.h"

#include <cstdio>

namespace {

// Stores a value the raster state depends on; a change makes the raster state go out again.
template <class T>
void ChangeRasterValue(T& field, T value, bool& rasterDirty) {
    if (value != field) {
        field = value;
        rasterDirty = true;
    }
}

} // namespace

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state) {
    return m_BlendStates.Intern(state);
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state) {
    return m_DepthStates.Intern(state);
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state) {
    return m_StencilStates.Intern(state);
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state) {
    return m_RasterStates.Intern(state);
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state) {
    if (state != m_Raster) {
        m_Raster = state;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state) {
    if (state != m_Depth) {
        m_Depth = state;
        m_DepthStencilDirty = true;
    }
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t stencilRef) {
    if (state != m_Stencil || stencilRef != m_StencilRef) {
        m_Stencil = state;
        m_StencilRef = stencilRef;
        m_DepthStencilDirty = true;
    }
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable) {
    ChangeRasterValue(m_UserBackfaceMode, enable, m_RasterDirty);
}

void GfxDeviceMetal::SetForceCullMode(int32_t cullMode) {
    ChangeRasterValue(m_ForceCullMode, cullMode, m_RasterDirty);
}

void GfxDeviceMetal::SetWorldNegativeScale(bool negative) {
    ChangeRasterValue(m_InvertWinding, negative, m_RasterDirty);
}

void GfxDeviceMetal::SetWireframe(bool wire) {
    ChangeRasterValue(m_Wireframe, wire, m_RasterDirty);
}

void GfxDeviceMetal::SetGlobalDepthBias(float factor, float units) {
    GfxDevice::SetGlobalDepthBias(factor, units);
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetProjectionFlipY(bool flip) {
    if (flip == m_ProjectionFlipY) {
        return;
    }
    GfxDevice::SetProjectionFlipY(flip);
    m_TransformDirty |= 4u;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::ForgetCachedState() {
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    for (int32_t i = 0; i < 4; ++i) {
        m_BoundVertexBuffers[i] = nullptr;
        m_BoundVertexOffsets[i] = -1;
    }
    m_LastPipeline = nullptr;
    m_StencilRef = -1;
}

void GfxDeviceMetal::OnRenderPassOpened() {
    const int32_t stencilRef = m_StencilRef;
    ForgetCachedState();
    m_StencilRef = stencilRef;
}

DepthStencilKeyMetal GfxDeviceMetal::MakeDepthStencilKey() const {
    DepthStencilKeyMetal key;
    std::memset(static_cast<void*>(&key), 0, sizeof key);
    key.depth = m_Depth;
    key.stencil = m_Stencil;
    key.projectionFlip = m_ProjectionFlipY ? 1 : 0;
    const auto* target = static_cast<const RenderSurfaceMetal*>(GetMetalContext().activeTargets.depth);
    if (target != nullptr) {
        key.hasDepth = target->texture != nullptr && target->texture->GetPixelFormat() != mtl::kPixelFormatInvalid;
        key.hasStencil =
            target->secondTexture != nullptr && target->secondTexture->GetPixelFormat() != mtl::kPixelFormatInvalid;
    }
    return key;
}

mtl::DepthStencilState* GfxDeviceMetal::MetalGetDepthStencilState(const DepthStencilKeyMetal& key) {
    auto found = m_DepthStencilStates.find(key);
    if (found != m_DepthStencilStates.end()) {
        return found->second.Get();
    }
    const MetalContext& context = GetMetalContext();
    mtl::Ref<mtl::StencilDescriptor> front, back;
    if (key.stencil != nullptr && key.hasStencil) {
        const GfxStencilState& stencil = key.stencil->sourceState;
        auto face = [&](uint8_t function, uint8_t pass, uint8_t fail, uint8_t depthFail) {
            mtl::Ref<mtl::StencilDescriptor> descriptor;
            if (function != 0) {
                descriptor = mtl::New<mtl::StencilDescriptor>(context.stencilDescriptorClass);
                if (descriptor) {
                    descriptor->stencilCompareFunction = MetalCompareFunction(function);
                    descriptor->stencilFailureOperation = MetalStencilOperation(fail);
                    descriptor->depthFailureOperation = MetalStencilOperation(depthFail);
                    descriptor->depthStencilPassOperation = MetalStencilOperation(pass);
                    descriptor->readMask = stencil.readMask;
                    descriptor->writeMask = stencil.writeMask;
                }
            }
            return descriptor;
        };
        front = face(stencil.stencilFuncFront, stencil.stencilPassOpFront, stencil.stencilFailOpFront,
                     stencil.stencilZFailOpFront);
        back = face(stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack,
                    stencil.stencilZFailOpBack);
    }
    mtl::Ref<mtl::DepthStencilDescriptor> descriptor =
        mtl::New<mtl::DepthStencilDescriptor>(context.depthStencilDescriptorClass);
    if (descriptor) {
        descriptor->depthCompareFunction =
            MetalCompareFunction(key.depth != nullptr ? key.depth->sourceState.depthFunc : 0);
        descriptor->depthWriteEnabled = key.depth != nullptr && key.depth->sourceState.depthWrite != 0 && key.hasDepth;
        // Systems before 8.1 take the faces the other way round when rendering flipped.
        const bool swap = !systemAtLeast81 && key.projectionFlip != 0;
        descriptor->frontFaceStencil = swap ? back : front;
        descriptor->backFaceStencil = swap ? front : back;
        char label[32];
        std::snprintf(label, sizeof label, "DepthState_#%i", int(m_DepthStencilStates.size()));
        descriptor->label = label;
    }
    mtl::Device* device = context.device.Get();
    mtl::Ref<mtl::DepthStencilState> state =
        device != nullptr ? device->NewDepthStencilStateWithDescriptor(descriptor.Get()) : nullptr;
    ++m_DepthStencilLabelCount;
    mtl::DepthStencilState* result = state.Get();
    m_DepthStencilStates.emplace(key, std::move(state));
    return result;
}

void GfxDeviceMetal::ApplyDepthStencilState() {
    if (!m_DepthStencilDirty) {
        return;
    }
    m_DepthStencilDirty = false;
    const DepthStencilKeyMetal key = MakeDepthStencilKey();
    mtl::DepthStencilState* state = MetalGetDepthStencilState(key);
    mtl::RenderCommandEncoder* encoder = GetMetalContext().renderEncoder.Get();
    if (encoder == nullptr) {
        return;
    }
    // Without a depth target the encoder keeps the state it has.
    if (key.hasDepth) {
        encoder->SetDepthStencilState(state);
    }
    encoder->SetStencilReferenceValue(uint32_t(m_StencilRef));
}

void GfxDeviceMetal::ApplyRasterState() {
    if (!m_RasterDirty || m_Raster == nullptr) {
        return;
    }
    m_RasterDirty = false;
    mtl::RenderCommandEncoder* encoder = GetMetalContext().renderEncoder.Get();
    if (encoder == nullptr) {
        return;
    }
    const GfxRasterState& raster = m_Raster->sourceState;
    const int32_t cull = m_ForceCullMode != -1 ? m_ForceCullMode : raster.cullMode;
    const bool counterClockwise = cull != 0 && ((m_InvertWinding == m_UserBackfaceMode) == m_ProjectionFlipY);
    encoder->SetFrontFacingWinding(counterClockwise ? mtl::kWindingCounterClockwise : mtl::kWindingClockwise);
    encoder->SetCullMode(MetalCullMode(cull));
    encoder->SetDepthBias(float(raster.depthBias) + m_GlobalDepthBiasFactor,
                          raster.slopeScaledDepthBias + m_GlobalDepthBiasUnits, 0.0f);
    encoder->SetTriangleFillMode(m_Wireframe ? mtl::kTriangleFillModeLines : mtl::kTriangleFillModeFill);
}
