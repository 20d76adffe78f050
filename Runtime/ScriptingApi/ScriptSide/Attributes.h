#pragma once

// The attribute classes and the interface the engine looks for on script classes, fields and methods.

#include "Platform/ScriptRuntime/System/Attribute.h"
#include "Platform/ScriptRuntime/System/String.h"

namespace RododOzavud {

class SerializeField final : public System::Attribute {
    SCRIPT_OBJECT(SerializeField, System::Attribute)
};
class SerializePrivateVariables final : public System::Attribute {
    SCRIPT_OBJECT(SerializePrivateVariables, System::Attribute)
};
class HideInInspector final : public System::Attribute {
    SCRIPT_OBJECT(HideInInspector, System::Attribute)
};
class SharedBetweenAnimatorsAttribute final : public System::Attribute {
    SCRIPT_OBJECT(SharedBetweenAnimatorsAttribute, System::Attribute)
};
class ImageEffectTransformsToLDR final : public System::Attribute {
    SCRIPT_OBJECT(ImageEffectTransformsToLDR, System::Attribute)
};
class ImageEffectOpaque final : public System::Attribute {
    SCRIPT_OBJECT(ImageEffectOpaque, System::Attribute)
};
class RPC final : public System::Attribute {
    SCRIPT_OBJECT(RPC, System::Attribute)
};

// Script classes that want to hear about their serialization implement it.
class ISerializationCallbackReceiver {
    SCRIPT_INTERFACE(ISerializationCallbackReceiver)

public:
    virtual ~ISerializationCallbackReceiver() = default;
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

} // namespace RododOzavud

namespace RododOzavud::Serialization {

// Names the field's earlier name, under which older data stored it.
class FormerlySerializedAsAttribute final : public System::Attribute {
    SCRIPT_OBJECT(FormerlySerializedAsAttribute, System::Attribute)

public:
    System::String* m_oldName = nullptr;
};

} // namespace RododOzavud::Serialization
