#pragma once

#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class ScriptClass;
struct VelaScriptCache;

// A script asset: the class a script component runs (class name, namespace, assembly) and the order of
// its components in the update managers. It holds a reference to its class's method cache.
class VelaScript : public TextAsset {
public:
    static constexpr int32_t kClassID = kVelaScriptClassID;
    static constexpr const char* kClassName = "VelaScript";

    VelaScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}

    int32_t GetClassID() const override { return kClassID; }
    bool IsAssetExcludedFromDependencyWalk() const override { return true; }
    EngineString GetScriptClassName() const override { return m_ClassName; }
    void CleanupBeforeDestroy() override;
    // Rebinds unless the mode has bit 2.
    void AfterLoad(AwakeFromLoadMode mode) override;
    // Finds the class by namespace and name and takes its cache.
    void Rebind();

    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const EngineString& GetClassName() const { return m_ClassName; }
    const EngineString& GetNamespace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    void SetClass(const char* className, const char* nameSpace, const char* assemblyName) {
        m_ClassName = className;
        m_Namespace = nameSpace;
        m_AssemblyName = assemblyName;
    }
    bool IsEditorScript() const { return m_IsEditorScript; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    VelaScriptCache* GetScriptCache() const { return m_ScriptCache; }

    DECLARE_OBJECT_TRANSFER()

private:
    friend VelaScript* CreateVelaScriptForClass(ScriptClass* klass);
    void ReleaseScriptCache();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript = false;
    VelaScriptCache* m_ScriptCache = nullptr;
};

// A script asset made at run time for a class without one, registered with the scripting manager and
// bound to its cache.
VelaScript* CreateVelaScriptForClass(ScriptClass* klass);
ScriptClass* GetScriptClassOfScript(const VelaScript* script);
// -1 without a cache.
int32_t GetScriptKindOfScript(const VelaScript* script);
