// GL buffers of the device, the process-wide pool that reuses released buffers once the GPU is done with
// them, and the constant-buffer set on top of the pool.
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <algorithm>
#include <cstring>

namespace {

BufferManagerGLES* gBufferManager = nullptr;

constexpr uint32_t kUsageHints[kDataBufferUsageCount] = {
    GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW,  GL_STATIC_COPY,  GL_STATIC_DRAW, GL_DYNAMIC_DRAW,
    GL_STREAM_DRAW, GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};

GLApiGLES& Api() {
    return *GetCurrentGLApi();
}

} // namespace

// --- DataBufferGLES ---

DataBufferGLES::DataBufferGLES(BufferManagerGLES& pool, size_t size, int32_t usage, bool zeroFill)
    : m_Pool(pool), m_Size(size), m_Usage(usage) {
    if (usage < 0 || usage >= kDataBufferUsageCount) {
        LogToConsoleF("ERROR: Invalid DataBufferGLES usage: %d", usage);
        m_UsageHint = GL_DYNAMIC_DRAW;
    } else {
        m_UsageHint = kUsageHints[usage];
    }
    if (zeroFill) {
        Allocate(size, nullptr);
        if (GetGraphicsCaps().gles.hasClearBuffer) {
            Api().ClearBufferGL(m_Name, GetBindTarget());
        } else {
            Api().ClearBufferRangeGL(m_Name, GetBindTarget(), size);
        }
    }
}

DataBufferGLES::~DataBufferGLES() {
    if (m_Name != 0 && GetCurrentGLApi() != nullptr) {
        Api().DeleteBufferGL(m_Name);
    }
}

void DataBufferGLES::Release() {
    m_Pool.ReleaseBuffer(this);
}

int32_t DataBufferGLES::GetBindTarget() const {
    if (m_Usage < 0 || m_Usage >= kDataBufferUsageCount) {
        return -1;
    }
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    const bool vertex = m_Usage <= 2;
    const bool index = m_Usage >= 4 && m_Usage <= 6;
    if (caps.isMali && vertex) {
        return kGLBufferArray;
    }
    if (caps.isMali && index) {
        return kGLBufferElementArray;
    }
    if (index) {
        return caps.hasCopyBuffer ? kGLBufferCopyWrite : kGLBufferElementArray;
    }
    return caps.hasCopyBuffer ? kGLBufferCopyWrite : kGLBufferArray;
}

void DataBufferGLES::Allocate(size_t size, const void* data) {
    if (m_Name != 0) {
        Api().BufferDataGL(m_Name, GetBindTarget(), size, data, m_UsageHint);
    } else {
        m_Name = Api().CreateBufferGL(GetBindTarget(), size, data, m_UsageHint);
    }
    m_Size = size;
    m_Allocated = true;
}

void DataBufferGLES::EnsureSize(size_t size) {
    if (!m_Allocated || m_Size < size) {
        Allocate(size, nullptr);
    }
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data) {
    if (!m_Allocated) {
        if (offset == 0 && size == m_Size) {
            Allocate(size, data);
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data != nullptr) {
        Api().BufferSubDataGL(m_Name, GetBindTarget(), offset, size, data);
    }
}

void* DataBufferGLES::Map(size_t offset, size_t length, uint32_t access) {
    if (!m_Allocated) {
        Allocate(m_Size, nullptr);
    }
    return Api().MapBufferRangeGL(m_Name, GetBindTarget(), offset, length, access);
}

void DataBufferGLES::FlushMapped(size_t offset, size_t length) {
    if (GetGraphicsCaps().gles.hasMapBufferRange) {
        Api().FlushMappedRangeGL(m_Name, GetBindTarget(), offset, length);
    }
}

void DataBufferGLES::Unmap() {
    Api().UnmapBufferGL(m_Name, GetBindTarget());
}

void DataBufferGLES::CopyFrom(DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size) {
    if (!m_Allocated) {
        Allocate(m_Size, nullptr);
    }
    Api().CopyBufferGL(source.GetName(), m_Name, sourceOffset, destinationOffset, size);
}

void DataBufferGLES::MarkUsed() {
    m_LastUseFrame = m_Pool.GetFrame();
}

bool DataBufferGLES::IsInFlight() const {
    return m_Pool.GetFrame() >= m_LastUseFrame && m_Pool.GetCompletedFrame() < m_LastUseFrame;
}

// --- BufferManagerGLES ---

BufferManagerGLES::BufferManagerGLES() = default;

BufferManagerGLES::~BufferManagerGLES() {
    DestroyAll(true);
}

DataBufferGLES* BufferManagerGLES::AcquireBuffer(size_t size, int32_t usage, bool zeroFill) {
    if (usage >= 0 && usage < kDataBufferUsageCount) {
        auto& list = m_Free[usage];
        auto it = list.lower_bound(size);
        if (it != list.end() && it->first < size * 3 / 2) {
            DataBufferGLES* buffer = it->second;
            list.erase(it);
            if (zeroFill) {
                Api().ClearBufferRangeGL(buffer->GetName(), buffer->GetBindTarget(), buffer->GetSize());
            }
            return buffer;
        }
    }
    return NewUnderLabel<DataBufferGLES>(kMemGfxDevice, *this, size, usage, zeroFill);
}

void BufferManagerGLES::ReleaseBuffer(DataBufferGLES* buffer) {
    if (buffer->IsInFlight()) {
        m_Pending.push_back(buffer);
        return;
    }
    const int32_t usage = buffer->GetUsage();
    if (usage < 0 || usage >= kDataBufferUsageCount) {
        // Such a buffer has no free list to wait in.
        DeleteUnderLabel(buffer, kMemGfxDevice);
        return;
    }
    m_Free[usage].emplace(buffer->GetSize(), buffer);
}

void BufferManagerGLES::EndFrame() {
    GLApiGLES& api = Api();
    if (GetGraphicsCaps().gles.hasFences) {
        size_t signalled = 0;
        while (signalled < m_Fences.size()) {
            GLsync sync = static_cast<GLsync>(m_Fences[signalled].sync);
            if (api.glClientWaitSync(sync, 0, 0) != GL_ALREADY_SIGNALED) {
                break;
            }
            m_CompletedFrame = m_Fences[signalled].frame;
            api.glDeleteSync(sync);
            ++signalled;
        }
        for (size_t i = signalled; i < m_Fences.size(); ++i) {
            m_Fences[i - signalled] = m_Fences[i];
        }
        m_Fences.resize_uninitialized(m_Fences.size() - signalled);
        m_Fences.push_back(Fence{api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_Frame});
    } else {
        ++m_CompletedFrame;
    }
    ++m_Frame;

    for (size_t i = 0; i < m_Pending.size();) {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight()) {
            ++i;
            continue;
        }
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
        ReleaseBuffer(buffer);
    }

    if (m_Frame % 10 == 0) {
        for (auto& list : m_Free) {
            for (auto it = list.begin(); it != list.end();) {
                DataBufferGLES* buffer = it->second;
                const uint32_t idle = m_Frame - buffer->GetLastUseFrame();
                const float weight = std::min(static_cast<float>(buffer->GetSize()) * 0.00016666666f, 50.0f);
                if (static_cast<float>(idle) + weight >= 59.0f && !buffer->IsInFlight()) {
                    DeleteUnderLabel(buffer, kMemGfxDevice);
                    it = list.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
}

void BufferManagerGLES::DestroyAll(bool withGL) {
    auto destroy = [withGL](DataBufferGLES* buffer) {
        if (!withGL) {
            buffer->ForgetName();
        }
        DeleteUnderLabel(buffer, kMemGfxDevice);
    };
    for (DataBufferGLES* buffer : m_Pending) {
        destroy(buffer);
    }
    m_Pending.clear();
    for (auto& list : m_Free) {
        for (auto& entry : list) {
            destroy(entry.second);
        }
        list.clear();
    }
    if (withGL && GetCurrentGLApi() != nullptr) {
        for (Fence& fence : m_Fences) {
            Api().glDeleteSync(static_cast<GLsync>(fence.sync));
        }
    }
    m_Fences.clear();
}

void BufferManagerGLES::ForgetAllBuffers() {
    DestroyAll(false);
}

BufferManagerGLES& GetBufferManager() {
    if (gBufferManager == nullptr) {
        gBufferManager = NewUnderLabel<BufferManagerGLES>(kMemGfxDevice);
    }
    return *gBufferManager;
}

void DestroyBufferManager() {
    if (gBufferManager != nullptr) {
        DeleteUnderLabel(gBufferManager, kMemGfxDevice);
        gBufferManager = nullptr;
    }
}

bool HasBufferManager() {
    return gBufferManager != nullptr;
}

// --- UniformBufferSetGLES ---

UniformBufferSetGLES::~UniformBufferSetGLES() {
    ClearEntries();
}

void UniformBufferSetGLES::Add(int32_t identifier, int32_t size) {
    const uint32_t key = static_cast<uint32_t>(identifier) | (static_cast<uint32_t>(size) << 16);
    if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end()) {
        return;
    }
    Entry entry;
    entry.data = static_cast<uint8_t*>(ENGINE_MALLOC(kMemGfxDevice, static_cast<size_t>(size)));
    std::memset(entry.data, 0, static_cast<size_t>(size));
    entry.buffer = GetBufferManager().AcquireBuffer(static_cast<size_t>(size), 8, false);
    m_Keys.push_back(key);
    m_Entries.push_back(entry);
}

uint32_t UniformBufferSetGLES::Find(int32_t identifier, int32_t bindingPoint, int32_t size) {
    const uint32_t key = static_cast<uint32_t>(identifier) | (static_cast<uint32_t>(size) << 16);
    for (size_t i = 0; i < m_Keys.size(); ++i) {
        if (m_Keys[i] == key) {
            if (bindingPoint >= 0) {
                m_Entries[i].bindingPoint = static_cast<int16_t>(bindingPoint);
            }
            return static_cast<uint32_t>(i);
        }
    }
    return 0xFFFFFFFFu;
}

void UniformBufferSetGLES::SetData(uint32_t index, size_t offset, const void* bytes, size_t length) {
    Entry& entry = m_Entries[index];
    uint8_t* target = entry.data + offset;
    if (length == 4) {
        uint32_t now = 0, next = 0;
        std::memcpy(&now, target, 4);
        std::memcpy(&next, bytes, 4);
        if (now == next) {
            return;
        }
    } else if (std::memcmp(target, bytes, length) == 0) {
        return;
    }
    std::memcpy(target, bytes, length);
    entry.dirty = true;
}

void UniformBufferSetGLES::Commit() {
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        Entry& entry = m_Entries[i];
        if (entry.dirty) {
            const size_t size = m_Keys[i] >> 16;
            if (entry.buffer->IsInFlight()) {
                entry.buffer->Release();
                entry.buffer = GetBufferManager().AcquireBuffer(size, 8, false);
            }
            entry.buffer->Upload(0, size, entry.data);
        }
        if (entry.bindingPoint >= 0) {
            Api().BindUniformBufferBase(entry.bindingPoint, entry.buffer->GetName());
        }
        entry.dirty = false;
    }
}

void UniformBufferSetGLES::MarkUsed() {
    for (Entry& entry : m_Entries) {
        if (entry.bindingPoint >= 0) {
            entry.buffer->MarkUsed();
        }
    }
}

void UniformBufferSetGLES::ClearEntries() {
    for (Entry& entry : m_Entries) {
        ENGINE_FREE(kMemGfxDevice, entry.data);
        if (entry.buffer != nullptr) {
            entry.buffer->Release();
        }
    }
    m_Entries.clear();
    m_Keys.clear();
}
