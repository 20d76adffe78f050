// What the scripting glue installs at start-up: its built classes (text and script assets, the scripting
// manager) and its forms of the script-runtime seams of the layers below: the object model's bridge, the
// script class and script asset queries of script components, the runtime-initialise calls, the
// director's script playables and the runtime's own reports.
#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Platform/ScriptRuntime/ScriptLiveness.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Objects/AfterLoadQueue.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Vela/CameraScriptEvents.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/SerializationCommands.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Vela/VelaScriptCache.h"

#include <vector>

int32_t VelaObjectGetInstanceID(ScriptingObjectPtr object);
void VelaObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID);
void VelaObjectSetCachedPtr(ScriptingObjectPtr object, Object* pointer);

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<TextAsset>(),
    BuiltClassOf<VelaScript>(),
    BuiltClassOf<VelaManager>(),
    BuiltClassOf<VelaBehaviour>(&RegisterVelaBehaviourClass, nullptr, &CleanupVelaBehaviourClass),
};

ScriptClass* AsClass(ScriptingClassPtr klass) {
    return static_cast<ScriptClass*>(klass);
}
System::Object* AsObject(ScriptingObjectPtr object) {
    return static_cast<System::Object*>(object);
}

// The liveness calculation reports batches of script objects as the engine's opaque pointers.
struct LivenessState {
    LivenessState(ScriptClass* filter, int32_t capacity, ScriptingLivenessReport report, void* userData,
                  ScriptingWorldCallback started)
        : liveness(filter, capacity, &Forward, this), report(report), userData(userData), worldStarted(started) {}

    ScriptLiveness liveness;
    ScriptingLivenessReport report;
    void* userData;
    ScriptingWorldCallback worldStarted;

    static void Forward(System::Object** objects, int32_t count, void* data) {
        auto* state = static_cast<LivenessState*>(data);
        std::vector<ScriptingObjectPtr> batch(objects, objects + count);
        state->report(batch.data(), count, state->userData);
    }
};

// The script component members of the bridge: messages by name, the unused-asset collection's view
// of a script component and its unload notification.
void InstallScriptComponentBridgeMembers(ScriptingObjectBridge& bridge) {
    bridge.sendMessageToScriptComponents = [](GameObject& gameObject, const char* methodName,
                                              ScriptingObjectPtr argument) {
        return SendMessageToGameObject(gameObject, methodName, AsObject(argument));
    };
    bridge.scriptOfComponent = [](Component& component) {
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&component);
        return behaviour != nullptr ? behaviour->GetScriptReference().GetInstanceID() : 0;
    };
    bridge.instanceOfComponent = [](Component& component) -> ScriptingObjectPtr {
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&component);
        return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    };
    bridge.coroutineEnumerators = [](Component& component, dynamic_array<ScriptingObjectPtr>& out) {
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&component);
        for (Coroutine* c = behaviour != nullptr ? behaviour->CoroutineListHead() : nullptr; c != nullptr;
             c = c->next) {
            out.push_back(c->enumerator);
        }
    };
    bridge.unloadComponent = [](Component& component) {
        if (auto* behaviour = dynamic_cast<VelaBehaviour*>(&component)) {
            behaviour->NotifyBeforeUnload();
        }
    };
    bridge.releaseQueuedCoroutines = &ReleaseQueuedCoroutines;
    // The player's mouse events: "DoSendMouseEvents" of the script class "SendMouseEvents", when it is there.
    bridge.sendMouseEvents = [](int32_t skipTextureCameras) {
        CommonScriptingClasses* classes = GetCommonScriptingClassesIfCreated();
        ScriptMethod* method = classes != nullptr ? classes->Method(kCommonSendMouseEvents_DoSendMouseEvents) : nullptr;
        if (method == nullptr) {
            return;
        }
        ScriptingInvocation invocation(method);
        invocation.Arguments().AddInt(skipTextureCameras);
        invocation.Invoke();
    };
}

// The network view state's script call: "OnSerializeNetworkView" (BitStream, NetworkMessageInfo&).
void InstallNetworkBridgeMembers(ScriptingObjectBridge& bridge) {
    bridge.serializeNetworkViewMethod = [](Component& component) -> ScriptingMethodPtr {
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&component);
        return behaviour != nullptr ? behaviour->GetMethod(kSlotOnSerializeNetworkView) : nullptr;
    };
    bridge.newBitStream = []() -> ScriptingObjectPtr {
        ScriptClass* klass = GetCommonScriptingClasses().Class(kCommonBitStream);
        return klass != nullptr ? klass->NewObject() : nullptr;
    };
    bridge.setBitStreamPacker = [](ScriptingObjectPtr bitStream, void* packer) {
        if (bitStream != nullptr) {
            *reinterpret_cast<void**>(static_cast<char*>(bitStream) + kBitStreamNativeOffset) = packer;
        }
    };
    bridge.invokeSerializeNetworkView = [](ScriptingMethodPtr method, ScriptingObjectPtr target,
                                           ScriptingObjectPtr bitStream, void* messageInfo) {
        ScriptingInvocation invocation(static_cast<ScriptMethod*>(method));
        invocation.object = AsObject(target);
        invocation.Arguments().AddObject(AsObject(bitStream));
        invocation.Arguments().AddStruct(messageInfo);
        invocation.Invoke();
    };
}

void InstallObjectBridge() {
    ScriptingObjectBridge bridge = GetScriptingObjectBridge();
    bridge.gcHandleNew = [](ScriptingObjectPtr object) { return ScriptGCHandleNew(AsObject(object)); };
    bridge.gcHandleFree = [](ScriptingGCHandle handle) { ScriptGCHandleFree(handle); };
    bridge.setInstanceID = &VelaObjectSetInstanceID;
    bridge.setCachedPtr = &VelaObjectSetCachedPtr;
    bridge.getInstanceID = &VelaObjectGetInstanceID;
    bridge.boxInt32 = [](int32_t value) -> ScriptingObjectPtr { return System::Box<int32_t>::New(value); };
    bridge.boxFloat = [](float value) -> ScriptingObjectPtr { return System::Box<float>::New(value); };
    bridge.stringNewFromUtf8 = [](const char* bytes, size_t length) -> ScriptingObjectPtr {
        return System::String::NewUtf8(std::string_view(bytes, length));
    };
    bridge.objectArrayNew = [](size_t length) -> ScriptingObjectPtr {
        return System::Array::New(System::Object::StaticClass(), static_cast<int64_t>(length));
    };
    bridge.arraySetObjectElement = [](ScriptingObjectPtr array, size_t index, ScriptingObjectPtr element) {
        ScriptingArraySetElement(static_cast<System::Array*>(AsObject(array)), index, AsObject(element));
    };
    bridge.engineObjectClass = []() -> ScriptingClassPtr { return GetEngineObjectScriptClass(); };
    bridge.livenessBegin = [](ScriptingClassPtr filter, int32_t capacity, ScriptingLivenessReport report,
                              void* userData, ScriptingWorldCallback stopped, ScriptingWorldCallback started) -> void* {
        if (stopped != nullptr) {
            stopped();
        }
        return new LivenessState(AsClass(filter), capacity, report, userData, started);
    };
    bridge.livenessFromRoot = [](ScriptingObjectPtr root, void* state) {
        if (state != nullptr) {
            static_cast<LivenessState*>(state)->liveness.FromRoot(AsObject(root));
        }
    };
    bridge.livenessFromStatics = [](void* state) {
        if (state != nullptr) {
            static_cast<LivenessState*>(state)->liveness.FromStatics();
        }
    };
    bridge.livenessEnd = [](void* state) {
        auto* liveness = static_cast<LivenessState*>(state);
        if (liveness == nullptr) {
            return;
        }
        liveness->liveness.End();
        ScriptingWorldCallback started = liveness->worldStarted;
        delete liveness;
        if (started != nullptr) {
            started();
        }
    };
    bridge.raiseInvalidOperation = [](const char* message) { RaiseInvalidOperationException("%s", message); };
    InstallScriptComponentBridgeMembers(bridge);
    InstallNetworkBridgeMembers(bridge);
    SetScriptingObjectBridge(bridge);
}

VelaScript* AsScript(Object& script) {
    return dynamic_cast<VelaScript*>(&script);
}

// Kinds as the component rules name them: 0 usable, -1 no class information, -3 no such class.
int32_t ScriptClassStatus(Object& object) {
    int32_t kind = GetScriptKindOfScript(AsScript(object));
    if (IsValidScriptKind(kind)) {
        return 0;
    }
    return kind == kScriptKindMissing ? kScriptKindDoesNotExist : kind;
}

ScriptingClassPtr AttributeHelperClassQuery(ScriptingClassPtr klass) {
    ScriptMethod* method =
        GetCommonScriptingClasses().Method(kCommonAttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion);
    if (method == nullptr || klass == nullptr) {
        return nullptr;
    }
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(AsClass(klass)->GetTypeObject());
    return ScriptClass::FromTypeObject(static_cast<System::Type*>(invocation.Invoke()));
}

void RequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) {
    System::Array* types = GetRequiredComponentTypes(AsClass(klass));
    for (size_t i = 0; i < ScriptingArrayLength(types); ++i) {
        if (ScriptClass* required =
                ScriptClass::FromTypeObject(static_cast<System::Type*>(ScriptingArrayGetElement(types, i)))) {
            out.push_back(required);
        }
    }
}

void InstallScriptComponentHooks() {
    ScriptComponentHooks hooks = GetScriptComponentHooks();
    hooks.findScriptForClass = [](ScriptingClassPtr klass) -> Object* { return FindScriptByClass(AsClass(klass)); };
    hooks.findScriptByClassName = [](const char* name) -> Object* { return FindScriptByClassName(name); };
    hooks.getOrCreateScriptForClass = [](ScriptingClassPtr klass) -> Object* {
        if (VelaScript* script = FindScriptByClass(AsClass(klass))) {
            return script;
        }
        return CreateVelaScriptForClass(AsClass(klass));
    };
    hooks.classOfScript = [](Object& script) -> ScriptingClassPtr { return GetScriptClassOfScript(AsScript(script)); };
    hooks.scriptClassStatus = &ScriptClassStatus;
    hooks.isEditorScript = [](Object& script) {
        VelaScript* asset = AsScript(script);
        return asset != nullptr && asset->IsEditorScript();
    };
    hooks.isSubclassOf = [](ScriptingClassPtr klass, ScriptingClassPtr parent) {
        return klass != nullptr && parent != nullptr && AsClass(klass)->IsSubclassOf(AsClass(parent));
    };
    hooks.className = [](ScriptingClassPtr klass) { return klass != nullptr ? AsClass(klass)->GetName().c_str() : ""; };
    hooks.classNamespace = [](ScriptingClassPtr klass) {
        return klass != nullptr ? AsClass(klass)->GetNamespace().c_str() : "";
    };
    hooks.classOfEngineClass = [](int32_t classID) -> ScriptingClassPtr {
        VelaManager* manager = GetVelaManagerPtr();
        return manager != nullptr ? manager->GetScriptClassForClassID(classID) : nullptr;
    };
    hooks.parentTypeDisallowingMultipleInclusion = &AttributeHelperClassQuery;
    hooks.requiredComponents = &RequiredComponents;
    hooks.classOfTypeObject = [](ScriptingObjectPtr type) -> ScriptingClassPtr {
        auto* object = AsObject(type);
        if (object == nullptr || object->GetClass() != System::Type::StaticClass()) {
            return nullptr;
        }
        return ScriptClass::FromTypeObject(static_cast<System::Type*>(object));
    };
    hooks.isScriptComponentClass = [](ScriptingClassPtr klass) {
        ScriptClass* behaviour = FindClassInLoadedAssemblies("RododOzavud.dll", "RododOzavud", "VelaBehaviour");
        return klass != nullptr && behaviour != nullptr && AsClass(klass)->IsSubclassOf(behaviour);
    };
    hooks.setScript = [](Component& component, Object* script, ScriptingClassPtr klass) {
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&component);
        if (behaviour == nullptr) {
            return;
        }
        if (auto* asset = dynamic_cast<VelaScript*>(script)) {
            behaviour->SetScript(PPtr<VelaScript>(asset));
        } else {
            behaviour->SetScriptClass(AsClass(klass));
        }
    };
    hooks.attachScriptForLoading = [](Object& component, int32_t scriptInstanceID, ScriptingClassPtr klass,
                                      Object* script) {
        VelaBehaviour::AttachScriptForLoading(component, scriptInstanceID, AsClass(klass), script);
    };
    hooks.copyScript = [](const Component& source, Component& clone) {
        auto* from = dynamic_cast<const VelaBehaviour*>(&source);
        auto* to = dynamic_cast<VelaBehaviour*>(&clone);
        if (from != nullptr && to != nullptr) {
            to->CopyScriptFrom(*from);
        }
    };
    hooks.isBeingDestroyed = [](const Component& component) {
        auto* behaviour = dynamic_cast<const VelaBehaviour*>(&component);
        return behaviour != nullptr && behaviour->IsBeingDestroyed();
    };
    hooks.classOfComponent = [](const Component& component) -> ScriptingClassPtr {
        auto* behaviour = dynamic_cast<const VelaBehaviour*>(&component);
        return behaviour != nullptr && behaviour->GetInstance() != nullptr ? behaviour->GetClass() : nullptr;
    };
    hooks.getOrCreateWrapper = [](Object& object) -> ScriptingObjectPtr { return GetOrCreateManagedWrapper(object); };
    hooks.raiseNullReference = [](const char* message) { RaiseNullReferenceException("%s", message); };
    hooks.raiseEngineError = [](const char* message) { RaiseDirevException("%s", message); };
    SetScriptComponentHooks(hooks);
}

void InstallRuntimeInitializeScripting() {
    SetRuntimeInitializeScripting({
        [](const char* assembly, const char* nameSpace, const char* name) -> void* {
            return FindClassInLoadedAssemblies(assembly, nameSpace, name);
        },
        [](void* klass, const char* name) -> void* { return FindScriptingMethod(AsClass(klass), name, -1, 0); },
        [](void* method) {
            ScriptingInvocationNoArgs invocation(static_cast<ScriptMethod*>(method));
            invocation.Invoke();
        },
    });
}

ScriptClass* PlayableBase() {
    return FindClassInLoadedAssemblies("RododOzavud.dll", "RododOzavud.Experimental.Director", "Playable");
}

// A playable callback gets, by its parameters: the frame for a value type, the time for a float, the
// state for an integer or enum, and the argument for a reference.
void InvokePlayableCallback(void* method, void*, ScriptingObjectPtr receiver, const FrameData* frame,
                            ScriptingObjectPtr argument, float time, int32_t state) {
    auto* target = static_cast<ScriptMethod*>(method);
    ScriptingInvocation invocation(target);
    invocation.object = AsObject(receiver);
    FrameData empty;
    auto* frameData = const_cast<FrameData*>(frame != nullptr ? frame : &empty);
    for (int32_t i = 0; i < target->GetParameterCount() && i < ScriptingArguments::kMaxArguments; ++i) {
        const ScriptType* type = target->GetParameterType(i);
        ScriptClass* klass = type != nullptr ? type->GetClass() : nullptr;
        if (type != nullptr && type->GetCode() == ScriptTypeCode::R4) {
            invocation.Arguments().AddFloat(time);
        } else if (type != nullptr && (type->GetCode() == ScriptTypeCode::I4 || (klass && klass->IsEnum()))) {
            invocation.Arguments().AddEnum(state);
        } else if (klass != nullptr && klass->IsValueType()) {
            invocation.Arguments().AddStruct(frameData);
        } else {
            invocation.Arguments().AddObject(AsObject(argument));
        }
    }
    invocation.Invoke();
}

void InstallPlayableScripting() {
    PlayableScripting scripting = GetPlayableScripting();
    scripting.classOf = [](ScriptingObjectPtr object) -> ScriptingClassPtr {
        return object != nullptr ? AsObject(object)->GetClass() : nullptr;
    };
    scripting.createObject = [](ScriptingClassPtr klass) -> ScriptingObjectPtr {
        return CreateScriptingObjectOfClass(AsClass(klass));
    };
    scripting.mapClass = [](ScriptingClassPtr klass) -> ScriptingClassPtr {
        return FirstNonGenericClass(AsClass(klass), PlayableBase());
    };
    scripting.findMethod = [](ScriptingClassPtr klass, const char* name, void**) -> void* {
        return FindScriptingMethodBelow(name, AsClass(klass), PlayableBase());
    };
    scripting.invoke = &InvokePlayableCallback;
    SetPlayableScripting(scripting);
}

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    InstallObjectBridge();
    InstallScriptComponentHooks();
    BehaviourRenderHooks render = GetBehaviourRenderHooks();
    render.callRenderObject = [](Behaviour& behaviour) { static_cast<VelaBehaviour&>(behaviour).CallRenderObject(); };
    SetBehaviourRenderHooks(render);
    CameraRenderHooks camera = GetCameraRenderHooks();
    camera.fireCameraScriptEvent = [](Camera& target, int32_t event) { FireCameraScriptEvent(target, event); };
    SetCameraRenderHooks(camera);
    SetScriptExecutionOrderFunction([](Object& component) {
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&component);
        VelaScript* script = behaviour != nullptr ? behaviour->GetScriptReference().Dereference() : nullptr;
        return script != nullptr ? script->GetExecutionOrder() : 0;
    });
    InstallRuntimeInitializeScripting();
    InstallPlayableScripting();
    InstallScriptFieldSerialization();
    ScriptRuntime::SetLogHook([](const char* message) { ReportError(message); });
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Vela);
