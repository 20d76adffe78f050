#include "Runtime/Network/NetworkViewState.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using TestSupport::DestroyGameObjectTree;
using TestSupport::MakeGameObject;

namespace {

// Blocks of the temporary label alive right now, before and after the allocators take over.
size_t LiveTempBlocks() {
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsActive()) {
        return size_t(manager.GetPreActivationTempCount());
    }
    return manager.GetAllocator(kMemTempAlloc)->GetAllocationCount();
}

class TestPhysics : public IPhysics {
public:
    RigidbodyState state{{1, 2, 3}, {0, 0, 0, 1}, {0.5f, 0, 0}, {0, 0.25f, 0}};
    int applied = 0;
    void* CookCollisionMesh(Mesh&, int32_t) override { return nullptr; }
    void ReleaseCookedMesh(void*) override {}
    void ReleaseCookedMeshSecond(void*) override {}
    void SetRigidbodyState(Component&, const RigidbodyState& value) override {
        state = value;
        ++applied;
    }
    void GetRigidbodyState(Component&, RigidbodyState& value) override { value = state; }
    ScriptingObjectPtr ConvertCollisionToScript(void*) override { return nullptr; }
};

class TestAnimationProvider : public IAnimationStateNetworkProvider {
public:
    std::vector<AnimationStateNetworkRecord> states;
    size_t tempBlocksWhileFilling = 0;
    bool throwWhileFilling = false;
    int32_t GetStateCount(Component&) override { return static_cast<int32_t>(states.size()); }
    void GetStates(Component&, AnimationStateNetworkRecord* records, int32_t count) override {
        tempBlocksWhileFilling = LiveTempBlocks();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(records) % 16, 0u);
        if (throwWhileFilling) {
            throw std::runtime_error("animation gone");
        }
        std::copy(states.begin(), states.begin() + count, records);
    }
    void SetStates(Component&, const AnimationStateNetworkRecord* records, int32_t count) override {
        states.assign(records, records + count);
    }
};

// Module slots hold the test modules for one test.
class NetworkViewStateTest : public testing::Test {
protected:
    void SetUp() override {
        SetPhysicsModule(&physics);
        SetAnimationStateNetworkProvider(&animation);
        transform = &MakeGameObject("observed");
    }
    void TearDown() override {
        DestroyGameObjectTree(*transform);
        SetPhysicsModule(nullptr);
        SetAnimationStateNetworkProvider(nullptr);
    }

    // One write of the observed state: without a previous state when previous is null.
    bool Write(const std::function<bool(NetworkStatePacker&)>& pack, const dynamic_array<uint8_t>* previous,
               dynamic_array<uint8_t>* next = nullptr, NetworkBitStream* out = nullptr) {
        NetworkBitStream stream;
        NetworkStatePacker packer(out != nullptr ? *out : stream, next, previous ? previous->data() : nullptr,
                                  previous ? previous->size() : 0, false);
        return pack(packer);
    }

    TestPhysics physics;
    TestAnimationProvider animation;
    Transform* transform = nullptr;
};

} // namespace

TEST_F(NetworkViewStateTest, UnpackingTheCurrentPoseChangesNothing) {
    transform->SetLocalPositionRotationScale({1, 2, 3}, {0, 0.6f, 0, 0.8f}, {2, 2, 2});
    NetworkBitStream stream;
    NetworkStatePacker writer(stream, nullptr, nullptr, 0, false);
    EXPECT_TRUE(PackTransformState(*transform, writer));

    transform->SetHasChanged(false);
    NetworkBitStream received(stream.GetBytes().data(), stream.GetBitCount());
    NetworkStatePacker reader(received, nullptr, nullptr, 0, true);
    UnpackTransformState(*transform, reader);
    EXPECT_TRUE(reader.IsValid());
    EXPECT_FALSE(transform->GetHasChanged());
    EXPECT_EQ(transform->GetLocalPosition(), (Vector3f{1, 2, 3}));
}

TEST_F(NetworkViewStateTest, UnpackingAppliesThePoseAndATinyRotationBecomesTheIdentity) {
    NetworkBitStream stream;
    NetworkStatePacker writer(stream, nullptr, nullptr, 0, false);
    Vector3f position{4, 5, 6};
    Quaternionf rotation{0, 0, 1e-6f, 0};
    Vector3f scale{1, 3, 1};
    writer.Serialize(position, 1e-5f);
    writer.Serialize(rotation, 1e-4f);
    writer.Serialize(scale, 1e-5f);

    transform->SetHasChanged(false);
    NetworkBitStream received(stream.GetBytes().data(), stream.GetBitCount());
    NetworkStatePacker reader(received, nullptr, nullptr, 0, true);
    UnpackTransformState(*transform, reader);
    EXPECT_TRUE(transform->GetHasChanged());
    EXPECT_EQ(transform->GetLocalPosition(), position);
    EXPECT_EQ(transform->GetLocalScale(), scale);
    const Quaternionf& applied = transform->GetLocalRotation();
    EXPECT_EQ((std::vector<float>{applied.x, applied.y, applied.z, applied.w}), (std::vector<float>{0, 0, 0, 1}));
}

TEST_F(NetworkViewStateTest, WritesReportAChangeOnlyPastThePrecisions) {
    animation.states = {{true, 0.5f, 1.25f}, {false, 0.0f, 0.0f}};
    transform->SetLocalPositionRotationScale({1, 2, 3}, {0, 0.6f, 0, 0.8f}, {1, 1, 1});
    // Each kind: its packing, a nudge within every precision and a move of 2e-5 past one of them.
    struct Kind {
        const char* name;
        std::function<bool(NetworkStatePacker&)> pack;
        std::function<void()> nudge;
        std::function<void()> move;
    };
    Transform& t = *transform;
    const Kind kinds[] = {
        {"transform", [&](NetworkStatePacker& p) { return PackTransformState(t, p); },
         [&] {
             t.SetLocalPositionRotationScale({1.000005f, 2, 3}, {0, 0.6f, 0, 0.8f}, {1, 1, 1.000005f});
         },
         [&] {
             t.SetLocalPositionRotationScale({1.000025f, 2, 3}, {0, 0.6f, 0, 0.8f}, {1, 1, 1});
         }},
        {"rigidbody", [&](NetworkStatePacker& p) { return SerializeRigidbodyState(t, p); },
         [&] {
             physics.state.rotation.x += 5e-5f;
             physics.state.velocity.x += 5e-6f;
         },
         [&] { physics.state.position.y += 2e-5f; }},
        {"animation", [&](NetworkStatePacker& p) { return SerializeAnimationState(t, p); },
         [&] {
             animation.states[0].weight += 0.005f;
             animation.states[1].time += 0.005f;
         },
         [&] { animation.states[1].enabled = true; }},
    };
    for (const Kind& kind : kinds) {
        dynamic_array<uint8_t> first;
        EXPECT_TRUE(Write(kind.pack, nullptr, &first)) << kind.name;
        EXPECT_TRUE(Write(kind.pack, nullptr)) << kind.name << ": without a previous state every write sends";
        EXPECT_FALSE(Write(kind.pack, &first)) << kind.name;
        kind.nudge();
        EXPECT_FALSE(Write(kind.pack, &first)) << kind.name << " within precision";
        kind.move();
        EXPECT_TRUE(Write(kind.pack, &first)) << kind.name << " past precision";
    }
}

TEST_F(NetworkViewStateTest, RigidbodyAndAnimationStatesReachThePeer) {
    animation.states = {{true, 0.5f, 1.25f}, {false, 0.75f, 3.0f}, {true, 1.0f, 0.0f}};
    NetworkBitStream stream;
    EXPECT_TRUE(Write([&](NetworkStatePacker& p) { return SerializeRigidbodyState(*transform, p); }, nullptr, nullptr,
                      &stream));
    EXPECT_TRUE(Write([&](NetworkStatePacker& p) { return SerializeAnimationState(*transform, p); }, nullptr, nullptr,
                      &stream));

    RigidbodyState sent = physics.state;
    physics.state = {};
    std::vector<AnimationStateNetworkRecord> sentStates = animation.states;
    animation.states.assign(3, {false, 0, 0}); // the peer builds the same number of states
    NetworkBitStream received(stream.GetBytes().data(), stream.GetBitCount());
    NetworkStatePacker reader(received, nullptr, nullptr, 0, true);
    SerializeRigidbodyState(*transform, reader);
    SerializeAnimationState(*transform, reader);
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(received.GetBitsLeft(), 0u);
    EXPECT_EQ(physics.applied, 1);
    EXPECT_EQ(physics.state.position, sent.position);
    EXPECT_EQ(physics.state.angularVelocity, sent.angularVelocity);
    ASSERT_EQ(animation.states.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(animation.states[i].enabled, sentStates[i].enabled) << i;
        EXPECT_EQ(animation.states[i].weight, sentStates[i].weight) << i;
        EXPECT_EQ(animation.states[i].time, sentStates[i].time) << i;
    }
}

TEST_F(NetworkViewStateTest, AnimationScratchStaysOnTheStackUpTo165States) {
    auto pack = [&](NetworkStatePacker& p) { return SerializeAnimationState(*transform, p); };
    NetworkBitStream stream;
    EXPECT_FALSE(Write(pack, nullptr, nullptr, &stream)); // no states: nothing packed
    EXPECT_EQ(stream.GetBitCount(), 0u);

    size_t before = LiveTempBlocks();
    animation.states.assign(165, {true, 1, 2});
    EXPECT_TRUE(Write(pack, nullptr));
    EXPECT_EQ(animation.tempBlocksWhileFilling, before);
    animation.states.assign(166, {true, 1, 2});
    EXPECT_TRUE(Write(pack, nullptr));
    EXPECT_EQ(animation.tempBlocksWhileFilling, before + 1);
    EXPECT_EQ(LiveTempBlocks(), before);

    animation.throwWhileFilling = true;
    EXPECT_THROW(Write(pack, nullptr), std::runtime_error);
    EXPECT_EQ(LiveTempBlocks(), before); // released on the way out too

    SetAnimationStateNetworkProvider(nullptr);
    NetworkBitStream none;
    EXPECT_FALSE(Write(pack, nullptr, nullptr, &none));
    EXPECT_EQ(none.GetBitCount(), 0u);
}

namespace {

// The script side as the scripting glue would give it: behaviours with or without a script instance
// and method, a BitStream whose native field the test can look at.
struct FakeBitStream {
    void* packer = nullptr;
};
struct FakeScript {
    bool hasInstance = true;
    bool hasMethod = true;
    std::function<void(NetworkStatePacker&, NetworkMessageInfo&)> body;
};
FakeScript gScript;
FakeBitStream gBitStream;
bool gBitStreamFails = false;
int gCalls = 0;
bool gGlueCatches = true;

void InstallFakeScripting() {
    ScriptingObjectBridge bridge{};
    bridge.instanceOfComponent = [](Component&) -> ScriptingObjectPtr {
        return gScript.hasInstance ? &gScript : nullptr;
    };
    bridge.serializeNetworkViewMethod = [](Component&) -> ScriptingMethodPtr {
        return gScript.hasMethod ? &gScript.body : nullptr;
    };
    bridge.newBitStream = []() -> ScriptingObjectPtr { return gBitStreamFails ? nullptr : &gBitStream; };
    bridge.setBitStreamPacker = [](ScriptingObjectPtr bitStream, void* packer) {
        static_cast<FakeBitStream*>(bitStream)->packer = packer;
    };
    bridge.invokeSerializeNetworkView = [](ScriptingMethodPtr, ScriptingObjectPtr, ScriptingObjectPtr bitStream,
                                           void* info) {
        ++gCalls;
        auto* packer = static_cast<NetworkStatePacker*>(static_cast<FakeBitStream*>(bitStream)->packer);
        if (!gGlueCatches) {
            gScript.body(*packer, *static_cast<NetworkMessageInfo*>(info));
            return;
        }
        try {
            gScript.body(*packer, *static_cast<NetworkMessageInfo*>(info));
        } catch (const std::exception& error) {
            ReportLogMessage(error.what(), 0, "", 0, kLogModeError, 0, 0, 0);
        }
    };
    SetScriptingObjectBridge(bridge);
}

class ScriptBehaviour : public Behaviour {
public:
    ScriptBehaviour() : Behaviour(kMemBaseObject, kCreateObjectDefault) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class ScriptStateTest : public NetworkViewStateTest {
protected:
    void SetUp() override {
        NetworkViewStateTest::SetUp();
        InstallFakeScripting();
        gScript = {};
        gScript.body = [](NetworkStatePacker& packer, NetworkMessageInfo& info) {
            float value = static_cast<float>(info.sender);
            packer.Serialize(value, 0.1f);
        };
        gBitStream = {};
        gBitStreamFails = false;
        gCalls = 0;
        gGlueCatches = true;
        void* memory = EngineAllocate(sizeof(ScriptBehaviour), kMemBaseObject, 16, "", __LINE__);
        behaviour = static_cast<ScriptBehaviour*>(RegisterRuntimeObject(new (memory) ScriptBehaviour()));
        transform->GetGameObject().AddComponentInternal(behaviour);
    }
    void TearDown() override {
        SetScriptingObjectBridge({});
        NetworkViewStateTest::TearDown();
    }

    bool Call() {
        NetworkBitStream stream;
        NetworkStatePacker packer(stream, nullptr, nullptr, 0, false);
        NetworkMessageInfo info;
        info.sender = 3;
        return SerializeScriptState(*behaviour, packer, info);
    }

    ScriptBehaviour* behaviour = nullptr;
};

} // namespace

TEST_F(ScriptStateTest, TheScriptPacksThroughTheBitStreamOnlyDuringTheCall) {
    NetworkStatePacker* seen = nullptr;
    gScript.body = [&](NetworkStatePacker& packer, NetworkMessageInfo& info) {
        EXPECT_EQ(info.sender, 3);
        EXPECT_EQ(info.timeStamp, -1.0);
        seen = &packer;
        float value = 1.5f;
        packer.Serialize(value, 0.1f);
    };
    EXPECT_TRUE(Call());
    EXPECT_EQ(gCalls, 1);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(gBitStream.packer, nullptr); // a script that kept the stream finds no packer
}

TEST_F(ScriptStateTest, ScriptsThatCannotRunAreNotCalled) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"inactive game object", [&] { transform->GetGameObject().Deactivate(0); }},
        {"no script instance", [] { gScript.hasInstance = false; }},
        {"no OnSerializeNetworkView", [] { gScript.hasMethod = false; }},
        {"no BitStream", [] { gBitStreamFails = true; }},
        {"no scripting glue", [] { SetScriptingObjectBridge({}); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_FALSE(Call()) << c.what;
        EXPECT_EQ(gCalls, 0) << c.what;
        InstallFakeScripting();
        gScript = {};
        gBitStreamFails = false;
        transform->GetGameObject().Activate();
    }
}

TEST_F(ScriptStateTest, AThrowingScriptIsLoggedAndLeavesNoPackerBehind) {
    gScript.body = [](NetworkStatePacker& packer, NetworkMessageInfo&) {
        float value = 2.0f;
        packer.Serialize(value, 0.1f);
        throw std::runtime_error("OnSerializeNetworkView failed");
    };
    {
        TestSupport::LogCapture log;
        EXPECT_TRUE(Call()); // the flag as the script left it
        EXPECT_TRUE(log.Has("OnSerializeNetworkView failed"));
    }
    EXPECT_EQ(gBitStream.packer, nullptr);

    // Even an exception that gets past the invocation takes the packer out of the stream.
    gGlueCatches = false;
    EXPECT_THROW(Call(), std::runtime_error);
    EXPECT_EQ(gBitStream.packer, nullptr);
}
