#include "Platform/Shell/EAGLContext.h"

#include "Platform/Shell/CAEAGLLayer.h"
#include "Platform/Shell/EglContext.h"

#include <GLES3/gl3.h>

#include <map>

namespace {

EAGLContext::Creator g_Creator = nullptr;
bool g_OwnsEgl = false;
EAGLContext* g_Current = nullptr;
EAGLSharegroup g_Sharegroup;

// Renderbuffer name -> the layer whose drawable is its storage (one map: the contexts share one GL).
// Never destroyed: a context held in a static elsewhere may be destroyed after this file's statics.
std::map<uint32_t, CAEAGLLayer*>& DrawableStorage() {
    static auto* storage = new std::map<uint32_t, CAEAGLLayer*>();
    return *storage;
}

uint32_t BoundRenderbuffer() {
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &name);
    return static_cast<uint32_t>(name);
}

} // namespace

std::unique_ptr<EAGLContext> EAGLContext::InitWithAPI(int32_t api) {
    if (api != 2 && api != 3) {
        return nullptr;
    }
    if (g_Creator != nullptr) {
        return g_Creator(api) ? std::unique_ptr<EAGLContext>(new EAGLContext(api, false)) : nullptr;
    }
    if (!EglCreateMasterContext(api)) {
        return nullptr;
    }
    g_OwnsEgl = true;
    return std::unique_ptr<EAGLContext>(new EAGLContext(api, true));
}

std::unique_ptr<EAGLContext> EAGLContext::InitWithAPI(int32_t api, EAGLSharegroup* sharegroup) {
    if (sharegroup == nullptr) {
        return InitWithAPI(api);
    }
    if ((api != 2 && api != 3) || sharegroup != &g_Sharegroup) {
        return nullptr;
    }
    if (g_Creator == nullptr && !EglHasMasterContext()) {
        return nullptr;
    }
    return std::unique_ptr<EAGLContext>(new EAGLContext(api, false));
}

EAGLContext::~EAGLContext() {
    if (g_Current == this) {
        g_Current = nullptr;
    }
    if (m_Owner && g_Creator == nullptr && g_OwnsEgl) {
        EglClearCurrentContext();
        EglReleaseMasterContext();
        g_OwnsEgl = false;
        DrawableStorage().clear();
    }
}

EAGLSharegroup* EAGLContext::Sharegroup() const {
    return &g_Sharegroup;
}

bool EAGLContext::SetCurrentContext(EAGLContext* context) {
    g_Current = context;
    if (context == nullptr) {
        EglClearCurrentContext();
        return true;
    }
    return g_Creator != nullptr || EglMakeMasterContextCurrent();
}

EAGLContext* EAGLContext::GetCurrentContext() {
    return g_Current;
}

bool EAGLContext::RenderbufferStorageFromDrawable(uint32_t target, CAEAGLLayer* layer) {
    const uint32_t renderbuffer = target == GL_RENDERBUFFER ? BoundRenderbuffer() : 0;
    if (renderbuffer == 0) {
        return false;
    }
    if (layer == nullptr) {
        DrawableStorage().erase(renderbuffer);
        return true;
    }
    const int32_t width = layer->PixelWidth(), height = layer->PixelHeight();
    if (width <= 0 || height <= 0) {
        return false;
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    DrawableStorage()[renderbuffer] = layer;
    // The layer's EGL surface is made (or remade at a new size) with the storage, not at the first present.
    layer->Surface();
    return true;
}

bool EAGLContext::PresentRenderbuffer(uint32_t target) {
    const uint32_t renderbuffer = target == GL_RENDERBUFFER ? BoundRenderbuffer() : 0;
    auto found = DrawableStorage().find(renderbuffer);
    if (renderbuffer == 0 || found == DrawableStorage().end()) {
        return false;
    }
    CAEAGLLayer& layer = *found->second;
    void* surface = layer.Surface();
    if (surface == nullptr) {
        return false;
    }
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);

    // The engine's bindings and scissor are put back, so its state cache stays right.
    void* previousSurface = EglGetCurrentSurface();
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    EglMakeMasterContextCurrentOn(surface);
    GLuint source = 0;
    glGenFramebuffers(1, &source);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, width, height, 0, 0, layer.PixelWidth(), layer.PixelHeight(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glDeleteFramebuffers(1, &source);
    if (scissor == GL_TRUE) {
        glEnable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    if (layer.IsWindowSurface()) {
        EglSwapSurface(surface);
    } else {
        glFlush();
    }
    EglMakeMasterContextCurrentOn(previousSurface);
    return true;
}

void EAGLContext::SetCreatorForTests(Creator creator) {
    g_Creator = creator;
}
