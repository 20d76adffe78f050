#include "Runtime/GfxDevice/opengles/ClearGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

void ClearGLES(GfxDeviceGLES& device, bool clearColor, bool clearDepth, bool clearStencil, const float color[4],
               float depth, int32_t stencil) {
    DeviceStateGLES& state = device.GetState();
    uint32_t bits = 0;
    if (clearColor) {
        const DeviceBlendStateGLES* current = state.blend;
        const DeviceBlendState* writing = current;
        if (current == nullptr || current->sourceState.renderTargetWriteMask != 15) {
            GfxBlendState description = current != nullptr ? current->sourceState : GfxBlendState();
            description.renderTargetWriteMask = 15;
            writing = device.CreateBlendState(description);
        }
        device.SetBlendState(writing);
        bits |= GL_COLOR_BUFFER_BIT;
        if (GetGraphicsCaps().gles.hasCoverageSample) {
            bits |= GL_COVERAGE_BUFFER_BIT_NV;
        }
    }
    if (clearDepth) {
        device.SetDepthState(device.GetDepthStateWithWrite(nullptr, true));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil) {
        device.SetStencilState(device.GetStencilStateWithWriteMask(nullptr, 255), state.stencilRef);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    device.GetApi().ClearBuffers(bits, color, depth, stencil);
}
