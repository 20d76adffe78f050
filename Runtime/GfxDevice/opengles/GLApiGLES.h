#pragma once

#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/GLEnumTablesGLES.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ContextManagerGLES;
struct GraphicsCaps;

// The OpenGL ES device's whole view of GL: the entry points looked up by name, the enum and format
// tables, and the cache of what was last told to GL, so that calls that change nothing are skipped. The
// cache is right only while GL is changed through these operations; ResetGLState brings it back in step.
// Used only by the thread that owns the current GL context. No operation reads the GL error state.
class GLApiGLES : public GLEntryPointsGLES {
public:
    GLApiGLES();
    ~GLApiGLES();
    GLApiGLES(const GLApiGLES&) = delete;
    GLApiGLES& operator=(const GLApiGLES&) = delete;

    // Publishes this object as the current GL API, loads the entry points, detects the capabilities
    // (which may lower `level`), builds the tables and probes the render-texture formats.
    void Init(int32_t& level);
    void LoadGLEntryPoints(int32_t level);
    int32_t GetLevel() const { return m_Level; }

    bool QueryExtension(const char* name) const;
    EngineString GetExtensionString() const;
    // glGetString(GL_VENDOR + index): 0 vendor, 1 renderer, 2 version, 3 extensions; "" when GL gives null.
    const char* GetDriverString(int32_t index) const;
    // 0 glFlush, 1 glFinish, anything else nothing.
    void SubmitGLCommands(int32_t kind);
    // Debug labels (GLObjectLabelKind); nothing without GL_EXT_debug_label. A length of 0 means the text
    // ends with its terminating zero (the extension's rule; a negative length is refused by GL).
    void SetObjectLabel(int32_t kind, uint32_t name, int32_t length, const char* text);
    void GetObjectLabel(int32_t kind, uint32_t name, int32_t bufferSize, int32_t* length, char* text);

    GLEnumTablesGLES& GetTables() { return *m_Tables; }
    const GLEnumTablesGLES& GetTables() const { return *m_Tables; }

    // --- State cache ---
    bool IsCacheValid() const { return m_CacheValid; }
    void EnableCapability(int32_t capability);
    void DisableCapability(int32_t capability);
    bool IsCapabilityEnabled(int32_t capability) const { return (m_EnabledCaps >> capability) & 1u; }
    int32_t GetInteger(uint32_t name) const;
    // red, green, blue, alpha, depth, stencil, samples, sample buffers, coverage samples, coverage buffers.
    void GetFramebufferBits(int32_t bits[10]) const;
    void BindProgram(uint32_t program, bool hasTessellation);
    uint32_t GetBoundProgram() const { return m_Program; }
    uint32_t GetFramebufferBinding(int32_t index) const { return m_Framebuffers[index]; }
    void BindFramebuffer(int32_t index, uint32_t name);
    void SetActiveTextureUnit(int32_t unit);
    void BindTexture(uint32_t name, int32_t dimension);
    void BindTextureOnUnit(int32_t unit, uint32_t name, int32_t dimension);
    void BindSampler(int32_t unit, uint32_t sampler);
    uint32_t GetBoundTexture(int32_t unit) const { return m_TextureNames[unit]; }
    int32_t GetActiveTextureUnit() const { return m_ActiveUnit; }
    // Returns the GL target used.
    uint32_t BindBuffer(uint32_t name, int32_t target);
    void BindElementArrayBuffer(uint32_t name);
    void BindDrawIndirectBuffer(uint32_t name);
    void BindUniformBufferBase(int32_t index, uint32_t name);
    void BindTransformFeedbackBufferBase(int32_t index, uint32_t name);
    void BindShaderStorageBufferBase(int32_t index, uint32_t name);
    void BindAtomicCounterBufferBase(int32_t index, uint32_t name);
    uint32_t GetUniformBufferBinding(int32_t index) const { return m_UniformBuffers[index]; }
    void DeleteBufferGL(uint32_t& name);
    uint32_t GenVertexArray();
    void DeleteVertexArray(uint32_t& name);
    void BindVertexArray(uint32_t name);
    bool IsVertexArray(uint32_t name) const;
    void SetVertexAttrib(int32_t index, uint32_t buffer, int32_t kind, int32_t components, int32_t componentType,
                         int32_t stride, uint64_t offset);
    void DisableVertexAttrib(int32_t index);
    void SetPatchVertices(int32_t count);
    // Compares only the record's address and the reference: records must not change once applied.
    void ApplyStencil(const GLStencilStateGLES* state, int32_t reference);
    void SetPolygonMode(bool wireframe);
    void SetCullFace(int32_t mode);
    int32_t GetCullFace() const { return m_CullMode; }
    void ResetGLState(ContextManagerGLES* contexts);

    void DrawArraysGL(int32_t topology, int32_t first, int32_t count, int32_t instances);
    void DrawElementsGL(int32_t topology, uintptr_t indexOffset, int32_t count, int32_t baseVertex, int32_t instances);
    void DrawCaptureGL(int32_t topology, int32_t vertexCount);
    void DrawArraysIndirectGL(int32_t topology, uintptr_t bufferOffset);
    void ClearBuffers(uint32_t bits, const float color[4], float depth, int32_t stencil);

    // --- Textures and samplers ---
    uint32_t GenTexture();
    uint32_t CreateTexture(int32_t dimension, int32_t row, int32_t mipCount, int32_t width, int32_t height,
                           int32_t depth);
    // The mip count the texture really has (levels below the format's minimum size are dropped).
    int32_t AllocateTextureStorage(uint32_t name, int32_t dimension, int32_t row, int32_t mipCount, int32_t width,
                                   int32_t height, int32_t depth);
    bool CreateSparseTextureGL(int32_t dimension, int32_t row, int32_t mipCount, int32_t width, int32_t height,
                               int32_t* tileWidth, int32_t* tileHeight, int32_t* sparseLevels);
    void CommitTexturePages(int32_t dimension, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                            int32_t height, int32_t depth, bool commit);
    // face -1 for anything but a cube face.
    void UploadTextureLevel(uint32_t name, int32_t dimension, int32_t face, int32_t row, int32_t level, int32_t width,
                            int32_t height, int32_t depth, size_t imageSize, const void* data);
    void UploadTextureRegion(uint32_t name, int32_t dimension, int32_t row, int32_t level, int32_t x, int32_t y,
                             int32_t z, int32_t width, int32_t height, int32_t depth, size_t imageSize,
                             const void* data);
    void GenerateMipmaps(uint32_t name, int32_t dimension);
    void SetTextureSampling(int32_t dimension, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMips,
                            int32_t depthCompareMode, float mipBias, int32_t sRGBDecodeMode);
    void SetTextureSwizzle(int32_t dimension, uint32_t swizzleRow);
    void DeleteTextureGL(uint32_t& name);
    uint32_t CreateSampler(int32_t filter, int32_t wrap, int32_t anisotropy);
    void DeleteSampler(uint32_t& sampler);

    // --- Buffers (target: GLBufferTarget) ---
    uint32_t CreateBufferGL(int32_t target, size_t size, const void* data, uint32_t usageHint);
    void BufferDataGL(uint32_t name, int32_t target, size_t size, const void* data, uint32_t usageHint);
    void BufferSubDataGL(uint32_t name, int32_t target, size_t offset, size_t size, const void* data);
    void* MapBufferRangeGL(uint32_t name, int32_t target, size_t offset, size_t length, uint32_t access);
    void UnmapBufferGL(uint32_t name, int32_t target);
    void FlushMappedRangeGL(uint32_t name, int32_t target, size_t offset, size_t length);
    void CopyBufferGL(uint32_t source, uint32_t destination, size_t sourceOffset, size_t destinationOffset,
                      size_t size);
    void ClearBufferGL(uint32_t name, int32_t target);
    void ClearBufferRangeGL(uint32_t name, int32_t target, size_t size);

    // --- Shaders and programs (stage: 0 vertex, 1 hull, 2 domain, 3 geometry, 4 fragment, 5 compute) ---
    // Nothing is checked here: the caller compiles every stage, links, then asks CheckShader/CheckProgram.
    uint32_t CompileShader(int32_t stage, const char* source);
    // True when compiled; otherwise prints the source with its stage, deletes the shader and sets the
    // name to kGLUnsetName.
    bool CheckShader(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgramGL();
    // Zero names are not attached; the program is not linked.
    uint32_t CreateGraphicsProgram(uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry,
                                   uint32_t fragment);
    uint32_t CreateComputeProgramGL(uint32_t compute);
    void LinkProgram(uint32_t program);
    bool CheckProgram(uint32_t& program);
    // Unbinds the program first when it is current.
    void DeleteProgram(uint32_t& program);

    // --- Framebuffers and renderbuffers ---
    uint32_t GenFramebuffer();
    void DeleteFramebuffer(uint32_t& name, uint32_t defaultFramebuffer);
    bool CheckFramebuffer(uint32_t name);
    void SetDrawBuffers(int32_t count, const uint32_t* buffers);
    uint32_t CreateRenderbuffer(int32_t samples, int32_t row, int32_t width, int32_t height);
    void DeleteRenderbuffer(uint32_t& name);
    struct BlitRect {
        int32_t x, y, width, height;
    };
    void BlitFramebuffer(uint32_t source, int32_t readBuffer, uint32_t destination, uint32_t intermediate,
                         const BlitRect& sourceRect, const BlitRect& destinationRect, int32_t maskId);
    void BlitFramebufferIfSupported(uint32_t source, int32_t readBuffer, uint32_t destination, int32_t maskId,
                                    int32_t width, int32_t height);

private:
    static constexpr int32_t kCachedBufferTargets = 10;
    static constexpr int32_t kVertexAttributes = 11;
    static constexpr int32_t kTextureUnits = 32;
    struct VertexAttribute {
        uint64_t offset = 0;
        uint32_t stride = 0;
        uint32_t buffer = 0;
        uint8_t key = 0;
    };

    uint32_t TextureTarget(int32_t dimension) const;
    void SetCapability(int32_t capability, bool enable);
    // What the active unit has bound, put back by the operations that bind a texture of their own.
    struct UnitBinding {
        uint32_t name;
        int32_t dimension;
    };
    UnitBinding BindForWork(uint32_t name, int32_t dimension) {
        const UnitBinding previous{m_TextureNames[m_ActiveUnit], m_TextureDimensions[m_ActiveUnit]};
        BindTexture(name, dimension);
        return previous;
    }
    void Restore(const UnitBinding& binding) { BindTexture(binding.name, binding.dimension); }
    uint32_t PrimitiveModeFor(int32_t topology) const;
    uint32_t ImageInternalFormat(const GLFormatDescGLES& desc) const;

    int32_t m_Level = 0;
    std::unique_ptr<GLEnumTablesGLES> m_Tables;
    bool m_CacheValid = false;
    uint64_t m_EnabledCaps = 0;
    uint32_t m_Program = 0;
    bool m_ProgramHasTessellation = false;
    uint32_t m_Framebuffers[2] = {};
    uint32_t m_Buffers[kCachedBufferTargets] = {};
    uint32_t m_UniformBuffers[64] = {};
    uint32_t m_TransformFeedbackBuffers[4] = {};
    uint32_t m_StorageBuffers[24] = {};
    uint32_t m_AtomicCounterBuffers[8] = {};
    uint32_t m_VertexArray = 0;
    VertexAttribute m_Attributes[kVertexAttributes];
    uint32_t m_EnabledAttributes = 0;
    int32_t m_CullMode = 0;
    int32_t m_PatchVertices = 0;
    const GLStencilStateGLES* m_LastStencil = nullptr;
    int32_t m_LastStencilRef = 0;
    bool m_Wireframe = false;
    int32_t m_ActiveUnit = 0;
    uint32_t m_TextureNames[kTextureUnits] = {};
    int32_t m_TextureDimensions[kTextureUnits];
    uint32_t m_Samplers[kTextureUnits] = {};
};

// The process-wide current GL API (null before the first device); written by GLApiGLES::Init and the device.
GLApiGLES* GetCurrentGLApi();
void SetCurrentGLApi(GLApiGLES* api);

// Tests change single capabilities through this hook, run right after detection; null removes it.
using GLCapsDetectionHook = void (*)(GraphicsCaps& caps);
void SetGLCapsDetectionHook(GLCapsDetectionHook hook);
GLCapsDetectionHook GetGLCapsDetectionHook();

// Fills the capabilities from the current context (may lower the level).
void DetectGLCapabilities(GLApiGLES& api, GraphicsCaps& caps, int32_t& level);
// Which render-texture formats the context can render to, partly by trying them.
void ProbeRenderTextureFormats(GLApiGLES& api, GraphicsCaps& caps);
bool SupportsRGTextures(const GLApiGLES& api, int32_t level, bool clamped);
bool ProbeRenderTextureFormat(GLApiGLES& api, int32_t renderTextureFormat);
