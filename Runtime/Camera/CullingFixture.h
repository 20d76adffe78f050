#pragma once

// Cameras over a recording device with plain drawables registered in the scene culling registry, and a
// listener component that records the camera messages its game object receives.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Support/CameraFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CullingTesting {

// A unit cube at a position; draws by recording "draw <name> <subset>" and "batch <count> <flag>".
class TestRenderer : public BaseRenderer {
public:
    TestRenderer(std::vector<std::string>& log, std::string name, const Vector3f& position)
        : BaseRenderer(kRendererMesh), m_Log(&log), m_Name(std::move(name)), m_Position(position) {}

    void DrawSubset(int32_t subsetIndex, const ChannelAssigns&) override {
        if (throwOnDraw) {
            throw std::runtime_error("draw failed");
        }
        m_Log->push_back("draw " + m_Name + " " + std::to_string(subsetIndex));
    }
    bool SupportsBatchDraw() const override { return batchable; }
    void DrawBatch(const RenderNodeBatch& batch, const ChannelAssigns&) override {
        m_Log->push_back("batch " + std::to_string(batch.count) + " " + std::to_string(batch.dynamicBatching));
    }
    int32_t GetLayer() const override { return layer; }
    int32_t GetMaterialCount() const override { return int32_t(materials.size()); }
    int32_t GetMaterialID(int32_t slot) const override { return materials[size_t(slot)]; }
    void RefreshTransformAndBounds() override {
        m_WorldMatrix.SetIdentity();
        m_WorldMatrix.Get(0, 3) = m_Position.x;
        m_WorldMatrix.Get(1, 3) = m_Position.y;
        m_WorldMatrix.Get(2, 3) = m_Position.z;
        m_WorldBounds = AABB(m_Position, Vector3f(0.5f, 0.5f, 0.5f));
        m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    void Place(const Vector3f& position) {
        m_Position = position;
        SetTransformDirty();
        SetBoundsDirtyFlag();
    }
    const std::string& GetName() const { return m_Name; }

    int32_t layer = 0;
    bool batchable = false;
    bool throwOnDraw = false;
    std::vector<int32_t> materials{0};

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
    Vector3f m_Position;
};

// A component that records the camera messages of its game object and may act on one; it is also a
// drawable (a unit cube at `position`) for the tests that register it.
class Listener : public Component, public BaseRenderer {
public:
    static constexpr int32_t kListenerClassID = 33; // a class this engine lists but does not build
    Listener() : Component(kMemBaseObject, kCreateObjectDefault), BaseRenderer(kRendererMesh) {}
    int32_t GetClassID() const override { return kListenerClassID; }

    void DrawSubset(int32_t, const ChannelAssigns&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    void RefreshTransformAndBounds() override {
        m_WorldMatrix.SetIdentity();
        m_WorldMatrix.Get(0, 3) = position.x;
        m_WorldMatrix.Get(1, 3) = position.y;
        m_WorldMatrix.Get(2, 3) = position.z;
        m_WorldBounds = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }

    Vector3f position{0.0f, 0.0f, 5.0f};
    std::vector<std::string> received;
    std::function<void(const char*)> onMessage;
};

class CullingFixture : public TestSupport::CameraFixture {
protected:
    void SetUp() override {
        TestSupport::CameraFixture::SetUp();
        m_Handler.Initialize(GetMessageIdentifierList());
        for (const MessageIdentifier* message : {&kOnPreCull, &kOnPreRender, &kOnPostRender, &kOnWillRenderObject}) {
            m_Handler.RegisterMessageHandler(Listener::kListenerClassID, *message, &Record, 0);
        }
        m_Handler.BuildTable();
        m_Previous = ExchangeMessageHandler(&m_Handler);
    }
    void TearDown() override {
        for (auto it = m_Renderers.rbegin(); it != m_Renderers.rend(); ++it) {
            GetSceneCullingRegistry().RemoveNode(it->second);
        }
        m_Renderers.clear();
        GetSceneCullingRegistry().ProcessPendingRemovals();
        ExchangeMessageHandler(m_Previous);
        TestSupport::CameraFixture::TearDown();
    }

    // A renderer registered in the scene culling registry; removed in reverse order at the end.
    TestRenderer& AddRenderer(const std::string& name, const Vector3f& position, int32_t layer = 0) {
        auto renderer = std::make_unique<TestRenderer>(draws, name, position);
        TestRenderer& result = *renderer;
        result.layer = layer;
        result.RefreshTransformAndBounds();
        const SceneHandle handle = GetSceneCullingRegistry().AddRenderer(result);
        m_Renderers.emplace_back(std::move(renderer), handle);
        return result;
    }
    SceneNode& NodeOf(const TestRenderer& renderer) {
        for (auto& [owned, handle] : m_Renderers) {
            if (owned.get() == &renderer) {
                return GetSceneCullingRegistry().GetNode(handle);
            }
        }
        throw std::logic_error("renderer not registered");
    }
    Listener& Listen(Camera& camera) { return Listen(camera.GetGameObject()); }
    Listener& Listen(GameObject& gameObject) {
        void* memory = EngineAllocate(sizeof(Listener), kMemBaseObject, 16, "", __LINE__);
        auto* listener = static_cast<Listener*>(RegisterRuntimeObject(new (memory) Listener()));
        gameObject.AddComponentInternal(listener);
        return *listener;
    }
    // The names of the visible renderers of a cull, in visible-node order.
    static std::vector<std::string> VisibleNames(const CullResults& results) {
        std::vector<std::string> names;
        for (const VisibleNode& node : results.visibleNodes) {
            names.push_back(static_cast<TestRenderer*>(node.renderer)->GetName());
        }
        return names;
    }

    std::vector<std::string> draws;

private:
    static void Record(Object* receiver, int32_t messageID, MessageData&) {
        auto* listener = dynamic_cast<Listener*>(receiver);
        const char* name = GetMessageHandler().MessageName(messageID);
        listener->received.emplace_back(name);
        if (listener->onMessage) {
            listener->onMessage(name);
        }
    }

    MessageHandler m_Handler;
    MessageHandler* m_Previous = nullptr;
    std::vector<std::pair<std::unique_ptr<TestRenderer>, SceneHandle>> m_Renderers;
};

} // namespace CullingTesting
