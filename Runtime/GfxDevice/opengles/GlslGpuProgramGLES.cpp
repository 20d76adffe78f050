// GLSL programs of the OpenGL ES device: the stage split of one text, the device's patches (default
// float precision, the Adreno marker), compilation, the fixed attribute locations and the link.
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstring>
#include <string_view>

namespace {

GLApiGLES& Api() {
    return *GetCurrentGLApi();
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// True when the part occurs at least twice.
bool OccursTwice(std::string_view text, std::string_view part) {
    const size_t first = text.find(part);
    return first != std::string_view::npos && text.find(part, first + 1) != std::string_view::npos;
}

struct AttributeSlot {
    const char* handWritten;
    const char* translated;
    int32_t location; // -1: none
    const char* channelName;
};

// Vertex-input slots 0-11: the names hand-written and translated GLSL use, their fixed locations and
// the engine channel whose name the slot carries.
const AttributeSlot kAttributeSlots[12] = {
    {"_glesVertex", "in_POSITION0", 0, "Vertex"},
    {"_glesColor", "in_COLOR0", 1, "Color"},
    {"_glesNormal", "in_NORMAL0", 2, "Normal"},
    {"_gles_unused__", "_gles_unused__", -1, ""},
    {"_glesMultiTexCoord0", "in_TEXCOORD0", 3, "TexCoord"},
    {"_glesMultiTexCoord1", "in_TEXCOORD1", 4, "TexCoord1"},
    {"_glesMultiTexCoord2", "in_TEXCOORD2", 5, "TexCoord2"},
    {"_glesMultiTexCoord3", "in_TEXCOORD3", 6, "TexCoord3"},
    {"_glesMultiTexCoord4", "in_TEXCOORD4", 7, "TexCoord4"},
    {"_glesMultiTexCoord5", "in_TEXCOORD5", 8, "TexCoord5"},
    {"_glesMultiTexCoord6", "in_TEXCOORD6", 9, "TexCoord6"},
    {"_glesMultiTexCoord7", "in_TEXCOORD7", 10, "TexCoord7"},
};

int32_t VertexAttributeLimit() {
    const int32_t count = GetGraphicsCaps().gles.maxVertexAttributes;
    return count < 11 ? count : 11;
}

bool IsOpenGLESLevel() {
    const int32_t level = GetGraphicsCaps().glLevel;
    return level >= kGlLevelES2 && level <= kGlLevelES31AEP;
}

EngineString Concat(std::string_view a, std::string_view b, std::string_view c = {}) {
    EngineString result(a);
    result.append(b);
    result.append(c);
    return result;
}

EngineString Trimmed(const EngineString& text) {
    return EngineString(Trim(std::string_view(text.c_str(), text.size()), " \n\t").c_str());
}

} // namespace

GlslGpuProgramGLES::GlslGpuProgramGLES() {
    m_StageCode = kStageCode;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES() {
    if (GLApiGLES* api = GetCurrentGLApi()) {
        for (uint32_t& shader : m_Shaders) {
            api->DeleteShader(shader);
        }
        api->DeleteProgram(m_Program);
    }
    FreeUniformValueCache(m_Cache);
}

GlslGpuProgramGLES* CreateGlslGpuProgramGLES(const char* text, CreateGpuProgramOutput& output) {
    auto* program = new GlslGpuProgramGLES();
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length == 0) {
        return program;
    }
    const char* owner = static_cast<const char*>(output.sourceOwner);
    const char* name = owner != nullptr && owner[0] != '\0' ? owner : "<unknown>";
    program->SetNotSupported(true);
    if (output.channelAssigns == nullptr) {
        output.channelAssigns = NewUnderLabel<ChannelAssigns>(kMemGfxDevice);
    }
    if (!program->Create(text, length, *output.channelAssigns)) {
        LogToConsoleF("Note: Creation of internal variant of shader '%s' failed.\n", name);
        return program;
    }
    if (output.parameters == nullptr) {
        output.parameters = NewUnderLabel<GpuProgramParameters>(kMemGfxDevice);
    }
    FinishGlslProgramParameters(*program, *output.parameters, output.usedProperties);
    InitUniformValueCache(program->GetUniformCache(), *output.parameters);
    if (static_cast<int32_t>(output.parameters->GetTextureParams().size()) > GetGraphicsCaps().maxTextureImageUnits) {
        LogToConsoleF("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                      name);
    } else {
        program->SetNotSupported(false);
    }
    return program;
}

bool GlslGpuProgramGLES::Create(const char* text, size_t length, ChannelAssigns& channels) {
    const EngineString source(std::string_view(text, length));
    EngineString rest1, rest2, rest3, rest4, common;
    EngineString vertex = ExtractShaderSection("VERTEX", source.c_str(), &rest1);
    EngineString fragment = ExtractShaderSection("FRAGMENT", rest1.c_str(), &rest2);
    EngineString geometry = ExtractShaderSection("GEOMETRY", rest2.c_str(), &rest3);
    EngineString domain = ExtractShaderSection("DOMAIN", rest3.c_str(), &rest4);
    EngineString hull = ExtractShaderSection("HULL", rest4.c_str(), &common);
    // The common text goes in front of every stage; short optional blocks (at most "\n\n") get none,
    // so an empty block stays empty once trimmed.
    vertex = Concat(common, vertex);
    fragment = Concat(common, fragment);
    for (EngineString* optional : {&hull, &domain, &geometry}) {
        if (optional->size() > 2) {
            *optional = Concat(common, *optional);
        }
    }
    return CompileAndLink(Trimmed(vertex), Trimmed(fragment), Trimmed(geometry), Trimmed(hull), Trimmed(domain),
                          channels);
}

bool GlslGpuProgramGLES::CompileAndLink(const EngineString& vertex, const EngineString& fragment,
                                        const EngineString& geometry, const EngineString& hull,
                                        const EngineString& domain, ChannelAssigns& channels) {
    GLApiGLES& api = Api();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!vertex.empty()) {
        const std::string_view text(vertex.c_str(), vertex.size());
        if (!caps.gles.hasVertexTextureFetch && (Contains(text, "texture2D") || Contains(text, "tex2D"))) {
            ReportError("GLES20: vprog textures are used, but not supported.\n");
        } else {
            EngineString patched;
            m_Shaders[kGlslSlotVertex] =
                api.CompileShader(0, InsertAdrenoDefine(vertex, patched) ? patched.c_str() : vertex.c_str());
        }
    }
    if (!fragment.empty()) {
        m_Shaders[kGlslSlotFragment] = CompileFragmentShaderGLES(fragment);
    }
    if (!geometry.empty() && caps.gles.hasGeometryShader) {
        m_Shaders[kGlslSlotGeometry] = api.CompileShader(3, geometry.c_str());
    }
    if (!hull.empty() && caps.gles.hasTessellation) {
        m_Shaders[kGlslSlotHull] = api.CompileShader(1, hull.c_str());
    }
    if (!domain.empty() && caps.gles.hasTessellation) {
        m_Shaders[kGlslSlotDomain] = api.CompileShader(2, domain.c_str());
    }
    bool compiled = true;
    for (uint32_t& shader : m_Shaders) {
        if (shader != 0 && shader != kGLUnsetName && !api.CheckShader(shader)) {
            compiled = false;
        }
    }
    if (!compiled) {
        return false;
    }
    m_Program =
        api.CreateGraphicsProgram(m_Shaders[kGlslSlotVertex], m_Shaders[kGlslSlotHull], m_Shaders[kGlslSlotDomain],
                                  m_Shaders[kGlslSlotGeometry], m_Shaders[kGlslSlotFragment]);
    // A program whose inputs do not all fit is linked all the same.
    BindVertexAttributeLocations(vertex.c_str(), channels, m_Program);
    api.LinkProgram(m_Program);
    if (!api.CheckProgram(m_Program)) {
        return false;
    }
    m_Present[kGlslSlotVertex] = 1;
    m_Present[kGlslSlotFragment] = 1;
    m_Present[kGlslSlotGeometry] = geometry.empty() ? 0 : 1;
    m_Present[kGlslSlotHull] = hull.empty() ? 0 : 1;
    m_Present[kGlslSlotDomain] = domain.empty() ? 0 : 1;
    if (!hull.empty()) {
        GLint vertices = 0;
        api.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
        m_PatchSize = vertices;
    }
    if (!geometry.empty()) {
        GLint input = 0;
        api.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &input);
        switch (input) {
            case GL_POINTS:
                m_GeometryInput = 5;
                break;
            case GL_LINES:
                m_GeometryInput = 3;
                break;
            case GL_LINE_STRIP:
                m_GeometryInput = 4;
                break;
            case GL_TRIANGLES:
                m_GeometryInput = 0;
                break;
            case GL_TRIANGLE_STRIP:
                m_GeometryInput = 1;
                break;
            default:
                ReportError("GLSL shader program has a geometry shader with unsupported primitive input type");
                api.DeleteProgram(m_Program);
                return false;
        }
    }
    return true;
}

uint32_t CompileFragmentShaderGLES(const EngineString& source) {
    EngineString text = source;
    if (IsOpenGLESLevel()) {
        EngineString header, body;
        SplitPreprocessorHeader(source, header, body);
        const std::string_view view(source.c_str(), source.size());
        const char* precision = "";
        if (!Contains(view, "precision highp float") && !Contains(view, "precision mediump float")) {
            precision = GetGraphicsCaps().gles.hasHighPrecisionFragment ? "precision highp float;\n"
                                                                        : "precision mediump float;\n";
        }
        text = Concat(header, precision, body);
        EngineString patched;
        if (InsertAdrenoDefine(text, patched)) {
            text = patched;
        }
    }
    return Api().CompileShader(4, text.c_str());
}

void SplitPreprocessorHeader(const EngineString& source, EngineString& header, EngineString& body) {
    const char* text = source.c_str();
    const size_t size = source.size();
    size_t at = 0;
    while (at < size) {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            ++at;
        } else if (c == '#') {
            while (at < size && text[at] != '\n' && text[at] != '\r') {
                ++at;
            }
        } else {
            break;
        }
    }
    header = EngineString(std::string_view(text, at));
    body = EngineString(std::string_view(text + at, size - at));
}

bool InsertAdrenoDefine(const EngineString& source, EngineString& out) {
    if (!GetGraphicsCaps().gles.isAdreno) {
        return false;
    }
    EngineString header, body;
    SplitPreprocessorHeader(source, header, body);
    out = Concat(header, "#define DIREV_ADRENO_ES3 1\n", body);
    return true;
}

bool BindVertexAttributeLocations(const char* vertexSource, ChannelAssigns& channels, uint32_t program) {
    GLApiGLES& api = Api();
    const std::string_view source(vertexSource != nullptr ? vertexSource : "");
    const int32_t limit = VertexAttributeLimit();
    for (int32_t slot = 0; slot < 12; ++slot) {
        if (slot == 3) {
            continue;
        }
        const AttributeSlot& entry = kAttributeSlots[slot];
        for (const char* name : {entry.handWritten, entry.translated}) {
            if (!Contains(source, name)) {
                continue;
            }
            if (entry.location >= limit) {
                ReportError("Shader uses too many vertex attributes for this platform");
                return false;
            }
            api.glBindAttribLocation(program, static_cast<GLuint>(entry.location), name);
            const ShaderChannel channel = GetShaderChannelFromName(entry.channelName);
            if (channel != kShaderChannelNone) {
                channels.Bind(channel, slot);
            }
        }
    }
    if (OccursTwice(source, "INTERNALTESSPOS")) {
        channels.Bind(kShaderChannelVertex, 0);
        api.glBindAttribLocation(
            program, 0, Contains(source, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos");
    }
    if (OccursTwice(source, "TANGENT")) {
        int32_t free = -1;
        for (int32_t slot = 6; slot <= 26; ++slot) {
            if (channels.channels[slot] == -1) {
                free = slot;
                break;
            }
        }
        if (free < 0) {
            return true;
        }
        channels.Bind(kShaderChannelTangent, free);
        api.glBindAttribLocation(program, static_cast<GLuint>(free - 1),
                                 Contains(source, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT");
    }
    return true;
}
