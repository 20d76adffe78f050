#pragma once

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/ShaderTables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A null device that notes what reaches it and on which thread: the real device behind a threaded
// client in tests. Reads from the test thread are safe after a call that waits for the worker
// (FinishRendering, a CPU fence).
class ThreadRecordingDevice : public GfxDeviceNull {
public:
    struct Upload {
        uint32_t textureID;
        const uint8_t* pixels;
        std::vector<uint8_t> bytes;
        uint32_t uploadFlags;
    };
    struct ShaderValues {
        std::map<int32_t, float> floats;
        std::map<int32_t, Vector4f> vectors;
        std::map<int32_t, Matrix4x4f> matrices;
        std::map<int32_t, uint32_t> textures;
        std::map<int32_t, int32_t> buffers;
    };

    void Note(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        events.push_back(event);
        lastThread = std::this_thread::get_id();
    }
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return events;
    }
    size_t CountEvent(const std::string& event) const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        size_t count = 0;
        for (const std::string& e : events) {
            count += e == event ? 1 : 0;
        }
        return count;
    }

    void SetWorldMatrix(const Matrix4x4f& matrix) override {
        GfxDeviceNull::SetWorldMatrix(matrix);
        std::lock_guard<std::mutex> lock(m_Mutex);
        worlds.push_back(matrix);
    }
    // With slowClear set, a clear keeps the worker busy for 50 ms.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override {
        GfxDeviceNull::Clear(clearFlags, color, depth, stencil);
        if (slowClear) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Note("Clear");
    }
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override {
        Note("CreateColorSurfacePlatform");
        return !failSurfaces && GfxDeviceNull::CreateColorSurfacePlatform(surface, format);
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override {
        Note("BeginBufferWrite");
        return GfxDeviceNull::BeginBufferWrite(buffer, offset, size);
    }
    void UploadTexture2D(uint32_t textureID, int32_t /*dimension*/, const uint8_t* pixels, size_t size,
                         int32_t /*format*/, int32_t /*width*/, int32_t /*height*/, int32_t /*mipCount*/,
                         uint32_t uploadFlags, int32_t /*usageMode*/, int32_t /*colorSpace*/) override {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            Upload upload{textureID, pixels, {}, uploadFlags};
            if ((uploadFlags & 1u) == 0 && pixels != nullptr) {
                upload.bytes.assign(pixels, pixels + size);
            }
            uploads.push_back(std::move(upload));
        }
    }
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override {
        GfxDeviceNull::SetShadersThreadable(programs, parameters, properties, globals);
        // What the programs would read: the material's values over the globals.
        ShaderValues values;
        for (const ShaderPropertySheet* sheet : {globals, properties}) {
            if (sheet == nullptr) {
                continue;
            }
            for (int32_t i = 0, end = sheet->GetKindBound(kShaderPropBuffer + 1); i < end; ++i) {
                const int32_t name = sheet->GetName(i).index;
                const auto offset = static_cast<int32_t>(sheet->GetOffset(i));
                if (i < sheet->GetKindBound(kShaderPropFloat + 1)) {
                    values.floats[name] = *sheet->GetValueAt(offset);
                } else if (i < sheet->GetKindBound(kShaderPropVector + 1)) {
                    std::memcpy(&values.vectors[name], sheet->GetValueAt(offset), 16);
                } else if (i < sheet->GetKindBound(kShaderPropMatrix + 1)) {
                    std::memcpy(values.matrices[name].m_Data, sheet->GetValueAt(offset), 64);
                } else if (i < sheet->GetKindBound(kShaderPropTexture)) {
                    continue;
                } else if (i < sheet->GetKindBound(kShaderPropTexture + 1)) {
                    values.textures[name] = uint32_t(sheet->GetTextureEntryAt(offset).textureID);
                } else if (i >= sheet->GetKindBound(kShaderPropBuffer)) {
                    values.buffers[name] = sheet->GetBufferAt(offset);
                }
            }
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        shaderValues.push_back(std::move(values));
        lastThread = std::this_thread::get_id();
    }
    void FinishRendering() override { Note("FinishRendering"); }
    void PresentFrame() override {
        GfxDeviceNull::PresentFrame();
        Note("PresentFrame");
    }

    bool slowClear = false;
    bool failSurfaces = false;
    mutable std::mutex m_Mutex;
    std::vector<std::string> events;
    std::vector<Matrix4x4f> worlds;
    std::vector<Upload> uploads;
    std::vector<ShaderValues> shaderValues;
    std::thread::id lastThread;
};

// The identity with one entry (column-major index) set: a matrix a test can tell apart.
inline Matrix4x4f IdentityWithEntry(int index, float value) {
    Matrix4x4f m;
    m.SetIdentity();
    m.m_Data[index] = value;
    return m;
}

// The 32-bit word at a byte offset of a ring.
inline uint32_t RingWordAt(const StreamRing& ring, uint32_t offset) {
    uint32_t word;
    std::memcpy(&word, ring.Data() + offset, 4);
    return word;
}

// A threaded client over a ThreadRecordingDevice made by the worker (renderer slot 30), installed as
// the current device; or, with MakeStreamOnly, a client without worker whose main ring the test reads.
class ThreadedDeviceTest : public ShaderTablesTest {
protected:
    static constexpr int32_t kRecordingRenderer = 30;

    void TearDown() override {
        Destroy();
        ShaderTablesTest::TearDown();
    }

    GfxDeviceClient& MakeThreaded(uint32_t flags = kGfxCreateThreaded) {
        RegisterGfxDeviceFactory(kRecordingRenderer, [](int32_t) -> GfxDevice* {
            s_Made = new ThreadRecordingDevice();
            return s_Made;
        });
        GfxDevice* device = CreateGfxDeviceForFlags(kRecordingRenderer, flags);
        RegisterGfxDeviceFactory(kRecordingRenderer, nullptr);
        EXPECT_NE(device, nullptr);
        client = static_cast<GfxDeviceClient*>(device);
        real = s_Made;
        s_Made = nullptr;
        SetGfxDevice(client);
        return *client;
    }
    GfxDeviceClient& MakeStreamOnly() {
        client = static_cast<GfxDeviceClient*>(
            CreateGfxDeviceForFlags(kGfxRendererNull, kGfxCreateThreaded | kGfxCreateNoWorker));
        EXPECT_NE(client, nullptr);
        SetGfxDevice(client);
        return *client;
    }
    void Destroy() {
        if (client != nullptr) {
            SetGfxDevice(nullptr);
            client->DeleteDevice();
            client = nullptr;
            real = nullptr;
        }
    }
    // Waits until the worker has run everything written so far.
    void Sync() { client->FinishRendering(); }

    GfxDeviceClient* client = nullptr;
    ThreadRecordingDevice* real = nullptr;
    static inline ThreadRecordingDevice* s_Made = nullptr;
};

} // namespace TestSupport
