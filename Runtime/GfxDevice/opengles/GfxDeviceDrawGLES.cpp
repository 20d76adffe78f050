// The OpenGL ES device's draw path: the current program and its parameters, the built-in matrices sent
// before each draw, index and vertex buffers, vertex declarations, and the draws themselves.
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"

#include <new>

namespace {

enum BuiltinMatrix : int32_t {
    kMatrixMVP = 0,
    kMatrixMV = 1,
    kMatrixObjectToWorld = 2,
    kMatrixWorldToObject = 3,
    kMatrixTransposeMV = 4,
    kMatrixInverseTransposeMV = 5,
};

Matrix4x4f Transposed(const Matrix4x4f& m) {
    Matrix4x4f t = m;
    t.Transpose();
    return t;
}

Matrix4x4f Inverted(const Matrix4x4f& m) {
    Matrix4x4f inverse;
    InvertMatrix4x4Full(m, inverse);
    return inverse;
}

} // namespace

// --- Programs ---

GpuProgram* GfxDeviceGLES::CreateGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput& output) {
    if (type == kGpuProgramNone) {
        return CreateGlslGpuProgramGLES(source, output);
    }
    return GfxThreadableDevice::CreateGpuProgram(type, source, output);
}

GpuProgram* GfxDeviceGLES::CreateApiGpuProgram(int32_t, const char* source, CreateGpuProgramOutput& output) {
    return CreateGlslGpuProgramGLES(source, output);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program) {
    if (program != nullptr && program == m_Program) {
        m_Program = nullptr;
        m_ProgramParameters = nullptr;
    }
    delete program;
}

void GfxDeviceGLES::MakeProgramCurrent(GpuProgram* program, const GpuProgramParameters* parameters) {
    if (program != nullptr && program->GetStageCode() == GlslGpuProgramGLES::kStageCode && parameters != nullptr) {
        m_Program = static_cast<GlslGpuProgramGLES*>(program);
        m_ProgramParameters = parameters;
    } else {
        m_Program = nullptr;
        m_ProgramParameters = nullptr;
    }
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                         const GpuProgramParameters* const parameters[kShaderStageCount],
                                         const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) {
    // A pass's one GLSL program sits in the vertex stage.
    MakeProgramCurrent(programs != nullptr ? programs[kShaderStageVertex] : nullptr,
                       parameters != nullptr ? parameters[kShaderStageVertex] : nullptr);
    if (m_Program == nullptr) {
        return;
    }
    auto* writable = const_cast<GpuProgramParameters*>(m_ProgramParameters);
    m_ParamsScratch.clear();
    writable->PrepareValues(properties, globals, m_ParamsScratch, 0, nullptr, nullptr);
    ApplyGlslProgramParameters(*m_Program, *m_ProgramParameters, m_ParamsScratch.data());
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties) {
    if (m_Program == nullptr || m_ProgramParameters == nullptr) {
        return;
    }
    // Only what the sheet holds: the pass's other values stay as they were applied.
    m_ParamsScratch.clear();
    const_cast<GpuProgramParameters*>(m_ProgramParameters)->PrepareOverridingValues(properties, m_ParamsScratch);
    ApplyGlslProgramParameters(*m_Program, *m_ProgramParameters, m_ParamsScratch.data());
}

bool GfxDeviceGLES::IsShaderActive(int32_t stage) const {
    if (m_Program == nullptr) {
        return false;
    }
    switch (stage) {
        case kShaderStageVertex:
            return m_Program->HasStage(kGlslSlotVertex);
        case kShaderStageFragment:
            return m_Program->HasStage(kGlslSlotFragment);
        case kShaderStageGeometry:
            return m_Program->HasStage(kGlslSlotGeometry);
        case kShaderStageHull:
            return m_Program->HasStage(kGlslSlotHull);
        case kShaderStageDomain:
            return m_Program->HasStage(kGlslSlotDomain);
        default:
            return false;
    }
}

// --- Built-in matrices ---

void GfxDeviceGLES::UploadBuiltinMatrix(int32_t index, const Matrix4x4f& matrix) {
    const GpuProgramParameters::BuiltinMatrixParameter& p = m_ProgramParameters->GetBuiltinMatrixParam(index);
    if (p.index < 0) {
        return;
    }
    if (p.constantBufferWord == 0) {
        m_Api.glUniformMatrix4fv(p.index, 1, GL_FALSE, matrix.m_Data);
        return;
    }
    for (const GpuProgramParameters::ConstantBuffer& block : m_ProgramParameters->GetConstantBuffers()) {
        const uint32_t key = static_cast<uint32_t>(block.name) | (static_cast<uint32_t>(block.size) << 16);
        if (key != static_cast<uint32_t>(p.constantBufferWord)) {
            continue;
        }
        const uint32_t entry = m_ConstantBuffers.Find(block.name, block.bindIndex, block.size);
        if (entry != 0xFFFFFFFFu && p.index + 64 <= block.size) {
            m_ConstantBuffers.SetData(entry, static_cast<size_t>(p.index), matrix.m_Data, 64);
        }
        return;
    }
}

void GfxDeviceGLES::BeforeDrawCall() {
    GetFramebufferState().FlushPendingTarget();
    const uint32_t dirty = m_State.transformDirty;
    const bool worldOrView = (dirty & (kTransformDirtyWorld | kTransformDirtyView)) != 0;
    if (worldOrView) {
        GetWorldViewMatrix();
        m_State.transformDirty &= ~(kTransformDirtyWorld | kTransformDirtyView);
    }
    if (m_ProgramParameters != nullptr) {
        // The projection bit stays set: after a projection change every draw sends the product again.
        if (dirty != 0) {
            Matrix4x4f mvp;
            MultiplyMatrices4x4(GetProjectionMatrix(), m_WorldView, mvp);
            UploadBuiltinMatrix(kMatrixMVP, mvp);
        }
        if (worldOrView) {
            UploadBuiltinMatrix(kMatrixMV, m_WorldView);
            UploadBuiltinMatrix(kMatrixTransposeMV, Transposed(m_WorldView));
            UploadBuiltinMatrix(kMatrixInverseTransposeMV, Transposed(Inverted(m_WorldView)));
        }
        if ((dirty & kTransformDirtyWorld) != 0) {
            UploadBuiltinMatrix(kMatrixObjectToWorld, m_World);
            UploadBuiltinMatrix(kMatrixWorldToObject, Inverted(m_World));
        }
    }
    m_ConstantBuffers.Commit();
    BindRandomWriteTargets();
    IssuePendingBarriers(m_State);
}

// --- Buffers ---

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer() {
    auto* buffer = new IndexBufferGLES();
    RegisterBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer() {
    auto* buffer = new VertexBufferGLES();
    RegisterBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int32_t mode, int32_t label, size_t size, const void* data,
                                 uint32_t) {
    if (buffer == nullptr) {
        return;
    }
    if (buffer->GetKind() == kGfxBufferIndex) {
        static_cast<IndexBufferGLES*>(buffer)->Update(mode, label, size, data);
    } else {
        static_cast<VertexBufferGLES*>(buffer)->Update(mode, label, size, data);
    }
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) {
    if (buffer == nullptr) {
        return nullptr;
    }
    const bool mapRanges = GetGraphicsCaps().gles.hasMapBufferRange;
    if (buffer->GetKind() == kGfxBufferIndex) {
        return static_cast<IndexBufferGLES*>(buffer)->BeginWrite(offset, size, mapRanges);
    }
    return static_cast<VertexBufferGLES*>(buffer)->BeginWrite(offset, size, mapRanges);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) {
    if (buffer == nullptr) {
        return;
    }
    if (buffer->GetKind() == kGfxBufferIndex) {
        static_cast<IndexBufferGLES*>(buffer)->EndWrite(bytesWritten);
    } else {
        static_cast<VertexBufferGLES*>(buffer)->EndWrite(bytesWritten);
    }
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO() {
    // One device buffer per chunk; the capabilities never ask for the large shared buffers.
    return new GenericDynamicVBO(*this, GenericDynamicVBO::kModeBufferPerChunk, 0, 0);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    UnregisterBuffer(buffer);
    delete buffer;
}

void GfxDeviceGLES::DeleteRemainingBuffers() {
    for (int32_t kind : {kGfxBufferIndex, kGfxBufferVertex}) {
        const ListElement& head = GetBufferList(kind);
        while (head.GetNext() != nullptr && head.GetNext() != &head) {
            DeleteBuffer(static_cast<GfxBuffer*>(head.GetNext()));
        }
    }
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsLayout& layout) {
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

// --- Draws ---

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                const ChannelAssigns& channels) {
    if (declaration == nullptr || rangeCount <= 0) {
        return;
    }
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    uint32_t maxVertices = 0;
    for (int32_t r = 0; r < rangeCount; ++r) {
        maxVertices = std::max(maxVertices, ranges[r].vertexCount);
    }
    const VertexChannelsLayout& layout = declaration->layout;
    bool attributesSet = false;
    uint32_t attributesBase = 0;
    if (caps.hasBaseVertex) {
        SetupVertexAttributesGLES(channels, layout, streams, 0, streamCount, maxVertices);
        attributesSet = true;
    }
    BeforeDrawCall();
    auto* indices = static_cast<IndexBufferGLES*>(indexBuffer);
    for (int32_t r = 0; r < rangeCount; ++r) {
        const DrawBuffersRange& range = ranges[r];
        int32_t baseVertex = static_cast<int32_t>(range.baseVertex);
        if (!caps.hasBaseVertex) {
            if (!attributesSet || attributesBase != range.baseVertex) {
                SetupVertexAttributesGLES(channels, layout, streams, range.baseVertex, streamCount, maxVertices);
                attributesSet = true;
                attributesBase = range.baseVertex;
            }
            baseVertex = 0;
        }
        if (m_Program != nullptr && m_Program->HasStage(kGlslSlotGeometry) &&
            m_Program->GetGeometryInputPrimitive() != range.topology) {
            ReportLogMessageOnce(
                "The given primitive topology does not match with the topology expected by the geometry shader",
                kLogModeError, 0);
        }
        const bool points = range.topology == kPrimitivePoints && caps.hasProgramPointSize;
        if (points) {
            m_Api.EnableCapability(kGLCapProgramPointSize);
        }
        const int32_t instances = static_cast<int32_t>(range.instanceCount);
        if (indices != nullptr) {
            m_Api.BindElementArrayBuffer(indices->GetGLName());
            m_Api.DrawElementsGL(range.topology, range.firstIndexByte, static_cast<int32_t>(range.indexCount),
                                 baseVertex, instances);
        } else {
            m_Api.DrawArraysGL(range.topology, static_cast<int32_t>(range.firstVertex),
                               static_cast<int32_t>(range.vertexCount), instances);
        }
        if (points) {
            m_Api.DisableCapability(kGLCapProgramPointSize);
        }
        const uint32_t count = indices != nullptr ? range.indexCount : range.vertexCount;
        // Quads are drawn as two triangles each.
        const uint32_t primitives =
            range.topology == kPrimitiveQuads ? (count / 4) * 2 : GetPrimitiveCount(count, range.topology);
        GfxDeviceStats::FrameStats& frame = m_Stats.frame;
        if (r == 0) {
            frame.draws.calls += 1;
        }
        frame.draws.objects += 1;
        frame.draws.primitives += static_cast<int32_t>(primitives);
        frame.batches.primitives += static_cast<int32_t>(primitives);
        frame.draws.vertices += static_cast<int32_t>(range.vertexCount);
    }
    // The pool hands these buffers out again only once the GPU is past this frame.
    if (indices != nullptr) {
        indices->MarkUsed();
    }
    for (int32_t s = 0; s < streamCount; ++s) {
        if (streams[s].buffer != nullptr) {
            static_cast<VertexBufferGLES*>(streams[s].buffer)->MarkUsed();
        }
    }
    m_ConstantBuffers.MarkUsed();
}

void GfxDeviceGLES::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) {
    BeforeDrawCall();
    m_Api.DrawArraysGL(topology, 0, vertexCount, instanceCount);
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID argumentBuffer, uint32_t offset) {
    const auto found = m_ComputeBuffers.find(argumentBuffer);
    if (found == m_ComputeBuffers.end()) {
        return;
    }
    // Reading the arguments is a use of the buffer: a dispatch that wrote them needs the command barrier.
    MarkBarrierPending(m_State, found->second.writtenEpoch, kBarrierCommand);
    m_State.barrierIssueMask = kBarrierMaskIndirectDraw;
    BeforeDrawCall();
    m_Api.BindDrawIndirectBuffer(found->second.buffer->GetName());
    m_Api.DrawArraysIndirectGL(topology, offset);
}

// --- Skinning ---

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinningPoseBuffer() {
    if (!GetGraphicsCaps().hasTransformFeedbackSkinning) {
        return nullptr;
    }
    void* memory = ENGINE_MALLOC(kMemGfxDevice, sizeof(TransformFeedbackSkinPoseBuffer));
    return new (memory) TransformFeedbackSkinPoseBuffer();
}

void GfxDeviceGLES::DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    buffer->~GPUSkinPoseBuffer();
    ENGINE_FREE(kMemGfxDevice, buffer);
}

void GfxDeviceGLES::UpdateGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount) {
    if (buffer != nullptr) {
        static_cast<TransformFeedbackSkinPoseBuffer*>(buffer)->Update(bones, boneCount);
    }
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, int32_t vertexCount, VertexBuffer* boneInfluences,
                              GPUSkinPoseBuffer* poseBuffer, VertexBuffer* destination, int32_t bonesPerVertex,
                              uint32_t channelMask, bool flush) {
    SkinOnGPUGLES(source, boneInfluences, static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer), destination,
                  vertexCount, bonesPerVertex, channelMask, flush);
}
