#pragma once

#include <cstdint>
#include <memory>

class CAEAGLLayer;

// The share group of OpenGL ES contexts: here the process's one EGL master context.
struct EAGLSharegroup {};

// The OpenGL ES context object of the shell, over the process's EGL master context: asked for client
// version 2 or 3; its share group is EGL's share context. A context made with the share group of another
// is a further view of the same EGL context (so framebuffers and the device's state records are shared
// too); only the context made without one owns EGL's context and releases it when it goes.
class EAGLContext {
public:
    // Null when EGL gives no context of that version.
    static std::unique_ptr<EAGLContext> InitWithAPI(int32_t api);
    static std::unique_ptr<EAGLContext> InitWithAPI(int32_t api, EAGLSharegroup* sharegroup);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int32_t API() const { return m_API; }
    EAGLSharegroup* Sharegroup() const;
    // Makes this context current on the calling thread (null: none).
    static bool SetCurrentContext(EAGLContext* context);
    // The context last made current by SetCurrentContext (null: none).
    static EAGLContext* GetCurrentContext();

    // Gives the renderbuffer bound to GL_RENDERBUFFER RGBA8 storage of the layer's pixel size and ties it
    // to the layer; a null layer unties it. False when no renderbuffer is bound or the layer has no size.
    bool RenderbufferStorageFromDrawable(uint32_t target, CAEAGLLayer* layer);
    // Copies the bound renderbuffer onto its layer's surface and shows it (a window) or keeps it (a
    // pbuffer). False when the bound renderbuffer has no layer.
    bool PresentRenderbuffer(uint32_t target);

    // Replaces the context creation (tests: failing probes). Null restores EGL's.
    using Creator = bool (*)(int32_t api);
    static void SetCreatorForTests(Creator creator);

private:
    EAGLContext(int32_t api, bool owner) : m_API(api), m_Owner(owner) {}
    int32_t m_API;
    bool m_Owner;
};
