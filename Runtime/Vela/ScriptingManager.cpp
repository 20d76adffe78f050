#include "Runtime/Vela/ScriptingManager.h"

#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Vela/VelaScriptCache.h"

#include <algorithm>

namespace {

constexpr const char* kCoreAssembly = "mscorlib.dll";
constexpr const char* kEngineAssembly = "RododOzavud.dll";

CallbackArray<void()>& ModuleBuilders() {
    static CallbackArray<void()> builders;
    return builders;
}
CallbackArray<void()>& ModuleReleasers() {
    static CallbackArray<void()> releasers;
    return releasers;
}

ScriptClass* EngineClass(const char* name) {
    return FindClassInLoadedAssemblies(kEngineAssembly, "RododOzavud", name);
}

} // namespace

ScriptingManager::~ScriptingManager() {
    // The map's own references; caches still used elsewhere live on with their users.
    std::unordered_map<uint32_t, VelaScriptCache*> caches;
    caches.swap(m_Caches);
    for (auto& entry : caches) {
        VelaScriptCache::Release(entry.second);
    }
}

void ScriptingManager::SetupCoreClasses() {
    EnsureCommonScriptingClasses();
    ModuleBuilders().Invoke();
    ScriptClass* engineObject = EngineClass("Object");
    m_Core.engineImage = engineObject != nullptr ? engineObject->GetImage() : nullptr;
    auto core = [](const char* nameSpace, const char* name) {
        return FindScriptingClassRequired(kCoreAssembly, nameSpace, name);
    };
    m_Core.enumClass = core("System", "Enum");
    m_Core.iEnumerator = core("System.Collections", "IEnumerator");
    m_Core.systemObject = core("System", "Object");
    m_Core.intPtr = core("System", "IntPtr");
    m_Core.uInt16 = core("System", "UInt16");
    m_Core.uInt32 = core("System", "UInt32");
    m_Core.int16 = core("System", "Int16");
    m_Core.int64 = core("System", "Int64");
    m_Core.boolean = core("System", "Boolean");
    m_Core.multicastDelegate = core("System", "MulticastDelegate");
    m_Core.hashtable = core("System.Collections", "Hashtable");
    m_Core.arrayList = core("System.Collections", "ArrayList");
    m_Core.dateTime = core("System", "DateTime");
    m_Core.iDictionary = core("System.Collections", "IDictionary");
    m_Core.iList = core("System.Collections", "IList");
    m_Core.byteClass = core("System", "Byte");
    m_Core.charClass = core("System", "Char");
    m_Core.int32 = core("System", "Int32");
    m_Core.string = core("System", "String");
    m_Core.single = core("System", "Single");
    m_Core.singleArray = m_Core.single != nullptr ? m_Core.single->GetArrayClass(1) : nullptr;
    m_Core.doubleClass = core("System", "Double");
    m_Core.iEnumeratorMoveNext =
        FindScriptingMethodByNamesRequired(kCoreAssembly, "System.Collections", "IEnumerator", "MoveNext");
    m_Core.iEnumeratorGetCurrent =
        FindScriptingMethodByNamesRequired(kCoreAssembly, "System.Collections", "IEnumerator", "get_Current");
    m_Core.iDisposableDispose = FindScriptingMethodByNamesRequired(kCoreAssembly, "System", "IDisposable", "Dispose");
}

void ScriptingManager::RebuildClassIDToScriptingClass() {
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    FindAllDerivedClasses(kObjectClassID, classIDs, false);
    int32_t largest = 0;
    for (int32_t classID : classIDs) {
        largest = std::max(largest, classID);
    }
    m_ClassByClassID.assign(static_cast<size_t>(largest) + 1, nullptr);
    m_ClassMappings.clear();

    for (int32_t classID : classIDs) {
        ScriptClass* own = FindEngineScriptClassByName(ClassNameOf(classID));
        ScriptClass* nearest = own;
        for (int32_t base = BaseClassID(classID); nearest == nullptr && base != 0; base = BaseClassID(base)) {
            nearest = FindEngineScriptClassByName(ClassNameOf(base));
        }
        m_ClassByClassID[static_cast<size_t>(classID)] = nearest;
        if (own != nullptr) {
            m_ClassMappings.emplace_back(own, classID);
        }
    }
    const std::pair<ScriptClass*, int32_t> special[] = {
        {FindEngineScriptClassByName("Collision"), kScriptKindCollision},
        {FindEngineScriptClassByName("Collision2D"), kScriptKindCollision2D},
        {FindClassInLoadedAssemblies(kCoreAssembly, "System", "Boolean"), kScriptKindBoolean},
        {FindClassInLoadedAssemblies(kCoreAssembly, "System", "Int32"), kScriptKindInt32},
        {FindClassInLoadedAssemblies(kCoreAssembly, "System", "Single"), kScriptKindSingle},
    };
    for (const auto& mapping : special) {
        if (mapping.first != nullptr) {
            m_ClassMappings.push_back(mapping);
        }
    }
    std::stable_sort(m_ClassMappings.begin(), m_ClassMappings.end(),
                     [](const auto& a, const auto& b) { return std::less<ScriptClass*>()(a.first, b.first); });
    m_ClassMappings.erase(std::unique(m_ClassMappings.begin(), m_ClassMappings.end(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; }),
                          m_ClassMappings.end());
}

ScriptClass* ScriptingManager::GetScriptClassForClassID(int32_t classID) const {
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassByClassID.size()) {
        return nullptr;
    }
    return m_ClassByClassID[static_cast<size_t>(classID)];
}

VelaScriptCache* ScriptingManager::FindScriptCache(uint32_t hash) const {
    auto found = m_Caches.find(hash);
    return found != m_Caches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(VelaScriptCache* cache) {
    m_Caches.emplace(cache->keyHash, cache);
}

void ScriptingManager::ReleaseScriptCacheEntry(uint32_t hash) {
    auto found = m_Caches.find(hash);
    if (found == m_Caches.end() || found->second->refCount.load() > 1) {
        return;
    }
    VelaScriptCache* cache = found->second;
    m_Caches.erase(found);
    VelaScriptCache::Release(cache);
}

void ScriptingManager::AddScript(int32_t instanceID) {
    PPtr<VelaScript> script(instanceID);
    auto at = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), script);
    if (at == m_Scripts.end() || !(*at == script)) {
        m_Scripts.insert(at, script);
    }
}

template <class Visitor>
VelaScript* ScriptingManager::FindScript(Visitor matches) {
    for (size_t i = 0; i < m_Scripts.size();) {
        VelaScript* script = m_Scripts[i].Dereference();
        if (script == nullptr) {
            m_Scripts.erase(m_Scripts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (matches(*script)) {
            return script;
        }
        ++i;
    }
    return nullptr;
}

VelaScript* ScriptingManager::FindScriptByClassName(const char* className) {
    return FindScript([className](const VelaScript& script) { return script.GetClassName() == className; });
}

VelaScript* ScriptingManager::FindScriptByClass(const ScriptClass* klass) {
    return FindScript([klass](const VelaScript& script) { return GetScriptClassOfScript(&script) == klass; });
}

template <class TransferFunction>
void ScriptingManager::TransferScripts(TransferFunction& transfer) {
    transfer.TransferWithTypeString(m_Scripts, "m_Scripts", "set");
    if constexpr (TransferFunction::kIsReading) {
        std::sort(m_Scripts.begin(), m_Scripts.end());
        m_Scripts.erase(std::unique(m_Scripts.begin(), m_Scripts.end()), m_Scripts.end());
    }
}

template <class TransferFunction>
void VelaManager::Transfer(TransferFunction& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    TransferScripts(transfer);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}
IMPLEMENT_OBJECT_TRANSFER(VelaManager)

void VelaManager::LoadAssemblies() {
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i) {
        if (!m_AssemblyNames[i].empty()) {
            m_AssemblyImages[i] = ScriptImage::Find(m_AssemblyNames[i].view());
        }
    }
}

void VelaManager::AfterLoad(AwakeFromLoadMode) {
    LoadAssemblies();
    if (ScriptMethod* catcher = FindScriptingMethodByNames(kEngineAssembly, "RododOzavud", "UnhandledExceptionHandler",
                                                           "RegisterUECatcher")) {
        ScriptingInvocationNoArgs invocation(catcher);
        invocation.Invoke();
    }
    SetupCoreClasses();
    RebuildClassIDToScriptingClass();
    SetLogStackTraceHook(&ExtractLogStackTrace);
}

VelaManager* GetVelaManagerPtr() {
    // Every component lookup of the script API asks for the manager: a class-identifier test, not a
    // dynamic_cast.
    Object* manager = GetManagerFromTable(kVelaManager);
    return manager != nullptr && manager->GetClassID() == VelaManager::kClassID ? static_cast<VelaManager*>(manager)
                                                                                : nullptr;
}

VelaManager& GetVelaManager() {
    return *GetVelaManagerPtr();
}

ScriptClass* FindClassInLoadedAssemblies(const char*, const char* nameSpace, const char* className) {
    if (ScriptClass* klass = ScriptImage::GetCorlib()->FindClass(nameSpace, className)) {
        return klass;
    }
    VelaManager* manager = GetVelaManagerPtr();
    if (manager == nullptr) {
        return nullptr;
    }
    for (ScriptImage* image : manager->GetAssemblyImages()) {
        if (image == nullptr) {
            continue;
        }
        if (ScriptClass* klass = image->FindClass(nameSpace, className)) {
            return klass;
        }
    }
    return nullptr;
}

ScriptClass* FindScriptingClassRequired(const char* assemblyName, const char* nameSpace, const char* className) {
    ScriptClass* klass = FindClassInLoadedAssemblies(assemblyName, nameSpace, className);
    if (klass == nullptr) {
        ReportError(FormatString("Unable to find type [%s]%s.%s", assemblyName, nameSpace, className).c_str());
    }
    return klass;
}

ScriptMethod* FindScriptingMethodByNames(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName) {
    ScriptClass* klass = FindClassInLoadedAssemblies(assemblyName, nameSpace, className);
    return FindScriptingMethod(klass, methodName, -1, 0);
}

ScriptMethod* FindScriptingMethodByNamesRequired(const char* assemblyName, const char* nameSpace, const char* className,
                                                 const char* methodName) {
    ScriptMethod* method = FindScriptingMethodByNames(assemblyName, nameSpace, className, methodName);
    if (method == nullptr) {
        ReportError(
            FormatString("Unable to find method %s in [%s]%s.%s", methodName, assemblyName, nameSpace, className)
                .c_str());
    }
    return method;
}

ScriptClass* FindEngineScriptClassByName(const char* name) {
    ScriptClass* engineObject = EngineClass("Object");
    if (engineObject == nullptr || name == nullptr || *name == '\0') {
        return nullptr;
    }
    for (const char* nameSpace : {"RododOzavud", "RododOzavud.Audio", "RododOzavud.Experimental.Director"}) {
        if (ScriptClass* klass = FindClassInLoadedAssemblies(kEngineAssembly, nameSpace, name)) {
            return klass->HasParent(engineObject) ? klass : nullptr;
        }
    }
    return nullptr;
}

int32_t FindEngineClassIDForScriptClass(const ScriptClass* klass) {
    ScriptClass* engineObject = EngineClass("Object");
    if (klass == nullptr || engineObject == nullptr || !klass->HasParent(engineObject)) {
        return -1;
    }
    ScriptClass* behaviour = EngineClass("VelaBehaviour");
    ScriptClass* scriptable = EngineClass("ScriptableObject");
    for (const ScriptClass* current = klass; current != nullptr && current->HasParent(engineObject);
         current = current->GetParent()) {
        const char* name = current->GetName().c_str();
        if (current->GetName() == "ScriptableObject" && current->GetNamespace() == "RododOzavud") {
            name = "VelaBehaviour";
        }
        int32_t classID = ClassIDFromName(name);
        if (classID == -1) {
            continue;
        }
        bool scriptSide = (behaviour != nullptr && current->IsSubclassOf(behaviour)) ||
                          (scriptable != nullptr && current->IsSubclassOf(scriptable));
        if (scriptSide == IsDerivedFrom(classID, kVelaBehaviourClassID)) {
            return classID;
        }
    }
    return -1;
}

System::Object* CreateScriptingObjectOfClass(const ScriptClass* klass) {
    return klass != nullptr ? klass->NewObject() : nullptr;
}

void AddScriptToManager(VelaScript& script) {
    if (VelaManager* manager = GetVelaManagerPtr()) {
        manager->AddScript(script.GetInstanceID());
    }
}

VelaScript* FindScriptByClassName(const char* className) {
    VelaManager* manager = GetVelaManagerPtr();
    return manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
}

VelaScript* FindScriptByClass(const ScriptClass* klass) {
    VelaManager* manager = GetVelaManagerPtr();
    return manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
}

void RegisterScriptingModuleCallbacks(ScriptingModuleCallback builder, ScriptingModuleCallback release) {
    if (builder != nullptr) {
        CallbackArray_Register(ModuleBuilders(), builder);
    }
    if (release != nullptr) {
        CallbackArray_Register(ModuleReleasers(), release);
    }
}

void ReleaseScriptingModuleTables() {
    ModuleReleasers().Invoke();
}

System::Array* GetRequiredComponentTypes(ScriptClass* klass) {
    ScriptMethod* method = GetCommonScriptingClasses().Method(kCommonAttributeHelperEngine_GetRequiredComponents);
    if (method == nullptr || klass == nullptr) {
        return nullptr;
    }
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(klass->GetTypeObject());
    return static_cast<System::Array*>(invocation.Invoke());
}
