#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct GraphicsCaps;

// Marks an engine value that has no GL equivalent; GL refuses it.
constexpr uint32_t kGLNoEquivalent = 0xBEEFBEEF;
// An unset GL name: the next request for any name reaches GL.
constexpr uint32_t kGLUnsetName = 0xFFFFFFFF;

// One row of the GL format table: how one kind of texel data is created and uploaded.
struct GLFormatDescGLES {
    uint32_t internalFormat; // storage, renderbuffer and compressed uploads
    uint32_t externalFormat; // pixel format of uploads and read-backs
    uint32_t type;           // component type of uploads; 0 for compressed rows
    uint32_t flags;          // kGLFormat* below
    uint32_t swizzle;        // row of the swizzle table
};
enum GLFormatFlags : uint32_t {
    kGLFormatCompressed = 0x1,
    kGLFormatETC = 0x2, // 4x4 blocks, minimum mip size 4
    kGLFormatImmutable = 0x4,
    kGLFormatDepth = 0x8,
    kGLFormatStencil = 0x10,
    kGLFormatFloat = 0x20,
    kGLFormatHalf = 0x40,
    kGLFormatInteger = 0x80,
};
constexpr int32_t kGLFormatRowCount = 73;
constexpr int32_t kGLTextureFormatIdCount = 62;

// Engine buffer target ids (the order of the buffer-target table).
enum GLBufferTarget : int32_t {
    kGLBufferElementArray = 0,
    kGLBufferArray = 1,
    kGLBufferCopyWrite = 2,
    kGLBufferCopyRead = 3,
    kGLBufferPixelPack = 4,
    kGLBufferPixelUnpack = 5,
    kGLBufferDispatchIndirect = 6,
    kGLBufferDrawIndirect = 7,
    kGLBufferParameter = 8,
    kGLBufferQuery = 9,
    kGLBufferUniform = 10,
    kGLBufferTransformFeedback = 11,
    kGLBufferShaderStorage = 12,
    kGLBufferAtomicCounter = 13,
    kGLBufferTargetCount = 14,
};

// Kinds of GL objects that carry debug labels.
enum GLObjectLabelKind : int32_t {
    kGLLabelBuffer = 0,
    kGLLabelShader,
    kGLLabelProgram,
    kGLLabelVertexArray,
    kGLLabelQuery,
    kGLLabelProgramPipeline,
    kGLLabelTransformFeedback,
    kGLLabelSampler,
    kGLLabelTexture,
    kGLLabelRenderbuffer,
    kGLLabelFramebuffer,
    kGLLabelKindCount,
};

// Capabilities of glEnable / glDisable by the engine's id (bit of the state cache's mask).
enum GLCapability : int32_t {
    kGLCapBlend = 0,
    kGLCapColorLogicOp,
    kGLCapCullFace,
    kGLCapDebugOutput,
    kGLCapDebugOutputSynchronous,
    kGLCapDepthClamp,
    kGLCapDepthTest,
    kGLCapDither,
    kGLCapFramebufferSRGB,
    kGLCapLineSmooth,
    kGLCapMultisample,
    kGLCapPolygonOffsetFill,
    kGLCapPolygonOffsetLine,
    kGLCapPolygonOffsetPoint,
    kGLCapPolygonSmooth,
    kGLCapPrimitiveRestart,
    kGLCapPrimitiveRestartFixedIndex,
    kGLCapRasterizerDiscard,
    kGLCapSampleAlphaToCoverage,
    kGLCapSampleAlphaToOne,
    kGLCapSampleCoverage,
    kGLCapSampleShading,
    kGLCapSampleMask,
    kGLCapScissorTest,
    kGLCapStencilTest,
    kGLCapTextureCubeMapSeamless,
    kGLCapProgramPointSize,
    kGLCapabilityCount,
};

// The device's blend object: the engine description and its GL translation.
struct GLBlendStateGLES {
    GfxBlendState source;
    uint16_t srcColor, dstColor, srcAlpha, dstAlpha; // GL blend factors
    uint16_t colorEquation, alphaEquation;
    uint16_t blendClass; // bit 0: min or max; bit 1: an advanced equation
};
// The device's stencil object: the engine description and its GL translation, in the same order.
struct GLStencilStateGLES {
    GfxStencilState source;
    uint16_t funcFront, passFront, failFront, zFailFront;
    uint16_t funcBack, passBack, failBack, zFailBack;
};

// Every translation from the engine's small enumerations to GL, built once from the capabilities.
// Lookups take only the ids listed by their table (no range checks).
class GLEnumTablesGLES {
public:
    GLEnumTablesGLES();
    void BuildEnumTables(const GraphicsCaps& caps, int32_t level);

    const GLFormatDescGLES& GetFormatDesc(int32_t row) const { return m_Formats[row]; }
    int32_t GetTextureFormatRow(int32_t textureFormat, bool sRGB) const;
    const GLFormatDescGLES& GetTextureFormatDesc(int32_t textureFormat, bool sRGB) const {
        return m_Formats[GetTextureFormatRow(textureFormat, sRGB)];
    }
    int32_t GetRenderTextureFormatRow(int32_t renderTextureFormat, bool sRGB) const;
    const GLFormatDescGLES& GetRenderTextureFormatDesc(int32_t renderTextureFormat, bool sRGB) const {
        return m_Formats[GetRenderTextureFormatRow(renderTextureFormat, sRGB)];
    }
    int32_t GetDepthFormatRow(int32_t depthKind) const;
    int32_t GetSRGBTwin(int32_t row) const { return m_Twins[row]; }
    static int32_t FindFormatRowByInternalFormat(uint32_t internalFormat);

    const uint32_t* GetSwizzle(uint32_t swizzleRow) const;
    uint32_t GetTextureTarget(int32_t dimension) const;
    uint32_t GetFramebufferTarget(int32_t index) const { return m_FramebufferTargets[index]; }
    uint32_t GetBufferTarget(int32_t target) const { return m_BufferTargets[target]; }
    uint32_t GetVertexComponentType(int32_t type) const { return m_VertexTypes[type]; }
    uint32_t GetLabelKind(int32_t kind) const { return m_LabelKinds[kind]; }

    static uint32_t GetCompareFunc(int32_t func);
    static uint32_t GetStencilOp(int32_t op);
    static uint32_t GetBlendFactor(int32_t factor);
    static uint32_t GetBlendEquation(int32_t op);
    static uint32_t GetShaderType(int32_t stage);
    static const char* GetShaderStageName(int32_t stage);
    static uint32_t GetShaderStage(uint32_t glShaderType);
    static uint32_t GetPrimitiveMode(int32_t topology);
    static uint32_t GetReadBuffer(int32_t index);
    static uint32_t GetMinFilter(int32_t filter, bool hasMips);
    static uint32_t GetMagFilter(int32_t filter);
    static uint32_t GetWrapMode(int32_t wrap);
    static uint32_t GetBlitMask(int32_t mask);
    static uint32_t GetCapability(int32_t capability);
    static uint32_t GetBarrierBits(int32_t barrier);
    // One byte summarising an attribute's layout: kind 0 float, 1 normalised, 2 integer; 0-4 components;
    // component type 0-4 of the vertex component table.
    static uint8_t GetVertexAttributeKey(int32_t kind, int32_t components, int32_t componentType);

    bool IsDepthStencilFormat(int32_t row) const {
        return (m_Formats[row].flags & (kGLFormatDepth | kGLFormatStencil)) == (kGLFormatDepth | kGLFormatStencil);
    }
    bool IsFloatOrHalfFormat(int32_t row) const {
        return (m_Formats[row].flags & (kGLFormatFloat | kGLFormatHalf)) != 0;
    }
    bool IsIntegerFormat(int32_t row) const { return (m_Formats[row].flags & kGLFormatInteger) != 0; }

private:
    GLFormatDescGLES m_Formats[kGLFormatRowCount];
    int32_t m_Twins[kGLFormatRowCount];
    uint32_t m_TextureTargets[3];
    uint32_t m_FramebufferTargets[2];
    uint32_t m_VertexTypes[5];
    uint32_t m_BufferTargets[kGLBufferTargetCount];
    uint32_t m_LabelKinds[kGLLabelKindCount];
};

GLBlendStateGLES MakeGLBlendState(const GfxBlendState& state);
GLStencilStateGLES MakeGLStencilState(const GfxStencilState& state);
