// What the script-facing API installs at start-up: its script classes, registered with the internal calls
// before the script runtime is initialised.
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Runtime/Player/InternalCalls.h"
#include "Runtime/ScriptingApi/ScriptSide/Attributes.h"
#include "Runtime/ScriptingApi/ScriptSide/CoroutineClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/ScriptSideClasses.h"
#include "Runtime/Utilities/StaticInitialize.h"

void RegisterScriptSideEngineClasses() {
    static const bool registered = [] {
        ScriptImage* engine = ScriptImage::Load("RododOzavud");
        ScriptClassBuilder<RododOzavud::Object>(engine, "RododOzavud", "Object")
            .Field("m_InstanceID", SCRIPT_FIELD(RododOzavud::Object, m_InstanceID), ScriptFieldFlags::kPrivate)
            .Field("m_CachedPtr", SCRIPT_FIELD(RododOzavud::Object, m_CachedPtr), ScriptFieldFlags::kPrivate);
        ScriptClassBuilder<RododOzavud::Component>(engine, "RododOzavud", "Component");
        ScriptClassBuilder<RododOzavud::Behaviour>(engine, "RododOzavud", "Behaviour");
        ScriptClassBuilder<RododOzavud::VelaBehaviour>(engine, "RododOzavud", "VelaBehaviour");
        ScriptClassBuilder<RododOzavud::ScriptableObject>(engine, "RododOzavud", "ScriptableObject");
        ScriptClassBuilder<RododOzavud::StateMachineBehaviour>(engine, "RododOzavud", "StateMachineBehaviour")
            .Flags(ScriptClassFlags::kAbstract);

        ScriptClassBuilder<RododOzavud::SerializeField>(engine, "RododOzavud", "SerializeField");
        ScriptClassBuilder<RododOzavud::SerializePrivateVariables>(engine, "RododOzavud", "SerializePrivateVariables");
        ScriptClassBuilder<RododOzavud::HideInInspector>(engine, "RododOzavud", "HideInInspector");
        ScriptClassBuilder<RododOzavud::SharedBetweenAnimatorsAttribute>(engine, "RododOzavud",
                                                                         "SharedBetweenAnimatorsAttribute");
        ScriptClassBuilder<RododOzavud::ImageEffectTransformsToLDR>(engine, "RododOzavud",
                                                                    "ImageEffectTransformsToLDR");
        ScriptClassBuilder<RododOzavud::ImageEffectOpaque>(engine, "RododOzavud", "ImageEffectOpaque");
        ScriptClassBuilder<RododOzavud::RPC>(engine, "RododOzavud", "RPC");
        ScriptClassBuilder<RododOzavud::Serialization::FormerlySerializedAsAttribute>(
            engine, "RododOzavud.Serialization", "FormerlySerializedAsAttribute")
            .Field("m_oldName", SCRIPT_FIELD(RododOzavud::Serialization::FormerlySerializedAsAttribute, m_oldName),
                   ScriptFieldFlags::kPrivate);
        ScriptClassBuilder<RododOzavud::ISerializationCallbackReceiver>(engine, "RododOzavud",
                                                                        "ISerializationCallbackReceiver")
            .Method<&RododOzavud::ISerializationCallbackReceiver::OnBeforeSerialize>(
                "OnBeforeSerialize",
                ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual | ScriptMethodFlags::kAbstract)
            .Method<&RododOzavud::ISerializationCallbackReceiver::OnAfterDeserialize>(
                "OnAfterDeserialize",
                ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual | ScriptMethodFlags::kAbstract);

        ScriptClassBuilder<RododOzavud::Coroutine>(engine, "RododOzavud", "Coroutine")
            .Field("m_NativeHandle", SCRIPT_FIELD(RododOzavud::Coroutine, m_NativeHandle), ScriptFieldFlags::kPrivate);
        ScriptClassBuilder<RododOzavud::WaitForSeconds>(engine, "RododOzavud", "WaitForSeconds")
            .Field("m_Seconds", SCRIPT_FIELD(RododOzavud::WaitForSeconds, m_Seconds), ScriptFieldFlags::kPrivate)
            .Method<&RododOzavud::WaitForSeconds::Construct>(".ctor");
        ScriptClassBuilder<RododOzavud::WaitForFixedUpdate>(engine, "RododOzavud", "WaitForFixedUpdate");
        ScriptClassBuilder<RododOzavud::WaitForEndOfFrame>(engine, "RododOzavud", "WaitForEndOfFrame");
        ScriptClassBuilder<RododOzavud::SetupCoroutine>(engine, "RododOzavud", "SetupCoroutine")
            .Flags(ScriptClassFlags::kAbstract | ScriptClassFlags::kSealed)
            .Method<&RododOzavud::SetupCoroutine::InvokeMoveNext>("InvokeMoveNext")
            .Method<&RododOzavud::SetupCoroutine::InvokeMember>("InvokeMember");
        return true;
    }();
    (void)registered;
}

namespace {

const bool gRegistered = [] {
    AddInternalCallRegistrar(&RegisterScriptSideEngineClasses);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_ScriptingApi);
