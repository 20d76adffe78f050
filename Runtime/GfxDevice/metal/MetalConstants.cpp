// The Metal device's shader constants: the ring of constant buffers, the blocks of each draw, the
// transforms and the built-in matrices written before a draw, and the programs of a pass.
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Logging/LogReporter.h"

#include <cstdio>

namespace {

constexpr int32_t kBlockAlignment = 256;

int32_t RoundUpToBlock(int32_t size) {
    return (size + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
}

enum BuiltinMatrixSlot : int32_t {
    kSlotMVP = 0,
    kSlotModelView = 1,
    kSlotObjectToWorld = 2,
    kSlotWorldToObject = 3,
    kSlotTransposeModelView = 4,
    kSlotInverseTransposeModelView = 5,
};

} // namespace

// --- Constant-buffer ring ---

void ConstantBufferRing::Acquire() {
    const MetalContext& context = GetMetalContext();
    const int32_t frame = context.frameNumber.load();
    if (!m_Buffers[m_CurrentSlot] || m_LastUsedFrame[m_CurrentSlot] > context.completedFrameNumber.load()) {
        // The command buffers that used the old buffer keep it alive.
        m_Buffers[m_CurrentSlot] = MetalNewBuffer(nullptr, kBufferSize);
        if (m_Buffers[m_CurrentSlot]) {
            char label[32];
            std::snprintf(label, sizeof label, "ConstBuffer_%i", frame);
            m_Buffers[m_CurrentSlot]->SetLabel(label);
        }
    }
    m_LastUsedFrame[m_CurrentSlot] = frame;
    m_Contents = m_Buffers[m_CurrentSlot] ? static_cast<uint8_t*>(m_Buffers[m_CurrentSlot]->Contents()) : nullptr;
    m_Used = 0;
}

void ConstantBufferRing::NextFrame() {
    m_CurrentSlot = (m_CurrentSlot + 1) % kSlotCount;
    Acquire();
    for (int32_t& offset : m_StageOffsets) {
        offset = 0;
    }
    m_BlockSize = 0;
}

void ConstantBufferRing::Reset() {
    for (mtl::Ref<mtl::Buffer>& buffer : m_Buffers) {
        buffer.Reset();
    }
    for (int32_t& frame : m_LastUsedFrame) {
        frame = 0;
    }
    m_Contents = nullptr;
    m_Used = 0;
    m_BlockSize = 0;
    m_CurrentSlot = 0;
}

void ConstantBufferRing::BeginBlock() {
    m_Used += m_BlockSize;
    m_BlockSize = 0;
    for (int32_t& offset : m_StageOffsets) {
        offset = 0;
    }
}

void ConstantBufferRing::AddStage(int32_t stage, int32_t size) {
    m_StageOffsets[stage] = m_BlockSize;
    m_BlockSize = RoundUpToBlock(m_BlockSize + (size > 0 ? size : 0));
}

bool ConstantBufferRing::FinishBlockLayout() {
    m_BlockSize = RoundUpToBlock(m_BlockSize);
    if (m_BlockSize > static_cast<int32_t>(kBufferSize)) {
        // No buffer holds it: the block stays empty and the draw is refused.
        m_BlockSize = 0;
        for (int32_t& offset : m_StageOffsets) {
            offset = 0;
        }
        return false;
    }
    if (m_Used + m_BlockSize > static_cast<int32_t>(kBufferSize)) {
        // The current slot belongs to this frame, so this takes a fresh buffer for the rest of it.
        Acquire();
    }
    return true;
}

uint8_t* ConstantBufferRing::StageAddress(int32_t stage) const {
    return m_Contents != nullptr ? m_Contents + m_Used + m_StageOffsets[stage] : nullptr;
}

void ConstantBufferRing::CopyForward() {
    if (m_BlockSize <= 0 || m_Contents == nullptr) {
        return;
    }
    const uint8_t* old = m_Contents + m_Used;
    int32_t next = m_Used + m_BlockSize;
    if (m_Used + 2 * m_BlockSize > static_cast<int32_t>(kBufferSize)) {
        // The old buffer stays alive (the command buffer holds it) while it is copied from.
        mtl::Ref<mtl::Buffer> keep = m_Buffers[m_CurrentSlot];
        Acquire();
        next = 0;
        if (m_Contents != nullptr) {
            std::memmove(m_Contents, old, static_cast<size_t>(m_BlockSize));
        }
        m_Used = next;
        return;
    }
    std::memmove(m_Contents + next, old, static_cast<size_t>(m_BlockSize));
    m_Used = next;
}

// --- Transforms ---

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix) {
    m_World = matrix;
    m_TransformDirty |= 1u;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix) {
    m_BuiltinParams.matrices[kBuiltinMatrixView] = matrix;
    MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixProjection], matrix,
                        m_BuiltinParams.matrices[kBuiltinMatrixViewProjection]);
    m_World.SetIdentity();
    m_TransformDirty |= 3u;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix) {
    m_Projection = matrix;
    Matrix4x4f device = matrix;
    CalculateDeviceProjectionMatrix(device, false, m_ProjectionFlipY);
    m_BuiltinParams.matrices[kBuiltinMatrixProjection] = device;
    m_TransformDirty |= 4u;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() {
    if ((m_TransformDirty & 3u) != 0) {
        MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixView], m_World, m_WorldView);
        m_TransformDirty &= ~3u;
    }
    return m_WorldView;
}

// --- Programs of a pass ---

bool GfxDeviceMetal::IsShaderActive(int32_t stage) const {
    return stage >= 0 && stage < kShaderStageCount && m_Programs[stage + 1] != nullptr;
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program) {
    for (int32_t stage = 1; stage <= kShaderStageCount; ++stage) {
        if (program != nullptr && m_Programs[stage] == program) {
            m_Programs[stage] = nullptr;
            m_ProgramParameters[stage] = nullptr;
        }
    }
    delete program;
}

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                          const GpuProgramParameters* const parameters[kShaderStageCount],
                                          const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) {
    MetalEnsureRenderPass();
    m_ConstantBuffers.BeginBlock();
    for (int32_t i = 0; i < kShaderStageCount; ++i) {
        const int32_t stage = i + 1;
        GpuProgram* program = programs != nullptr ? programs[i] : nullptr;
        // Only this device's programs (stage code 1 or 2) run here.
        const bool metal = program != nullptr && (program->GetStageCode() == GpuProgramMetal::kStageVertex ||
                                                  program->GetStageCode() == GpuProgramMetal::kStageFragment);
        m_Programs[stage] = metal ? static_cast<GpuProgramMetal*>(program) : nullptr;
        m_ProgramParameters[stage] = parameters != nullptr ? parameters[i] : nullptr;
        if (m_Programs[stage] != nullptr && m_ProgramParameters[stage] != nullptr) {
            auto* writable = const_cast<GpuProgramParameters*>(m_ProgramParameters[stage]);
            writable->EnsureReady();
            if (!writable->GetConstantBuffers().empty()) {
                m_ConstantBuffers.AddStage(stage, writable->GetConstantBuffers()[0].size);
            }
        }
    }
    m_ConstantsRefused = !m_ConstantBuffers.FinishBlockLayout();
    if (m_ConstantsRefused) {
        ReportError("Metal: constant data of a draw exceeds 524288 bytes");
        return;
    }
    ApplyBoundPrograms(properties, globals, false);
}

void GfxDeviceMetal::ApplyBoundPrograms(const ShaderPropertySheet* properties, const ShaderPropertySheet* globals,
                                        bool overridingOnly) {
    for (int32_t stage = 1; stage <= kShaderStageCount; ++stage) {
        if (m_Programs[stage] == nullptr || m_ProgramParameters[stage] == nullptr) {
            continue;
        }
        auto* writable = const_cast<GpuProgramParameters*>(m_ProgramParameters[stage]);
        m_ParamsScratch.clear();
        if (overridingOnly) {
            writable->PrepareOverridingValues(*properties, m_ParamsScratch);
        } else {
            writable->PrepareValues(properties, globals, m_ParamsScratch, 0, nullptr, nullptr);
        }
        m_Programs[stage]->ApplyGpuProgram(*writable, m_ParamsScratch.data());
    }
}

void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties) {
    // Only what the sheet holds: the block keeps the pass's other values.
    if (!m_ConstantsRefused) {
        ApplyBoundPrograms(&properties, nullptr, true);
    }
}

uint8_t* GfxDeviceMetal::GetStageConstants(int32_t stage) {
    const GpuProgramParameters* parameters = m_ProgramParameters[stage];
    if (m_ConstantsRefused || parameters == nullptr || parameters->GetConstantBuffers().empty()) {
        return nullptr;
    }
    return m_ConstantBuffers.StageAddress(stage);
}

void GfxDeviceMetal::BeforeDrawCall() {
    MetalEnsureRenderPass();
    GetWorldViewMatrix();
    mtl::RenderCommandEncoder* encoder = GetMetalContext().renderEncoder.Get();
    mtl::Buffer* buffer = m_ConstantBuffers.GetBuffer(m_ConstantBuffers.GetCurrentSlot());
    for (int32_t stage = 1; stage <= kShaderStageCount; ++stage) {
        if (m_Programs[stage] == nullptr) {
            continue;
        }
        if (uint8_t* base = GetStageConstants(stage)) {
            const GpuProgramParameters& parameters = *m_ProgramParameters[stage];
            const int32_t size = parameters.GetConstantBuffers()[0].size;
            auto write = [&](int32_t slot, const Matrix4x4f& matrix) {
                const int32_t offset = parameters.GetBuiltinMatrixParam(slot).index;
                // A slot outside the program's constant buffer would land in another stage's block.
                if (offset >= 0 && offset + 64 <= size) {
                    std::memcpy(base + offset, matrix.m_Data, 64);
                }
            };
            Matrix4x4f mvp, inverseWorld, transposed, inverseTransposed;
            MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixProjection], m_WorldView, mvp);
            InvertMatrix4x4Full(m_World, inverseWorld);
            transposed = m_WorldView;
            transposed.Transpose();
            InvertMatrix4x4Full(m_WorldView, inverseTransposed);
            inverseTransposed.Transpose();
            write(kSlotMVP, mvp);
            write(kSlotModelView, m_WorldView);
            write(kSlotObjectToWorld, m_World);
            write(kSlotWorldToObject, inverseWorld);
            write(kSlotTransposeModelView, transposed);
            write(kSlotInverseTransposeModelView, inverseTransposed);
        }
        if (encoder != nullptr && buffer != nullptr) {
            const int32_t used = m_ConstantBuffers.GetUsed();
            if (stage == GpuProgramMetal::kStageVertex) {
                encoder->SetVertexBuffer(buffer, size_t(used + m_ConstantBuffers.GetStageOffset(1)), 0);
            } else {
                encoder->SetFragmentBuffer(buffer, size_t(used + m_ConstantBuffers.GetStageOffset(2)), 0);
            }
        }
    }
    m_ConstantBuffers.CopyForward();
}
