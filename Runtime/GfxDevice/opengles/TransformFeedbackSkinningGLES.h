#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

class DataBufferGLES;
class Matrix4x4f;

// How a pose buffer's bone matrices reach the skinning program. The kind also picks the program variant.
enum TFMethodKind : int32_t { kTFMethodUniform = 0, kTFMethodUniformBuffer = 1, kTFMethodTexture = 2 };

class TFMethod {
public:
    explicit TFMethod(int32_t kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // Storage for `floatCount` floats, written by the caller before Unlock.
    virtual float* Lock(int32_t floatCount) = 0;
    virtual void Unlock() = 0;
    // Makes the values visible to the current program at its location (or block index).
    virtual void Bind(int32_t location) = 0;
    virtual void Unbind() = 0;
    virtual bool IsCompatible(int32_t boneCount) const = 0;
    int32_t GetKind() const { return m_Kind; }

private:
    int32_t m_Kind;
};

// A plain vec4 uniform array.
class UniformTFMethod final : public TFMethod {
public:
    UniformTFMethod() : TFMethod(kTFMethodUniform) {}
    float* Lock(int32_t floatCount) override;
    void Unlock() override {}
    void Bind(int32_t location) override;
    void Unbind() override {}
    bool IsCompatible(int32_t boneCount) const override;
    static bool Fits(int32_t boneCount);

private:
    dynamic_array<float> m_Values{kMemGfxDevice};
};

// A uniform block at uniform buffer binding 0, one pooled buffer per update.
class UniformBufferTFMethod final : public TFMethod {
public:
    UniformBufferTFMethod() : TFMethod(kTFMethodUniformBuffer) {}
    ~UniformBufferTFMethod() override;
    float* Lock(int32_t floatCount) override;
    void Unlock() override;
    void Bind(int32_t location) override;
    void Unbind() override;
    bool IsCompatible(int32_t boneCount) const override;
    static bool Fits(int32_t boneCount);
    DataBufferGLES* GetBuffer() const { return m_Buffer; }

private:
    DataBufferGLES* m_Buffer = nullptr;
};

// A float texture three texels wide and one row per bone; three textures used in turn, so that an upload
// never overwrites a texture the GPU may still read in the same frame.
class TextureTFMethod final : public TFMethod {
public:
    TextureTFMethod();
    ~TextureTFMethod() override;
    float* Lock(int32_t floatCount) override;
    void Unlock() override;
    void Bind(int32_t location) override;
    void Unbind() override;
    bool IsCompatible(int32_t boneCount) const override;
    int32_t GetRingIndex() const { return m_Current; }
    uint32_t GetTexture(int32_t index) const { return m_Textures[index]; }

private:
    dynamic_array<float> m_Values{kMemGfxDevice};
    uint32_t m_Textures[3] = {};
    int32_t m_Heights[3] = {};
    int32_t m_Current = 0;
    int32_t m_BoneCount = 0;
};

// The bone matrices of one skinned mesh for skinning by transform feedback.
class TransformFeedbackSkinPoseBuffer final : public GPUSkinPoseBuffer {
public:
    TransformFeedbackSkinPoseBuffer() = default;
    ~TransformFeedbackSkinPoseBuffer() override;
    int32_t GetBoneCount() const override { return m_BoneCount; }

    // Uploads the first three rows of each matrix; the bone count is rounded up to a multiple of 8.
    void Update(const Matrix4x4f* matrices, int32_t boneCount);
    TFMethod* GetMethod() const { return m_Method; }

private:
    int32_t m_BoneCount = 0;
    TFMethod* m_Method = nullptr;
};

// Channel mask bits of a skinning request (engine channel numbers).
enum : uint32_t {
    kSkinChannelPosition = 1u << 0,
    kSkinChannelNormal = 1u << 1,
    kSkinChannelTangent = 1u << 7,
};

// Skins `vertexCount` source vertices into the destination buffer by transform feedback. Requests are
// queued until one comes with `flush` set; then every queued request is drawn, ordered by program.
void SkinOnGPUGLES(const VertexStreamSource& source, VertexBuffer* boneInfluences,
                   TransformFeedbackSkinPoseBuffer* poseBuffer, VertexBuffer* destination, int32_t vertexCount,
                   int32_t bonesPerVertex, uint32_t channelMask, bool flush);

// The generated shader texts of one configuration (level: the GL level of the device).
std::string MakeSkinningVertexShaderText(int32_t level, int32_t boneCount, int32_t methodKind, int32_t bonesPerVertex,
                                         uint32_t channelMask);
std::string MakeSkinningFragmentShaderText(int32_t level);
uint64_t SkinningProgramKey(int32_t bonesPerVertex, uint32_t channelMask, int32_t methodKind, int32_t boneCount);

size_t GetSkinningProgramCount();
size_t GetPendingSkinningJobCount();
// Deletes the cached programs and the shared fragment shader (while the GL still exists) and drops the
// queued jobs; after a context loss pass false: the GL objects are gone with the context.
void ReleaseSkinningPrograms(bool deleteGLObjects);
