#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>

namespace {

const char* const kDefinesES2 = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT "
                                "varying\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
const char* const kDefinesES3 = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define "
                                "DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define "
                                "SAMPLE_TEXTURE_2D texture\n";

const char* VersionLine(int32_t level) {
    if (level == kGlLevelES2) {
        return "";
    }
    return level >= kGlLevelES3 && level <= kGlLevelES31AEP ? "#version 300 es" : "#version 150";
}

const char* Defines(int32_t level) {
    return level == kGlLevelES2 ? kDefinesES2 : kDefinesES3;
}

// One triangle covering the viewport: x, y, u, v.
constexpr float kTriangle[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
constexpr uint16_t kIndices[3] = {0, 1, 2};

constexpr int32_t kStageVertex = 0;
constexpr int32_t kStageFragment = 4;
constexpr int32_t kNoSamplerObject = 4;

} // namespace

std::string MakeBlitVertexShaderText(int32_t level) {
    return FormatString("%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 "
                        "uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = "
                        "vec4(vertex.xy, 0.0, 1.0);\n    texCoord = vertex.zw * uvOffsetAndScale.zw + "
                        "uvOffsetAndScale.xy;\n}\n",
                        VersionLine(level), Defines(level));
}

std::string MakeBlitFragmentShaderText(int32_t level, bool keepAlpha) {
    return FormatString("%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef "
                        "DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid "
                        "main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n",
                        VersionLine(level), Defines(level), "", keepAlpha ? "c" : "vec4(c.rgb, 1.0)");
}

bool BuildBlitProgram(BlitProgramGLES& record, GfxDeviceGLES& device, bool keepAlpha) {
    if (record.program != 0) {
        return true;
    }
    GLApiGLES& api = device.GetApi();
    const int32_t level = api.GetLevel();
    const std::string vertexText = MakeBlitVertexShaderText(level);
    const std::string fragmentText = MakeBlitFragmentShaderText(level, keepAlpha);
    uint32_t vertex = api.CompileShader(kStageVertex, vertexText.c_str());
    uint32_t fragment = api.CompileShader(kStageFragment, fragmentText.c_str());
    record.program = api.CreateGraphicsProgram(vertex, 0, 0, 0, fragment);
    if (record.program != 0) {
        api.glBindAttribLocation(record.program, 0, "vertex");
        api.LinkProgram(record.program);
        GLint linked = GL_FALSE;
        api.glGetProgramiv(record.program, GL_LINK_STATUS, &linked);
        // A program that did not link draws nothing; keep no name for it.
        if (linked != GL_TRUE) {
            api.DeleteProgram(record.program);
            record.program = 0;
        }
    }
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    if (record.program == 0) {
        return false;
    }
    record.textureLocation = api.glGetUniformLocation(record.program, "tex");
    record.uvLocation = api.glGetUniformLocation(record.program, "uvOffsetAndScale");
    record.vertexBuffer = api.CreateBufferGL(kGLBufferArray, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
    record.indexBuffer = api.CreateBufferGL(kGLBufferElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);

    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    record.depth = device.CreateDepthState(depth);
    record.stencil = device.CreateStencilState(GfxStencilState());
    record.blend = device.CreateBlendState(GfxBlendState());
    GfxRasterState raster;
    raster.cullMode = 0;
    record.raster = device.CreateRasterState(raster);
    return true;
}

void ReleaseBlitProgram(BlitProgramGLES& record, GLApiGLES& api) {
    if (record.program != 0) {
        api.DeleteProgram(record.program);
    }
    api.DeleteBufferGL(record.vertexBuffer);
    api.DeleteBufferGL(record.indexBuffer);
    std::memset(&record, 0, sizeof(record));
}

void BlitTexture(const BlitProgramGLES& record, GfxDeviceGLES& device, uint32_t textureID) {
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    BlitTextureUV(record, device, textureID, uv);
}

void BlitTextureUV(const BlitProgramGLES& record, GfxDeviceGLES& device, uint32_t textureID, const float uv[4]) {
    GLApiGLES& api = device.GetApi();
    DeviceStateGLES& state = device.GetState();
    SetProgramOnDevice(state, record.program, false, 0);
    api.SetVertexAttrib(0, record.vertexBuffer, 0, 4, 0, 0, 0);
    api.BindElementArrayBuffer(record.indexBuffer);
    const NativeTextureRecord* texture = TextureIdMap::Query(textureID);
    SetTextureOnUnit(state, texture != nullptr ? static_cast<uint32_t>(texture->name) : 0, 2, 0, kNoSamplerObject);
    api.glUniform1i(record.textureLocation, 0);
    api.glUniform4fv(record.uvLocation, 1, uv);
    device.SetBlendState(record.blend);
    device.SetDepthState(record.depth);
    device.SetStencilState(record.stencil, 0);
    device.SetRasterState(record.raster);
    api.DrawElementsGL(kPrimitiveTriangles, 0, 3, 0, 1);
    api.BindElementArrayBuffer(0);
}

void BlitTextureRect(const BlitProgramGLES& record, GfxDeviceGLES& device, uint32_t textureID, int32_t sourceWidth,
                     int32_t sourceHeight, const RectInt& source, const RectInt& destination) {
    const float width = static_cast<float>(sourceWidth);
    const float height = static_cast<float>(sourceHeight);
    const float uv[4] = {static_cast<float>(source.x) / width, static_cast<float>(source.y) / height,
                         static_cast<float>(source.width) / width, static_cast<float>(source.height) / height};
    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = scissor ? device.GetScissorRect() : RectInt();
    const RectInt viewport = device.GetViewport();
    device.SetViewport(destination);
    device.DisableScissor();
    BlitTextureUV(record, device, textureID, uv);
    device.SetViewport(viewport);
    if (scissor) {
        device.SetScissorRect(scissorRect);
    }
}
