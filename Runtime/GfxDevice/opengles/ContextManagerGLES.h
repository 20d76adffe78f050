#pragma once

#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include <cstdint>
#include <map>
#include <memory>

class GLApiGLES;
class GfxDeviceGLES;

// What belongs to one GL context: its framebuffers and render target, and its default vertex array.
struct ContextRecordGLES {
    ContextRecordGLES(GLApiGLES& api, GfxDeviceGLES* device);
    std::unique_ptr<FramebufferStateGLES> framebuffers;
    uint32_t vertexArray = 0; // 0 when vertex array objects are not used
};

// One record per GL context the device was told about, by an opaque key (1 is the master context).
// Making a context current re-seeds the GL state cache, which belongs to the API, not the context.
class ContextManagerGLES {
public:
    static constexpr uintptr_t kMasterContextKey = 1;

    explicit ContextManagerGLES(GfxDeviceGLES* device = nullptr);
    ~ContextManagerGLES();
    ContextManagerGLES(const ContextManagerGLES&) = delete;
    ContextManagerGLES& operator=(const ContextManagerGLES&) = delete;

    ContextRecordGLES* MakeContextCurrent(GLApiGLES& api, uintptr_t key);
    FramebufferStateGLES& GetCurrentFramebufferState();
    // The current context's vertex array, made anew when its name was lost with its context.
    uint32_t GetCurrentVertexArray();
    uint32_t GetDefaultFramebufferName() const;
    // Queues the surface's release in every context but the current one.
    void NotifySurfaceReleased(RenderSurfaceGLES* surface);
    void ForgetAllContexts();

    uintptr_t GetCurrentKey() const { return m_CurrentKey; }
    ContextRecordGLES* GetCurrentRecord() const { return m_Current; }
    ContextRecordGLES* GetMasterRecord() const { return m_Master; }
    size_t GetContextCount() const { return m_Records.size(); }

private:
    GfxDeviceGLES* m_Device;
    GLApiGLES* m_Api = nullptr;
    std::map<uintptr_t, std::unique_ptr<ContextRecordGLES>> m_Records;
    uintptr_t m_CurrentKey = 0;
    ContextRecordGLES* m_Current = nullptr;
    uintptr_t m_MasterKey = 0;
    ContextRecordGLES* m_Master = nullptr;
};
