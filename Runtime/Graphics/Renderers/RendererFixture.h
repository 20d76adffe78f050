#pragma once

// Renderers on game objects over a recording device, with meshes, materials from test shaders and the
// tag manager's sorting layers.

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ShaderRuntimeFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace RendererTesting {

// Counts the object events a renderer fires.
struct EventLog {
    std::vector<int32_t> kinds;
    static void Record(void* userData, Object*, int32_t kind) {
        static_cast<EventLog*>(userData)->kinds.push_back(kind);
    }
};

// The recording device that also records geometry-less draws and can stand for another renderer id.
class RendererTestDevice : public TestSupport::RecordingGfxDevice {
public:
    struct NullDraw {
        int32_t topology, vertexCount, instanceCount;
        ComputeBufferID argumentsBuffer;
        uint32_t argumentsOffset;
    };
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override {
        nullDraws.push_back({topology, vertexCount, instanceCount, 0, 0});
    }
    void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID argumentsBuffer,
                                  uint32_t argumentsOffset) override {
        nullDraws.push_back({topology, 0, 0, argumentsBuffer, argumentsOffset});
    }
    void UseRenderer(int32_t renderer) { SetRenderer(renderer); }
    // Property sheets handed over for the next draw and the draws, in order: "sheet <first value>" and
    // "draw <index count>".
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override {
        order.push_back("sheet " + std::to_string(properties.GetPropertyCount() > 0 ? properties.GetFloatAt(0) : 0.0f));
        RecordingGfxDevice::SetShaderPropertiesCopied(properties);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override {
        for (int32_t r = 0; r < rangeCount; ++r) {
            order.push_back("draw " + std::to_string(ranges[r].indexCount));
        }
        drawPositions.push_back(GetWorldMatrix().GetPosition());
        if (!m_InImmediate) {
            frameLog.push_back("draw " + std::to_string(stencilRef) + " " +
                               std::to_string(int(GetWorldMatrix().GetPosition().z)));
        }
        if (throwOnDraw) {
            throw std::runtime_error("draw failed");
        }
        RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
    }

    void SetStencilState(const DeviceStencilState* state, int32_t reference) override {
        stencilRef = reference;
        RecordingGfxDevice::SetStencilState(state, reference);
    }
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override {
        frameLog.push_back("clear " + std::to_string(flags) + " " + std::to_string(int(color[0] * 255.0f + 0.5f)) +
                           " " + std::to_string(int(color[3] * 255.0f + 0.5f)));
        RecordingGfxDevice::Clear(flags, color, depth, stencil);
    }
    void SetBlendState(const DeviceBlendState* state) override {
        lastBlend = state != nullptr ? state->sourceState : GfxBlendState();
        RecordingGfxDevice::SetBlendState(state);
    }
    void ImmediateEnd() override {
        frameLog.push_back("immediate");
        m_InImmediate = true;
        RecordingGfxDevice::ImmediateEnd();
        m_InImmediate = false;
    }

    std::vector<NullDraw> nullDraws;
    std::vector<std::string> order;
    // Clears ("clear <flags> <red byte> <alpha byte>"), mesh draws ("draw <stencil reference> <world z>")
    // and immediate-mode draws ("immediate"), in order.
    std::vector<std::string> frameLog;
    int32_t stencilRef = 0;
    GfxBlendState lastBlend;
    // The world position of every DrawBuffers call.
    std::vector<Vector3f> drawPositions;
    bool throwOnDraw = false;

private:
    bool m_InImmediate = false;
};

class RendererFixture : public TestSupport::ShaderRuntimeTest {
protected:
    void SetUp() override {
        TestSupport::ShaderRuntimeTest::SetUp();
        GetMeshVertexFormatManager().ForgetDeclarations();
        // Anything an earlier test left pending or registered is settled first.
        ProcessPendingRendererRefreshes(true);
        m_Tags = TestSupport::MakeManagerInSlot<TagManager>(kTagManager);
        // Empty slots draw with the default material; made here, it is destroyed with the test's assets.
        m_Assets.push_back(Direv::Material::GetDefaultMaterial());
        // Statically batched renderers without a root draw from the shared identity transform.
        m_Objects.push_back(Renderer::GetIdentityTransform());
    }
    void TearDown() override {
        for (Transform* transform : m_Objects) {
            TestSupport::DestroyGameObjectTree(*transform);
        }
        m_Objects.clear();
        for (Object* object : m_Assets) {
            DestroySingleObject(object);
        }
        m_Assets.clear();
        ProcessPendingRendererRefreshes(true);
        SetManagerInTable(kTagManager, nullptr);
        m_Tags.reset();
        Direv::Material::CleanupClass();
        GetMeshVertexFormatManager().ForgetDeclarations();
        TestSupport::ShaderRuntimeTest::TearDown();
    }

    Transform& MakeObject(const char* name = "Renderer") {
        Transform& transform = TestSupport::MakeGameObject(name);
        m_Objects.push_back(&transform);
        return transform;
    }
    // A mesh renderer on a new active game object; with `registered` the pending list is processed.
    MeshRenderer& MakeMeshRenderer(bool registered = true, const char* name = "Renderer") {
        Transform& transform = MakeObject(name);
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByClassName(transform.GetGameObject(), "MeshRenderer"));
        EXPECT_NE(renderer, nullptr);
        if (registered) {
            ProcessPendingRendererRefreshes(true);
        }
        return *renderer;
    }
    Direv::Material* MakeMaterial(const char* name = "Lit") {
        if (!m_Shader) {
            m_Shader = MakeShader(ShaderText(name, "properties { _Color (\"Color\", color) = (1, 1, 1, 1)\n"
                                                   " _Glossiness (\"Gloss\", float) = 0.5 }\n subshader { " +
                                                       Pass("p") + "}"));
        }
        Direv::Material* material = Direv::Material::CreateForShader(m_Shader.get(), 0);
        m_Assets.push_back(material);
        return material;
    }
    // A mesh of `subMeshes` triangles over three vertices, sub-mesh i at x offset 10 i.
    Mesh* MakeMesh(int32_t subMeshes = 1) {
        auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        m_Assets.push_back(mesh);
        std::vector<Vector3f> positions;
        for (int32_t s = 0; s < subMeshes; ++s) {
            const float x = 10.0f * float(s);
            positions.insert(positions.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
        }
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(subMeshes);
        for (int32_t s = 0; s < subMeshes; ++s) {
            const uint32_t indices[3] = {uint32_t(3 * s), uint32_t(3 * s + 1), uint32_t(3 * s + 2)};
            mesh->SetTriangles(indices, 3, s);
        }
        return mesh;
    }
    void Forget(Object* object) { std::erase(m_Assets, object); }

    TestSupport::JobSystemScope jobs;
    RendererTestDevice device;
    TestSupport::LogCapture log;
    TestSupport::ObjectHandle<TagManager> m_Tags;

private:
    std::vector<Transform*> m_Objects;
    std::vector<Object*> m_Assets;
    TestSupport::ObjectHandle<Shader> m_Shader;
};

} // namespace RendererTesting
