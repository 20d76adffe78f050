#include "Runtime/ScriptingApi/ScriptSide/TrackedReference.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Runtime/ScriptingApi/ScriptSide/Attributes.h"
#include "Runtime/ScriptingApi/ScriptSide/TypeLookup.h"

namespace RododOzavud {

void RegisterTrackedReferenceClasses(ScriptImage* engine) {
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    constexpr uint16_t kVirtual = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;

    ScriptClassBuilder<TrackedReference>(engine, "RododOzavud", "TrackedReference")
        .Field("m_Ptr", SCRIPT_FIELD(TrackedReference, m_Ptr), ScriptFieldFlags::kFamily)
        .Method<&TrackedReference::op_Equality>("op_Equality", kStatic | ScriptMethodFlags::kSpecialName)
        .Method<&TrackedReference::op_Inequality>("op_Inequality", kStatic | ScriptMethodFlags::kSpecialName)
        .Method<&TrackedReference::op_Implicit>("op_Implicit", kStatic | ScriptMethodFlags::kSpecialName)
        .Method<&TrackedReference::Equals>("Equals", kVirtual)
        .Method<&TrackedReference::GetHashCode>("GetHashCode", kVirtual);

    ScriptClassBuilder<PropertyAttributeBase>(engine, "RododOzavud", "PropertyAttributeBase");
    ScriptClassBuilder<TooltipAttribute>(engine, "RododOzavud", "TooltipAttribute")
        .Flags(ScriptClassFlags::kSealed)
        .Field("tooltip", SCRIPT_FIELD(TooltipAttribute, tooltip),
               ScriptFieldFlags::kPublic | ScriptFieldFlags::kInitOnly)
        .Method<&TooltipAttribute::Construct>(".ctor");
    ScriptClassBuilder<DefaultValueAttribute>(engine, "RododOzavud.Internal", "DefaultValueAttribute")
        .Flags(ScriptClassFlags::kSealed)
        .Field("DefaultValue", SCRIPT_FIELD(DefaultValueAttribute, DefaultValue), ScriptFieldFlags::kPrivate)
        .Method<&DefaultValueAttribute::Construct>(".ctor")
        .Method<&DefaultValueAttribute::get_Value>("get_Value")
        .Method<&DefaultValueAttribute::Equals>("Equals", kVirtual)
        .Method<&DefaultValueAttribute::GetHashCode>("GetHashCode", kVirtual);
    ScriptClassBuilder<ExcludeFromDocsAttribute>(engine, "RododOzavud.Internal", "ExcludeFromDocsAttribute")
        .Flags(ScriptClassFlags::kSealed);

    ScriptClassBuilder<TypeLookup>(engine, "RododOzavud", "TypeLookup")
        .Flags(ScriptClassFlags::kAbstract | ScriptClassFlags::kSealed)
        .Method<&TypeLookup::GetType>("GetType", kStatic);
}

} // namespace RododOzavud
