#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class RuntimeScene;
struct LoadedSceneData;

// The script runtime's part: finding a class and a static method by name and invoking it. Installed
// by the scripting glue; without it nothing runs. A script exception is logged by invokeStatic.
struct RuntimeInitializeScripting {
    void* (*findClass)(const char* assemblyName, const char* namespaceName, const char* className);
    // Any number of parameters; null when absent.
    void* (*findMethod)(void* scriptClass, const char* methodName);
    void (*invokeStatic)(void* method);
};
void SetRuntimeInitializeScripting(const RuntimeInitializeScripting& scripting);

// Static script methods marked to run around the first scene load, engine methods first. The lists
// are made by the build; at run time they are only read. Manager table slot 19.
class RuntimeInitializeOnLoadManager : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kRuntimeInitializeOnLoadManagerClassID;
    static constexpr const char* kClassName = "RuntimeInitializeOnLoadManager";

    struct ClassInfo {
        int32_t m_AssemblyNameIndex = 0; // into m_AssemblyNames
        int32_t m_NamespaceIndex = 0;    // into m_NamespaceNames
        EngineString m_ClassName;
        int32_t m_NumOfMethods = 0;
        int32_t m_MethodIndex = 0; // first method of the class in m_ClassMethodInfos
        bool m_IsDirevClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo {
        int32_t m_ClassIndex = 0; // into m_ClassInfos
        EngineString m_MethodName;
        int32_t m_OrderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    template <typename T>
    using Array = std::vector<T, LabelAllocator<T, kMemManager>>;
    using OrderList = dynamic_array<int32_t>; // indices into m_ClassMethodInfos

    RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    // Register and remove the two scene-load functions.
    static void InitializeClass();
    static void CleanupClass();
    // The scene-load functions: they act for load modes 2 and 4 only.
    static void OnSceneLoadedBefore(RuntimeScene* scene, LoadedSceneData* data, int32_t loadMode);
    static void OnSceneLoadedAfter(RuntimeScene* scene, LoadedSceneData* data, int32_t loadMode);

    // Runs the methods of one order list, in order; names that do not resolve are skipped silently.
    void ExecuteMethods(const OrderList& order) const;

    Array<EngineString> m_AssemblyNames;
    Array<EngineString> m_NamespaceNames;
    Array<ClassInfo> m_ClassInfos;
    Array<ClassMethodInfo> m_ClassMethodInfos;
    OrderList m_BeforeDirevMethodExecutionOrders{kMemManager};
    OrderList m_AfterDirevMethodExecutionOrders{kMemManager};
    OrderList m_BeforeMethodExecutionOrders{kMemManager};
    OrderList m_AfterMethodExecutionOrders{kMemManager};
};

// Manager table slot 19; null before the global managers are loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
