#include "Platform/Shell/EAGLContext.h"

#include "Platform/Shell/EglContext.h"

namespace {

EAGLContext::Creator g_Creator = nullptr;
bool g_OwnsEgl = false;

} // namespace

std::unique_ptr<EAGLContext> EAGLContext::InitWithAPI(int32_t api) {
    if (api != 2 && api != 3) {
        return nullptr;
    }
    if (g_Creator != nullptr) {
        return g_Creator(api) ? std::unique_ptr<EAGLContext>(new EAGLContext(api)) : nullptr;
    }
    if (!EglCreateMasterContext(api)) {
        return nullptr;
    }
    g_OwnsEgl = true;
    return std::unique_ptr<EAGLContext>(new EAGLContext(api));
}

EAGLContext::~EAGLContext() {
    if (g_Creator == nullptr && g_OwnsEgl) {
        EglClearCurrentContext();
        EglReleaseMasterContext();
        g_OwnsEgl = false;
    }
}

bool EAGLContext::SetCurrentContext(EAGLContext* context) {
    if (context == nullptr) {
        EglClearCurrentContext();
        return true;
    }
    return g_Creator != nullptr || EglMakeMasterContextCurrent();
}

void EAGLContext::SetCreatorForTests(Creator creator) {
    g_Creator = creator;
}
