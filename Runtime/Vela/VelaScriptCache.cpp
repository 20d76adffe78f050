#include "Runtime/Vela/VelaScriptCache.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr uint32_t kKeyHashSeed = 0xD00DD00D;
constexpr int32_t kCacheErrorMode = kLogModeCompileError | kLogModeLog; // 0x804

ScriptMethod* CheckOnRenderImage(ScriptMethod* method, ScriptClass* klass, Object* behaviour);
ScriptMethod* CheckOnSerializeNetworkView(ScriptMethod* method, ScriptClass* klass, Object* behaviour);
ScriptMethod* CheckOnNetworkInstantiate(ScriptMethod* method, ScriptClass* klass, Object* behaviour);
ScriptMethod* CheckOnAudioFilterRead(ScriptMethod* method, ScriptClass* klass, Object* behaviour);

struct SlotRule {
    const char* name;
    ScriptMethodChecker checker;
};

SlotRule gSlots[kNamedScriptMethodSlotCount] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &CheckOnRenderImage},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnSerializeNetworkView", &CheckOnSerializeNetworkView},
    {"OnNetworkInstantiate", &CheckOnNetworkInstantiate},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &CheckOnAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
};

RPCMethodCallback gRPCCallback = nullptr;
SerializationCommandTableRelease gCommandTableRelease = nullptr;

int32_t ManagerInstanceID() {
    VelaManager* manager = GetVelaManagerPtr();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

void LogCacheError(const char* message, Object* behaviour) {
    WriteScriptLogEntry({message, "", "", 0, kScriptCacheLogLocation, 0, kCacheErrorMode,
                         behaviour != nullptr ? behaviour->GetInstanceID() : 0, ManagerInstanceID(), false});
}

ScriptClass* CoreClass(const char* nameSpace, const char* name) {
    return ScriptImage::GetCorlib()->FindClass(nameSpace, name);
}

ScriptClass* ParameterClass(const ScriptMethod* method, int32_t index) {
    const ScriptType* type = method->GetParameterType(index);
    return type != nullptr ? type->GetClass() : nullptr;
}

bool ReturnsEnumerator(const ScriptMethod* method) {
    const ScriptType* type = method->GetReturnType();
    ScriptClass* enumerator = CoreClass("System.Collections", "IEnumerator");
    return type != nullptr && enumerator != nullptr && type->GetClass() == enumerator;
}

ScriptMethod* Kept(bool kept, ScriptMethod* method) {
    return kept ? method : nullptr;
}

ScriptMethod* CheckOnRenderImage(ScriptMethod* method, ScriptClass* klass, Object* behaviour) {
    ScriptClass* renderTexture = GetCommonScriptingClasses().Class(kCommonRenderTexture);
    return Kept(CheckScriptMethodParameters(method, klass, renderTexture, renderTexture, behaviour), method);
}

ScriptMethod* CheckOnSerializeNetworkView(ScriptMethod* method, ScriptClass* klass, Object* behaviour) {
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (method->GetParameterCount() == 1) {
        return Kept(CheckScriptMethodParameters(method, klass, common.Class(kCommonBitStream), behaviour), method);
    }
    return Kept(CheckScriptMethodParameters(method, klass, common.Class(kCommonBitStream),
                                            common.Class(kCommonNetworkMessageInfo), behaviour),
                method);
}

ScriptMethod* CheckOnNetworkInstantiate(ScriptMethod* method, ScriptClass* klass, Object* behaviour) {
    return Kept(CheckScriptMethodParameters(method, klass, GetCommonScriptingClasses().Class(kCommonNetworkMessageInfo),
                                            behaviour),
                method);
}

ScriptMethod* CheckOnAudioFilterRead(ScriptMethod* method, ScriptClass* klass, Object* behaviour) {
    ScriptClass* single = CoreClass("System", "Single");
    return Kept(CheckScriptMethodParameters(method, klass, single != nullptr ? single->GetArrayClass(1) : nullptr,
                                            CoreClass("System", "Int32"), behaviour),
                method);
}

// The class's methods, then each base class's, up to and including RododOzavud.Object, each class's in
// declaration order.
std::vector<ScriptMethod*> GatherMethods(const ScriptClass* klass) {
    ScriptClass* engineObject = GetEngineObjectScriptClass();
    std::vector<ScriptMethod*> methods;
    for (const ScriptClass* current = klass; current != nullptr; current = current->GetParent()) {
        for (ScriptMethod* method : current->GetMethods()) {
            methods.push_back(method);
        }
        if (current == engineObject) {
            break;
        }
    }
    return methods;
}

// Whether a message method's one parameter suits the message.
bool MessageParameterAccepted(const ScriptClass* parameter, const MessageIdentifier& message) {
    if (parameter == nullptr) {
        return false;
    }
    if (parameter == CoreClass("System", "Object")) {
        return true;
    }
    VelaManager* manager = GetVelaManagerPtr();
    if (message.scriptParameterName != nullptr) {
        ScriptImage* engineImage = manager != nullptr ? manager->GetCoreClasses().engineImage : nullptr;
        if (engineImage == nullptr) {
            ScriptClass* engineObject = GetEngineObjectScriptClass();
            engineImage = engineObject != nullptr ? engineObject->GetImage() : nullptr;
        }
        if (engineImage != nullptr && engineImage->FindClass("RododOzavud", message.scriptParameterName) == parameter) {
            return true;
        }
    }
    if (message.parameterType >= 100000) {
        return manager != nullptr && manager->GetClassIDForScriptClass(parameter) == message.parameterType;
    }
    int32_t engineClass = FindEngineClassIDForScriptClass(parameter);
    return engineClass != -1 && IsDerivedFrom(engineClass, message.parameterType);
}

void BindMessageSlots(VelaScriptCache& cache, const std::unordered_map<std::string_view, ScriptMethod*>& byName,
                      Object* behaviour) {
    if (!IsMessageHandlerCreated()) {
        return;
    }
    const MessageHandler& handler = GetMessageHandler();
    for (int32_t i = 0; i < handler.GetMessageCount(); ++i) {
        const MessageIdentifier& message = handler.MessageEntry(i);
        if ((message.options & MessageIdentifier::kSendToScripts) == 0) {
            continue;
        }
        auto found = byName.find(message.name);
        if (found == byName.end()) {
            continue;
        }
        ScriptMethod* method = found->second;
        std::string prefix = std::string("Script error: ") + message.name + "\n";
        const char* suffix = "The message will be ignored.";
        int32_t parameters = method->GetParameterCount();
        if (parameters >= 2) {
            LogCacheError((prefix + "The message must have 0 or 1 parameters.\n" + suffix).c_str(), behaviour);
            continue;
        }
        if (parameters == 1) {
            if (message.parameterType == MessageIdentifier::kNoParameter) {
                LogCacheError((prefix + "The message may not have any parameters.\n" + suffix).c_str(), behaviour);
                continue;
            }
            if (!MessageParameterAccepted(ParameterClass(method, 0), message) &&
                message.parameterType != MessageIdentifier::kScriptObjectParameter) {
                std::string expected = message.scriptParameterName != nullptr ? message.scriptParameterName
                                       : message.parameterType < 100000       ? ClassNameOf(message.parameterType)
                                                                              : "";
                LogCacheError(
                    (prefix + "This message parameter has to be of type: " + expected + "\n" + suffix).c_str(),
                    behaviour);
                continue;
            }
        }
        cache.methods[static_cast<size_t>(kScriptMessageSlotBase + i)] = method;
    }
}

void BindNamedSlots(VelaScriptCache& cache, const std::unordered_map<std::string_view, ScriptMethod*>& byName,
                    Object* behaviour) {
    const std::string& className = cache.scriptClass->GetName();
    for (int32_t slot = 0; slot < kNamedScriptMethodSlotCount; ++slot) {
        const SlotRule& rule = gSlots[slot];
        if (rule.name == nullptr) {
            continue;
        }
        auto found = byName.find(rule.name);
        if (found == byName.end()) {
            continue;
        }
        ScriptMethod* method = found->second;
        if (rule.checker != nullptr) {
            cache.methods[static_cast<size_t>(slot)] = rule.checker(method, cache.scriptClass, behaviour);
            continue;
        }
        if (method->GetParameterCount() != 0) {
            LogCacheError(("Script error (" + className + "): " + rule.name + "() can not take parameters.").c_str(),
                          behaviour);
            continue;
        }
        if (ReturnsEnumerator(method)) {
            if (slot == kSlotCoroutineStart || slot == kSlotCoroutineMain) {
                cache.methods[static_cast<size_t>(slot)] = method;
            } else if (slot != kSlotStart && slot != kSlotMain) {
                LogCacheError(("Script error (" + className + "): " + rule.name + "() can not be a coroutine.").c_str(),
                              behaviour);
            }
            continue;
        }
        cache.methods[static_cast<size_t>(slot)] = method;
    }
}

} // namespace

void RegisterScriptMessageSlot(int32_t slot, ScriptMethodChecker checker, const char* name) {
    if (slot < 0 || slot >= kNamedScriptMethodSlotCount) {
        return;
    }
    gSlots[slot] = SlotRule{name, checker};
}

void SetRPCMethodCallback(RPCMethodCallback callback) {
    gRPCCallback = callback;
}

void SetSerializationCommandTableRelease(SerializationCommandTableRelease release) {
    gCommandTableRelease = release;
}

EngineString GetScriptClassKeyText(const ScriptClass* klass) {
    if (klass == nullptr) {
        return EngineString("ClassNotFound");
    }
    std::string name = klass->GetName();
    for (const ScriptClass* outer = klass->GetDeclaringClass(); outer != nullptr; outer = outer->GetDeclaringClass()) {
        name = outer->GetName() + "+" + name;
    }
    const ScriptClass* outermost = klass;
    while (outermost->GetDeclaringClass() != nullptr) {
        outermost = outermost->GetDeclaringClass();
    }
    EngineString key(klass->GetAssemblyName());
    key += ":";
    key += outermost->GetNamespace();
    key += ":";
    key += name;
    return key;
}

uint32_t GetScriptClassKeyHash(std::string_view keyText) {
    return Hash32WithSeed(keyText.data(), keyText.size(), kKeyHashSeed);
}

VelaScriptCache* VelaScriptCache::Build(const char* keyText, ScriptClass* klass, Object* behaviour) {
    auto* cache = new VelaScriptCache();
    cache->scriptClass = klass;
    cache->keyHash = GetScriptClassKeyHash(keyText);

    ScriptClass* velaBehaviour = FindClassInLoadedAssemblies("RododOzavud.dll", "RododOzavud", "VelaBehaviour");
    ScriptClass* scriptable = FindClassInLoadedAssemblies("RododOzavud.dll", "RododOzavud", "ScriptableObject");
    if (klass == nullptr) {
        cache->scriptKind = kScriptKindMissing;
    } else if (klass->IsAbstract()) {
        cache->scriptKind = kScriptKindAbstract;
    } else if (klass->IsGeneric() || klass->IsConstructedGeneric()) {
        cache->scriptKind = kScriptKindGeneric;
    } else if (velaBehaviour != nullptr && klass->IsSubclassOf(velaBehaviour)) {
        cache->scriptKind = kScriptKindBehaviour;
    } else if (scriptable != nullptr && klass->IsSubclassOf(scriptable)) {
        cache->scriptKind = kScriptKindScriptableObject;
    } else {
        cache->scriptKind = kScriptKindNotDerived;
    }
    if (cache->scriptKind != kScriptKindBehaviour && cache->scriptKind != kScriptKindScriptableObject) {
        return cache;
    }

    int32_t messageCount = IsMessageHandlerCreated() ? GetMessageHandler().GetMessageCount() : 0;
    cache->methods.assign(static_cast<size_t>(kScriptMessageSlotBase + messageCount), nullptr);

    // Walked from the last gathered method to the first: the most derived declaration of a name wins,
    // within one class the first declared overload.
    std::vector<ScriptMethod*> gathered = GatherMethods(klass);
    std::unordered_map<std::string_view, ScriptMethod*> byName;
    for (auto it = gathered.rbegin(); it != gathered.rend(); ++it) {
        if ((*it)->IsInstance()) {
            byName[(*it)->GetName()] = *it;
        }
    }
    BindNamedSlots(*cache, byName, behaviour);
    BindMessageSlots(*cache, byName, behaviour);

    CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (gRPCCallback != nullptr) {
        if (ScriptClass* rpc = common.Class(kCommonRPC)) {
            for (ScriptMethod* method : gathered) {
                if (method->IsInstance() && method->HasAttribute(rpc)) {
                    gRPCCallback(method->GetName().c_str(), method);
                }
            }
        }
    }
    ScriptClass* stateMachine = common.Class(kCommonStateMachineBehaviour);
    ScriptClass* shared = common.Class(kCommonSharedBetweenAnimatorsAttribute);
    cache->isStateMachineBehaviour = stateMachine != nullptr && klass->IsSubclassOf(stateMachine);
    cache->sharedBetweenAnimators = shared != nullptr && klass->HasAttribute(shared);
    return cache;
}

void VelaScriptCache::AddRef(VelaScriptCache* cache) {
    if (cache == nullptr) {
        return;
    }
    cache->refCount.fetch_add(1, std::memory_order_relaxed);
    if (VelaManager* manager = GetVelaManagerPtr();
        manager != nullptr && manager->FindScriptCache(cache->keyHash) == nullptr) {
        manager->RegisterScriptCache(cache);
    }
}

void VelaScriptCache::Release(VelaScriptCache* cache) {
    if (cache == nullptr) {
        return;
    }
    int32_t left = cache->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left != 0) {
        VelaManager* manager = GetVelaManagerPtr();
        if (left <= 1 && manager != nullptr && manager->FindScriptCache(cache->keyHash) == cache) {
            manager->ReleaseScriptCacheEntry(cache->keyHash);
        }
        return;
    }
    if (cache->serializationCommands != nullptr && gCommandTableRelease != nullptr) {
        gCommandTableRelease(cache->serializationCommands);
    }
    delete cache;
}

VelaScriptCache* GetOrCreateScriptCache(ScriptClass* klass, Object* behaviour) {
    EngineString key = GetScriptClassKeyText(klass);
    if (VelaManager* manager = GetVelaManagerPtr()) {
        if (VelaScriptCache* cache = manager->FindScriptCache(GetScriptClassKeyHash(key.view()))) {
            return cache;
        }
    }
    return VelaScriptCache::Build(key.c_str(), klass, behaviour);
}

EngineString GetScriptKindErrorText(int32_t kind, const char* fullClassName) {
    const char* name = fullClassName != nullptr && *fullClassName != '\0' ? fullClassName : "Unknown";
    const char* format = nullptr;
    switch (kind) {
        case kScriptKindMissing:
            return EngineString("The referenced script on this Behaviour is missing!");
        case kScriptKindGeneric:
            format = "The class named '%s' is generic. Generic VelaBehaviours are not supported!";
            break;
        case kScriptKindInterface:
            format = "The class named '%s' is an interface. The script can't be an interface!";
            break;
        case kScriptKindAbstract:
            format = "The class named '%s' is abstract. The script class can't be abstract!";
            break;
        case kScriptKindDoesNotExist:
            format = "The class named '%s' does not exist!";
            break;
        case kScriptKindNotDerived:
            format = "The class named '%s' is not derived from VelaBehaviour or ScriptableObject!";
            break;
        case kScriptKindNotInitialized:
            format = "The class named '%s' is not yet initialized!";
            break;
        default:
            return EngineString();
    }
    return EngineString(FormatString(format, name));
}

bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* const* expected, int count,
                                 Object* behaviour) {
    const char* className = klass != nullptr ? klass->GetName().c_str() : "";
    const char* methodName = method->GetName().c_str();
    if (method->GetParameterCount() != count) {
        std::string head = FormatString("Script error (%s): %s.\n", className, methodName);
        LogCacheError(FormatString("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count,
                                   "The function will be ignored.")
                          .c_str(),
                      behaviour);
        return false;
    }
    ScriptClass* systemObject = CoreClass("System", "Object");
    bool accepted = true;
    for (int i = 0; i < count; ++i) {
        ScriptClass* parameter = ParameterClass(method, i);
        bool fits = parameter != nullptr &&
                    (parameter == systemObject || (expected[i] != nullptr && expected[i]->IsSubclassOf(parameter)));
        accepted = accepted && fits;
    }
    if (accepted) {
        return true;
    }
    std::string text = FormatString("Script error(%s): %s.\n", className, methodName);
    text += "The function parameters have to be of type: ";
    for (int i = 0; i < count; ++i) {
        if (i != 0) {
            text += " and ";
        }
        text += expected[i] != nullptr ? expected[i]->GetName() : std::string();
    }
    text += ".\nThe function will be ignored.";
    LogCacheError(text.c_str(), behaviour);
    return false;
}

bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* e1, Object* behaviour) {
    ScriptClass* expected[] = {e1};
    return CheckScriptMethodParameters(method, klass, expected, 1, behaviour);
}
bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* e1, ScriptClass* e2,
                                 Object* behaviour) {
    ScriptClass* expected[] = {e1, e2};
    return CheckScriptMethodParameters(method, klass, expected, 2, behaviour);
}
bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* e1, ScriptClass* e2,
                                 ScriptClass* e3, Object* behaviour) {
    ScriptClass* expected[] = {e1, e2, e3};
    return CheckScriptMethodParameters(method, klass, expected, 3, behaviour);
}
bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* e1, ScriptClass* e2,
                                 ScriptClass* e3, ScriptClass* e4, Object* behaviour) {
    ScriptClass* expected[] = {e1, e2, e3, e4};
    return CheckScriptMethodParameters(method, klass, expected, 4, behaviour);
}
