#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/VelaScriptCache.h"

#include <type_traits>

namespace {

// Assembly names as version 1 stored them.
void ConvertAssemblyIdentifier(const EngineString& identifier, EngineString& assemblyName, EngineString& nameSpace) {
    if (identifier == "Direv Engine Special") {
        assemblyName = "RododOzavud.dll";
        nameSpace = "RododOzavud";
    } else if (identifier == "Direv Editor Special") {
        assemblyName = "DirevEditor.dll";
        nameSpace = "DirevEditor";
    } else {
        assemblyName = "Assembly - ";
        assemblyName += identifier.view();
        assemblyName += ".dll";
    }
}

} // namespace

template <class TransferFunction>
void VelaScript::Transfer(TransferFunction& transfer) {
    // The script asset's fields follow the name directly; the text is not stored with it.
    NamedObject::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        transfer.SetVersion(4);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 16);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
        transfer.Transfer(m_ClassName, "m_ClassName", 16);
        transfer.Transfer(m_Namespace, "m_Namespace", 16);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 1);
        if constexpr (std::is_same_v<TransferFunction, TolerantReader>) {
            if (transfer.IsVersionAtMost(1)) {
                EngineString identifier;
                transfer.Transfer(identifier, "m_AssemblyIdentifier");
                ConvertAssemblyIdentifier(identifier, m_AssemblyName, m_Namespace);
            }
        }
    }
}
IMPLEMENT_OBJECT_TRANSFER(VelaScript)

void VelaScript::ReleaseScriptCache() {
    VelaScriptCache* cache = m_ScriptCache;
    m_ScriptCache = nullptr;
    VelaScriptCache::Release(cache);
}

void VelaScript::CleanupBeforeDestroy() {
    ReleaseScriptCache();
    TextAsset::CleanupBeforeDestroy();
}

void VelaScript::AfterLoad(AwakeFromLoadMode mode) {
    TextAsset::AfterLoad(mode);
    if ((mode & 2) == 0) {
        Rebind();
    }
}

void VelaScript::Rebind() {
    ScriptClass* klass = FindClassInLoadedAssemblies(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    ReleaseScriptCache();
    m_ScriptCache = GetOrCreateScriptCache(klass, nullptr);
    VelaScriptCache::AddRef(m_ScriptCache);
}

VelaScript* CreateVelaScriptForClass(ScriptClass* klass) {
    if (klass == nullptr) {
        return nullptr;
    }
    auto* script =
        static_cast<VelaScript*>(ProduceObject(kVelaScriptClassID, 0, kMemScriptManager, kCreateObjectDefault));
    if (script == nullptr) {
        return nullptr;
    }
    script->Reset();
    script->SmartReset();
    script->SetScriptText("");
    EngineString assembly(klass->GetAssemblyName());
    assembly += ".dll";
    script->SetClass(klass->GetName().c_str(), klass->GetNamespace().c_str(), assembly.c_str());
    script->m_IsEditorScript = false;
    script->m_PropertiesHash = Hash128();
    AddScriptToManager(*script);
    script->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

ScriptClass* GetScriptClassOfScript(const VelaScript* script) {
    return script != nullptr && script->GetScriptCache() != nullptr ? script->GetScriptCache()->scriptClass : nullptr;
}

int32_t GetScriptKindOfScript(const VelaScript* script) {
    return script != nullptr && script->GetScriptCache() != nullptr ? script->GetScriptCache()->scriptKind
                                                                    : kScriptKindNotInitialized;
}
