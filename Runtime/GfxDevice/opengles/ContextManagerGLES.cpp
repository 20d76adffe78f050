#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

ContextRecordGLES::ContextRecordGLES(GLApiGLES& api, GfxDeviceGLES* device)
    : framebuffers(std::make_unique<FramebufferStateGLES>(api, device, this)) {
    if (GetGraphicsCaps().gles.useVertexArrayObjects) {
        vertexArray = api.GenVertexArray();
    }
}

ContextManagerGLES::ContextManagerGLES(GfxDeviceGLES* device) : m_Device(device) {}

ContextManagerGLES::~ContextManagerGLES() {
    const bool arrays = GetGraphicsCaps().gles.useVertexArrayObjects;
    for (auto& [key, record] : m_Records) {
        if (arrays && record->vertexArray != 0 && m_Api != nullptr) {
            m_Api->DeleteVertexArray(record->vertexArray);
        }
    }
    m_Records.clear();
}

ContextRecordGLES* ContextManagerGLES::MakeContextCurrent(GLApiGLES& api, uintptr_t key) {
    m_Api = &api;
    if (key == kMasterContextKey && !m_Records.empty()) {
        m_CurrentKey = m_MasterKey;
        m_Current = m_Master;
    } else if (key != m_CurrentKey || m_Current == nullptr) {
        auto found = m_Records.find(key);
        ContextRecordGLES* record = nullptr;
        if (found != m_Records.end()) {
            record = found->second.get();
        } else {
            const bool first = m_Records.empty();
            auto created = std::make_unique<ContextRecordGLES>(api, m_Device);
            record = created.get();
            m_Records.emplace(key, std::move(created));
            if (first) {
                m_MasterKey = key;
                m_Master = record;
            }
        }
        m_CurrentKey = key;
        m_Current = record;
    }
    api.ResetGLState(this);
    return m_Current;
}

FramebufferStateGLES& ContextManagerGLES::GetCurrentFramebufferState() {
    return *m_Current->framebuffers;
}

uint32_t ContextManagerGLES::GetCurrentVertexArray() {
    if (m_Current == nullptr) {
        return 0;
    }
    if (GetGraphicsCaps().gles.useVertexArrayObjects && m_Api != nullptr &&
        !m_Api->IsVertexArray(m_Current->vertexArray)) {
        // Lost with its context (or never bound yet): a fresh one takes its place.
        if (m_Current->vertexArray != 0) {
            m_Api->DeleteVertexArray(m_Current->vertexArray);
        }
        m_Current->vertexArray = m_Api->GenVertexArray();
    }
    return m_Current->vertexArray;
}

uint32_t ContextManagerGLES::GetDefaultFramebufferName() const {
    return m_Current != nullptr ? m_Current->framebuffers->GetDefaultFramebuffer() : 0;
}

void ContextManagerGLES::NotifySurfaceReleased(RenderSurfaceGLES* surface) {
    for (auto& [key, record] : m_Records) {
        if (key != m_CurrentKey) {
            record->framebuffers->QueueSurfaceRelease(surface);
        }
    }
}

void ContextManagerGLES::ForgetAllContexts() {
    for (auto& [key, record] : m_Records) {
        record->framebuffers->ForgetFramebuffers();
    }
    m_CurrentKey = 0;
    m_Current = nullptr;
}
