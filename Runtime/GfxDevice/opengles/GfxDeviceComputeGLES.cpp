// Compute programs, their uniforms, compute buffers and random-write targets, with the memory barriers
// their writes need.
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kStageCompute = 5;
constexpr int32_t kUsageCompute = 9;
constexpr int32_t kUsageConstant = 8;
constexpr int32_t kUsageCounter = 10;
constexpr uint32_t kComputeBufferIndirect = 256;
constexpr uint32_t kComputeBufferHasCounter = 2 | 4; // append or counter
constexpr size_t kCounterBytes = 4;

bool HasCompute() {
    return GetGraphicsCaps().gles.hasComputeShader;
}

} // namespace

// --- Texture epochs ---

uint64_t GfxDeviceGLES::GetTextureEpoch(uint32_t textureID) const {
    const auto found = m_TextureEpochs.find(textureID);
    return found != m_TextureEpochs.end() ? found->second : 0;
}

// --- Programs ---

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size) {
    if (!HasCompute() || code == nullptr) {
        return nullptr;
    }
    const std::string text(reinterpret_cast<const char*>(code), size);
    uint32_t shader = m_Api.CompileShader(kStageCompute, text.c_str());
    if (!m_Api.CheckShader(shader)) {
        return nullptr;
    }
    uint32_t program = m_Api.CreateComputeProgramGL(shader);
    m_Api.LinkProgram(program);
    m_Api.DeleteShader(shader);
    GLint linked = GL_FALSE;
    m_Api.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        ReportError("ERROR: Unable to link compute shader!");
        m_Api.DeleteProgram(program);
        return nullptr;
    }
    return new uint32_t(program);
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& handle) {
    if (handle == nullptr) {
        return;
    }
    uint32_t* program = static_cast<uint32_t*>(handle);
    if (m_State.program == *program) {
        m_State.program = 0;
    }
    m_Api.DeleteProgram(*program);
    delete program;
    handle = nullptr;
}

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle handle, void* kernelTables,
                                                   void* constantBufferGroups, void* valueUniforms, bool resolved) {
    if (handle == nullptr || kernelTables == nullptr) {
        return;
    }
    ComputeKernelTablesGLES& kernel = *static_cast<ComputeKernelTablesGLES*>(kernelTables);
    if (!resolved) {
        kernel.constantBuffers.clear();
        kernel.constantBufferBindings.clear();
        kernel.textures.clear();
        kernel.buffers.clear();
    }
    kernel.uniformBlocks.clear();
    const uint32_t program = *static_cast<uint32_t*>(handle);
    SetProgramOnDevice(m_State, program, false, 0);
    GpuProgramParameters reflected;
    ReflectGlslUniforms(program, reflected, nullptr);

    if (valueUniforms != nullptr) {
        auto& values = *static_cast<std::vector<ComputeValueUniformGLES>*>(valueUniforms);
        for (const GpuProgramParameters::ValueParameter& p : reflected.GetValueParams()) {
            values.push_back({p.name, p.index, p.type, p.rowCount, p.columnCount, p.arraySize});
        }
    }
    const std::vector<GpuProgramParameters::ConstantBuffer>& blocks = reflected.GetConstantBuffers();
    for (const GpuProgramParameters::ConstantBuffer& block : blocks) {
        if (constantBufferGroups != nullptr) {
            auto& groups = *static_cast<std::vector<ComputeMemberGroupGLES>*>(constantBufferGroups);
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const ComputeMemberGroupGLES& g) { return g.name == block.name; });
            if (group == groups.end()) {
                groups.push_back({block.name, block.size, {}});
                group = groups.end() - 1;
            }
            if (group->members.empty()) {
                group->members = block.values;
            }
        }
        kernel.uniformBlocks.push_back({block.name, block.bindIndex});
    }

    for (const GpuProgramParameters::TextureParameter& texture : reflected.GetTextureParams()) {
        if (!resolved) {
            kernel.textures.push_back({texture.name, texture.index, texture.samplerIndex, 0});
            continue;
        }
        const auto found =
            std::find_if(kernel.textures.begin(), kernel.textures.end(),
                         [&](const ComputeKernelTablesGLES::Texture& t) { return t.name == texture.name; });
        if (found != kernel.textures.end()) {
            found->binding = texture.index;
            found->sampler = texture.samplerIndex;
            continue;
        }
        for (ComputeKernelTablesGLES::Binding& buffer : kernel.buffers) {
            if (buffer.name == texture.name) {
                buffer.binding = texture.index;
                break;
            }
        }
    }

    if (resolved) {
        // From the end, so that removing an entry leaves the ones still to visit where they are.
        for (size_t i = kernel.constantBuffers.size(); i-- > 0;) {
            ComputeKernelTablesGLES::ConstantBuffer& entry = kernel.constantBuffers[i];
            const auto found =
                std::find_if(blocks.begin(), blocks.end(),
                             [&](const GpuProgramParameters::ConstantBuffer& b) { return b.name == entry.name; });
            if (found == blocks.end()) {
                kernel.constantBuffers.erase(kernel.constantBuffers.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < kernel.constantBufferBindings.size()) {
                    kernel.constantBufferBindings.erase(kernel.constantBufferBindings.begin() +
                                                        static_cast<std::ptrdiff_t>(i));
                }
                continue;
            }
            const uint32_t binding = static_cast<uint32_t>(found->bindIndex) & 0xFFFFu;
            entry.value = (entry.value & 0xFFFF0000u) | binding;
            if (i < kernel.constantBufferBindings.size()) {
                kernel.constantBufferBindings[i].binding = found->bindIndex;
            }
        }
    } else {
        for (const GpuProgramParameters::ConstantBuffer& block : blocks) {
            kernel.constantBuffers.push_back({block.name, static_cast<uint32_t>(block.bindIndex)});
            kernel.constantBufferBindings.push_back({4, 0});
        }
    }

    for (const GpuProgramParameters::BufferParameter& buffer : reflected.GetBufferParams()) {
        if (buffer.name == -1) {
            continue; // a binding no storage block uses
        }
        if (!resolved) {
            kernel.buffers.push_back({buffer.name, buffer.index});
            continue;
        }
        for (ComputeKernelTablesGLES::Binding& entry : kernel.buffers) {
            if (entry.name == buffer.name) {
                entry.binding = buffer.index;
                break;
            }
        }
    }
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle handle, const void* parameter, size_t byteSize,
                                      const void* data) {
    if (handle == nullptr || parameter == nullptr) {
        return;
    }
    const ComputeUniformGLES& uniform = *static_cast<const ComputeUniformGLES*>(parameter);
    const int32_t expected = uniform.rows * uniform.columns * uniform.arraySize;
    const int32_t given = static_cast<int32_t>(byteSize / 4);
    char message[192];
    if (given > expected) {
        std::snprintf(message, sizeof(message),
                      "ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The "
                      "excess data is being discarded.",
                      given, expected);
        ReportWarning(message);
    } else if (given < expected) {
        std::snprintf(message, sizeof(message),
                      "ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set "
                      "uniform.",
                      given, expected);
        ReportError(message);
        return;
    }
    const uint32_t program = *static_cast<uint32_t*>(handle);
    const GLint location = uniform.location;
    const GLsizei count = uniform.arraySize;
    const auto* f = static_cast<const GLfloat*>(data);
    using E = GLEntryPointsGLES;
    if (uniform.rows <= 1) {
        // Scalars and vectors: the entry of the base type and the number of components.
        static constexpr decltype(&E::glProgramUniform1fv) kFloats[4] = {
            &E::glProgramUniform1fv, &E::glProgramUniform2fv, &E::glProgramUniform3fv, &E::glProgramUniform4fv};
        static constexpr decltype(&E::glProgramUniform1iv) kInts[4] = {
            &E::glProgramUniform1iv, &E::glProgramUniform2iv, &E::glProgramUniform3iv, &E::glProgramUniform4iv};
        static constexpr decltype(&E::glProgramUniform1uiv) kUInts[4] = {
            &E::glProgramUniform1uiv, &E::glProgramUniform2uiv, &E::glProgramUniform3uiv, &E::glProgramUniform4uiv};
        if (uniform.columns < 1 || uniform.columns > 4) {
            return;
        }
        const size_t n = static_cast<size_t>(uniform.columns - 1);
        if (uniform.baseType == kComputeUniformFloat) {
            (m_Api.*kFloats[n])(program, location, count, f);
        } else if (uniform.baseType == kComputeUniformInt) {
            (m_Api.*kInts[n])(program, location, count, static_cast<const GLint*>(data));
        } else if (uniform.baseType == kComputeUniformUInt) {
            (m_Api.*kUInts[n])(program, location, count, static_cast<const GLuint*>(data));
        }
        return;
    }
    // Matrices: columns x rows, from 2 to 4 each.
    static constexpr decltype(&E::glProgramUniformMatrix2fv) kMatrices[3][3] = {
        {&E::glProgramUniformMatrix2fv, &E::glProgramUniformMatrix2x3fv, &E::glProgramUniformMatrix2x4fv},
        {&E::glProgramUniformMatrix3x2fv, &E::glProgramUniformMatrix3fv, &E::glProgramUniformMatrix3x4fv},
        {&E::glProgramUniformMatrix4x2fv, &E::glProgramUniformMatrix4x3fv, &E::glProgramUniformMatrix4fv}};
    if (uniform.columns < 2 || uniform.columns > 4 || uniform.rows > 4) {
        return;
    }
    (m_Api.*kMatrices[uniform.columns - 2][uniform.rows - 2])(program, location, count, GL_FALSE, f);
}

// --- Constant buffers ---

void GfxDeviceGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* outIDs) {
    for (int32_t i = 0; i < count; ++i) {
        outIDs[i] = 0;
        if (!HasCompute()) {
            continue;
        }
        outIDs[i] = CreateComputeBufferID();
        m_ComputeConstantBuffers[outIDs[i]] = GetBufferManager().AcquireBuffer(sizes[i], kUsageConstant, false);
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* ids) {
    for (int32_t i = 0; i < count; ++i) {
        const auto found = m_ComputeConstantBuffers.find(ids[i]);
        if (ids[i] == 0 || found == m_ComputeConstantBuffers.end()) {
            continue;
        }
        found->second->Release();
        m_ComputeConstantBuffers.erase(found);
        ids[i] = 0;
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                                 const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int32_t* bindPoints) {
    for (int32_t i = 0; i < count; ++i) {
        const auto found = m_ComputeConstantBuffers.find(buffers[i]);
        if (bindPoints[i] < 0 || found == m_ComputeConstantBuffers.end()) {
            continue;
        }
        DataBufferGLES*& buffer = found->second;
        if ((dirtyMask & (1u << i)) != 0) {
            // A buffer the GPU may still read is replaced rather than waited for.
            if (buffer->IsInFlight()) {
                buffer->Release();
                buffer = GetBufferManager().AcquireBuffer(sizes[i], kUsageConstant, false);
            }
            buffer->Upload(0, sizes[i], data + offsets[i]);
        }
        m_Api.BindUniformBufferBase(bindPoints[i], buffer->GetName());
        buffer->MarkUsed();
    }
}

// --- Compute buffers ---

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) {
    if (!HasCompute()) {
        return;
    }
    DestroyComputeBuffer(id);
    ComputeBufferGLES record;
    record.buffer = GetBufferManager().AcquireBuffer(count * stride, kUsageCompute, true);
    record.count = count;
    record.stride = stride;
    record.flags = flags;
    if ((flags & kComputeBufferHasCounter) != 0) {
        record.counter = GetBufferManager().AcquireBuffer(kCounterBytes, kUsageCounter, true);
    }
    m_ComputeBuffers[id] = record;
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id) {
    const auto found = m_ComputeBuffers.find(id);
    if (found == m_ComputeBuffers.end()) {
        return;
    }
    ComputeBufferGLES& record = found->second;
    record.buffer->Release();
    if (record.counter != nullptr) {
        record.counter->Release();
    }
    if (record.slot >= 0 && m_CounterSlots[record.slot] == id) {
        m_CounterSlots[record.slot] = 0;
    }
    m_ComputeBuffers.erase(found);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) {
    const auto found = m_ComputeBuffers.find(id);
    if (found == m_ComputeBuffers.end()) {
        return;
    }
    ComputeBufferGLES& record = found->second;
    if (record.buffer->IsInFlight() || record.buffer->GetSize() < size) {
        record.buffer->Release();
        record.buffer =
            GetBufferManager().AcquireBuffer(std::max(size, record.count * record.stride), kUsageCompute, false);
    } else {
        BarrierNow(m_State, record.writtenEpoch, kBarrierBufferUpdate);
    }
    record.buffer->Upload(0, size, data);
    record.writtenEpoch = m_State.barrierCounter;
    MarkBarrierPending(m_State, record.writtenEpoch, kBarrierBufferUpdate);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) {
    const auto found = m_ComputeBuffers.find(id);
    if (found == m_ComputeBuffers.end()) {
        return;
    }
    ComputeBufferGLES& record = found->second;
    BarrierNow(m_State, record.writtenEpoch, kBarrierBufferUpdate);
    const size_t bytes = std::min(size, record.buffer->GetSize());
    const void* mapped = record.buffer->Map(0, bytes, GL_MAP_READ_BIT);
    if (mapped != nullptr) {
        std::memcpy(destination, mapped, bytes);
        record.buffer->Unmap();
    }
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) {
    const auto from = m_ComputeBuffers.find(source);
    const auto to = m_ComputeBuffers.find(destination);
    if (from == m_ComputeBuffers.end() || to == m_ComputeBuffers.end() || m_SharedCounters == nullptr) {
        return;
    }
    const ComputeBufferGLES& counted = from->second;
    if (counted.counterBinding.point < 0 || counted.counter == nullptr) {
        return;
    }
    const uint64_t epoch = std::max(counted.writtenEpoch, counted.lastBoundEpoch);
    BarrierNow(m_State, epoch, kBarrierBufferUpdate);
    BarrierNow(m_State, epoch, kBarrierAtomicCounter);
    BarrierNow(m_State, to->second.writtenEpoch, kBarrierBufferUpdate);
    if (counted.slot >= 0 && m_CounterSlots[counted.slot] == source) {
        to->second.buffer->CopyFrom(*m_SharedCounters, size_t(counted.slot) * kCounterBytes, offset, kCounterBytes);
    } else {
        to->second.buffer->CopyFrom(*counted.counter, 0, offset, kCounterBytes);
    }
}

void GfxDeviceGLES::BindComputeBufferForDraw(ComputeBufferID id, int32_t binding, int32_t counterBinding,
                                             int32_t counterOffset) {
    if (HasCompute()) {
        BindComputeBuffer(id, binding, true, false, {counterBinding, counterOffset});
    }
}

void GfxDeviceGLES::BindComputeBuffer(ComputeBufferID id, int32_t binding, bool write, bool markUsed,
                                      CounterBinding counter, bool resetCounter) {
    const auto found = m_ComputeBuffers.find(id);
    if (found == m_ComputeBuffers.end()) {
        return;
    }
    ComputeBufferGLES& record = found->second;
    if (binding != INT32_MAX) {
        m_Api.BindShaderStorageBufferBase(binding, record.buffer->GetName());
        if (markUsed) {
            record.buffer->MarkUsed();
        }
    }
    MarkBarrierPending(m_State, record.writtenEpoch, kBarrierShaderStorage);
    if ((record.flags & kComputeBufferIndirect) != 0) {
        MarkBarrierPending(m_State, record.writtenEpoch, kBarrierCommand);
    }
    if (write) {
        record.writtenEpoch = m_State.barrierCounter + 1;
    }
    if (counter.point >= 0 && counter.offset >= 0) {
        BindCounter(id, counter, resetCounter);
    }
}

void GfxDeviceGLES::BindCounter(ComputeBufferID id, CounterBinding binding, bool reset) {
    ComputeBufferGLES& record = m_ComputeBuffers[id];
    const int32_t slot = binding.offset / int32_t(kCounterBytes);
    if (record.counter == nullptr || slot >= kCounterSlots) {
        return;
    }
    record.counterBinding = binding;
    if (m_SharedCounters == nullptr) {
        m_SharedCounters = GetBufferManager().AcquireBuffer(kCounterSlots * kCounterBytes, kUsageCounter, true);
    }
    const size_t at = size_t(slot) * kCounterBytes;
    const ComputeBufferID occupant = m_CounterSlots[slot];
    if (occupant != 0 && occupant != id) {
        // The buffer that held the slot keeps its count in its own counter buffer.
        const auto other = m_ComputeBuffers.find(occupant);
        if (other != m_ComputeBuffers.end()) {
            BarrierNow(m_State, other->second.lastBoundEpoch, kBarrierAtomicCounter);
            other->second.counter->CopyFrom(*m_SharedCounters, at, 0, kCounterBytes);
            other->second.slot = -1;
        }
        m_CounterSlots[slot] = 0;
    }
    if (m_CounterSlots[slot] != id) {
        BarrierNow(m_State, record.lastBoundEpoch, kBarrierAtomicCounter);
        if (record.slot >= 0 && m_CounterSlots[record.slot] == id) {
            m_SharedCounters->CopyFrom(*m_SharedCounters, size_t(record.slot) * kCounterBytes, at, kCounterBytes);
            m_CounterSlots[record.slot] = 0;
        } else {
            m_SharedCounters->CopyFrom(*record.counter, 0, at, kCounterBytes);
        }
    } else {
        MarkBarrierPending(m_State, record.lastBoundEpoch, kBarrierAtomicCounter);
    }
    if (reset) {
        const uint32_t zero = 0;
        record.counter->Upload(0, kCounterBytes, &zero);
        m_SharedCounters->Upload(at, kCounterBytes, &zero);
    }
    // The dispatch or draw after this binding changes the count: like any GPU write, the barrier issued
    // after it is the one that covers it.
    record.lastBoundEpoch = m_State.barrierCounter + 1;
    record.slot = slot;
    m_CounterSlots[slot] = id;
    m_Api.BindAtomicCounterBufferBase(binding.point, m_SharedCounters->GetName());
}

void GfxDeviceGLES::BindImageTexture(int32_t unit, uint32_t textureID) {
    const NativeTextureRecord* record = textureID != 0 ? TextureIdMap::Query(textureID) : nullptr;
    const auto surface = m_RenderTextureFormats.find(textureID);
    if (record == nullptr || record->name == 0 || surface == m_RenderTextureFormats.end()) {
        return;
    }
    const int32_t format = surface->second;
    if (format < 0 || format >= 22 || !GetGraphicsCaps().gles.randomWriteFormats[format]) {
        ReportWarning("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    MarkBarrierPending(m_State, GetTextureEpoch(textureID), kBarrierShaderImageAccess);
    m_TextureEpochs[textureID] = m_State.barrierCounter + 1;
    const GLFormatDescGLES& desc = m_Api.GetTables().GetRenderTextureFormatDesc(format, false);
    m_Api.glBindImageTexture(static_cast<GLuint>(unit), static_cast<GLuint>(record->name), 0, GL_TRUE, 0, GL_WRITE_ONLY,
                             desc.internalFormat);
}

void GfxDeviceGLES::UpdateComputeResources(const void* resources, const void*, const void*) {
    if (resources == nullptr || !HasCompute()) {
        return;
    }
    const ComputeResourcesGLES& list = *static_cast<const ComputeResourcesGLES*>(resources);
    for (int32_t i = 0; i < list.textureCount; ++i) {
        const ComputeResourcesGLES::Texture& texture = list.textures[i];
        if (texture.textureID == 0) {
            continue;
        }
        MarkBarrierPending(m_State, GetTextureEpoch(texture.textureID), kBarrierTextureFetch);
        const NativeTextureRecord* record = TextureIdMap::Query(texture.textureID);
        SetTextureOnUnit(m_State, record != nullptr ? static_cast<uint32_t>(record->name) : 0, texture.dimension,
                         texture.unit, texture.samplerKind);
    }
    for (int32_t i = 0; i < list.readCount; ++i) {
        BindComputeBuffer(list.reads[i].id, list.reads[i].binding, false, true);
    }
    for (int32_t i = 0; i < list.writeCount; ++i) {
        const ComputeResourcesGLES::Buffer& written = list.writes[i];
        if (written.binding < 0) {
            BindImageTexture(written.binding & INT32_MAX, written.id);
        } else {
            BindComputeBuffer(written.id, written.binding, true, false,
                              {written.counterBinding, written.counterOffset});
        }
    }
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle handle, int32_t x, int32_t y, int32_t z) {
    if (handle == nullptr) {
        return;
    }
    SetProgramOnDevice(m_State, *static_cast<uint32_t*>(handle), false, 0);
    m_State.barrierIssueMask = kBarrierMaskDispatch;
    IssuePendingBarriers(m_State);
    m_Api.glDispatchCompute(static_cast<GLuint>(x), static_cast<GLuint>(y), static_cast<GLuint>(z));
}

// --- Random-write targets ---

void GfxDeviceGLES::SetRandomWriteTarget(int32_t index, uint32_t textureID, ComputeBufferID bufferID) {
    if (index < 0 || index >= kMaxRandomWriteTargets) {
        ReportWarning("Random write target index out of bounds");
        return;
    }
    m_State.randomWriteHighest = std::max(m_State.randomWriteHighest, index);
    m_State.randomWriteTargets[index] = {textureID, bufferID};
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, uint32_t textureID) {
    SetRandomWriteTarget(index, textureID, 0);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID id) {
    SetRandomWriteTarget(index, 0, id);
}

void GfxDeviceGLES::ClearRandomWriteTargets() {
    for (int32_t i = 0; i <= m_State.randomWriteHighest; ++i) {
        m_State.randomWriteTargets[i] = {};
    }
    m_State.randomWriteHighest = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets() const {
    return m_State.randomWriteHighest != -1;
}

void GfxDeviceGLES::BindRandomWriteTargets() {
    if (!HasCompute()) {
        return;
    }
    for (int32_t i = 0; i <= m_State.randomWriteHighest; ++i) {
        const DeviceStateGLES::RandomWriteTarget& target = m_State.randomWriteTargets[i];
        if (target.textureID != 0) {
            BindImageTexture(i, target.textureID);
        } else if (target.bufferID != 0 && m_ProgramParameters != nullptr &&
                   m_ProgramParameters->GetBufferParams().size() > size_t(i)) {
            // The program's storage entry at this binding says where its counter is; draws start it at 0.
            const GpuProgramParameters::BufferParameter& entry = m_ProgramParameters->GetBufferParams()[size_t(i)];
            BindComputeBuffer(target.bufferID, i, true, false, {entry.word2, entry.word3}, true);
        }
    }
}

void GfxDeviceGLES::ReleaseComputeResources() {
    for (auto& entry : m_ComputeBuffers) {
        entry.second.buffer->Release();
        if (entry.second.counter != nullptr) {
            entry.second.counter->Release();
        }
    }
    m_ComputeBuffers.clear();
    if (m_SharedCounters != nullptr) {
        m_SharedCounters->Release();
        m_SharedCounters = nullptr;
    }
    for (ComputeBufferID& slot : m_CounterSlots) {
        slot = 0;
    }
    for (auto& entry : m_ComputeConstantBuffers) {
        entry.second->Release();
    }
    m_ComputeConstantBuffers.clear();
}
