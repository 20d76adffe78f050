#include "Runtime/Serialize/FieldRenameRegistry.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <cstring>

namespace {
RegisteredStaticObject<FieldRenameRegistry> gFieldRenames(kMemSerialization, 16, "Serialize", "FieldRenameRegistry",
                                                          kCreateInInitPass, 0);
} // namespace

FieldRenameRegistry::~FieldRenameRegistry() {
    for (char* name : m_OwnedNames) {
        EngineFree(name, kMemSerialization);
    }
}

std::string_view FieldRenameRegistry::Keep(const char* text) {
    if (!m_OwnsNames) {
        return text;
    }
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(EngineAllocate(length + 1, kMemSerialization, 16, "", __LINE__));
    std::memcpy(copy, text, length + 1);
    m_OwnedNames.insert(copy);
    return {copy, length};
}

void FieldRenameRegistry::Add(const char* typeName, const char* formerName, const char* currentName) {
    Key key(typeName, currentName);
    auto it = m_Map.find(key);
    if (it == m_Map.end()) {
        it = m_Map.emplace(Key(Keep(typeName), Keep(currentName)), NameSet()).first;
    }
    if (it->second.find(std::string_view(formerName)) == it->second.end()) {
        it->second.insert(Keep(formerName));
    }
}

const FieldRenameRegistry::NameSet* FieldRenameRegistry::Find(std::string_view typeName,
                                                              std::string_view currentName) const {
    auto it = m_Map.find(Key(typeName, currentName));
    return it != m_Map.end() ? &it->second : nullptr;
}

FieldRenameRegistry& GetFieldRenameRegistry() {
    return gFieldRenames.GetOrCreate();
}

void RegisterFieldRename(const char* typeName, const char* formerName, const char* currentName) {
    GetFieldRenameRegistry().Add(typeName, formerName, currentName);
}

void RegisterEngineFieldRenames() {
    static const char* const kRenames[][3] = {
        {"Camera", "is ortho graphic", "orthographic"},
        {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"RectTransform", "m_Position", "m_AnchoredPosition"},
        {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"GUISkin", "customStyles", "m_CustomStyles"},
        {"VelaBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
        {"RenderSettings", "m_Ambient", "m_AmbientLight"},
        {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
        {"CharacterInfo", "width", "advance"},
        {"AnimationClip", "m_UseCompression", "m_Compressed"},
        {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
        {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
        {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
        {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
        {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
        {"StateConstant", "m_ID", "m_PathID"},
        {"MeshFilter", "m_LodMesh", "m_Mesh"},
    };
    for (const auto& rename : kRenames) {
        RegisterFieldRename(rename[0], rename[1], rename[2]);
    }
}
