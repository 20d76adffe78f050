// Skinning on the GPU by transform feedback: the pose buffer and the three ways its bones reach the
// program, the generated skinning programs, and the queued skinning draws.
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <map>

namespace {

constexpr int32_t kStageVertex = 0;
constexpr int32_t kStageFragment = 4;
constexpr int32_t kUsageConstant = 8;
constexpr int32_t kRowRGBAFloat = 25; // four 32-bit float components
constexpr int32_t kFloatsPerBone = 12;

GLApiGLES& Api() {
    return *GetCurrentGLApi();
}

bool IsESLevel(int32_t level) {
    return level >= kGlLevelES2 && level <= kGlLevelES31AEP;
}

struct SkinningProgram {
    uint32_t program;
    int32_t location; // uniform location, or the block index for the uniform-block kind
};

struct SkinningJob {
    VertexStreamSource source;
    SkinningProgram entry;
    VertexBuffer* destination;
    TransformFeedbackSkinPoseBuffer* poseBuffer;
    VertexBuffer* boneInfluences;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint32_t channelMask;
};

// Process-wide, render thread only.
std::map<uint64_t, SkinningProgram> gPrograms;
std::multimap<uint32_t, SkinningJob> gPendingJobs; // by program name; equal names keep their order
uint32_t gFragmentShader = 0;
bool gFragmentShaderTried = false;

} // namespace

// --- Methods ---

float* UniformTFMethod::Lock(int32_t floatCount) {
    m_Values.resize_uninitialized(static_cast<size_t>(floatCount));
    return m_Values.data();
}

void UniformTFMethod::Bind(int32_t location) {
    Api().glUniform4fv(location, static_cast<GLsizei>(m_Values.size() / 4), m_Values.data());
}

bool UniformTFMethod::Fits(int32_t boneCount) {
    return boneCount < (GetGraphicsCaps().maxUniformComponents / 4 - 10) / 3;
}

bool UniformTFMethod::IsCompatible(int32_t boneCount) const {
    return Fits(boneCount);
}

UniformBufferTFMethod::~UniformBufferTFMethod() {
    if (m_Buffer != nullptr && HasBufferManager()) {
        m_Buffer->Release();
    }
}

float* UniformBufferTFMethod::Lock(int32_t floatCount) {
    if (m_Buffer != nullptr) {
        m_Buffer->Release();
    }
    const size_t bytes = static_cast<size_t>(floatCount) * 4;
    m_Buffer = GetBufferManager().AcquireBuffer(bytes, kUsageConstant, false);
    return static_cast<float*>(m_Buffer->Map(0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
}

void UniformBufferTFMethod::Unlock() {
    m_Buffer->Unmap();
}

void UniformBufferTFMethod::Bind(int32_t) {
    Api().BindUniformBufferBase(0, m_Buffer->GetName());
}

void UniformBufferTFMethod::Unbind() {
    m_Buffer->MarkUsed();
}

bool UniformBufferTFMethod::Fits(int32_t boneCount) {
    const GraphicsCapsGLES& gl = GetGraphicsCaps().gles;
    return gl.useUniformBuffers && gl.maxUniformBlockSize / 48 >= boneCount;
}

bool UniformBufferTFMethod::IsCompatible(int32_t boneCount) const {
    return Fits(boneCount);
}

TextureTFMethod::TextureTFMethod() : TFMethod(kTFMethodTexture) {
    for (uint32_t& texture : m_Textures) {
        texture = Api().GenTexture();
    }
}

TextureTFMethod::~TextureTFMethod() {
    if (GetCurrentGLApi() == nullptr) {
        return;
    }
    for (uint32_t& texture : m_Textures) {
        Api().DeleteTextureGL(texture);
    }
}

float* TextureTFMethod::Lock(int32_t floatCount) {
    m_BoneCount = floatCount / kFloatsPerBone;
    if (m_Values.size() < static_cast<size_t>(floatCount)) {
        m_Values.resize_uninitialized(static_cast<size_t>(floatCount));
    }
    return m_Values.data();
}

void TextureTFMethod::Unlock() {
    GLApiGLES& api = Api();
    uint32_t& texture = m_Textures[m_Current];
    if (m_Heights[m_Current] < m_BoneCount) {
        api.DeleteTextureGL(texture);
        texture = api.CreateTexture(2, kRowRGBAFloat, 1, 3, m_BoneCount, 1);
    }
    api.UploadTextureLevel(texture, 2, -1, kRowRGBAFloat, 0, 3, m_BoneCount, 1,
                           static_cast<size_t>(m_BoneCount) * kFloatsPerBone * 4, m_Values.data());
    m_Heights[m_Current] = std::max(m_Heights[m_Current], m_BoneCount);
}

// Through the device's unit record, so that the draws after skinning bind their own textures again.
void TextureTFMethod::Bind(int32_t) {
    SetTextureOnUnit(*GetCurrentDeviceStateGLES(), m_Textures[m_Current], 2, 0, 0);
}

void TextureTFMethod::Unbind() {
    DeviceStateGLES& state = *GetCurrentDeviceStateGLES();
    SetTextureOnUnit(state, 0, 2, state.activeUnit >= 0 ? state.activeUnit : 0, 0);
    m_Current = (m_Current + 1) % 3;
}

bool TextureTFMethod::IsCompatible(int32_t boneCount) const {
    return GetGraphicsCaps().maxTextureSize >= boneCount;
}

// --- Pose buffer ---

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer() {
    delete m_Method;
}

void TransformFeedbackSkinPoseBuffer::Update(const Matrix4x4f* matrices, int32_t boneCount) {
    const int32_t rounded = (boneCount + 7) & ~7;
    if (rounded != m_BoneCount && m_Method != nullptr && !m_Method->IsCompatible(rounded)) {
        delete m_Method;
        m_Method = nullptr;
    }
    m_BoneCount = rounded;
    if (m_Method == nullptr) {
        if (UniformTFMethod::Fits(rounded)) {
            m_Method = new UniformTFMethod();
        } else if (UniformBufferTFMethod::Fits(rounded)) {
            m_Method = new UniformBufferTFMethod();
        } else {
            m_Method = new TextureTFMethod();
        }
    }
    float* out = m_Method->Lock(rounded * kFloatsPerBone);
    if (out != nullptr) {
        const int32_t written = std::min(rounded, boneCount);
        for (int32_t bone = 0; bone < written; ++bone) {
            const Matrix4x4f& m = matrices[bone];
            for (int32_t row = 0; row < 3; ++row) {
                for (int32_t column = 0; column < 4; ++column) {
                    *out++ = m[column * 4 + row];
                }
            }
        }
    }
    m_Method->Unlock();
}

// --- Programs ---

uint64_t SkinningProgramKey(int32_t bonesPerVertex, uint32_t channelMask, int32_t methodKind, int32_t boneCount) {
    return uint64_t(bonesPerVertex) * 0x10000u + channelMask + uint64_t(methodKind) * 0x80000u +
           uint64_t(boneCount) * 0x2000000u;
}

std::string MakeSkinningFragmentShaderText(int32_t level) {
    const bool es = IsESLevel(level);
    std::string text = "#version ";
    text += es ? "300 es" : "150";
    text += "\n\n";
    if (es) {
        text += "precision lowp float;\n";
    }
    text += "out vec4 outcol;\n";
    text += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    return text;
}

std::string MakeSkinningVertexShaderText(int32_t level, int32_t boneCount, int32_t methodKind, int32_t bonesPerVertex,
                                         uint32_t channelMask) {
    const bool es = IsESLevel(level);
    const bool normals = (channelMask & kSkinChannelNormal) != 0;
    const bool tangents = (channelMask & kSkinChannelTangent) != 0;
    const char* const q = es ? " highp " : " ";
    std::string t = "#version ";
    t += es ? "300 es\n" : "150\n";
    t += "\n";
    if (!es) {
        t += "#extension GL_ARB_explicit_attrib_location : enable\n";
    }
    t += "const int max_bone_count = ";
    t += std::to_string(boneCount);
    t += ";\nconst";
    t += q;
    t += "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst";
    t += q;
    t += "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    if (normals) {
        t += "layout(location=2) in vec3 in_normal;\n";
    }
    if (tangents) {
        t += "layout(location=3) in vec4 in_tangent;\n";
    }
    if (bonesPerVertex == 2) {
        t += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    } else if (bonesPerVertex == 4) {
        t += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    } else {
        t += "layout(location=4) in int in_boneIndices;\n";
    }
    t += "out vec3 out_pos;\n";
    if (normals) {
        t += "out vec3 out_normal;\n";
    }
    if (tangents) {
        t += "out vec4 out_tangent;\n";
    }
    t += "\n";
    if (methodKind == kTFMethodUniformBuffer) {
        t += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    } else if (methodKind == kTFMethodTexture) {
        // A vertex shader's samplers default to low precision on OpenGL ES, which rounds the fetched
        // matrices to about three decimal digits: the bones are read at high precision.
        t += es ? "uniform highp sampler2D bones;\n" : "uniform sampler2D bones;\n";
    } else {
        t += "uniform vec4 bones[max_bone_count*3];\n";
    }
    t += "#define GET_MATRIX(idx) ";
    if (methodKind == kTFMethodUniformBuffer) {
        t += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    } else if (methodKind == kTFMethodTexture) {
        t += "mat4(";
        for (const char* x : {"0.166", "0.5", "0.833"}) {
            t += "textureLod(bones, vec2(";
            t += x;
            t += ", (float(idx) * max_bone_count_inv) + half_texel), 0.0)";
            t += x[2] == '8' ? " " : ", ";
        }
    } else {
        t += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    }
    t += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4) {
        t += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        const char* const components = "xyzw";
        for (int32_t i = 1; i < bonesPerVertex; ++i) {
            const std::string index = std::to_string(i);
            t += "\tif(in_boneWeights[" + index + "] > 0.0)\n";
            t += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.";
            t += components[i];
            t += ") * in_boneWeights[" + index + "] ;\n ";
        }
    } else {
        t += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    t += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normals) {
        t += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    }
    if (tangents) {
        t +=
            "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    }
    t += "}\n";
    return t;
}

namespace {

// The cached program of a configuration, built on first request; null when building failed (the next
// request tries again).
const SkinningProgram* GetSkinningProgram(int32_t bonesPerVertex, uint32_t channelMask, int32_t methodKind,
                                          int32_t boneCount) {
    const uint64_t key = SkinningProgramKey(bonesPerVertex, channelMask, methodKind, boneCount);
    const auto found = gPrograms.find(key);
    if (found != gPrograms.end()) {
        return &found->second;
    }
    GLApiGLES& api = Api();
    const int32_t level = api.GetLevel();
    if (!gFragmentShaderTried) {
        gFragmentShaderTried = true;
        gFragmentShader = api.CompileShader(kStageFragment, MakeSkinningFragmentShaderText(level).c_str());
        if (!api.CheckShader(gFragmentShader)) {
            gFragmentShader = 0;
            LogToConsoleF("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            return nullptr;
        }
    }
    if (gFragmentShader == 0) {
        return nullptr; // a failed fragment shader is not compiled again
    }
    uint32_t vertex = api.CompileShader(
        kStageVertex, MakeSkinningVertexShaderText(level, boneCount, methodKind, bonesPerVertex, channelMask).c_str());
    if (!api.CheckShader(vertex)) {
        LogToConsoleF("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    uint32_t program = api.CreateGraphicsProgram(vertex, 0, 0, 0, gFragmentShader);
    const char* varyings[3];
    GLsizei varyingCount = 0;
    if ((channelMask & kSkinChannelPosition) != 0) {
        varyings[varyingCount++] = "out_pos";
    }
    if ((channelMask & kSkinChannelNormal) != 0) {
        varyings[varyingCount++] = "out_normal";
    }
    if ((channelMask & kSkinChannelTangent) != 0) {
        varyings[varyingCount++] = "out_tangent";
    }
    api.glTransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    api.LinkProgram(program);
    // The program keeps what it needs of the vertex shader.
    api.DeleteShader(vertex);
    if (!api.CheckProgram(program)) {
        LogToConsoleF("ERROR: Unable to link Transform Feedback shader!\n");
        return nullptr;
    }
    int32_t location = -1;
    if (methodKind == kTFMethodUniformBuffer) {
        location = static_cast<int32_t>(api.glGetUniformBlockIndex(program, "MtxBlock"));
        api.glUniformBlockBinding(program, static_cast<GLuint>(location), 0);
    } else {
        location = api.glGetUniformLocation(program, "bones");
        if (methodKind == kTFMethodTexture) {
            SetProgramOnDevice(*GetCurrentDeviceStateGLES(), program, false, 0);
            api.glUniform1i(location, 0);
        }
    }
    return &gPrograms.emplace(key, SkinningProgram{program, location}).first->second;
}

// Where the source vertices and the bone influences feed the program's inputs.
void MakeSkinningInputs(int32_t bonesPerVertex, uint32_t channelMask, ChannelAssigns& channels,
                        VertexChannelsLayout& layout, uint32_t& influenceStride) {
    const bool normals = (channelMask & kSkinChannelNormal) != 0;
    const bool tangents = (channelMask & kSkinChannelTangent) != 0;
    channels.Bind(kShaderChannelVertex, 0);
    if (normals) {
        channels.Bind(kShaderChannelNormal, 2);
    }
    if (tangents) {
        channels.Bind(kShaderChannelTangent, 4);
    }
    channels.Bind(kShaderChannelTexCoord1, 5);
    if (bonesPerVertex > 1) {
        channels.Bind(kShaderChannelTexCoord2, 6);
    }
    auto set = [&](int32_t channel, uint8_t stream, uint8_t offset, uint8_t format, uint8_t dimension) {
        layout.channels[channel] = {stream, offset, format, dimension};
    };
    constexpr uint8_t kFloat = 0, kUInt32 = 4;
    set(kShaderChannelVertex, 0, 0, kFloat, 3);
    if (normals) {
        set(kShaderChannelNormal, 0, 12, kFloat, 3);
    }
    if (tangents) {
        set(kShaderChannelTangent, 0, normals ? 24 : 12, kFloat, 4);
    }
    if (bonesPerVertex == 1) {
        set(kShaderChannelTexCoord1, 1, 0, kUInt32, 1);
        influenceStride = 4;
    } else if (bonesPerVertex == 2) {
        set(kShaderChannelTexCoord2, 1, 0, kFloat, 2);
        set(kShaderChannelTexCoord1, 1, 8, kUInt32, 2);
        influenceStride = 16;
    } else if (bonesPerVertex == 4) {
        set(kShaderChannelTexCoord2, 1, 0, kFloat, 4);
        set(kShaderChannelTexCoord1, 1, 16, kUInt32, 4);
        influenceStride = 32;
    } else {
        influenceStride = 1;
    }
}

void DrawPendingSkinningJobs() {
    GLApiGLES& api = Api();
    DeviceStateGLES& state = *GetCurrentDeviceStateGLES();
    api.EnableCapability(kGLCapRasterizerDiscard);
    for (auto& pending : gPendingJobs) {
        SkinningJob& job = pending.second;
        auto* destination = static_cast<VertexBufferGLES*>(job.destination);
        destination->EnsureBuffer(destination->GetBufferSize());
        api.BindTransformFeedbackBufferBase(0, destination->GetGLName());
        SetProgramOnDevice(state, job.entry.program, false, 0);
        TFMethod* method = job.poseBuffer->GetMethod();
        method->Bind(job.entry.location);
        ChannelAssigns channels;
        VertexChannelsLayout layout;
        uint32_t influenceStride = 0;
        MakeSkinningInputs(job.bonesPerVertex, job.channelMask, channels, layout, influenceStride);
        const VertexStreamSource streams[2] = {job.source, {job.boneInfluences, influenceStride}};
        SetupVertexAttributesGLES(channels, layout, streams, 0, 2, 0);
        api.DrawCaptureGL(kPrimitivePoints, job.vertexCount);
        method->Unbind();
    }
    gPendingJobs.clear();
    api.DisableCapability(kGLCapRasterizerDiscard);
    if (GetGraphicsCaps().gles.maxUniformBufferBindings > 0) {
        api.BindUniformBufferBase(0, 0);
    }
    api.BindTransformFeedbackBufferBase(0, 0);
}

} // namespace

void SkinOnGPUGLES(const VertexStreamSource& source, VertexBuffer* boneInfluences,
                   TransformFeedbackSkinPoseBuffer* poseBuffer, VertexBuffer* destination, int32_t vertexCount,
                   int32_t bonesPerVertex, uint32_t channelMask, bool flush) {
    // A pose buffer that was never updated has no bones to skin with: the request is dropped.
    if (poseBuffer != nullptr && poseBuffer->GetMethod() != nullptr && destination != nullptr) {
        const SkinningProgram* entry = GetSkinningProgram(
            bonesPerVertex, channelMask, poseBuffer->GetMethod()->GetKind(), poseBuffer->GetBoneCount());
        if (entry == nullptr) {
            return; // dropped; what was queued before stays queued
        }
        gPendingJobs.emplace(entry->program, SkinningJob{source, *entry, destination, poseBuffer, boneInfluences,
                                                         vertexCount, bonesPerVertex, channelMask});
    }
    if (flush) {
        DrawPendingSkinningJobs();
    }
}

size_t GetSkinningProgramCount() {
    return gPrograms.size();
}

size_t GetPendingSkinningJobCount() {
    return gPendingJobs.size();
}

void ReleaseSkinningPrograms(bool deleteGLObjects) {
    if (deleteGLObjects && GetCurrentGLApi() != nullptr) {
        for (auto& entry : gPrograms) {
            Api().DeleteProgram(entry.second.program);
        }
        Api().DeleteShader(gFragmentShader);
    }
    gPrograms.clear();
    gPendingJobs.clear();
    gFragmentShader = 0;
    gFragmentShaderTried = false;
}
