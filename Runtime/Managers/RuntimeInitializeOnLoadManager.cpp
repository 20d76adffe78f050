#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace {

RuntimeInitializeScripting gScripting = {};

bool RunsForLoadMode(int32_t loadMode) {
    return loadMode == 2 || loadMode == 4;
}

template <typename T>
const T* At(const std::vector<T, LabelAllocator<T, kMemManager>>& array, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < array.size() ? &array[static_cast<size_t>(index)] : nullptr;
}

} // namespace

void SetRuntimeInitializeScripting(const RuntimeInitializeScripting& scripting) {
    gScripting = scripting;
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(m_IsDirevClass, "m_IsDirevClass");
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeDirevMethodExecutionOrders, "m_BeforeDirevMethodExecutionOrders");
    transfer.Transfer(m_AfterDirevMethodExecutionOrders, "m_AfterDirevMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
}
IMPLEMENT_OBJECT_TRANSFER(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::ExecuteMethods(const OrderList& order) const {
    if (gScripting.findClass == nullptr || gScripting.findMethod == nullptr || gScripting.invokeStatic == nullptr) {
        return;
    }
    // A method may change the lists while it runs; the run keeps to the list as it was.
    OrderList copy(order);
    for (int32_t index : copy) {
        // Indices come from a file: one that points nowhere is skipped like a missing class.
        const ClassMethodInfo* method = At(m_ClassMethodInfos, index);
        const ClassInfo* info = method != nullptr ? At(m_ClassInfos, method->m_ClassIndex) : nullptr;
        const EngineString* assembly = info != nullptr ? At(m_AssemblyNames, info->m_AssemblyNameIndex) : nullptr;
        const EngineString* space = info != nullptr ? At(m_NamespaceNames, info->m_NamespaceIndex) : nullptr;
        if (assembly == nullptr || space == nullptr) {
            continue;
        }
        void* scriptClass = gScripting.findClass(assembly->c_str(), space->c_str(), info->m_ClassName.c_str());
        if (scriptClass == nullptr) {
            continue;
        }
        if (void* function = gScripting.findMethod(scriptClass, method->m_MethodName.c_str())) {
            gScripting.invokeStatic(function);
        }
    }
}

void RuntimeInitializeOnLoadManager::OnSceneLoadedBefore(RuntimeScene*, LoadedSceneData*, int32_t loadMode) {
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    if (manager == nullptr || !RunsForLoadMode(loadMode)) {
        return;
    }
    manager->ExecuteMethods(manager->m_BeforeDirevMethodExecutionOrders);
    manager->ExecuteMethods(manager->m_BeforeMethodExecutionOrders);
}

void RuntimeInitializeOnLoadManager::OnSceneLoadedAfter(RuntimeScene*, LoadedSceneData*, int32_t loadMode) {
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    if (manager == nullptr || !RunsForLoadMode(loadMode)) {
        return;
    }
    manager->ExecuteMethods(manager->m_AfterDirevMethodExecutionOrders);
    manager->ExecuteMethods(manager->m_AfterMethodExecutionOrders);
}

void RuntimeInitializeOnLoadManager::InitializeClass() {
    CallbackArray_Register(GetGlobalCallbacks().sceneLoaded, &OnSceneLoadedBefore);
    CallbackArray_Register(GetGlobalCallbacks().sceneLoadedLate, &OnSceneLoadedAfter);
}

void RuntimeInitializeOnLoadManager::CleanupClass() {
    CallbackArray_Unregister(GetGlobalCallbacks().sceneLoaded, &OnSceneLoadedBefore);
    CallbackArray_Unregister(GetGlobalCallbacks().sceneLoadedLate, &OnSceneLoadedAfter);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager() {
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerFromTable(kRuntimeInitializeOnLoadManager));
}
