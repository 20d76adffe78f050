#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/EngineString.h"

#include <map>
#include <string>
#include <vector>

class Shader;
class ScriptMapper;

// Shader name -> shader: the stored map from reference to name, and a name index rebuilt from it
// after every read (several shaders may carry one name).
class NameToObjectMap {
public:
    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The last live shader of that name that is not a hidden engine object (hide flags 61), else the
    // first live one; null when none.
    Shader* Find(const char* name) const;
    void RebuildNameIndex();
    // Adds or renames an entry (tools and tests build registries with it).
    void Add(Shader* shader, const char* name);

    std::map<PPtr<Shader>, EngineString> m_ObjectToName;
    ScriptMapper* m_Owner = nullptr;

private:
    std::multimap<std::string, PPtr<Shader>> m_NameIndex;
};

// The project's registry of shaders by name (manager slot 4), with the fixed table of names older
// content used.
class ScriptMapper : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kScriptMapperClassID;
    static constexpr const char* kClassName = "ScriptMapper";
    // Transfers that set this option skip "m_Shaders" unless the shaders are preloaded.
    static constexpr uint32_t kSkipShadersOption = 0x02000000u;

    ScriptMapper(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    Shader* LookUpShaderByName(const char* name) const;

    NameToObjectMap m_Shaders;
    bool m_PreloadShaders = false;
};

// The manager in slot 4, or null.
ScriptMapper* GetScriptMapper();
// The name that older content used for `name`, or null when the table has no such row.
const char* GetLegacyShaderName(const char* name);
// The lookup of names in shader text: a baked shader searches only its dependencies, any other the
// registry, recording what it found in `dependencies`. The parser's current shader name is kept.
Shader* FindShaderForShaderLang(const char* name, std::vector<PPtr<Shader>>& dependencies, bool searchDependencies);
