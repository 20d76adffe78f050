#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using TestSupport::GLCapsOverride;
using TestSupport::GLEntryOverride;
using TestSupport::GLESDevice;
using TestSupport::GLSLTestProgram;

namespace {

// Samples _MainTex over the whole 64x64 back buffer, one texel of a 4x4 texture per 16x16 block.
const char* const kSampleProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "void main() {\n"
    "  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(-1.0, 1.0),\n"
    "                                  vec2(1.0, -1.0), vec2(1.0, 1.0));\n"
    "  gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "out lowp vec4 c;\n"
    "void main() { c = texture(_MainTex, gl_FragCoord.xy / 64.0); }\n"
    "#endif\n";

using Texels = std::vector<std::array<uint8_t, 4>>;
Texels ReadBlocks(GfxDeviceGLES& device);

// Draws the texture with nearest filtering and reads the centre of each 16x16 block back (16 texels, rows
// from the bottom, as GL stores them).
Texels DrawTexture4x4(GfxDeviceGLES& device, uint32_t textureID) {
    GLSLTestProgram made(kSampleProgram);
    EXPECT_TRUE(made.program->IsSupported());
    device.SetViewport({0, 0, 64, 64});
    TestSupport::SetNoDepthTestNoCulling(device);
    device.SetTextureParams(static_cast<int32_t>(textureID), 2, 0, 1, 0, 0.0f, false, false, 1);
    GpuProgram* programs[kShaderStageCount] = {made.program};
    const GpuProgramParameters* parameters[kShaderStageCount] = {&made.Parameters()};
    device.SetShadersThreadable(programs, parameters, nullptr, nullptr);
    const GfxTextureBinding binding{0, 0, textureID};
    device.SetTextures(kShaderStageFragment, 1, &binding);
    device.DrawNullGeometry(kPrimitiveTriangles, 6, 1);
    return ReadBlocks(device);
}

Texels ReadBlocks(GfxDeviceGLES& device) {
    std::vector<uint8_t> pixels(64 * 64 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, 64, 64, pixels.data()));
    Texels texels;
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint8_t* p = &pixels[size_t((y * 16 + 8) * 64 + x * 16 + 8) * 4];
            texels.push_back({p[0], p[1], p[2], p[3]});
        }
    }
    return texels;
}

// 16 distinct RGBA texels.
Texels Pattern() {
    Texels texels;
    for (uint8_t i = 0; i < 16; ++i) {
        texels.push_back({uint8_t(i * 16), uint8_t(255 - i * 8), uint8_t(i * 5 + 7), uint8_t(255 - i)});
    }
    return texels;
}

// Every 2D image definition or replacement GL received: (target, level, width, height).
struct LevelCall {
    uint32_t target;
    int32_t level, width, height;
};
std::vector<LevelCall> gLevelCalls;

void RecordTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                      GLenum format, GLenum type, const void* data) {
    gLevelCalls.push_back({target, level, width, height});
    GLEntryOverride<&GLEntryPointsGLES::glTexImage2D>::Real(target, level, internalFormat, width, height, border,
                                                            format, type, data);
}
void RecordTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, const void* data) {
    gLevelCalls.push_back({target, level, width, height});
    GLEntryOverride<&GLEntryPointsGLES::glTexSubImage2D>::Real(target, level, x, y, width, height, format, type, data);
}

struct LevelRecorder {
    explicit LevelRecorder(GLApiGLES& api) : image(api, &RecordTexImage2D), subImage(api, &RecordTexSubImage2D) {
        gLevelCalls.clear();
    }
    GLEntryOverride<&GLEntryPointsGLES::glTexImage2D> image;
    GLEntryOverride<&GLEntryPointsGLES::glTexSubImage2D> subImage;
};

void NoBGRA(GraphicsCaps& caps) {
    caps.textureFormatSupported[kTexFormatBGRA32] = false;
}
void NoETC2(GraphicsCaps& caps) {
    caps.textureFormatSupported[kTexFormatETC2RGB] = false;
}
void NoS3TC(GraphicsCaps& caps) {
    caps.textureFormatSupported[kTexFormatDXT1] = false;
    caps.gles.hasS3TC = false;
}

} // namespace

TEST(GfxDeviceTexturesGLES, AnIdNeverUploadedBindsNameZeroAsA2DTexture) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const uint32_t id = device->CreateTextureID();
    const GfxTextureBinding binding{3, 0, id};
    device->SetTextures(kShaderStageFragment, 1, &binding);
    EXPECT_EQ(device->GetState().units[3].name, 0u);
    EXPECT_EQ(device->GetState().units[3].dimension, 2);
    EXPECT_EQ(TextureIdMap::Query(id), nullptr);
}

TEST(GfxDeviceTexturesGLES, EveryMipLevelIsUploadedDownTo1x1) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const uint32_t id = device->CreateTextureID();
    std::vector<uint8_t> pixels(size_t(ComputeMipChainSize(256, 64, kTexFormatRGBA32, 9)), 0x40);
    {
        LevelRecorder recorder(device.Api());
        device->UploadTexture2D(id, 2, pixels.data(), pixels.size(), kTexFormatRGBA32, 256, 64, 9, 3, 0, 0);
    }
    std::vector<LevelCall> levels;
    for (const LevelCall& call : gLevelCalls) {
        if (call.target == GL_TEXTURE_2D) {
            levels.push_back(call);
        }
    }
    ASSERT_EQ(levels.size(), 9u);
    for (int32_t level = 0; level < 9; ++level) {
        EXPECT_EQ(levels[level].level, level);
        EXPECT_EQ(levels[level].width, std::max(1, 256 >> level));
        EXPECT_EQ(levels[level].height, std::max(1, 64 >> level));
    }
    ASSERT_NE(TextureIdMap::Query(id), nullptr);
    EXPECT_EQ(TextureIdMap::Query(id)->target, 2u);
    device->DeleteTexture(id);
}

TEST(GfxDeviceTexturesGLES, ACubeUploadsEachFaceWithItsLevelsInFaceOrder) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const uint32_t id = device->CreateTextureID();
    const size_t faceSize = size_t(ComputeMipChainSize(16, 16, kTexFormatRGBA32, 3));
    std::vector<uint8_t> pixels(faceSize * 6, 0x80);
    {
        LevelRecorder recorder(device.Api());
        device->UploadTextureCube(id, pixels.data(), faceSize, pixels.size(), 16, kTexFormatRGBA32, 3, 3, 0);
    }
    std::vector<LevelCall> faces;
    for (const LevelCall& call : gLevelCalls) {
        if (call.target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && call.target < GL_TEXTURE_CUBE_MAP_POSITIVE_X + 6) {
            faces.push_back(call);
        }
    }
    // Allocation without immutable storage specifies level 0 of every face first; the uploads follow.
    ASSERT_GE(faces.size(), 18u);
    faces.erase(faces.begin(), faces.end() - 18);
    for (size_t i = 0; i < 18; ++i) {
        EXPECT_EQ(faces[i].target, GL_TEXTURE_CUBE_MAP_POSITIVE_X + uint32_t(i / 3)) << i;
        EXPECT_EQ(faces[i].level, int32_t(i % 3)) << i;
        EXPECT_EQ(faces[i].width, 16 >> (i % 3)) << i;
    }
    EXPECT_EQ(TextureIdMap::Query(id)->target, 4u);
    device->DeleteTexture(id);
}

TEST(GfxDeviceTexturesGLES, TexturesSampleAsTheirTexelsWhateverTheirChannelOrder) {
    struct Case {
        const char* name;
        int32_t format;
        GLCapsDetectionHook hook;
        std::array<int32_t, 4> order; // source byte i holds channel order[i] of RGBA
    };
    const Case cases[] = {
        {"RGBA32", kTexFormatRGBA32, nullptr, {0, 1, 2, 3}},
        {"ARGB32", kTexFormatARGB32, nullptr, {3, 0, 1, 2}},
        {"BGRA32", kTexFormatBGRA32, nullptr, {2, 1, 0, 3}},
        {"BGRA32 without BGRA support", kTexFormatBGRA32, &NoBGRA, {2, 1, 0, 3}},
    };
    const Texels expected = Pattern();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLCapsOverride caps(c.hook);
        GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        std::vector<uint8_t> data;
        for (const auto& texel : expected) {
            for (int32_t i = 0; i < 4; ++i) {
                data.push_back(texel[size_t(c.order[size_t(i)])]);
            }
        }
        const uint32_t id = device->CreateTextureID();
        device->UploadTexture2D(id, 2, data.data(), data.size(), c.format, 4, 4, 1, 3, 0, 0);
        EXPECT_EQ(DrawTexture4x4(*device, id), expected);
        device->DeleteTexture(id);
    }
}

TEST(GfxDeviceTexturesGLES, APartialUploadConvertsItsRectangle) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    Texels expected = Pattern();
    std::vector<uint8_t> data;
    for (const auto& texel : expected) {
        data.insert(data.end(), texel.begin(), texel.end());
    }
    const uint32_t id = device->CreateTextureID();
    device->UploadTexture2D(id, 2, data.data(), data.size(), kTexFormatRGBA32, 4, 4, 1, 3, 0, 0);
    // A 2x2 ARGB32 block at (1, 2).
    const uint8_t block[16] = {255, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120};
    device->UploadTextureSubData2D(id, block, sizeof(block), 0, 1, 2, 2, 2, kTexFormatARGB32);
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t* p = &block[i * 4];
        expected[size_t((2 + i / 2) * 4 + 1 + i % 2)] = {p[1], p[2], p[3], p[0]};
    }
    EXPECT_EQ(DrawTexture4x4(*device, id), expected);
    device->DeleteTexture(id);
}

TEST(GfxDeviceTexturesGLES, AFormatTheGPUCannotSampleIsDecodedOnTheCPU) {
    GLCapsOverride caps(&NoETC2);
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const uint8_t block[8] = {0x5A, 0x3C, 0x91, 0x22, 0xE7, 0x18, 0x6B, 0xC4};
    uint32_t decoded[16];
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2RGB, 4, 4, block, 4, 4, decoded, sizeof(block)));
    Texels expected;
    for (uint32_t texel : decoded) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&texel);
        expected.push_back({p[0], p[1], p[2], p[3]});
    }
    const uint32_t id = device->CreateTextureID();
    TestSupport::LogCapture log;
    device->UploadTexture2D(id, 2, block, sizeof(block), kTexFormatETC2RGB, 4, 4, 1, 3, 0, 0);
    EXPECT_EQ(log.ConsoleCount("WARNING: ETC2 texture format is not supported, decompressing texture\n"), 1u);
    EXPECT_EQ(DrawTexture4x4(*device, id), expected);
    device->DeleteTexture(id);
}

TEST(GfxDeviceTexturesGLES, AFormatWithoutADecoderShowsTheFixedColour) {
    GLCapsOverride caps(&NoS3TC);
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const uint8_t block[8] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const uint32_t id = device->CreateTextureID();
    TestSupport::LogCapture log;
    device->UploadTexture2D(id, 2, block, sizeof(block), kTexFormatDXT1, 4, 4, 1, 3, 0, 0);
    EXPECT_EQ(log.ConsoleCount("WARNING: DXT texture format is not supported, decompressing texture\n"), 1u);
    const Texels expected(16, {128, 128, 255, 255});
    EXPECT_EQ(DrawTexture4x4(*device, id), expected);
    device->DeleteTexture(id);
}

TEST(GfxDeviceTexturesGLES, TrilinearFilteringWithoutMipMapsSamplesBilinear) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const uint32_t id = device->CreateTextureID();
    const uint8_t texel[4] = {1, 2, 3, 4};
    device->UploadTexture2D(id, 2, texel, sizeof(texel), kTexFormatRGBA32, 1, 1, 1, 3, 0, 0);
    GLApiGLES& api = device.Api();
    struct Case {
        int32_t filter;
        bool mips;
        GLint min;
    };
    for (const Case& c :
         {Case{2, false, GL_LINEAR}, Case{2, true, GL_LINEAR_MIPMAP_LINEAR}, Case{0, false, GL_NEAREST}}) {
        device->SetTextureParams(static_cast<int32_t>(id), 2, c.filter, 0, 0, 0.0f, c.mips, false, 1);
        GLint min = 0;
        api.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        EXPECT_EQ(min, c.min) << c.filter << c.mips;
    }
    // Dimensions other than 2D, 3D and cube are ignored (no record is made).
    const uint32_t other = device->CreateTextureID();
    device->SetTextureParams(static_cast<int32_t>(other), 5, 0, 0, 0, 0.0f, false, false, 1);
    EXPECT_EQ(TextureIdMap::Query(other), nullptr);
    device->DeleteTexture(id);
}

TEST(GfxDeviceTexturesGLES, NativeTexturesAreDeletedOnlyByDeleteTexture) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    const uint32_t name = api.GenTexture();
    api.BindTexture(name, 2);
    const uint32_t id = device->CreateTextureID();
    device->RegisterNativeTexture(id, name);
    EXPECT_EQ(device->GetNativeTexturePointer(id), intptr_t(name));
    device->UnregisterNativeTexture(id);
    EXPECT_EQ(device->GetNativeTexturePointer(id), 0);
    EXPECT_EQ(api.glIsTexture(name), GL_TRUE);

    device->RegisterNativeTexture(id, name);
    const GfxTextureBinding binding{2, 0, id};
    device->SetTextures(kShaderStageFragment, 1, &binding);
    device->DeleteTexture(id);
    EXPECT_EQ(api.glIsTexture(name), GL_FALSE);
    EXPECT_EQ(TextureIdMap::Query(id), nullptr);
    EXPECT_EQ(device->GetState().units[2].name, kGLUnsetName);
}

TEST(GfxDeviceTexturesGLES, SparseTexturesNeedTheExtension) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    if (GetGraphicsCaps().gles.hasSparseTextures) {
        GTEST_SKIP() << "the context offers sparse textures";
    }
    const uint32_t id = device->CreateTextureID();
    const GfxDevice::TileSize tile = device->CreateSparseTexture(id, 256, 256, kTexFormatRGBA32, 1);
    EXPECT_EQ(tile.width, 1);
    EXPECT_EQ(tile.height, 1);
    EXPECT_EQ(TextureIdMap::Query(id), nullptr);
    const uint8_t texel[4] = {};
    device->UploadSparseTextureTile(id, 0, 0, 0, texel, sizeof(texel));
    EXPECT_EQ(TextureIdMap::Query(id), nullptr);
}

TEST(GfxDeviceTexturesGLES, LabelsNameTheTexture) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    if (!GetGraphicsCaps().gles.hasDebugLabel) {
        GTEST_SKIP() << "no debug labels";
    }
    const uint32_t id = device->CreateTextureID();
    const uint8_t texel[4] = {};
    device->UploadTexture2D(id, 2, texel, sizeof(texel), kTexFormatRGBA32, 1, 1, 1, 3, 0, 0);
    device->SetTextureName(id, "Ground");
    char text[32] = {};
    int32_t length = 0;
    device.Api().GetObjectLabel(kGLLabelTexture, static_cast<uint32_t>(TextureIdMap::Query(id)->name), sizeof(text),
                                &length, text);
    EXPECT_STREQ(text, "Ground");
    device->DeleteTexture(id);
}

// --- The blit program ---

namespace {

float gLastUV[4];
void RecordUniform4fv(GLint location, GLsizei count, const GLfloat* values) {
    std::copy(values, values + 4, gLastUV);
    GLEntryOverride<&GLEntryPointsGLES::glUniform4fv>::Real(location, count, values);
}

uint32_t UploadPattern(GfxDeviceGLES& device) {
    std::vector<uint8_t> data;
    for (const auto& texel : Pattern()) {
        data.insert(data.end(), texel.begin(), texel.end());
    }
    const uint32_t id = device.CreateTextureID();
    device.UploadTexture2D(id, 2, data.data(), data.size(), kTexFormatRGBA32, 4, 4, 1, 3, 0, 0);
    device.SetTextureParams(static_cast<int32_t>(id), 2, 0, 1, 0, 0.0f, false, false, 1);
    return id;
}

} // namespace

TEST(BlitProgramGLES, ShaderTextsStartWithTheLevelsVersionLine) {
    for (bool keepAlpha : {true, false}) {
        EXPECT_EQ(MakeBlitFragmentShaderText(kGlLevelES2, keepAlpha).rfind("\n#define ATTRIBUTE_IN attribute\n", 0),
                  0u);
        EXPECT_EQ(MakeBlitFragmentShaderText(kGlLevelES3, keepAlpha).rfind("#version 300 es\n#define", 0), 0u);
        EXPECT_EQ(MakeBlitFragmentShaderText(kGlLevelCore32, keepAlpha).rfind("#version 150\n", 0), 0u);
    }
    EXPECT_EQ(MakeBlitVertexShaderText(kGlLevelES2).rfind("\n#define ATTRIBUTE_IN attribute\n", 0), 0u);
    EXPECT_EQ(MakeBlitVertexShaderText(kGlLevelES31AEP).rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(MakeBlitFragmentShaderText(kGlLevelES3, true).find("FRAG_COLOR = c;"), std::string::npos);
    EXPECT_NE(MakeBlitFragmentShaderText(kGlLevelES3, false).find("FRAG_COLOR = vec4(c.rgb, 1.0);"), std::string::npos);
}

TEST(BlitProgramGLES, BuildsOnceAndDrawsATextureIntoTheTarget) {
    struct Case {
        int32_t renderer, shellCode;
    };
    for (const Case& c : {Case{kGfxRendererOpenGLES20, 2}, Case{kGfxRendererOpenGLES3x, 3}}) {
        SCOPED_TRACE(c.renderer);
        GLESDevice device(c.renderer, c.shellCode);
        ASSERT_TRUE(device.IsCreated());
        BlitProgramGLES record{};
        ASSERT_TRUE(BuildBlitProgram(record, *device, true));
        const uint32_t program = record.program;
        EXPECT_NE(record.vertexBuffer, 0u);
        EXPECT_TRUE(BuildBlitProgram(record, *device, false));
        EXPECT_EQ(record.program, program);

        const uint32_t id = UploadPattern(*device);
        device->SetViewport({0, 0, 64, 64});
        BlitTexture(record, *device, id);
        EXPECT_EQ(ReadBlocks(*device), Pattern());
        ReleaseBlitProgram(record, device.Api());
        EXPECT_EQ(record.program, 0u);
        EXPECT_EQ(record.vertexBuffer, 0u);
        device->DeleteTexture(id);
    }
}

TEST(BlitProgramGLES, ARectangleBlitTakesItsUVAndRestoresViewportAndScissor) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const BlitProgramGLES& record = device.Framebuffers().GetBlitProgram();
    ASSERT_NE(record.program, 0u);
    const uint32_t id = UploadPattern(*device);
    device->SetViewport({0, 0, 64, 64});
    device->SetScissorRect({1, 2, 30, 40});
    {
        GLEntryOverride<&GLEntryPointsGLES::glUniform4fv> uniforms(device.Api(), &RecordUniform4fv);
        BlitTextureRect(record, *device, id, 256, 256, {64, 32, 128, 128}, {8, 8, 16, 16});
    }
    EXPECT_FLOAT_EQ(gLastUV[0], 0.25f);
    EXPECT_FLOAT_EQ(gLastUV[1], 0.125f);
    EXPECT_FLOAT_EQ(gLastUV[2], 0.5f);
    EXPECT_FLOAT_EQ(gLastUV[3], 0.5f);
    EXPECT_EQ(device->GetViewport(), (RectInt{0, 0, 64, 64}));
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetScissorRect(), (RectInt{1, 2, 30, 40}));
    device->DeleteTexture(id);
}
