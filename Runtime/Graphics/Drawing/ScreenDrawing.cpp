#include "Runtime/Graphics/Drawing/ScreenDrawing.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/PassProgram.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) {
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const RectInt viewport = device.GetViewport();
    const RectInt whole{0, 0, device.GetCurrentTargetWidth(), device.GetCurrentTargetHeight()};
    if ((!caps.clearIsLimitedToViewport && !(viewport == whole)) || caps.mustDrawClears) {
        ClearWithQuad(clearFlags, color, depth, stencil);
    } else {
        device.Clear(clearFlags, color, depth, stencil);
    }
}

void ClearWithQuad(uint32_t clearFlags, const float color[4], float /*depth*/, int32_t /*stencil*/) {
    Shader* shader = Shader::GetClearShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    RuntimeSubShader* sub = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (sub == nullptr || sub->GetPassCount() != 8) {
        return;
    }
    const int32_t passIndex = static_cast<int32_t>(clearFlags & 7u);
    const ChannelAssigns* channels =
        ApplyPass(*sub->passes[size_t(passIndex)], 0, nullptr, GetSharedPassContext(), shader, passIndex);

    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    if (GetGraphicsCaps().needsHalfTexelOffset) {
        const RectInt viewport = device.GetViewport();
        if (viewport.width > 0 && viewport.height > 0) {
            Matrix4x4f offset;
            offset.SetTranslate(Vector3f(-1.0f / float(viewport.width), 1.0f / float(viewport.height), 0.0f));
            Matrix4x4f shifted;
            MultiplyMatrices4x4(offset, ortho, shifted);
            ortho = shifted;
        }
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();

    device.SetWireframe(wireframe);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawScreenQuad(GfxDevice& device, const ChannelAssigns* channels, bool flip, float u, float v) {
    const float ta = flip ? v : 0.0f;
    const float tb = flip ? 0.0f : v;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, ta, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, tb, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, tb, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, ta, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

namespace {

void TakePending(RenderSurfaceBase* surface, uint8_t& load, uint8_t& store) {
    if (surface != nullptr) {
        load = surface->loadAction;
        store = surface->storeAction;
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
}

} // namespace

void SetRenderTargetsFromSurfaces(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int32_t mipLevel, int32_t face, uint32_t flags) {
    RenderTargetSetup setup;
    setup.colorCount =
        colorCount < 0 ? 0 : (colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets : colorCount);
    for (int32_t i = 0; i < setup.colorCount; ++i) {
        setup.color[i] = colorSurfaces[i];
        TakePending(setup.color[i], setup.colorLoadAction[i], setup.colorStoreAction[i]);
    }
    setup.depth = depthSurface;
    TakePending(depthSurface, setup.depthLoadAction, setup.depthStoreAction);
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

void PrepareProgramParameters(dynamic_array<uint8_t>& buffer, GpuProgram* programs[kProgramStageSlots],
                              const GpuProgramParameters* parameters[kProgramStageSlots],
                              const uint8_t* values[kProgramStageSlots],
                              ProgramVariant* const subPrograms[kProgramStageSlots],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* extra) {
    size_t offsets[kProgramStageSlots] = {};
    for (int32_t stage = 0; stage < kProgramStageSlots; ++stage) {
        programs[stage] = nullptr;
        parameters[stage] = nullptr;
        values[stage] = nullptr;
        ProgramVariant* sub = subPrograms[stage];
        if (sub == nullptr) {
            continue;
        }
        sub->parameters.EnsureReady();
        offsets[stage] = buffer.size();
        sub->parameters.PrepareValues(properties, extra, buffer, buffer.size(), nullptr, nullptr);
        programs[stage] = sub->gpuProgram;
        parameters[stage] = &sub->parameters;
    }
    // Appending may have moved the buffer: pointers only now.
    for (int32_t stage = 0; stage < kProgramStageSlots; ++stage) {
        if (subPrograms[stage] != nullptr) {
            values[stage] = buffer.data() + offsets[stage];
        }
    }
}
