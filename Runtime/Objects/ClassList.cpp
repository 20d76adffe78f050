// The engine's class list: every class with its identifier, name, base and abstract flag. Each layer
// adds the classes it builds (size, factory and class callbacks) from its registration file at static
// initialisation; RegisterAllClasses joins them with the list, so a program registers exactly the
// classes of the layers it links. Listed classes nobody builds answer identifiers, names and derivation
// while producing them yields null.
#include "Runtime/Logging/Assert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

#include <atomic>
#include <iterator>
#include <utility>

namespace {

constexpr ClassDescription Listed(int32_t classID, const char* name, int32_t baseClassID, bool isAbstract = false) {
    return ClassDescription{classID, name, baseClassID, isAbstract, 0, nullptr};
}

constexpr ClassDescription kClasses[] = {
    Listed(kObjectClassID, "Object", -1, true),
    Listed(kGameObjectClassID, "GameObject", kEditorExtensionClassID),
    Listed(kComponentClassID, "Component", kEditorExtensionClassID),
    Listed(kLevelGameManagerClassID, "LevelGameManager", kGameManagerClassID, true),
    Listed(kTransformClassID, "Transform", kComponentClassID),
    Listed(kTimeManagerClassID, "TimeManager", kGlobalGameManagerClassID),
    Listed(kGlobalGameManagerClassID, "GlobalGameManager", kGameManagerClassID, true),
    Listed(kBehaviourClassID, "Behaviour", kComponentClassID, true),
    Listed(kGameManagerClassID, "GameManager", kObjectClassID, true),
    Listed(kInputManagerClassID, "InputManager", kGlobalGameManagerClassID),
    Listed(kEditorExtensionClassID, "EditorExtension", kObjectClassID),
    Listed(kPhysics2DSettingsClassID, "Physics2DSettings", kGlobalGameManagerClassID),
    Listed(kCameraClassID, "Camera", kBehaviourClassID),
    Listed(kMaterialClassID, "Material", kNamedObjectClassID),
    Listed(kMeshRendererClassID, "MeshRenderer", kRendererClassID),
    Listed(kRendererClassID, "Renderer", kComponentClassID, true),
    Listed(kTextureClassID, "Texture", kNamedObjectClassID, true),
    Listed(kTexture2DClassID, "Texture2D", kTextureClassID),
    Listed(kGraphicsSettingsClassID, "GraphicsSettings", kGlobalGameManagerClassID),
    Listed(kMeshFilterClassID, "MeshFilter", kComponentClassID),
    Listed(kMeshClassID, "Mesh", kNamedObjectClassID),
    Listed(kQualitySettingsClassID, "QualitySettings", kGlobalGameManagerClassID),
    Listed(kShaderClassID, "Shader", kTextAssetClassID),
    Listed(kTextAssetClassID, "TextAsset", kNamedObjectClassID),
    Listed(kCollider2DClassID, "Collider2D", kBehaviourClassID, true),
    Listed(kPhysicsManagerClassID, "PhysicsManager", kGlobalGameManagerClassID),
    Listed(kColliderClassID, "Collider", kComponentClassID, true),
    Listed(kBoxColliderClassID, "BoxCollider", kColliderClassID),
    Listed(kAnimationClipClassID, "AnimationClip", kMotionClassID),
    Listed(kTagManagerClassID, "TagManager", kGlobalGameManagerClassID),
    Listed(kRenderTextureClassID, "RenderTexture", kTextureClassID),
    Listed(kCubemapClassID, "Cubemap", kTexture2DClassID),
    Listed(kAvatarClassID, "Avatar", kNamedObjectClassID),
    Listed(kAnimatorControllerClassID, "AnimatorController", kRuntimeAnimatorControllerClassID),
    Listed(kGUILayerClassID, "GUILayer", kBehaviourClassID),
    Listed(kRuntimeAnimatorControllerClassID, "RuntimeAnimatorController", kNamedObjectClassID, true),
    Listed(kScriptMapperClassID, "ScriptMapper", kGlobalGameManagerClassID),
    Listed(kAnimatorClassID, "Animator", kDirectorPlayerClassID),
    Listed(kDelayedCallManagerClassID, "DelayedCallManager", kGlobalGameManagerClassID),
    Listed(kTextMeshClassID, "TextMesh", kComponentClassID),
    Listed(kRenderSettingsClassID, "RenderSettings", kLevelGameManagerClassID),
    Listed(kLightClassID, "Light", kBehaviourClassID),
    Listed(kAnimationClassID, "Animation", kBehaviourClassID),
    Listed(kVelaBehaviourClassID, "VelaBehaviour", kBehaviourClassID),
    Listed(kVelaScriptClassID, "VelaScript", kTextAssetClassID),
    Listed(kVelaManagerClassID, "VelaManager", kGlobalGameManagerClassID),
    Listed(kTexture3DClassID, "Texture3D", kTextureClassID),
    Listed(kFlareLayerClassID, "FlareLayer", kBehaviourClassID),
    Listed(kFontClassID, "Font", kNamedObjectClassID),
    Listed(kPlayerSettingsClassID, "PlayerSettings", kGlobalGameManagerClassID),
    Listed(kNamedObjectClassID, "NamedObject", kEditorExtensionClassID, true),
    Listed(kGUITextClassID, "GUIText", kGUIElementClassID),
    Listed(kGUIElementClassID, "GUIElement", kBehaviourClassID, true),
    Listed(kCapsuleColliderClassID, "CapsuleCollider", kColliderClassID),
    Listed(kSkinnedMeshRendererClassID, "SkinnedMeshRenderer", kRendererClassID),
    Listed(kBuildSettingsClassID, "BuildSettings", kGlobalGameManagerClassID),
    Listed(kAssetBundleClassID, "AssetBundle", kNamedObjectClassID),
    Listed(kResourceManagerClassID, "ResourceManager", kGlobalGameManagerClassID),
    Listed(kNetworkViewClassID, "NetworkView", kBehaviourClassID),
    Listed(kNetworkManagerClassID, "NetworkManager", kGlobalGameManagerClassID),
    Listed(kPreloadDataClassID, "PreloadData", kNamedObjectClassID),
    Listed(kMasterServerInterfaceClassID, "MasterServerInterface", kGlobalGameManagerClassID),
    Listed(kLightmapSettingsClassID, "LightmapSettings", kLevelGameManagerClassID),
    // Made only at run time: no layer builds them, so no file can create one.
    Listed(kProceduralMaterialClassID, "ProceduralMaterial", kMaterialClassID),
    Listed(kProceduralTextureClassID, "ProceduralTexture", kTextureClassID),
    Listed(kParticleSystemClassID, "ParticleSystem", kComponentClassID),
    Listed(kParticleSystemRendererClassID, "ParticleSystemRenderer", kRendererClassID),
    Listed(kShaderVariantCollectionClassID, "ShaderVariantCollection", kNamedObjectClassID),
    Listed(kMotionClassID, "Motion", kNamedObjectClassID, true),
    Listed(kSpriteRendererClassID, "SpriteRenderer", kRendererClassID),
    Listed(kSpriteClassID, "Sprite", kNamedObjectClassID),
    Listed(kAnimatorOverrideControllerClassID, "AnimatorOverrideController", kRuntimeAnimatorControllerClassID),
    Listed(kCanvasRendererClassID, "CanvasRenderer", kComponentClassID),
    Listed(kCanvasClassID, "Canvas", kBehaviourClassID),
    Listed(kRectTransformClassID, "RectTransform", kTransformClassID),
    Listed(kCanvasGroupClassID, "CanvasGroup", kBehaviourClassID),
    Listed(kRuntimeInitializeOnLoadManagerClassID, "RuntimeInitializeOnLoadManager", kGlobalGameManagerClassID),
    Listed(kDirectorPlayerClassID, "DirectorPlayer", kBehaviourClassID, true),
};
constexpr size_t kClassListSize = std::size(kClasses);

// The layers' tables, added before main runs; a fixed array so that adding never allocates.
constexpr size_t kMaxBuiltTables = 64;
std::span<const BuiltClass> gBuiltTables[kMaxBuiltTables];
std::atomic<size_t> gBuiltTableCount{0};

// The list as registered: listed rows completed with what the layers build.
ClassDescription gDescriptions[kClassListSize];

const BuiltClass* FindBuilt(int32_t classID) {
    const BuiltClass* found = nullptr;
    size_t count = gBuiltTableCount.load(std::memory_order_acquire);
    for (size_t t = 0; t < count; ++t) {
        for (const BuiltClass& built : gBuiltTables[t]) {
            if (built.classID == classID) {
                found = &built;
            }
        }
    }
    return found;
}

template <size_t... kIndex>
void DeclareAll(std::index_sequence<kIndex...>) {
    // Object itself is registered through its subclasses.
    (
        [] {
            constexpr int32_t id = kClasses[kIndex].classID;
            if constexpr (id != 0) {
                const BuiltClass* built = FindBuilt(id);
                RegisterClassCallbacks(id, &RegisterClassByID<id>, built != nullptr ? built->initClass : nullptr,
                                       built != nullptr ? built->postInitClass : nullptr,
                                       built != nullptr ? built->cleanupClass : nullptr);
            }
        }(),
        ...);
}

} // namespace

void AddBuiltClasses(std::span<const BuiltClass> classes) {
    size_t slot = gBuiltTableCount.load(std::memory_order_relaxed);
    VESPRIN_ASSERT(slot < kMaxBuiltTables, "more layers add built classes than the class list holds (%zu)",
                   kMaxBuiltTables);
    if (slot >= kMaxBuiltTables) {
        return;
    }
    gBuiltTables[slot] = classes;
    gBuiltTableCount.store(slot + 1, std::memory_order_release);
}

void RegisterAllClasses() {
    for (size_t i = 0; i < kClassListSize; ++i) {
        gDescriptions[i] = kClasses[i];
        if (const BuiltClass* built = FindBuilt(kClasses[i].classID)) {
            gDescriptions[i].size = built->size;
            gDescriptions[i].factory = built->factory;
        }
    }
    SetClassDescriptions(gDescriptions);
    DeclareAll(std::make_index_sequence<kClassListSize>{});
}
