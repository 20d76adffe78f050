#include "Runtime/Managers/BuildSettings.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_VersionNumber(GetNumericVersion(m_Version.view())) {}

void BuildSettings::AfterLoad(AwakeFromLoadMode) {
    levels.clear();
    for (size_t i = 0; i < scenes.size(); ++i) {
        levels.emplace_back(FormatString("level%d", static_cast<int>(i)));
    }
    m_VersionNumber = GetNumericVersion(m_Version.view());
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    if constexpr (TransferFunction::kIsReading) {
        m_VersionNumber = GetNumericVersion(m_Version.view());
    }
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
    transfer.TransferWithTypeString(scriptHashes, "scriptHashes", "map");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}
IMPLEMENT_OBJECT_TRANSFER(BuildSettings)

EngineString BuildSettings::GetLevelFileName(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= scenes.size() || static_cast<size_t>(index) >= levels.size()) {
        return EngineString();
    }
    return levels[static_cast<size_t>(index)];
}

int32_t BuildSettings::FindSceneIndex(const char* name) const {
    for (size_t i = 0; i < scenes.size(); ++i) {
        std::string_view path = scenes[i].view();
        std::string fileName = DeletePathNameExtension(GetLastPathNameComponent(path));
        std::string withoutExtension = DeletePathNameExtension(path);
        size_t slash = withoutExtension.find('/');
        std::string belowFirstFolder = slash == std::string::npos ? std::string() : withoutExtension.substr(slash + 1);
        if (StrICmp(name, fileName.c_str()) == 0 || StrICmp(name, belowFirstFolder.c_str()) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

Hash128 BuildSettings::GetRuntimeClassHash(int32_t classID) const {
    auto it = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                               [](const ClassHash& entry, int32_t id) { return entry.first < id; });
    return it != runtimeClassHashes.end() && it->first == classID ? it->second : Hash128();
}

bool ScriptHashKeyLess(const Hash128& a, const Hash128& b) {
    return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}

Hash128 BuildSettings::GetScriptHash(const Hash128& key) const {
    auto it =
        std::lower_bound(scriptHashes.begin(), scriptHashes.end(), key,
                         [](const ScriptHash& entry, const Hash128& k) { return ScriptHashKeyLess(entry.first, k); });
    return it != scriptHashes.end() && it->first == key ? it->second : Hash128();
}

BuildSettings* GetBuildSettings() {
    return static_cast<BuildSettings*>(GetManagerFromTable(kBuildSettings));
}
