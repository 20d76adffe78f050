// The GL API object: entry points looked up by name, extension queries, driver strings, flush and finish,
// debug labels, and the initialisation that ties detection, tables and probing together.
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

#include "Platform/Shell/EglContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace {

GLApiGLES* gCurrentApi = nullptr;
GLSymbolLookup gLookupOverride = nullptr;
GLCapsDetectionHook gCapsHook = nullptr;

// Keeps libGLESv2 among the process's libraries however the linker treats unused ones, so that the
// lookup below finds its symbols.
[[maybe_unused]] void (*volatile gKeepGLESLinked)(void) = &::glFinish;

void* DefaultLookup(const char* name) {
    static std::once_flag once;
    static void* process = nullptr;
    std::call_once(once, [] { process = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    void* symbol = process != nullptr ? dlsym(process, name) : nullptr;
    return symbol != nullptr ? symbol : EglGetProcAddress(name);
}

template <typename Pointer>
void Load(Pointer& slot, const char* name) {
    slot = reinterpret_cast<Pointer>(LookupGLSymbol(name));
}
template <typename Pointer>
void LoadIfEmpty(Pointer& slot, const char* name) {
    if (slot == nullptr) {
        Load(slot, name);
    }
}

} // namespace

void* LookupGLSymbol(const char* name) {
    return gLookupOverride != nullptr ? gLookupOverride(name) : DefaultLookup(name);
}

void* LookupGLSymbolDefault(const char* name) {
    return DefaultLookup(name);
}

void SetGLSymbolLookup(GLSymbolLookup lookup) {
    gLookupOverride = lookup;
}

GLApiGLES* GetCurrentGLApi() {
    return gCurrentApi;
}

void SetCurrentGLApi(GLApiGLES* api) {
    gCurrentApi = api;
}

void SetGLCapsDetectionHook(GLCapsDetectionHook hook) {
    gCapsHook = hook;
}

GLCapsDetectionHook GetGLCapsDetectionHook() {
    return gCapsHook;
}

GLApiGLES::GLApiGLES() : m_Tables(std::make_unique<GLEnumTablesGLES>()) {
    for (int32_t& dimension : m_TextureDimensions) {
        dimension = 2;
    }
}

GLApiGLES::~GLApiGLES() {
    if (gCurrentApi == this) {
        gCurrentApi = nullptr;
    }
}

void GLApiGLES::Init(int32_t& level) {
    SetCurrentGLApi(this);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.glLevel = level;
    m_Level = level;
    LoadGLEntryPoints(level);
    DetectGLCapabilities(*this, caps, level);
    m_Level = level;
    m_Tables->BuildEnumTables(caps, level);
    ProbeRenderTextureFormats(*this, caps);
}

void GLApiGLES::LoadGLEntryPoints(int32_t level) {
    m_Level = level;
#define GLES_LOAD_ENTRY(name, type) Load(name, #name);
    GLES_CORE_ENTRY_POINTS(GLES_LOAD_ENTRY)
#undef GLES_LOAD_ENTRY
#define GLES_CLEAR_ENTRY(name, type) name = nullptr;
    GLES_EXTENSION_ENTRY_POINTS(GLES_CLEAR_ENTRY)
#undef GLES_CLEAR_ENTRY

    LoadIfEmpty(glPatchParameteri, "glPatchParameteriOES");
    LoadIfEmpty(glPatchParameteri, "glPatchParameteriEXT");
    LoadIfEmpty(glPatchParameterfv, "glPatchParameterfvOES");
    LoadIfEmpty(glPatchParameterfv, "glPatchParameterfvEXT");
    LoadIfEmpty(glBufferStorage, "glBufferStorage");
    LoadIfEmpty(glBufferStorage, "glBufferStorageEXT");

    // The EXT form of multisampled renderbuffer storage wins over the core one when both exist.
    decltype(glRenderbufferStorageMultisample) multisampleEXT = nullptr;
    Load(multisampleEXT, "glRenderbufferStorageMultisampleEXT");
    if (multisampleEXT != nullptr) {
        glRenderbufferStorageMultisample = multisampleEXT;
    }
    LoadIfEmpty(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    LoadIfEmpty(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    LoadIfEmpty(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    LoadIfEmpty(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    LoadIfEmpty(glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    LoadIfEmpty(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    if (level >= kGlLevelES2 && level <= kGlLevelES31AEP) {
        LoadIfEmpty(glDebugMessageControl, "glDebugMessageControlKHR");
        LoadIfEmpty(glDebugMessageCallback, "glDebugMessageCallbackKHR");
        LoadIfEmpty(glDebugMessageInsert, "glDebugMessageInsertKHR");
        LoadIfEmpty(glObjectLabel, "glObjectLabelKHR");
        LoadIfEmpty(glGetObjectLabel, "glGetObjectLabelKHR");
        LoadIfEmpty(glPushDebugGroup, "glPushDebugGroupKHR");
        LoadIfEmpty(glPopDebugGroup, "glPopDebugGroupKHR");
    } else if (level >= kGlLevelCore32 && level <= kGlLevelCore45) {
        LoadIfEmpty(glDebugMessageControl, "glDebugMessageControl");
        LoadIfEmpty(glDebugMessageCallback, "glDebugMessageCallback");
        LoadIfEmpty(glDebugMessageInsert, "glDebugMessageInsert");
        LoadIfEmpty(glObjectLabel, "glObjectLabel");
        LoadIfEmpty(glGetObjectLabel, "glGetObjectLabel");
        LoadIfEmpty(glPushDebugGroup, "glPushDebugGroup");
        LoadIfEmpty(glPopDebugGroup, "glPopDebugGroup");
    }
    LoadIfEmpty(glDebugMessageControl, "glDebugMessageControlARB");
    LoadIfEmpty(glDebugMessageCallback, "glDebugMessageCallbackARB");
    LoadIfEmpty(glDebugMessageInsert, "glDebugMessageInsertARB");
    LoadIfEmpty(glPushGroupMarker, "glPushGroupMarkerEXT");
    LoadIfEmpty(glPopGroupMarker, "glPopGroupMarkerEXT");
    LoadIfEmpty(glLabelObjectEXT, "glLabelObjectEXT");
    LoadIfEmpty(glGetObjectLabelEXT, "glGetObjectLabelEXT");

    LoadIfEmpty(glGenQueries, "glGenQueriesEXT");
    LoadIfEmpty(glDeleteQueries, "glDeleteQueriesEXT");
    LoadIfEmpty(glBeginQuery, "glBeginQueryEXT");
    LoadIfEmpty(glEndQuery, "glEndQueryEXT");
    LoadIfEmpty(glQueryCounter, "glQueryCounterEXT");
    LoadIfEmpty(glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    LoadIfEmpty(glGetQueryObjectuiv, "glGetQueryObjectuivEXT");
    LoadIfEmpty(glQueryCounter, "glQueryCounterNV");
    LoadIfEmpty(glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

    if (QueryExtension("GL_OES_texture_3D")) {
        LoadIfEmpty(glTexImage3D, "glTexImage3DOES");
        LoadIfEmpty(glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (QueryExtension("GL_OES_vertex_array_object")) {
        LoadIfEmpty(glBindVertexArray, "glBindVertexArrayOES");
        LoadIfEmpty(glDeleteVertexArrays, "glDeleteVertexArraysOES");
        LoadIfEmpty(glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (QueryExtension("GL_EXT_disjoint_timer_query")) {
        LoadIfEmpty(glGenQueries, "glGenQueriesEXT");
    }
    if (QueryExtension("GL_EXT_draw_buffers")) {
        LoadIfEmpty(glDrawBuffers, "glDrawBuffersEXT");
    } else if (QueryExtension("GL_NV_draw_buffers")) {
        LoadIfEmpty(glDrawBuffers, "glDrawBuffersNV");
    }
    if (QueryExtension("GL_NV_read_buffer")) {
        LoadIfEmpty(glReadBuffer, "glReadBufferNV");
    }
    if (QueryExtension("GL_NV_framebuffer_blit")) {
        LoadIfEmpty(glBlitFramebuffer, "glBlitFramebufferNV");
    }
    if (QueryExtension("GL_EXT_discard_framebuffer")) {
        LoadIfEmpty(glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    }
    if (QueryExtension("GL_EXT_map_buffer_range")) {
        LoadIfEmpty(glMapBufferRange, "glMapBufferRangeEXT");
        LoadIfEmpty(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        LoadIfEmpty(glUnmapBuffer, "glUnmapBufferOES");
        LoadIfEmpty(glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (QueryExtension("GL_OES_map_buffer")) {
        LoadIfEmpty(glMapBuffer, "glMapBufferOES");
        LoadIfEmpty(glUnmapBuffer, "glUnmapBufferOES");
    }
    if (QueryExtension("GL_OES_get_program_binary")) {
        LoadIfEmpty(glGetProgramBinary, "glGetProgramBinaryOES");
        LoadIfEmpty(glProgramBinary, "glProgramBinaryOES");
    }
    if (QueryExtension("GL_OES_draw_elements_base_vertex")) {
        LoadIfEmpty(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        LoadIfEmpty(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    } else if (QueryExtension("GL_EXT_draw_elements_base_vertex")) {
        LoadIfEmpty(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        LoadIfEmpty(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (QueryExtension("GL_ARB_sparse_texture")) {
        LoadIfEmpty(glTexPageCommitment, "glTexPageCommitmentARB");
    } else if (QueryExtension("GL_EXT_sparse_texture")) {
        LoadIfEmpty(glTexPageCommitment, "glTexPageCommitmentEXT");
    }
    if (QueryExtension("GL_EXT_texture_storage")) {
        LoadIfEmpty(glTexStorage2D, "glTexStorage2DEXT");
        LoadIfEmpty(glTexStorage3D, "glTexStorage3DEXT");
    }
    if (QueryExtension("GL_KHR_blend_equation_advanced")) {
        LoadIfEmpty(glBlendBarrier, "glBlendBarrierKHR");
    } else if (QueryExtension("GL_NV_blend_equation_advanced")) {
        LoadIfEmpty(glBlendBarrier, "glBlendBarrierNV");
    }
}

bool GLApiGLES::QueryExtension(const char* name) const {
    if (HasCommandLineOption("no-extensions") || name == nullptr || name[0] == '\0' || glGetString == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    if (m_Level == kGlLevelES2) {
        const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (text == nullptr) {
            return false;
        }
        // Every occurrence counts, bounded on both sides: a name first seen as the start of a longer one
        // may still stand on its own further on.
        for (const char* at = std::strstr(text, name); at != nullptr; at = std::strstr(at + 1, name)) {
            const bool startsWord = at == text || at[-1] == ' ';
            const char after = at[length];
            if (startsWord && (after == ' ' || after == '\0')) {
                return true;
            }
        }
        return false;
    }
    if (glGetStringi == nullptr) {
        return false;
    }
    const int32_t count = GetInteger(GL_NUM_EXTENSIONS);
    for (int32_t i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0) {
            return true;
        }
    }
    return false;
}

EngineString GLApiGLES::GetExtensionString() const {
    EngineString text;
    if (glGetString == nullptr) {
        return text;
    }
    if (m_Level == kGlLevelES2) {
        const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (all != nullptr) {
            text = all;
        }
        return text;
    }
    const int32_t count = glGetStringi != nullptr ? GetInteger(GL_NUM_EXTENSIONS) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        text += " ";
        if (extension != nullptr) {
            text += extension;
        }
    }
    return text;
}

const char* GLApiGLES::GetDriverString(int32_t index) const {
    const char* text = glGetString != nullptr
                           ? reinterpret_cast<const char*>(glGetString(static_cast<GLenum>(GL_VENDOR + index)))
                           : nullptr;
    return text != nullptr ? text : "";
}

void GLApiGLES::SubmitGLCommands(int32_t kind) {
    if (kind == 0) {
        glFlush();
    } else if (kind == 1) {
        glFinish();
    }
}

void GLApiGLES::SetObjectLabel(int32_t kind, uint32_t name, int32_t length, const char* text) {
    if (GetGraphicsCaps().gles.hasDebugLabel) {
        glLabelObjectEXT(m_Tables->GetLabelKind(kind), name, length, text);
    }
}

void GLApiGLES::GetObjectLabel(int32_t kind, uint32_t name, int32_t bufferSize, int32_t* length, char* text) {
    if (GetGraphicsCaps().gles.hasDebugLabel) {
        glGetObjectLabelEXT(m_Tables->GetLabelKind(kind), name, bufferSize, length, text);
    }
}

int32_t GLApiGLES::GetInteger(uint32_t name) const {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}
