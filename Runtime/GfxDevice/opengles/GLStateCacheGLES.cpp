// The state cache of the GL API object: bindings and switches last sent to GL, the reset that brings the
// cache back in step, and the draw and clear calls that depend on it.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

#include <algorithm>

namespace {

const GraphicsCapsGLES& GLCaps() {
    return GetGraphicsCaps().gles;
}

void MarkTransformsDirty() {
    if (DeviceStateGLES* state = GetCurrentDeviceStateGLES()) {
        state->transformDirty |= kTransformDirtyWorld | kTransformDirtyView | kTransformDirtyProjection;
    }
}

// The cached slot of a buffer target 0-9, null for the indexed targets.
constexpr int32_t kElementArraySlot = kGLBufferElementArray;
constexpr int32_t kArraySlot = kGLBufferArray;

} // namespace

uint32_t GLApiGLES::TextureTarget(int32_t dimension) const {
    return m_Tables->GetTextureTarget(dimension);
}

void GLApiGLES::SetCapability(int32_t capability, bool enable) {
    const uint64_t bit = uint64_t(1) << capability;
    if (m_CacheValid && ((m_EnabledCaps & bit) != 0) == enable) {
        return;
    }
    if (enable) {
        glEnable(GLEnumTablesGLES::GetCapability(capability));
        m_EnabledCaps |= bit;
    } else {
        glDisable(GLEnumTablesGLES::GetCapability(capability));
        m_EnabledCaps &= ~bit;
    }
}

void GLApiGLES::EnableCapability(int32_t capability) {
    SetCapability(capability, true);
}

void GLApiGLES::DisableCapability(int32_t capability) {
    SetCapability(capability, false);
}

void GLApiGLES::GetFramebufferBits(int32_t bits[10]) const {
    for (int32_t i = 0; i < 10; ++i) {
        bits[i] = 0;
    }
    const uint32_t names[5] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS};
    for (int32_t i = 0; i < 5; ++i) {
        bits[i] = GetInteger(names[i]);
    }
    bits[5] = GetInteger(GL_STENCIL_BITS);
    if (GLCaps().hasMultisample) {
        bits[6] = GetInteger(GL_SAMPLES);
        bits[7] = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (GLCaps().hasCoverageSample) {
        bits[8] = GetInteger(GL_COVERAGE_SAMPLES_NV);
        bits[9] = GetInteger(GL_COVERAGE_BUFFERS_NV);
    }
}

void GLApiGLES::BindProgram(uint32_t program, bool hasTessellation) {
    if (m_CacheValid && m_Program == program) {
        return;
    }
    glUseProgram(program);
    m_Program = program;
    m_ProgramHasTessellation = hasTessellation;
}

void GLApiGLES::BindFramebuffer(int32_t index, uint32_t name) {
    const uint32_t target = m_Tables->GetFramebufferTarget(index);
    if (target == GL_FRAMEBUFFER) {
        if (m_Framebuffers[0] == name && m_Framebuffers[1] == name) {
            return;
        }
        m_Framebuffers[0] = m_Framebuffers[1] = name;
    } else {
        if (m_Framebuffers[index] == name) {
            return;
        }
        m_Framebuffers[index] = name;
    }
    glBindFramebuffer(target, name);
}

void GLApiGLES::SetActiveTextureUnit(int32_t unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    m_ActiveUnit = unit;
}

void GLApiGLES::BindTexture(uint32_t name, int32_t dimension) {
    const int32_t unit = m_ActiveUnit;
    if (m_CacheValid && m_TextureNames[unit] == name) {
        return;
    }
    glBindTexture(TextureTarget(dimension), name);
    m_TextureNames[unit] = name;
    m_TextureDimensions[unit] = dimension;
}

void GLApiGLES::BindTextureOnUnit(int32_t unit, uint32_t name, int32_t dimension) {
    if (!m_CacheValid || m_ActiveUnit != unit) {
        SetActiveTextureUnit(unit);
    }
    BindTexture(name, dimension);
}

void GLApiGLES::BindSampler(int32_t unit, uint32_t sampler) {
    if (m_CacheValid && m_Samplers[unit] == sampler) {
        return;
    }
    glBindSampler(static_cast<GLuint>(unit), sampler);
    m_Samplers[unit] = sampler;
}

uint32_t GLApiGLES::BindBuffer(uint32_t name, int32_t target) {
    if (!GLCaps().isMali) {
        target = GLCaps().hasCopyBuffer ? kGLBufferCopyWrite : kGLBufferArray;
    }
    const uint32_t glTarget = m_Tables->GetBufferTarget(target);
    if (target < kCachedBufferTargets) {
        if (m_CacheValid && m_Buffers[target] == name) {
            return glTarget;
        }
        m_Buffers[target] = name;
    }
    glBindBuffer(glTarget, name);
    if (target == kElementArraySlot) {
        MarkTransformsDirty();
    }
    return glTarget;
}

void GLApiGLES::BindElementArrayBuffer(uint32_t name) {
    if (m_CacheValid && m_Buffers[kElementArraySlot] == name) {
        return;
    }
    m_Buffers[kElementArraySlot] = name;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    MarkTransformsDirty();
}

void GLApiGLES::BindDrawIndirectBuffer(uint32_t name) {
    if (m_CacheValid && m_Buffers[kGLBufferDrawIndirect] == name) {
        return;
    }
    m_Buffers[kGLBufferDrawIndirect] = name;
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, name);
}

namespace {
template <size_t N>
void BindIndexed(GLApiGLES& api, bool valid, uint32_t (&slots)[N], uint32_t target, int32_t index, uint32_t name) {
    if (valid && slots[index] == name) {
        return;
    }
    slots[index] = name;
    api.glBindBufferBase(target, static_cast<GLuint>(index), name);
}
} // namespace

void GLApiGLES::BindUniformBufferBase(int32_t index, uint32_t name) {
    BindIndexed(*this, m_CacheValid, m_UniformBuffers, GL_UNIFORM_BUFFER, index, name);
}

void GLApiGLES::BindTransformFeedbackBufferBase(int32_t index, uint32_t name) {
    BindIndexed(*this, m_CacheValid, m_TransformFeedbackBuffers, GL_TRANSFORM_FEEDBACK_BUFFER, index, name);
}

void GLApiGLES::BindShaderStorageBufferBase(int32_t index, uint32_t name) {
    BindIndexed(*this, m_CacheValid, m_StorageBuffers, GL_SHADER_STORAGE_BUFFER, index, name);
}

void GLApiGLES::BindAtomicCounterBufferBase(int32_t index, uint32_t name) {
    BindIndexed(*this, m_CacheValid, m_AtomicCounterBuffers, GL_ATOMIC_COUNTER_BUFFER, index, name);
}

void GLApiGLES::DeleteBufferGL(uint32_t& name) {
    if (name == 0 || name == kGLUnsetName) {
        return;
    }
    const GraphicsCapsGLES& caps = GLCaps();
    auto unbind = [&](int32_t slot, uint32_t target) {
        if (m_Buffers[slot] == name) {
            m_Buffers[slot] = 0;
            glBindBuffer(target, 0);
        }
    };
    unbind(kArraySlot, GL_ARRAY_BUFFER);
    if (m_Buffers[kElementArraySlot] == name) {
        m_Buffers[kElementArraySlot] = 0;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        MarkTransformsDirty();
    }
    if (caps.hasQueryBuffer) {
        unbind(kGLBufferQuery, GL_QUERY_BUFFER);
    }
    if (caps.hasIndirectParameters) {
        unbind(kGLBufferParameter, GL_PARAMETER_BUFFER_ARB);
    }
    if (caps.hasCopyBuffer) {
        unbind(kGLBufferCopyRead, GL_COPY_READ_BUFFER);
        unbind(kGLBufferCopyWrite, GL_COPY_WRITE_BUFFER);
    }
    if (caps.hasComputeShader) {
        unbind(kGLBufferDispatchIndirect, GL_DISPATCH_INDIRECT_BUFFER);
    }
    if (caps.hasIndirectDraw) {
        unbind(kGLBufferDrawIndirect, GL_DRAW_INDIRECT_BUFFER);
    }
    auto unbindPoints = [&](uint32_t* slots, int32_t count, uint32_t target) {
        for (int32_t i = 0; i < count; ++i) {
            if (slots[i] == name) {
                slots[i] = 0;
                glBindBufferBase(target, static_cast<GLuint>(i), 0);
            }
        }
    };
    unbindPoints(m_UniformBuffers, 64, GL_UNIFORM_BUFFER);
    unbindPoints(m_TransformFeedbackBuffers, 4, GL_TRANSFORM_FEEDBACK_BUFFER);
    unbindPoints(m_StorageBuffers, 24, GL_SHADER_STORAGE_BUFFER);
    unbindPoints(m_AtomicCounterBuffers, 8, GL_ATOMIC_COUNTER_BUFFER);
    glDeleteBuffers(1, &name);
    name = kGLUnsetName;
}

uint32_t GLApiGLES::GenVertexArray() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return name;
}

void GLApiGLES::DeleteVertexArray(uint32_t& name) {
    glDeleteVertexArrays(1, &name);
    if (m_VertexArray == name) {
        m_VertexArray = 0;
    }
    name = 0;
}

void GLApiGLES::BindVertexArray(uint32_t name) {
    if (m_CacheValid && m_VertexArray == name) {
        return;
    }
    glBindVertexArray(name);
    m_VertexArray = name;
}

bool GLApiGLES::IsVertexArray(uint32_t name) const {
    return glIsVertexArray(name) == GL_TRUE;
}

void GLApiGLES::SetVertexAttrib(int32_t index, uint32_t buffer, int32_t kind, int32_t components, int32_t componentType,
                                int32_t stride, uint64_t offset) {
    const uint32_t bit = 1u << index;
    if (!m_CacheValid || (m_EnabledAttributes & bit) == 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(index));
        m_EnabledAttributes |= bit;
    }
    VertexAttribute record;
    record.offset = offset;
    record.stride = static_cast<uint32_t>(stride);
    record.buffer = buffer;
    record.key = GLEnumTablesGLES::GetVertexAttributeKey(kind, components, componentType);
    VertexAttribute& cached = m_Attributes[index];
    if (m_CacheValid && cached.offset == record.offset && cached.stride == record.stride &&
        cached.buffer == record.buffer && cached.key == record.key) {
        return;
    }
    cached = record;
    if (!m_CacheValid || m_Buffers[kArraySlot] != buffer) {
        m_Buffers[kArraySlot] = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    const uint32_t type = m_Tables->GetVertexComponentType(componentType);
    const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    if (kind == 0 || kind == 1) {
        glVertexAttribPointer(static_cast<GLuint>(index), components, type, kind == 1 ? GL_TRUE : GL_FALSE, stride,
                              pointer);
    } else if (kind == 2) {
        glVertexAttribIPointer(static_cast<GLuint>(index), components, type, stride, pointer);
    }
}

void GLApiGLES::DisableVertexAttrib(int32_t index) {
    const uint32_t bit = 1u << index;
    if (m_CacheValid && (m_EnabledAttributes & bit) == 0) {
        return;
    }
    glDisableVertexAttribArray(static_cast<GLuint>(index));
    m_EnabledAttributes &= ~bit;
}

void GLApiGLES::SetPatchVertices(int32_t count) {
    if (m_CacheValid && m_PatchVertices == count) {
        return;
    }
    glPatchParameteri(GL_PATCH_VERTICES, count);
    m_PatchVertices = count;
}

void GLApiGLES::ApplyStencil(const GLStencilStateGLES* state, int32_t reference) {
    if (state == m_LastStencil && reference == m_LastStencilRef) {
        return;
    }
    m_LastStencil = state;
    m_LastStencilRef = reference;
    const GLStencilStateGLES& gl = *state;
    if (gl.source.stencilEnable != 0) {
        EnableCapability(kGLCapStencilTest);
    } else {
        DisableCapability(kGLCapStencilTest);
    }
    const GLuint readMask = gl.source.readMask;
    if (GLCaps().hasTwoSidedStencil) {
        glStencilFuncSeparate(GL_FRONT, gl.funcFront, reference, readMask);
        glStencilOpSeparate(GL_FRONT, gl.failFront, gl.zFailFront, gl.passFront);
        glStencilFuncSeparate(GL_BACK, gl.funcBack, reference, readMask);
        glStencilOpSeparate(GL_BACK, gl.failBack, gl.zFailBack, gl.passBack);
    } else {
        glStencilFunc(gl.funcFront, reference, readMask);
        glStencilOp(gl.failFront, gl.zFailFront, gl.passFront);
    }
    glStencilMask(gl.source.writeMask);
}

void GLApiGLES::SetPolygonMode(bool wireframe) {
    if (!GLCaps().hasPolygonMode || (m_CacheValid && m_Wireframe == wireframe)) {
        return;
    }
    if (wireframe) {
        EnableCapability(kGLCapPolygonOffsetLine);
    } else {
        DisableCapability(kGLCapPolygonOffsetLine);
    }
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    m_Wireframe = wireframe;
}

void GLApiGLES::SetCullFace(int32_t mode) {
    if (m_CacheValid && m_CullMode == mode) {
        return;
    }
    m_CullMode = mode;
    if (mode == 0) {
        DisableCapability(kGLCapCullFace);
    } else if (mode == 1 || mode == 2) {
        glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        EnableCapability(kGLCapCullFace);
    }
}

void GLApiGLES::ResetGLState(ContextManagerGLES* contexts) {
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gl = caps.gles;
    const bool desktop = m_Level >= kGlLevelCore32;
    m_CacheValid = false;
    m_EnabledCaps = 0;

    DisableCapability(kGLCapDepthTest);
    DisableCapability(kGLCapBlend);
    DisableCapability(kGLCapStencilTest);
    DisableCapability(kGLCapPolygonOffsetFill);
    DisableCapability(kGLCapScissorTest);
    if (gl.hasSRGBWriteControl) {
        DisableCapability(kGLCapFramebufferSRGB);
    }
    EnableCapability(kGLCapDither);
    if (desktop && gl.hasMultisample) {
        EnableCapability(kGLCapMultisample);
    }
    if (gl.hasSeamlessCubemap) {
        EnableCapability(kGLCapTextureCubeMapSeamless);
    }

    glDepthFunc(GL_NEVER);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glStencilMask(255);
    // GL now holds the default stencil: the record applied before must reach GL again.
    m_LastStencil = nullptr;
    m_LastStencilRef = 0;

    SetCullFace(2);
    glFrontFace(GL_CW);
    if (gl.hasPolygonMode) {
        SetPolygonMode(false);
    }

    for (uint32_t& sampler : m_Samplers) {
        sampler = kGLUnsetName;
    }
    if (gl.hasSamplerObjects) {
        const int32_t units = std::min(caps.maxTextureImageUnits, kTextureUnits);
        for (int32_t unit = 0; unit < units; ++unit) {
            glBindSampler(static_cast<GLuint>(unit), 0);
            m_Samplers[unit] = 0;
        }
    }

    for (uint32_t& buffer : m_Buffers) {
        buffer = kGLUnsetName;
    }
    auto bindZero = [&](int32_t slot, uint32_t target) {
        glBindBuffer(target, 0);
        m_Buffers[slot] = 0;
    };
    bindZero(kArraySlot, GL_ARRAY_BUFFER);
    bindZero(kElementArraySlot, GL_ELEMENT_ARRAY_BUFFER);
    if (gl.hasQueryBuffer) {
        bindZero(kGLBufferQuery, GL_QUERY_BUFFER);
    }
    if (gl.hasIndirectParameters) {
        bindZero(kGLBufferParameter, GL_PARAMETER_BUFFER_ARB);
    }
    if (gl.hasIndirectDraw) {
        bindZero(kGLBufferDrawIndirect, GL_DRAW_INDIRECT_BUFFER);
    }
    if (gl.hasCopyBuffer) {
        bindZero(kGLBufferCopyRead, GL_COPY_READ_BUFFER);
        bindZero(kGLBufferCopyWrite, GL_COPY_WRITE_BUFFER);
    }
    if (gl.hasUniformBuffers) {
        for (int32_t point = 0; point < gl.maxUniformBufferBindings; ++point) {
            m_UniformBuffers[point] = kGLUnsetName;
            BindUniformBufferBase(point, 0);
        }
    }
    m_PatchVertices = -1;
    if (caps.transformFeedbackBuffers > 0) {
        for (int32_t point = 0; point < caps.transformFeedbackBuffers; ++point) {
            m_TransformFeedbackBuffers[point] = kGLUnsetName;
            BindTransformFeedbackBufferBase(point, 0);
        }
    }
    if (gl.hasComputeShader) {
        for (int32_t point = 0; point < gl.maxShaderStorageBufferBindings; ++point) {
            m_StorageBuffers[point] = kGLUnsetName;
            BindShaderStorageBufferBase(point, 0);
        }
        for (int32_t point = 0; point < gl.maxAtomicCounterBufferBindings; ++point) {
            m_AtomicCounterBuffers[point] = kGLUnsetName;
            BindAtomicCounterBufferBase(point, 0);
        }
        bindZero(kGLBufferDispatchIndirect, GL_DISPATCH_INDIRECT_BUFFER);
    }

    m_Program = 0;
    m_ProgramHasTessellation = false;
    glUseProgram(0);

    m_ActiveUnit = -1;
    const int32_t units = std::min(caps.maxTextureImageUnits, kTextureUnits);
    for (int32_t unit = units - 1; unit >= 0; --unit) {
        m_TextureNames[unit] = 0;
        BindTextureOnUnit(unit, 0, 2);
    }

    if (desktop || m_Level >= kGlLevelES3) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    m_Framebuffers[0] = m_Framebuffers[1] = kGLUnsetName;
    BindFramebuffer(0, contexts != nullptr ? contexts->GetDefaultFramebufferName() : 0);
    BindFramebuffer(1, 0);

    const uint32_t vertexArray = contexts != nullptr ? contexts->GetCurrentVertexArray() : 0;
    if (gl.useVertexArrayObjects) {
        m_VertexArray = kGLUnsetName;
        BindVertexArray(vertexArray);
    }

    for (int32_t index = 0; index < gl.maxVertexAttributes; ++index) {
        glDisableVertexAttribArray(static_cast<GLuint>(index));
    }
    m_EnabledAttributes = 0;
    for (VertexAttribute& attribute : m_Attributes) {
        attribute = VertexAttribute();
    }
    m_CacheValid = true;
}

uint32_t GLApiGLES::PrimitiveModeFor(int32_t topology) const {
    return m_ProgramHasTessellation ? GL_PATCHES : GLEnumTablesGLES::GetPrimitiveMode(topology);
}

void GLApiGLES::DrawArraysGL(int32_t topology, int32_t first, int32_t count, int32_t instances) {
    const uint32_t mode = PrimitiveModeFor(topology);
    if (instances > 1 && GLCaps().hasInstancing) {
        glDrawArraysInstanced(mode, first, count, instances);
    } else {
        glDrawArrays(mode, first, count);
    }
}

void GLApiGLES::DrawElementsGL(int32_t topology, uintptr_t indexOffset, int32_t count, int32_t baseVertex,
                               int32_t instances) {
    const uint32_t mode = PrimitiveModeFor(topology);
    const void* indices = reinterpret_cast<const void*>(indexOffset);
    const bool instanced = instances > 1 && GLCaps().hasInstancing;
    if (baseVertex != 0 && GLCaps().hasBaseVertex) {
        if (instanced) {
            glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, instances, baseVertex);
        } else {
            glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, baseVertex);
        }
    } else if (instanced) {
        glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, indices, instances);
    } else {
        glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
    }
}

void GLApiGLES::DrawCaptureGL(int32_t topology, int32_t vertexCount) {
    glBeginTransformFeedback(PrimitiveModeFor(topology));
    DrawArraysGL(topology, 0, vertexCount, 1);
    glEndTransformFeedback();
}

void GLApiGLES::DrawArraysIndirectGL(int32_t topology, uintptr_t bufferOffset) {
    glDrawArraysIndirect(PrimitiveModeFor(topology), reinterpret_cast<const void*>(bufferOffset));
}

void GLApiGLES::ClearBuffers(uint32_t bits, const float color[4], float depth, int32_t stencil) {
    if (bits == 0) {
        return;
    }
    if ((bits & GL_COLOR_BUFFER_BIT) != 0) {
        glClearColor(color[0], color[1], color[2], color[3]);
    }
    if ((bits & GL_DEPTH_BUFFER_BIT) != 0) {
        if (GLCaps().depthClearAsFloat) {
            glClearDepthf(depth);
        } else {
            glClearDepth(depth);
        }
    }
    if ((bits & GL_STENCIL_BUFFER_BIT) != 0) {
        glClearStencil(stencil);
    }
    glClear(bits);
}
