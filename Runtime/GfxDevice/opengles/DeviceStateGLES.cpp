#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

namespace {
DeviceStateGLES* gCurrentState = nullptr;
}

DeviceStateGLES* GetCurrentDeviceStateGLES() {
    return gCurrentState;
}

void SetCurrentDeviceStateGLES(DeviceStateGLES* state) {
    gCurrentState = state;
}

void SetProgramOnDevice(DeviceStateGLES& state, uint32_t program, bool hasTessellation, int32_t patchVertices) {
    GLApiGLES& api = *state.api;
    if (api.GetBoundProgram() != program || !api.IsCacheValid()) {
        api.BindProgram(program, hasTessellation);
    }
    if (hasTessellation && GetGraphicsCaps().gles.hasTessellation) {
        api.SetPatchVertices(patchVertices);
    }
    state.program = program;
    state.transformDirty |= kTransformDirtyWorld | kTransformDirtyView | kTransformDirtyProjection;
}

void SetTextureOnUnit(DeviceStateGLES& state, uint32_t name, int32_t dimension, int32_t unit, int32_t samplerKind) {
    GLApiGLES& api = *state.api;
    if (state.activeUnit != unit) {
        api.SetActiveTextureUnit(unit);
        state.activeUnit = unit;
    }
    DeviceStateGLES::TextureUnit& entry = state.units[unit];
    if (entry.samplerKind != samplerKind && GetGraphicsCaps().gles.hasComputeShader) {
        uint32_t sampler = 0;
        if (samplerKind >= 0 && samplerKind <= 3) {
            uint32_t& cached = state.samplers[samplerKind];
            if (cached == kGLUnsetName) {
                // Kinds: 0 point clamp, 1 bilinear clamp, 2 point repeat, 3 bilinear repeat.
                cached = api.CreateSampler(samplerKind & 1, samplerKind >= 2 ? 0 : 1, 0);
            }
            sampler = cached;
        }
        api.BindSampler(unit, sampler);
        entry.samplerKind = samplerKind;
    }
    if (unit >= state.unitsInUse) {
        state.unitsInUse = unit + 1;
    } else if (entry.name == name) {
        return;
    }
    api.BindTexture(name, dimension);
    entry.name = name;
    entry.dimension = dimension;
}

void BarrierNow(DeviceStateGLES& state, uint64_t epoch, int32_t kind) {
    if (state.lastIssuedBarriers[kind] >= epoch) {
        return;
    }
    const uint32_t bit = GLEnumTablesGLES::GetBarrierBits(kind);
    state.api->glMemoryBarrier(bit);
    // The issue covers every write up to and including the counter's next value (a writer's epoch is
    // the counter + 1), so that value is what was last issued.
    state.barrierCounter += 1;
    state.lastIssuedBarriers[kind] = state.barrierCounter;
    state.pendingBarriers &= ~bit;
}

void MarkBarrierPending(DeviceStateGLES& state, uint64_t epoch, int32_t kind) {
    if (state.lastIssuedBarriers[kind] < epoch) {
        state.pendingBarriers |= GLEnumTablesGLES::GetBarrierBits(kind);
    }
}

void IssuePendingBarriers(DeviceStateGLES& state) {
    if (state.pendingBarriers == 0) {
        state.barrierIssueMask = kBarrierMaskDraw;
        return;
    }
    const uint32_t send = state.pendingBarriers & state.barrierIssueMask;
    state.barrierCounter += 1;
    if (send != 0) {
        state.api->glMemoryBarrier(send);
        for (int32_t kind = 0; kind < kBarrierKindCount; ++kind) {
            const uint32_t bit = GLEnumTablesGLES::GetBarrierBits(kind);
            if ((send & bit) != 0) {
                state.lastIssuedBarriers[kind] = state.barrierCounter;
                state.pendingBarriers &= ~bit;
            }
        }
    }
    state.barrierIssueMask = kBarrierMaskDraw;
}
