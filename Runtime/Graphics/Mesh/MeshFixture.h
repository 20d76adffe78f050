#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/Object.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace MeshTesting {

// A recording device that also counts buffer deletions and reads buffers back.
class MeshDevice : public TestSupport::RecordingGfxDevice {
public:
    void DeleteBuffer(GfxBuffer* buffer) override {
        if (buffer != nullptr) {
            deleted.push_back(buffer);
        }
        RecordingGfxDevice::DeleteBuffer(buffer);
    }
    template <typename T>
    std::vector<T> Contents(GfxBuffer* buffer) {
        std::vector<T> out;
        if (buffer == nullptr || buffer->GetBufferSize() == 0) {
            return out;
        }
        void* bytes = BeginBufferWrite(buffer, 0, 0);
        if (bytes != nullptr) {
            out.resize(buffer->GetBufferSize() / sizeof(T));
            std::memcpy(out.data(), bytes, out.size() * sizeof(T));
            EndBufferWrite(buffer, 0);
        }
        return out;
    }
    size_t DeletedCount(const GfxBuffer* buffer) const {
        return size_t(std::count(deleted.begin(), deleted.end(), buffer));
    }

    std::vector<GfxBuffer*> deleted;
};

// The mesh tests' world: the object model, the device, the reports captured and the capabilities restored.
class MeshFixture : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        m_Caps = GetGraphicsCaps();
        GetMeshVertexFormatManager().ForgetDeclarations(); // made by an earlier test's device
    }
    void TearDown() override {
        for (Mesh* mesh : m_Meshes) {
            DestroySingleObject(mesh);
        }
        m_Meshes.clear();
        GetMeshVertexFormatManager().ForgetDeclarations();
        GetGraphicsCaps() = m_Caps;
    }

    Mesh* MakeMesh() {
        auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // A mesh with positions (i, 2i, 3i) for i = 0 .. count - 1.
    Mesh* MakeMesh(uint32_t count) {
        Mesh* mesh = MakeMesh();
        std::vector<Vector3f> positions(count);
        for (uint32_t i = 0; i < count; ++i) {
            positions[i] = Vector3f(float(i), float(2 * i), float(3 * i));
        }
        mesh->SetVertices(positions.data(), count);
        return mesh;
    }
    void Forget(Mesh* mesh) { std::erase(m_Meshes, mesh); }

    MeshDevice device;
    TestSupport::LogCapture log;

private:
    GraphicsCaps m_Caps;
    std::vector<Mesh*> m_Meshes;
};

} // namespace MeshTesting
