#include "Runtime/Vela/VelaBehaviour.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Serialize/FieldRenameRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/ScriptObjectTransfer.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Vela/VelaScriptCache.h"

#include <cstdio>
#include <type_traits>

namespace {

constexpr int32_t kWarningMode = kLogModeScriptWarning;
constexpr int32_t kErrorMode = kLogModeScriptError | kLogModeError;
constexpr const char* kLogFile = "Runtime/Vela/VelaBehaviour";

void LogAgainst(const char* message, int32_t mode, const Object* object) {
    WriteScriptLogEntry(
        {message, "", "", 0, kLogFile, 0, mode, object != nullptr ? object->GetInstanceID() : 0, 0, false});
}

void StartCallback(Object* object, void*) {
    if (auto* behaviour = dynamic_cast<VelaBehaviour*>(object)) {
        behaviour->RunStartIfNeeded();
    }
}

bool HasSlot(const VelaScriptCache* cache, int32_t slot) {
    return cache != nullptr && cache->GetMethod(slot) != nullptr;
}

// Created at class initialisation when the animation module is there.
VelaBehaviourPropertyBinding* gPropertyBinding = nullptr;

// The physics modules make the script collision objects; without the module the argument is null.
System::Object* ScriptCollisionObject(const MessageData& data) {
    void* collision = reinterpret_cast<void*>(static_cast<uintptr_t>(data.data));
    if (data.type == MessageIdentifier::kCollisionParameter) {
        IPhysics* physics = GetPhysicsModule();
        return physics != nullptr ? static_cast<System::Object*>(physics->ConvertCollisionToScript(collision))
                                  : nullptr;
    }
    IPhysics2D* physics = GetPhysics2DModule();
    return physics != nullptr ? static_cast<System::Object*>(physics->CreateCollision2DScriptObject(collision))
                              : nullptr;
}

bool MethodHasCommonAttribute(const ScriptMethod* method, CommonScriptingEntry entry) {
    ScriptClass* attribute = GetCommonScriptingClasses().Class(entry);
    return attribute != nullptr && method->HasAttribute(attribute);
}

} // namespace

VelaBehaviour::VelaBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {
    m_UpdateNode.behaviour = this;
    m_FixedUpdateNode.behaviour = this;
    m_LateUpdateNode.behaviour = this;
    m_GUINode.behaviour = this;
    m_RenderObjectNode.behaviour = this;
}

VelaBehaviour::~VelaBehaviour() {
    delete m_GUIState;
    ReleaseCache();
}

void VelaBehaviour::LeaveLists() {
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    m_RenderObjectNode.Unlink();
}

Component* VelaBehaviour::Camera() const {
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponentDerivedFrom(kCameraClassID) : nullptr;
}

void VelaBehaviour::ReleaseCache() {
    if (m_ScriptCache != nullptr) {
        VelaScriptCache::Release(m_ScriptCache);
        m_ScriptCache = nullptr;
    }
}

void VelaBehaviour::CleanupBeforeDestroy() {
    // Records must not outlive their owner in its list.
    StopAllCoroutines(*this);
    LeaveLists();
    const BehaviourRenderHooks& hooks = GetBehaviourRenderHooks();
    if (m_AudioFilter != nullptr && hooks.releaseAudioFilter != nullptr) {
        hooks.releaseAudioFilter(m_AudioFilter);
        m_AudioFilter = nullptr;
    }
    ReleaseCache();
    Behaviour::CleanupBeforeDestroy();
}

ScriptClass* VelaBehaviour::GetClass() const {
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptClass : nullptr;
}

System::Object* VelaBehaviour::GetInstance() const {
    return static_cast<System::Object*>(GetCachedScriptWrapper());
}

bool VelaBehaviour::IsAlive() const {
    // The instance is bound only when its class is a valid script kind, so it is an engine-object wrapper.
    System::Object* instance = GetInstance();
    return instance != nullptr && ScriptingWrapperCachedPtr(instance) != nullptr;
}

ScriptMethod* VelaBehaviour::GetMethod(int32_t slot) const {
    return m_ScriptCache != nullptr ? m_ScriptCache->GetMethod(slot) : nullptr;
}

bool VelaBehaviour::IsInert() const {
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour &&
           !m_ScriptCache->sharedBetweenAnimators && IsPersistent();
}

const char* VelaBehaviour::GetName() const {
    return GetGameObjectPtr() != nullptr ? Behaviour::GetName() : m_Name.c_str();
}

void VelaBehaviour::SetName(const char* name) {
    if (GetGameObjectPtr() != nullptr) {
        Behaviour::SetName(name);
    } else {
        m_Name = name != nullptr ? name : "";
    }
}

void VelaBehaviour::Reset() {
    Behaviour::Reset();
    // Play mode is always active in the player, so the script's own Reset is never called here.
    if (GetInstance() != nullptr && !IsPlayModeActive()) {
        CallMethodByName("Reset");
    }
}

// ---- binding

void VelaBehaviour::SetScript(const PPtr<VelaScript>& script, System::Object* instance) {
    if (script == m_Script && (instance == nullptr || instance == GetInstance()) && m_ScriptCache != nullptr) {
        CheckMissingScript();
        return;
    }
    m_Script = script;
    VelaScript* asset = m_Script.Dereference();
    RebindScript(GetScriptClassOfScript(asset), instance);
}

void VelaBehaviour::SetScriptClass(ScriptClass* klass, System::Object* instance) {
    if (klass == nullptr) {
        CheckMissingScript();
        return;
    }
    VelaScript* script = FindScriptByClass(klass);
    if (script == nullptr) {
        RebindScript(klass, instance);
        return;
    }
    char message[512];
    if (!IsValidScriptKind(GetScriptKindOfScript(script))) {
        std::snprintf(message, sizeof(message),
                      "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                      klass->GetName().c_str());
        LogAgainst(message, kErrorMode, this);
        RebindScript(klass, instance);
        return;
    }
    if (GetScriptClassOfScript(script) != nullptr) {
        SetScript(PPtr<VelaScript>(script), instance);
        return;
    }
    std::snprintf(message, sizeof(message),
                  "Instance of %s couldn't be created. All script needs to successfully compile first!",
                  klass->GetName().c_str());
    LogAgainst(message, kErrorMode, this);
    RebindScript(klass, instance);
}

void VelaBehaviour::RebindScript(ScriptClass* klass, System::Object* instance) {
    const bool wasAdded = IsAddedToManager();
    if (wasAdded) {
        RemoveFromManager();
    }
    RebuildScriptInstance(klass, instance, m_Script.Dereference());
    if (wasAdded) {
        AddToManager();
    }
}

void VelaBehaviour::RebuildScriptInstance(ScriptClass* klass, System::Object* instance, VelaScript* script) {
    if (GetInstance() != nullptr) {
        SetCachedScriptWrapper(nullptr);
    }
    ReleaseCache();
    ScriptClass* cacheClass = script != nullptr ? GetScriptClassOfScript(script) : klass;
    if (cacheClass == nullptr) {
        cacheClass = klass;
    }
    if (cacheClass == nullptr) {
        CheckMissingScript();
        return;
    }
    m_ScriptCache = GetOrCreateScriptCache(cacheClass, this);
    if (m_ScriptCache == nullptr) {
        return;
    }
    VelaScriptCache::AddRef(m_ScriptCache);
    if (!IsValidScriptKind(m_ScriptCache->scriptKind)) {
        if (IsPlayModeActive()) {
            EngineString text = GetScriptKindErrorText(m_ScriptCache->scriptKind, cacheClass->GetFullName().c_str());
            LogAgainst(text.c_str(), kWarningMode, this);
        }
        return;
    }
    if (instance != nullptr) {
        BindScriptingWrapper(instance, *this);
        return;
    }
    System::Object* created = cacheClass->NewObject();
    if (created == nullptr) {
        if (IsPlayModeActive()) {
            char message[512];
            std::snprintf(message, sizeof(message), "The script behaviour '%s' could not be instantiated!",
                          cacheClass->GetFullName().c_str());
            LogAgainst(message, kWarningMode, this);
        }
        return;
    }
    BindScriptingWrapper(created, *this);
    System::Exception* exception = nullptr;
    cacheClass->RunDefaultConstructor(created, &exception);
    if (exception != nullptr) {
        LogScriptException(exception, GetInstanceID());
    }
}

void VelaBehaviour::CheckMissingScript() {
    if (GetClass() != nullptr || !IsPlayModeActive()) {
        return;
    }
    char message[512];
    std::snprintf(message, sizeof(message), "The referenced script on this Behaviour (Game Object '%s') is missing!",
                  GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "<null>");
    LogAgainst(message, kWarningMode, this);
}

void VelaBehaviour::CopyScriptFrom(const VelaBehaviour& source) {
    if (source.m_Script.Dereference() != nullptr) {
        SetScript(source.m_Script);
    } else {
        SetScriptClass(source.GetClass());
    }
}

void VelaBehaviour::AttachScriptForLoading(Object& component, int32_t scriptInstanceID, ScriptClass* klass,
                                           Object* script) {
    auto* behaviour = dynamic_cast<VelaBehaviour*>(&component);
    if (behaviour == nullptr) {
        return;
    }
    behaviour->m_Script = PPtr<VelaScript>(scriptInstanceID);
    auto* asset = dynamic_cast<VelaScript*>(script);
    behaviour->RebuildScriptInstance(klass != nullptr ? klass : GetScriptClassOfScript(asset), nullptr, asset);
}

// ---- calls

bool VelaBehaviour::CallScriptMethod(ScriptMethod* method) {
    System::Object* instance = GetInstance();
    if (method == nullptr || instance == nullptr) {
        return true;
    }
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.ClampArgumentsToParameterCount();
    if (!invocation.ArgumentsMatchParameterCount(method)) {
        return true;
    }
    System::Exception* exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

void VelaBehaviour::CallSlot(int32_t slot) {
    CallScriptMethod(GetMethod(slot));
}

bool VelaBehaviour::CallMethodByName(const char* name) {
    ScriptMethod* method = FindScriptingMethod(GetClass(), name, -1, 4);
    if (method == nullptr) {
        return false;
    }
    CallScriptMethod(method);
    return true;
}

ScriptMethod* VelaBehaviour::FindInstanceMethod(const char* name) const {
    if (GetInstance() == nullptr) {
        return nullptr;
    }
    return FindScriptingMethodSafe(GetClass(), name, 1);
}

// ---- life cycle

void VelaBehaviour::AfterLoad(AwakeFromLoadMode mode) {
    if (GameObject* gameObject = GetGameObjectPtr()) {
        gameObject->SetSupportedMessagesDirty();
    }
    if (GetInstance() == nullptr) {
        Behaviour::AfterLoad(mode);
        return;
    }
    const bool inert = IsInert();
    const bool active = GetGameObjectPtr() != nullptr && IsActiveInHierarchy();
    if ((static_cast<int32_t>(mode) & 16) != 0 && active && !inert &&
        HasSlot(m_ScriptCache, kSlotOnDidApplyAnimationProperties)) {
        CallSlot(kSlotOnDidApplyAnimationProperties);
    }
    if (!inert && GetEnabled() && active) {
        Behaviour::AfterLoad(mode);
        return;
    }
    const int32_t kind = m_ScriptCache->scriptKind;
    const bool assetLike =
        kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid ||
        (m_ScriptCache->isStateMachineBehaviour && (m_ScriptCache->sharedBetweenAnimators || !IsPersistent()));
    if (m_DidAwake || !((!inert && active) || assetLike)) {
        Behaviour::AfterLoad(mode);
        return;
    }
    CallAwake();
    if (!IsAlive()) {
        return;
    }
    if (assetLike && HasSlot(m_ScriptCache, kSlotOnEnable)) {
        CallSlot(kSlotOnEnable);
        if (!IsAlive()) {
            return;
        }
    }
    Behaviour::AfterLoad(mode);
}

void VelaBehaviour::CallAwake() {
    m_DidAwake = true;
    ScriptMethod* awake = GetMethod(kSlotAwake);
    if (awake != nullptr && !CallScriptMethod(awake)) {
        SetEnabled(false);
    }
}

void VelaBehaviour::AddToManager() {
    if (GetInstance() == nullptr || IsInert()) {
        return;
    }
    if (HasSlot(m_ScriptCache, kSlotCoroutineStart) || HasSlot(m_ScriptCache, kSlotCoroutineMain)) {
        GetDelayedCallManager().CallDelayed(&StartCallback, GetInstanceID(), nullptr, nullptr,
                                            DelayedCallManager::kRunFixedStep | DelayedCallManager::kRunUpdatePass |
                                                DelayedCallManager::kRunFrameStart,
                                            -10.0f, 0.0f);
    }
    JoinUpdateLists();
    if (!m_DidAwake) {
        CallAwake();
        if (!IsAlive() || !GetEnabled()) {
            return;
        }
    }
    if (HasSlot(m_ScriptCache, kSlotOnEnable)) {
        if (IsActiveInHierarchy()) {
            CallSlot(kSlotOnEnable);
        }
        if (!IsAlive() || !GetEnabled()) {
            return;
        }
    }
    AfterEnable();
}

void VelaBehaviour::JoinUpdateLists() {
    VelaScript* script = m_Script.Dereference();
    const int32_t order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (HasSlot(m_ScriptCache, kSlotUpdate)) {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    }
    if (HasSlot(m_ScriptCache, kSlotFixedUpdate)) {
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    }
    if (HasSlot(m_ScriptCache, kSlotLateUpdate)) {
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    }
    if (HasSlot(m_ScriptCache, kSlotOnRenderObject)) {
        if (auto join = GetBehaviourRenderHooks().joinRenderObjectList) {
            join(m_RenderObjectNode);
        }
    }
    if (HasSlot(m_ScriptCache, kSlotOnGUI)) {
        if (IIMGUI* gui = GetIMGUIModule()) {
            m_GUIClassValue = gui->GetGUIClassValue(GetClass());
            gui->AddToGUIList(m_GUINode);
        } else {
            LogToConsoleF(
                "OnGUI function detected on VelaBehaviour, but not called, because IMGUI module is stripped.\n");
        }
    }
}

void VelaBehaviour::AfterEnable() {
    ScriptMethod* renderImage = GetMethod(kSlotOnRenderImage);
    auto add = GetBehaviourRenderHooks().addImageFilter;
    Component* camera = renderImage != nullptr && add != nullptr ? Camera() : nullptr;
    if (camera != nullptr) {
        add(*camera, {this, &VelaBehaviour::RenderImageFilter,
                      MethodHasCommonAttribute(renderImage, kCommonImageEffectTransformsToLDR),
                      MethodHasCommonAttribute(renderImage, kCommonImageEffectOpaque)});
    }
    SetAudioFilterBypass(false);
}

void VelaBehaviour::RunStartIfNeeded() {
    if (m_DidStart) {
        return;
    }
    m_DidStart = true;
    if (ScriptMethod* main = GetMethod(kSlotCoroutineMain)) {
        CallMethodStartingCoroutine(*this, main, nullptr);
    }
    if (ScriptMethod* start = GetMethod(kSlotCoroutineStart); start != nullptr && IsAlive()) {
        CallMethodStartingCoroutine(*this, start, nullptr);
    }
}

void VelaBehaviour::RemoveFromManager() {
    LeaveLists();
    if (GetInstance() != nullptr && HasSlot(m_ScriptCache, kSlotOnRenderImage)) {
        auto remove = GetBehaviourRenderHooks().removeImageFilter;
        if (Component* camera = remove != nullptr ? Camera() : nullptr) {
            remove(*camera, {this, &VelaBehaviour::RenderImageFilter, false, false});
        }
    }
    if (IsInert() || GetInstance() == nullptr) {
        return;
    }
    if (IsAlive() && m_DidAwake && HasSlot(m_ScriptCache, kSlotOnDisable)) {
        CallSlot(kSlotOnDisable);
    }
    if (IsAlive() && m_DidAwake && HasSlot(m_ScriptCache, kSlotOnDisableInternal)) {
        CallSlot(kSlotOnDisableInternal);
    }
    if (IsAlive() && (HasSlot(m_ScriptCache, kSlotCoroutineStart) || HasSlot(m_ScriptCache, kSlotCoroutineMain))) {
        if (DelayedCallManager* manager = dynamic_cast<DelayedCallManager*>(GetManagerFromTable(kDelayedCallManager))) {
            manager->CancelCallDelayed(GetInstanceID(), &StartCallback, nullptr, nullptr);
        }
    }
    if (IsAlive()) {
        SetAudioFilterBypass(true);
    }
}

void VelaBehaviour::Deactivate(int32_t reason) {
    StopAllCoroutines(*this);
    Behaviour::OnDeactivated(reason);
}

void VelaBehaviour::WillDestroyComponent() {
    if (m_IsBeingDestroyed) {
        LogAgainst("DestroyImmediate should not be called on the same game object when destroying a VelaBehaviour",
                   kErrorMode, this);
        return;
    }
    m_IsBeingDestroyed = true;
    if (GetInstance() == nullptr || !m_DidAwake) {
        return;
    }
    const int32_t kind = m_ScriptCache->scriptKind;
    if (kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid) {
        CallSlot(kSlotOnDisable);
        if (IsAlive()) {
            CallSlot(kSlotOnDisableInternal);
        }
    }
    if (IsAlive() && HasSlot(m_ScriptCache, kSlotOnDestroy)) {
        CallSlot(kSlotOnDestroy);
    }
}

void VelaBehaviour::CallUpdateMethod(int32_t slot) {
    if (IsInert() || GetInstance() == nullptr) {
        return;
    }
    RunStartIfNeeded();
    ScriptMethod* method = GetMethod(slot);
    if (method == nullptr || !IsAlive() || !IsActiveInHierarchy()) {
        return;
    }
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}

void VelaBehaviour::CallRenderObject() {
    if (GetInstance() == nullptr) {
        return;
    }
    RunStartIfNeeded();
    if (HasSlot(m_ScriptCache, kSlotOnRenderObject) && IsAlive() && IsActiveInHierarchy()) {
        CallSlot(kSlotOnRenderObject);
    }
}

void VelaBehaviour::RenderImageFilter(Behaviour& target, Object* source, Object* destination) {
    auto& behaviour = static_cast<VelaBehaviour&>(target);
    if (behaviour.IsInert() || behaviour.GetInstance() == nullptr) {
        return;
    }
    behaviour.RunStartIfNeeded();
    ScriptMethod* method = behaviour.GetMethod(kSlotOnRenderImage);
    if (method == nullptr || !behaviour.IsAlive()) {
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    invocation.Arguments().AddObject(GetOrCreateManagedWrapper(source));
    invocation.Arguments().AddObject(GetOrCreateManagedWrapper(destination));
    invocation.Invoke();
}

int32_t VelaBehaviour::DoGUI(int32_t layout, int32_t first, int32_t second) {
    ScriptMethod* method = GetMethod(kSlotOnGUI);
    if (GetInstance() == nullptr || method == nullptr) {
        return 0;
    }
    RunStartIfNeeded();
    IIMGUI* gui = GetIMGUIModule();
    if (gui == nullptr || !IsAlive()) {
        return 0;
    }
    return gui->DoGUI(layout, GetOrCreateGUIState(), first, second, method, GetInstanceID());
}

ObjectGUIState& VelaBehaviour::GetOrCreateGUIState() {
    if (m_GUIState == nullptr) {
        m_GUIState = new ObjectGUIState();
    }
    return *m_GUIState;
}

void* VelaBehaviour::GetOrCreateAudioFilter() {
    if (m_AudioFilter != nullptr) {
        return m_AudioFilter;
    }
    auto create = GetBehaviourRenderHooks().createAudioFilter;
    if (create != nullptr && HasSlot(m_ScriptCache, kSlotOnAudioFilterRead) && GetGameObjectPtr() != nullptr &&
        IsActiveInHierarchy()) {
        m_AudioFilter = create(*this);
    }
    return m_AudioFilter;
}

void VelaBehaviour::SetAudioFilterBypass(bool bypass) {
    auto set = GetBehaviourRenderHooks().setAudioFilterBypass;
    if (set != nullptr && m_AudioFilter != nullptr) {
        set(m_AudioFilter, bypass);
    }
}

bool VelaBehaviour::NotifyBeforeUnload() {
    if (m_Script.Dereference() == nullptr || GetInstance() == nullptr) {
        return true;
    }
    if (m_ScriptCache != nullptr) {
        const bool stateMachine = m_ScriptCache->isStateMachineBehaviour;
        const int32_t kind = m_ScriptCache->scriptKind;
        if ((stateMachine && (m_ScriptCache->sharedBetweenAnimators || !IsPersistent())) ||
            (!stateMachine && (kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid))) {
            CallSlot(kSlotOnDisable);
            if (IsAlive()) {
                CallSlot(kSlotOnDisableInternal);
            }
        }
    }
    return IsAlive();
}

// ---- messages

uint32_t VelaBehaviour::GetSupportedMessageMask() const {
    if (GetInstance() == nullptr) {
        return 0;
    }
    auto bound = [&](const MessageIdentifier& message) {
        return message.messageID >= 0 && HasSlot(m_ScriptCache, kScriptMessageSlotBase + message.messageID);
    };
    uint32_t mask = 0;
    mask |= bound(kOnCollisionStay) ? 1u : 0u;
    mask |= bound(kOnCollisionEnter) || bound(kOnCollisionExit) ? 2u : 0u;
    mask |= bound(kOnWillRenderObject) ? 16u : 0u;
    mask |= bound(kOnAnimatorMove) ? 64u : 0u;
    mask |= bound(kOnAnimatorIK) ? 128u : 0u;
    mask |= bound(kOnCollisionEnter2D) || bound(kOnCollisionExit2D) || bound(kOnCollisionStay2D) ? 256u : 0u;
    mask |= bound(kOnTriggerStay) ? 512u : 0u;
    return mask;
}

bool VelaBehaviour::CanHandleMessage(Object* receiver, int32_t messageIndex, MessageData&) {
    auto* behaviour = static_cast<VelaBehaviour*>(receiver);
    return behaviour->GetInstance() != nullptr &&
           behaviour->GetMethod(kScriptMessageSlotBase + messageIndex) != nullptr;
}

void VelaBehaviour::HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data) {
    auto* behaviour = static_cast<VelaBehaviour*>(receiver);
    ScriptMethod* method = behaviour->GetMethod(kScriptMessageSlotBase + messageIndex);
    if (behaviour->IsInert() || behaviour->GetInstance() == nullptr || method == nullptr) {
        return;
    }
    const MessageIdentifier& message = GetMessageHandler().MessageEntry(messageIndex);
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled) != 0) {
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
    ScriptingArguments& arguments = invocation.Arguments();
    switch (data.type) {
        case MessageIdentifier::kNoParameter:
            break;
        case MessageIdentifier::kIntParameter:
            arguments.AddInt(data.GetInt());
            break;
        case MessageIdentifier::kBoolParameter:
            arguments.AddBool(data.GetInt() != 0);
            break;
        case MessageIdentifier::kFloatParameter:
            arguments.AddFloat(data.GetFloat());
            break;
        case MessageIdentifier::kScriptObjectParameter: {
            auto* object = reinterpret_cast<System::Object*>(static_cast<uintptr_t>(data.scriptParameter));
            const ScriptType* parameter = method->GetParameterCount() > 0 ? method->GetParameterType(0) : nullptr;
            ScriptClass* expected = parameter != nullptr ? parameter->GetClass() : nullptr;
            if (object != nullptr && expected != nullptr && !object->GetClass()->IsSubclassOf(expected)) {
                char text[512];
                std::snprintf(
                    text, sizeof(text), "%s couldn't be called because the expected parameter %s doesn't match %s.",
                    method->GetName().c_str(), expected->GetName().c_str(), object->GetClass()->GetName().c_str());
                LogAgainst(text, kErrorMode, behaviour);
                return;
            }
            arguments.AddObject(object);
            break;
        }
        case MessageIdentifier::kCollisionParameter:
        case MessageIdentifier::kCollision2DParameter:
            arguments.AddObject(ScriptCollisionObject(data));
            break;
        default: {
            Object* engineObject = data.GetObject();
            arguments.AddObject(engineObject != nullptr
                                    ? static_cast<System::Object*>(GetOrCreateManagedWrapper(*engineObject))
                                    : nullptr);
            break;
        }
    }
    System::Exception* raised = nullptr;
    System::Object* result = invocation.Invoke(&raised);
    if (raised == nullptr && result != nullptr) {
        StartCoroutineFromResult(*behaviour, method, result);
    }
}

// ---- transfer

template <class TransferFunction>
void VelaBehaviour::Transfer(TransferFunction& transfer) {
    Behaviour::Transfer(transfer);
    PPtr<VelaScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", 1);
    transfer.Align();
    // A changed script rebuilds the instance before its fields are read into it.
    if (ReplacesReferences(transfer)) {
        SetScript(script);
    }
    ScriptClass* klass = GetClass();
    if constexpr (std::is_same_v<TransferFunction, TolerantReader>) {
        if (klass != nullptr) {
            transfer.SetFieldTypeName(klass->GetName().c_str());
        }
    }
    if (System::Object* instance = GetInstance()) {
        TransferScriptObject(transfer, instance, klass, m_ScriptCache);
    }
}

IMPLEMENT_OBJECT_TRANSFER(VelaBehaviour)

// ---- creation and binding of the script component's property

void FinishScriptObjectCreation(VelaBehaviour& behaviour, bool awake) {
    behaviour.Reset();
    if (awake) {
        behaviour.AfterLoad(static_cast<AwakeFromLoadMode>(4));
    }
}

float VelaBehaviourPropertyBinding::GetFloatValue(const BoundCurve& curve) const {
    auto* behaviour = dynamic_cast<const Behaviour*>(curve.target);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void VelaBehaviourPropertyBinding::SetFloatValue(const BoundCurve& curve, float value) const {
    if (auto* behaviour = dynamic_cast<Behaviour*>(curve.target)) {
        behaviour->SetEnabled(value > 0.001f || value < -0.001f);
    }
}

bool VelaBehaviourPropertyBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const {
    out.attribute = 0;
    return path != nullptr && std::string_view(path) == "m_Enabled" && !isPPtrCurve;
}

void RegisterVelaBehaviourClass() {
    RegisterGenericMessageHandler(VelaBehaviour::kClassID, &VelaBehaviour::HandleMessage,
                                  &VelaBehaviour::CanHandleMessage);
    RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldRename("VelaBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    if (IAnimation* animation = GetAnimationModule(); animation != nullptr && gPropertyBinding == nullptr) {
        gPropertyBinding = new VelaBehaviourPropertyBinding();
        animation->RegisterAnimationBinding(VelaBehaviour::kClassID, VelaBehaviourPropertyBinding::kBindingKind,
                                            gPropertyBinding);
    }
}

void CleanupVelaBehaviourClass() {
    if (gPropertyBinding == nullptr) {
        return;
    }
    // The module must not keep a binding that is gone.
    if (IAnimation* animation = GetAnimationModule()) {
        animation->RegisterAnimationBinding(VelaBehaviour::kClassID, VelaBehaviourPropertyBinding::kBindingKind,
                                            nullptr);
    }
    delete gPropertyBinding;
    gPropertyBinding = nullptr;
}
