#pragma once

// The project-wide scripting manager (manager slot 5): finding script classes and methods by name,
// the mapping between engine classes and script classes, the live method caches and the script assets.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/EngineString.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class VelaScript;
struct VelaScriptCache;

// Special kinds of the class mappings: the message parameter kinds of script values.
enum : int32_t {
    kScriptKindInt32 = 100000,
    kScriptKindBoolean = 100001,
    kScriptKindSingle = 100002,
    kScriptKindCollision = 100004,
    kScriptKindCollision2D = 100007,
};

// The core library's classes and methods the engine uses, filled by SetupCoreClasses.
struct CoreScriptingClasses {
    ScriptImage* engineImage = nullptr; // the image of RododOzavud.Object
    ScriptClass* enumClass = nullptr;
    ScriptClass* iEnumerator = nullptr;
    ScriptClass* systemObject = nullptr;
    ScriptClass* intPtr = nullptr;
    ScriptClass* uInt16 = nullptr;
    ScriptClass* uInt32 = nullptr;
    ScriptClass* int16 = nullptr;
    ScriptClass* int64 = nullptr;
    ScriptClass* boolean = nullptr;
    ScriptClass* multicastDelegate = nullptr;
    ScriptClass* hashtable = nullptr;
    ScriptClass* arrayList = nullptr;
    ScriptClass* dateTime = nullptr;
    ScriptClass* iDictionary = nullptr;
    ScriptClass* iList = nullptr;
    ScriptClass* byteClass = nullptr;
    ScriptClass* charClass = nullptr;
    ScriptClass* int32 = nullptr;
    ScriptClass* string = nullptr;
    ScriptClass* single = nullptr;
    ScriptClass* singleArray = nullptr;
    ScriptClass* doubleClass = nullptr;
    ScriptMethod* iEnumeratorMoveNext = nullptr;
    ScriptMethod* iEnumeratorGetCurrent = nullptr;
    ScriptMethod* iDisposableDispose = nullptr;
};

class ScriptingManager : public GlobalGameManager {
public:
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~ScriptingManager() override;

    const CoreScriptingClasses& GetCoreClasses() const { return m_Core; }

    // Runs the registered class-table builders, then fills the core classes record.
    void SetupCoreClasses();
    // The per-identifier array and the class mappings.
    void RebuildClassIDToScriptingClass();
    // The nearest script class of the engine class; null when none.
    ScriptClass* GetScriptClassForClassID(int32_t classID) const;
    // The engine class identifier or special kind mapped to the class; -1 when none.
    // Inline: every component lookup by type of the script API asks it.
    int32_t GetClassIDForScriptClass(const ScriptClass* klass) const {
        auto found = std::lower_bound(m_ClassMappings.begin(), m_ClassMappings.end(), klass,
                                      [](const auto& mapping, const ScriptClass* key) {
                                          return std::less<const ScriptClass*>()(mapping.first, key);
                                      });
        return found != m_ClassMappings.end() && found->first == klass ? found->second : -1;
    }

    VelaScriptCache* FindScriptCache(uint32_t hash) const;
    // Enters the cache under its hash when the map has no entry for it.
    void RegisterScriptCache(VelaScriptCache* cache);
    // Drops the entry and its reference when the cache has no other user.
    void ReleaseScriptCacheEntry(uint32_t hash);
    size_t GetScriptCacheCount() const { return m_Caches.size(); }

    // The scripts set: instance identifiers of VelaScript objects in ascending order.
    void AddScript(int32_t instanceID);
    // In identifier order; identifiers of scripts that no longer exist are dropped on the way.
    VelaScript* FindScriptByClassName(const char* className);
    VelaScript* FindScriptByClass(const ScriptClass* klass);
    const std::vector<PPtr<VelaScript>>& GetScripts() const { return m_Scripts; }

protected:
    template <class TransferFunction>
    void TransferScripts(TransferFunction& transfer);

    CoreScriptingClasses m_Core;
    std::vector<PPtr<VelaScript>> m_Scripts;
    std::vector<ScriptClass*> m_ClassByClassID;
    std::unordered_map<uint32_t, VelaScriptCache*> m_Caches;
    // Sorted by class, one pair per class.
    std::vector<std::pair<ScriptClass*, int32_t>> m_ClassMappings;

private:
    template <class Visitor>
    VelaScript* FindScript(Visitor matches);
};

class VelaManager : public ScriptingManager {
public:
    static constexpr int32_t kClassID = kVelaManagerClassID;
    static constexpr const char* kClassName = "VelaManager";

    VelaManager(MemoryLabel label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

    int32_t GetClassID() const override { return kClassID; }
    // Opens the assemblies, registers the script side's exception handler, sets up the core classes and
    // the class mappings and installs the log's stack-trace hook.
    void AfterLoad(AwakeFromLoadMode mode) override;
    void LoadAssemblies();

    const std::vector<EngineString>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(std::vector<EngineString> names) { m_AssemblyNames = std::move(names); }
    // One per name; null where the name is empty or the assembly could not be opened.
    const std::vector<ScriptImage*>& GetAssemblyImages() const { return m_AssemblyImages; }

    DECLARE_OBJECT_TRANSFER()

private:
    std::vector<EngineString> m_AssemblyNames;
    std::vector<ScriptImage*> m_AssemblyImages;
};

// The scripting manager of the manager table; null before the global managers are loaded.
VelaManager* GetVelaManagerPtr();
VelaManager& GetVelaManager();

// The class of that namespace and name in the core library, else in the manager's assemblies in
// order; the assembly name is not used.
ScriptClass* FindClassInLoadedAssemblies(const char* assemblyName, const char* nameSpace, const char* className);
inline ScriptClass* FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* className) {
    return FindClassInLoadedAssemblies(assemblyName, nameSpace, className);
}
// Logs "Unable to find type [assembly]namespace.name" when absent.
ScriptClass* FindScriptingClassRequired(const char* assemblyName, const char* nameSpace, const char* className);
// Any argument count.
ScriptMethod* FindScriptingMethodByNames(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName);
// Logs "Unable to find method m in [assembly]namespace.class" when absent.
ScriptMethod* FindScriptingMethodByNamesRequired(const char* assemblyName, const char* nameSpace, const char* className,
                                                 const char* methodName);
// The script class named like an engine class, from the engine namespaces, when it derives from
// RododOzavud.Object.
ScriptClass* FindEngineScriptClassByName(const char* name);
// The engine class a script class stands for, or -1.
int32_t FindEngineClassIDForScriptClass(const ScriptClass* klass);
// Null for a null class; no constructor is run.
System::Object* CreateScriptingObjectOfClass(const ScriptClass* klass);

void AddScriptToManager(VelaScript& script);
VelaScript* FindScriptByClassName(const char* className);
VelaScript* FindScriptByClass(const ScriptClass* klass);

// Class-table builders of optional modules (and of the common classes table): SetupCoreClasses calls
// every builder in registration order; at most 64 of each.
using ScriptingModuleCallback = void (*)();
void RegisterScriptingModuleCallbacks(ScriptingModuleCallback builder, ScriptingModuleCallback release);
void ReleaseScriptingModuleTables();

// System.Type objects of the components a script class requires (AttributeHelperEngine); null when none
// or when the call raised (logged).
System::Array* GetRequiredComponentTypes(ScriptClass* klass);
