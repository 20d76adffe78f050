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

namespace RododOzavud {

// The base of the attributes that describe how a field is shown.
class PropertyAttributeBase : public System::Attribute {
    SCRIPT_OBJECT(PropertyAttributeBase, System::Attribute)

protected:
    PropertyAttributeBase() = default;
};

// A field's tooltip text.
class TooltipAttribute final : public PropertyAttributeBase {
    SCRIPT_OBJECT(TooltipAttribute, PropertyAttributeBase)

public:
    static TooltipAttribute* New(System::String* text) {
        auto* made = new TooltipAttribute();
        made->Construct(text);
        return made;
    }
    void Construct(System::String* text) { tooltip = text; }

    System::String* tooltip = nullptr;
};

// Members the documentation leaves out.
class ExcludeFromDocsAttribute final : public System::Attribute {
    SCRIPT_OBJECT(ExcludeFromDocsAttribute, System::Attribute)
};

// A parameter's default value, as the text the attribute data gives ("0", "true", "null").
class DefaultValueAttribute final : public System::Attribute {
    SCRIPT_OBJECT(DefaultValueAttribute, System::Attribute)

public:
    static DefaultValueAttribute* New(System::String* value) {
        auto* made = new DefaultValueAttribute();
        made->Construct(value);
        return made;
    }
    void Construct(System::String* value) { DefaultValue = value; }
    System::Object* get_Value() { return DefaultValue; }

    // Another default-value attribute with an equal value (null only equals null).
    bool Equals(System::Object* other) override {
        auto* attribute = dynamic_cast<DefaultValueAttribute*>(other);
        if (attribute == nullptr) {
            return false;
        }
        if (DefaultValue == nullptr) {
            return attribute->DefaultValue == nullptr;
        }
        return DefaultValue->Equals(attribute->DefaultValue);
    }
    int32_t GetHashCode() override {
        return DefaultValue == nullptr ? System::Attribute::GetHashCode() : DefaultValue->GetHashCode();
    }

    System::Object* DefaultValue = nullptr;
};

} // namespace RododOzavud
