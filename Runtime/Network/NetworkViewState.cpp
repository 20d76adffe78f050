#include "Runtime/Network/NetworkViewState.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr float kPositionPrecision = 1e-5f;
constexpr float kRotationPrecision = 1e-4f;
constexpr float kScalePrecision = 1e-5f;
constexpr float kVelocityPrecision = 1e-5f;
constexpr float kAnimationPrecision = 0.01f;

// Records with their 16-byte alignment slack: up to this many bytes stay on the stack (165 states).
constexpr size_t kMaxStackScratchBytes = 1999;
constexpr size_t kScratchAlignment = 16;
constexpr size_t kMaxStackStates =
    (kMaxStackScratchBytes - (kScratchAlignment - 1)) / sizeof(AnimationStateNetworkRecord);

// The scratch records of one animation state update: on the stack for the common case, else one
// temporary block that goes with the scope, however it is left.
class AnimationScratch {
public:
    explicit AnimationScratch(size_t count) {
        void* storage = m_Stack;
        if (count > kMaxStackStates) {
            m_Block.emplace(count * sizeof(AnimationStateNetworkRecord) + kScratchAlignment - 1);
            auto address = reinterpret_cast<uintptr_t>(m_Block->Get());
            storage = reinterpret_cast<void*>((address + kScratchAlignment - 1) & ~uintptr_t(kScratchAlignment - 1));
        }
        std::memset(storage, 0, count * sizeof(AnimationStateNetworkRecord));
        m_Records = static_cast<AnimationStateNetworkRecord*>(storage);
    }

    AnimationStateNetworkRecord* Get() const { return m_Records; }

private:
    alignas(kScratchAlignment) AnimationStateNetworkRecord m_Stack[kMaxStackStates];
    std::optional<OwnedBlockPtr> m_Block;
    AnimationStateNetworkRecord* m_Records = nullptr;
};

// Takes the packer out of the BitStream on every way out of the call.
class BitStreamPackerScope {
public:
    BitStreamPackerScope(const ScriptingObjectBridge& bridge, ScriptingObjectPtr bitStream, NetworkStatePacker& packer)
        : m_Bridge(bridge), m_BitStream(bitStream) {
        m_Bridge.setBitStreamPacker(m_BitStream, &packer);
    }
    ~BitStreamPackerScope() { m_Bridge.setBitStreamPacker(m_BitStream, nullptr); }
    BitStreamPackerScope(const BitStreamPackerScope&) = delete;
    BitStreamPackerScope& operator=(const BitStreamPackerScope&) = delete;

private:
    const ScriptingObjectBridge& m_Bridge;
    ScriptingObjectPtr m_BitStream;
};

} // namespace

bool PackTransformState(Transform& transform, NetworkStatePacker& packer) {
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionPrecision);
    packer.Serialize(rotation, kRotationPrecision);
    packer.Serialize(scale, kScalePrecision);
    return packer.HasChanged();
}

void UnpackTransformState(Transform& transform, NetworkStatePacker& packer) {
    Vector3f position{0, 0, 0};
    Quaternionf rotation;
    Vector3f scale{1, 1, 1};
    packer.Serialize(position, kPositionPrecision);
    packer.Serialize(rotation, kRotationPrecision);
    packer.Serialize(scale, kScalePrecision);
    transform.SetLocalPositionRotationScale(position, rotation, scale);
}

bool SerializeAnimationState(Component& animation, NetworkStatePacker& packer) {
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    if (provider == nullptr) {
        return false;
    }
    int32_t count = provider->GetStateCount(animation);
    if (count < 1) {
        return packer.HasChanged();
    }
    AnimationScratch scratch(static_cast<size_t>(count));
    AnimationStateNetworkRecord* records = scratch.Get();
    if (!packer.IsReading()) {
        provider->GetStates(animation, records, count);
    }
    for (int32_t i = 0; i < count; ++i) {
        packer.Serialize(records[i].enabled);
        packer.Serialize(records[i].weight, kAnimationPrecision);
        packer.Serialize(records[i].time, kAnimationPrecision);
    }
    if (packer.IsReading()) {
        provider->SetStates(animation, records, count);
    }
    return packer.HasChanged();
}

bool SerializeRigidbodyState(Component& rigidbody, NetworkStatePacker& packer) {
    IPhysics* physics = GetPhysicsModule();
    RigidbodyState state{{0, 0, 0}, {}, {0, 0, 0}, {0, 0, 0}};
    if (!packer.IsReading() && physics != nullptr) {
        physics->GetRigidbodyState(rigidbody, state);
    }
    packer.Serialize(state.position, kPositionPrecision);
    packer.Serialize(state.rotation, kRotationPrecision);
    packer.Serialize(state.velocity, kVelocityPrecision);
    packer.Serialize(state.angularVelocity, kVelocityPrecision);
    if (packer.IsReading() && physics != nullptr) {
        physics->SetRigidbodyState(rigidbody, state);
    }
    return packer.HasChanged();
}

bool SerializeScriptState(Behaviour& behaviour, NetworkStatePacker& packer, NetworkMessageInfo& info) {
    const ScriptingObjectBridge& bridge = GetScriptingObjectBridge();
    if (!behaviour.IsActiveInHierarchy() || bridge.instanceOfComponent == nullptr ||
        bridge.serializeNetworkViewMethod == nullptr || bridge.newBitStream == nullptr ||
        bridge.setBitStreamPacker == nullptr || bridge.invokeSerializeNetworkView == nullptr) {
        return packer.HasChanged();
    }
    ScriptingObjectPtr instance = bridge.instanceOfComponent(behaviour);
    if (instance == nullptr) {
        return packer.HasChanged();
    }
    ScriptingMethodPtr method = bridge.serializeNetworkViewMethod(behaviour);
    if (method == nullptr) {
        return packer.HasChanged();
    }
    ScriptingObjectPtr bitStream = bridge.newBitStream();
    if (bitStream == nullptr) {
        return packer.HasChanged();
    }
    {
        BitStreamPackerScope scope(bridge, bitStream, packer);
        bridge.invokeSerializeNetworkView(method, instance, bitStream, &info);
    }
    return packer.HasChanged();
}
