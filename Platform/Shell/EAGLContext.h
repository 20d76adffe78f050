#pragma once

#include <cstdint>
#include <memory>

// The OpenGL ES context object of the shell, over the process's EGL master context: asked for client
// version 2 or 3; its share group is EGL's share context. One may exist at a time.
class EAGLContext {
public:
    // Null when EGL gives no context of that version.
    static std::unique_ptr<EAGLContext> InitWithAPI(int32_t api);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int32_t API() const { return m_API; }
    // Makes this context current on the calling thread (null: none).
    static bool SetCurrentContext(EAGLContext* context);

    // Replaces the context creation (tests: failing probes). Null restores EGL's.
    using Creator = bool (*)(int32_t api);
    static void SetCreatorForTests(Creator creator);

private:
    explicit EAGLContext(int32_t api) : m_API(api) {}
    int32_t m_API;
};
