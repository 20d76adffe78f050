// What the script-facing API installs at start-up: its script classes, registered with the internal calls
// before the script runtime is initialised.
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Runtime/Player/InternalCalls.h"
#include "Runtime/ScriptingApi/ScriptSide/AndroidJNI.h"
#include "Runtime/ScriptingApi/ScriptSide/ApplicationApi.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/Attributes.h"
#include "Runtime/ScriptingApi/ScriptSide/CameraClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/CoroutineClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineCalledClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/GameCenterPlatform.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/InputApi.h"
#include "Runtime/ScriptingApi/ScriptSide/ListenerEvents.h"
#include "Runtime/ScriptingApi/ScriptSide/MarshalledRecords.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/NativeRecords.h"
#include "Runtime/ScriptingApi/ScriptSide/NetworkDirector.h"
#include "Runtime/ScriptingApi/ScriptSide/PlayerPrefsApi.h"
#include "Runtime/ScriptingApi/ScriptSide/RectTransformApi.h"
#include "Runtime/ScriptingApi/ScriptSide/RendererClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/ScriptSideClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/SendMouseEvents.h"
#include "Runtime/ScriptingApi/ScriptSide/TrackedReference.h"
#include "Runtime/ScriptingApi/ScriptSide/WebRequests.h"
#include "Runtime/ScriptingApi/ScriptSide/iOSAdvertisement.h"
#include "Runtime/ScriptingApi/ScriptSide/iOSNotifications.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace RododOzavud {
namespace {

constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;

void RegisterEngineObjectClasses(ScriptImage* engine) {
    ScriptClassBuilder<HideFlags>(engine, "RododOzavud", "HideFlags");
    ScriptClassBuilder<SendMessageOptions>(engine, "RododOzavud", "SendMessageOptions");
    ScriptClassBuilder<Object>(engine, "RododOzavud", "Object")
        .Field("m_InstanceID", SCRIPT_FIELD(Object, m_InstanceID), ScriptFieldFlags::kPrivate)
        .Field("m_CachedPtr", SCRIPT_FIELD(Object, m_CachedPtr), ScriptFieldFlags::kPrivate)
        .Method<&Object::Construct>(".ctor")
        .Method<&Object::GetInstanceID>("GetInstanceID")
        .Method<&Object::GetHashCode>("GetHashCode", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<&Object::Equals>("Equals", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<&Object::ToString>("ToString", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<&Object::op_Equality>("op_Equality", kStatic)
        .Method<&Object::op_Inequality>("op_Inequality", kStatic)
        .Method<&Object::op_Implicit>("op_Implicit", kStatic)
        .Method<static_cast<Object* (*)(Object*)>(&Object::Instantiate)>("Instantiate", kStatic)
        .Method<static_cast<Object* (*)(Object*, Vector3, Quaternion)>(&Object::Instantiate)>("Instantiate", kStatic)
        .Method<&Object::Destroy>("Destroy", kStatic)
        .Method<&Object::DestroyObject>("DestroyObject", kStatic)
        .Method<&Object::DestroyImmediate>("DestroyImmediate", kStatic)
        .Method<&Object::FindObjectsOfType>("FindObjectsOfType", kStatic)
        .Method<&Object::FindSceneObjectsOfType>("FindSceneObjectsOfType", kStatic)
        .Method<&Object::FindObjectsOfTypeIncludingAssets>("FindObjectsOfTypeIncludingAssets", kStatic)
        .Method<static_cast<Object* (*)(System::Type*)>(&Object::FindObjectOfType)>("FindObjectOfType", kStatic)
        .Method<&Object::DontDestroyOnLoad>("DontDestroyOnLoad", kStatic)
        .Method<&Object::DoesObjectWithInstanceIDExist>("DoesObjectWithInstanceIDExist", kStatic)
        .Method<&Object::get_name>("get_name")
        .Method<&Object::set_name>("set_name")
        .Method<&Object::get_hideFlags>("get_hideFlags")
        .Method<&Object::set_hideFlags>("set_hideFlags");
    using TypeQuery = Component* (Component::*)(System::Type*);
    using ArrayQuery = System::ArrayOf<Component*>* (Component::*)(System::Type*, bool);
    using Sender = void (Component::*)(System::String*, System::Object*, SendMessageOptions);
    ScriptClassBuilder<Component>(engine, "RododOzavud", "Component")
        .Method<&Object::Construct>(".ctor")
        .Method<&Component::get_transform>("get_transform")
        .Method<&Component::get_gameObject>("get_gameObject")
        .Method<&Component::get_tag>("get_tag")
        .Method<&Component::set_tag>("set_tag")
        .Method<&Component::CompareTag>("CompareTag")
        .Method<static_cast<TypeQuery>(&Component::GetComponent)>("GetComponent")
        .Method<static_cast<Component* (Component::*)(System::String*)>(&Component::GetComponent)>("GetComponent")
        .Method<static_cast<Component* (Component::*)(System::Type*, bool)>(&Component::GetComponentInChildren)>(
            "GetComponentInChildren")
        .Method<static_cast<TypeQuery>(&Component::GetComponentInParent)>("GetComponentInParent")
        .Method<static_cast<System::ArrayOf<Component*>* (Component::*)(System::Type*)>(&Component::GetComponents)>(
            "GetComponents")
        .Method<static_cast<ArrayQuery>(&Component::GetComponentsInChildren)>("GetComponentsInChildren")
        .Method<static_cast<ArrayQuery>(&Component::GetComponentsInParent)>("GetComponentsInParent")
        .Method<static_cast<Sender>(&Component::SendMessageUpwards)>("SendMessageUpwards")
        .Method<static_cast<Sender>(&Component::SendMessage)>("SendMessage")
        .Method<static_cast<Sender>(&Component::BroadcastMessage)>("BroadcastMessage");
}

void RegisterGameObjectClasses(ScriptImage* engine) {
    using ArrayQuery = System::ArrayOf<Component*>* (GameObject::*)(System::Type*, bool);
    RegisterTransformClasses(engine);
    RegisterRectTransformClasses(engine);
    ScriptClassBuilder<GameObject>(engine, "RododOzavud", "GameObject")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&GameObject::Construct>(".ctor")
        .Method<&GameObject::Find>("Find", kStatic)
        .Method<&GameObject::get_gameObject>("get_gameObject")
        .Method<&GameObject::get_transform>("get_transform")
        .Method<&GameObject::get_layer>("get_layer")
        .Method<&GameObject::set_layer>("set_layer")
        .Method<&GameObject::SetActive>("SetActive")
        .Method<&GameObject::get_activeSelf>("get_activeSelf")
        .Method<&GameObject::get_activeInHierarchy>("get_activeInHierarchy")
        .Method<&GameObject::get_tag>("get_tag")
        .Method<&GameObject::set_tag>("set_tag")
        .Method<static_cast<Component* (GameObject::*)(System::Type*)>(&GameObject::AddComponent)>("AddComponent")
        .Method<static_cast<Component* (GameObject::*)(System::Type*)>(&GameObject::GetComponent)>("GetComponent")
        .Method<static_cast<Component* (GameObject::*)(System::Type*, bool)>(&GameObject::GetComponentInChildren)>(
            "GetComponentInChildren")
        .Method<static_cast<Component* (GameObject::*)(System::Type*)>(&GameObject::GetComponentInParent)>(
            "GetComponentInParent")
        .Method<&GameObject::GetComponents>("GetComponents")
        .Method<static_cast<ArrayQuery>(&GameObject::GetComponentsInChildren)>("GetComponentsInChildren")
        .Method<static_cast<ArrayQuery>(&GameObject::GetComponentsInParent)>("GetComponentsInParent")
        .Method<&GameObject::SendMessage>("SendMessage");
    ScriptClassBuilder<ControllerColliderHit>(engine, "RododOzavud", "ControllerColliderHit")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Controller", SCRIPT_FIELD(ControllerColliderHit, m_Controller), ScriptFieldFlags::kPrivate)
        .Field("m_Collider", SCRIPT_FIELD(ControllerColliderHit, m_Collider), ScriptFieldFlags::kPrivate)
        .Field("m_MoveLength", SCRIPT_FIELD(ControllerColliderHit, m_MoveLength), ScriptFieldFlags::kPrivate)
        .Field("m_Point", SCRIPT_FIELD(ControllerColliderHit, m_Point), ScriptFieldFlags::kPrivate)
        .Field("m_Normal", SCRIPT_FIELD(ControllerColliderHit, m_Normal), ScriptFieldFlags::kPrivate)
        .Field("m_MoveDirection", SCRIPT_FIELD(ControllerColliderHit, m_MoveDirection), ScriptFieldFlags::kPrivate)
        .Field("m_Push", SCRIPT_FIELD(ControllerColliderHit, m_Push), ScriptFieldFlags::kPrivate)
        .Method<&ControllerColliderHit::get_controller>("get_controller")
        .Method<&ControllerColliderHit::get_collider>("get_collider")
        .Method<&ControllerColliderHit::get_rigidbody>("get_rigidbody")
        .Method<&ControllerColliderHit::get_gameObject>("get_gameObject")
        .Method<&ControllerColliderHit::get_transform>("get_transform")
        .Method<&ControllerColliderHit::get_point>("get_point")
        .Method<&ControllerColliderHit::get_normal>("get_normal")
        .Method<&ControllerColliderHit::get_moveDirection>("get_moveDirection")
        .Method<&ControllerColliderHit::get_moveLength>("get_moveLength")
        .Method<&ControllerColliderHit::get_push>("get_push")
        .Method<&ControllerColliderHit::set_push>("set_push");
}

void RegisterLoggingClasses(ScriptImage* engine) {
    constexpr uint16_t kAbstract =
        ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual | ScriptMethodFlags::kAbstract;
    using LogFormatWithContext =
        void (ILogTarget::*)(LogType, RododOzavud::Object*, System::String*, System::ArrayOf<System::Object*>*);
    ScriptClassBuilder<LogType>(engine, "RododOzavud", "LogType");
    ScriptClassBuilder<ILogTarget>(engine, "RododOzavud", "ILogTarget")
        .Method<static_cast<LogFormatWithContext>(&ILogTarget::LogFormat)>("LogFormat", kAbstract)
        .Method<&ILogTarget::LogException>("LogException", kAbstract);
    ScriptClassBuilder<IDebugLogger>(engine, "RododOzavud", "IDebugLogger")
        .Implements(ILogTarget::StaticClass())
        .Method<&IDebugLogger::get_logTarget>("get_logTarget", kAbstract)
        .Method<&IDebugLogger::set_logTarget>("set_logTarget", kAbstract)
        .Method<&IDebugLogger::get_logEnabled>("get_logEnabled", kAbstract)
        .Method<&IDebugLogger::set_logEnabled>("set_logEnabled", kAbstract)
        .Method<&IDebugLogger::get_filterType>("get_filterType", kAbstract)
        .Method<&IDebugLogger::set_filterType>("set_filterType", kAbstract)
        .Method<&IDebugLogger::AllowsLogType>("AllowsLogType", kAbstract)
        .Method<static_cast<void (IDebugLogger::*)(LogType, System::Object*)>(&IDebugLogger::Log)>("Log", kAbstract)
        .Method<static_cast<void (IDebugLogger::*)(LogType, System::Object*, RododOzavud::Object*)>(
            &IDebugLogger::Log)>("Log", kAbstract)
        .Method<static_cast<void (IDebugLogger::*)(LogType, System::String*, System::ArrayOf<System::Object*>*)>(
            &IDebugLogger::LogFormat)>("LogFormat", kAbstract);
    ScriptClassBuilder<DebugLogHandler>(engine, "RododOzavud", "DebugLogHandler")
        .Implements(ILogTarget::StaticClass())
        .Method<&DebugLogHandler::LogFormat>("LogFormat", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<&DebugLogHandler::LogException>("LogException",
                                                ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<&DebugLogHandler::Internal_Log>("Internal_Log", kStatic)
        .Method<&DebugLogHandler::Internal_LogException>("Internal_LogException", kStatic);
    ScriptClassBuilder<DebugLogger>(engine, "RododOzavud", "DebugLogger")
        .Implements(IDebugLogger::StaticClass())
        .Implements(ILogTarget::StaticClass())
        .Field("m_LogTarget", SCRIPT_FIELD(DebugLogger, m_LogTarget), ScriptFieldFlags::kPrivate)
        .Field("m_LogEnabled", SCRIPT_FIELD(DebugLogger, m_LogEnabled), ScriptFieldFlags::kPrivate)
        .Field("m_FilterType", SCRIPT_FIELD(DebugLogger, m_FilterType), ScriptFieldFlags::kPrivate)
        .Method<&DebugLogger::Construct>(".ctor")
        .Method<&DebugLogger::get_logTarget>("get_logTarget")
        .Method<&DebugLogger::set_logTarget>("set_logTarget")
        .Method<&DebugLogger::get_logEnabled>("get_logEnabled")
        .Method<&DebugLogger::set_logEnabled>("set_logEnabled")
        .Method<&DebugLogger::get_filterType>("get_filterType")
        .Method<&DebugLogger::set_filterType>("set_filterType")
        .Method<&DebugLogger::AllowsLogType>("AllowsLogType")
        .Method<static_cast<void (DebugLogger::*)(LogType, System::Object*, RododOzavud::Object*)>(&DebugLogger::Log)>(
            "Log")
        .Method<static_cast<void (DebugLogger::*)(LogType, RododOzavud::Object*, System::String*,
                                                  System::ArrayOf<System::Object*>*)>(&DebugLogger::LogFormat)>(
            "LogFormat")
        .Method<&DebugLogger::LogException>("LogException");
    ScriptClassBuilder<Debug>(engine, "RododOzavud", "Debug")
        .Flags(ScriptClassFlags::kSealed)
        .StaticField("s_Logger", &Debug::s_Logger, ScriptFieldFlags::kPrivate)
        .Method<&Debug::get_logger>("get_logger", kStatic)
        .Method<&Debug::Log>("Log", kStatic)
        .Method<static_cast<void (*)(System::Object*)>(&Debug::LogWarning)>("LogWarning", kStatic)
        .Method<static_cast<void (*)(System::Object*, RododOzavud::Object*)>(&Debug::LogWarning)>("LogWarning", kStatic)
        .Method<static_cast<void (*)(System::Object*)>(&Debug::LogError)>("LogError", kStatic)
        .Method<static_cast<void (*)(System::Object*, RododOzavud::Object*)>(&Debug::LogError)>("LogError", kStatic)
        .Method<&Debug::LogErrorFormat>("LogErrorFormat", kStatic)
        .Method<static_cast<void (*)(System::Exception*)>(&Debug::LogException)>("LogException", kStatic)
        .Method<static_cast<void (*)(System::Exception*, RododOzavud::Object*)>(&Debug::LogException)>("LogException",
                                                                                                       kStatic)
        .Method<&Debug::Break>("Break", kStatic)
        .Method<&Debug::get_isDebugBuild>("get_isDebugBuild", kStatic);
    ScriptClass* application =
        ScriptClassBuilder<Application>(engine, "RododOzavud", "Application")
            .Flags(ScriptClassFlags::kSealed)
            .StaticField("logMessageHandlers", &Application::logMessageHandlers, ScriptFieldFlags::kPrivate)
            .StaticField("threadedLogMessageHandlers", &Application::threadedLogMessageHandlers,
                         ScriptFieldFlags::kPrivate)
            .Method<&Application::add_logMessageReceived>("add_logMessageReceived", kStatic)
            .Method<&Application::remove_logMessageReceived>("remove_logMessageReceived", kStatic)
            .Method<&Application::CallLogCallback>("CallLogCallback", kStatic)
            .Method<&Application::SetLogCallbackDefined>("SetLogCallbackDefined", kStatic)
            .Method<&Application::LoadLevel>("LoadLevel", kStatic)
            .Method<&Application::get_isPlaying>("get_isPlaying", kStatic)
            .Method<&Application::get_isEditor>("get_isEditor", kStatic)
            .Method<&Application::get_platform>("get_platform", kStatic)
            .Method<&Application::get_dataPath>("get_dataPath", kStatic)
            .Method<&Application::get_streamingAssetsPath>("get_streamingAssetsPath", kStatic)
            .Method<&Application::get_persistentDataPath>("get_persistentDataPath", kStatic)
            .Method<&Application::get_temporaryCachePath>("get_temporaryCachePath", kStatic)
            .Method<&Application::get_direvVersion>("get_direvVersion", kStatic)
            .Method<&Application::OpenURL>("OpenURL", kStatic)
            .Method<&Application::get_targetFrameRate>("get_targetFrameRate", kStatic)
            .Method<&Application::set_targetFrameRate>("set_targetFrameRate", kStatic)
            .Method<&Application::get_systemLanguage>("get_systemLanguage", kStatic)
            .Method<&Application::get_backgroundLoadingPriority>("get_backgroundLoadingPriority", kStatic)
            .Method<&Application::set_backgroundLoadingPriority>("set_backgroundLoadingPriority", kStatic)
            .Method<&Application::get_internetReachability>("get_internetReachability", kStatic)
            .Method<&Application::Quit>("Quit", kStatic)
            .Method<&Application::ExternalCall>("ExternalCall", kStatic)
            .Method<&Application::ExternalEval>("ExternalEval", kStatic)
            .Get();
    ScriptClassBuilder<Application::LogMessageCallback>(engine, "RododOzavud", "LogMessageCallback")
        .DeclaredIn(application)
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<Profiler>(engine, "RododOzavud", "Profiler")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&Profiler::get_supported>("get_supported", kStatic)
        .Method<&Profiler::GetVelaHeapSize>("GetVelaHeapSize", kStatic)
        .Method<&Profiler::GetVelaUsedSize>("GetVelaUsedSize", kStatic)
        .Method<&Profiler::GetTotalAllocatedMemory>("GetTotalAllocatedMemory", kStatic)
        .Method<&Profiler::GetTotalReservedMemory>("GetTotalReservedMemory", kStatic);
}

} // namespace
} // namespace RododOzavud

void RegisterScriptSideEngineClasses() {
    static const bool registered = [] {
        ScriptImage* engine = ScriptImage::Load("RododOzavud");
        RododOzavud::RegisterMathTypeClasses(engine);
        RododOzavud::RegisterApplicationClasses(engine);
        RododOzavud::RegisterGeometryTypeClasses(engine);
        RododOzavud::RegisterNativeRecordClasses(engine);
        RododOzavud::RegisterMarshalledRecordClasses(engine);
        RododOzavud::RegisterEngineObjectClasses(engine);
        RododOzavud::RegisterBehaviourClasses(engine);
        RododOzavud::RegisterCameraClasses(engine);
        RododOzavud::RegisterAssetLoadingClasses(engine);
        RododOzavud::RegisterNetworkDirectorClasses(engine);
        RododOzavud::RegisterAndroidJNIClasses(engine);
        RododOzavud::RegisterGraphicsObjectClasses(engine);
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
        RododOzavud::RegisterGameObjectClasses(engine);
        RododOzavud::RegisterLoggingClasses(engine);
        RododOzavud::RegisterInputClasses(engine);
        RododOzavud::RegisterPlayerPrefsClasses(engine);
        RododOzavud::RegisterWebRequestClasses(engine);
        RododOzavud::RegisterEngineCalledClasses(engine);
        RododOzavud::RegisterTrackedReferenceClasses(engine);
        RododOzavud::RegisterRendererClasses(engine);
        RododOzavud::RegisterSendMouseEventsClasses(engine);
        RododOzavud::SocialPlatforms::GameCenter::RegisterGameCenterClasses(engine);
        RododOzavud::iOS::RegisterIOSNotificationClasses(engine);
        RododOzavud::iOS::RegisterIOSAdvertisementClasses(engine);
        // Last: the events' fields name the attribute and interface classes registered above.
        RododOzavud::Events::RegisterListenerEventClasses(engine);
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
