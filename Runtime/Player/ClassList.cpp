// The engine's class list: every class with its identifier, name, base and factory. Classes whose
// subsystem is not part of this engine yet are listed without size and factory, so that identifiers,
// names and derivation answer correctly while producing them yields null.
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/GameManager.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <iterator>
#include <utility>

namespace {

template <typename T>
constexpr ClassDescription Built(int32_t baseClassID) {
    return ClassDescription{T::kClassID, T::kClassName, baseClassID, false, sizeof(T), &ProduceObjectOfClass<T>};
}
template <typename T>
constexpr ClassDescription BuiltAbstract(int32_t baseClassID) {
    return ClassDescription{T::kClassID, T::kClassName, baseClassID, true, sizeof(T), nullptr};
}
constexpr ClassDescription Listed(int32_t classID, const char* name, int32_t baseClassID, bool isAbstract = false) {
    return ClassDescription{classID, name, baseClassID, isAbstract, 0, nullptr};
}

constexpr ClassDescription kClasses[] = {
    Listed(0, "Object", -1, true),
    Built<GameObject>(18),
    Built<Component>(18),
    BuiltAbstract<LevelGameManager>(9),
    Built<Transform>(2),
    Built<TimeManager>(6),
    BuiltAbstract<GlobalGameManager>(9),
    BuiltAbstract<Behaviour>(2),
    BuiltAbstract<GameManager>(0),
    Built<InputManager>(6),
    Built<EditorExtension>(0),
    Listed(19, "Physics2DSettings", 6),
    Listed(20, "Camera", 8),
    Listed(21, "Material", 130),
    Listed(23, "MeshRenderer", 25),
    Listed(25, "Renderer", 2, true),
    Listed(27, "Texture", 130, true),
    Listed(28, "Texture2D", 27),
    Listed(30, "GraphicsSettings", 6),
    Listed(33, "MeshFilter", 2),
    Listed(43, "Mesh", 130),
    Built<QualitySettings>(6),
    Listed(48, "Shader", 49),
    Listed(49, "TextAsset", 130),
    Listed(53, "Collider2D", 8, true),
    Listed(55, "PhysicsManager", 6),
    Listed(56, "Collider", 2, true),
    Listed(65, "BoxCollider", 56),
    Listed(74, "AnimationClip", 207),
    Built<TagManager>(6),
    Listed(84, "RenderTexture", 27),
    Listed(89, "Cubemap", 28),
    Listed(90, "Avatar", 130),
    Listed(91, "AnimatorController", 93),
    Listed(92, "GUILayer", 8),
    Listed(93, "RuntimeAnimatorController", 130, true),
    Listed(94, "ScriptMapper", 6),
    Listed(95, "Animator", 320),
    Built<DelayedCallManager>(6),
    Listed(102, "TextMesh", 2),
    Listed(104, "RenderSettings", 3),
    Listed(108, "Light", 8),
    Listed(111, "Animation", 8),
    Listed(114, "VelaBehaviour", 8),
    Listed(115, "VelaScript", 49),
    Listed(116, "VelaManager", 6),
    Listed(117, "Texture3D", 27),
    Listed(124, "FlareLayer", 8),
    Listed(128, "Font", 130),
    Built<PlayerSettings>(6),
    BuiltAbstract<NamedObject>(18),
    Listed(132, "GUIText", 133),
    Listed(133, "GUIElement", 8, true),
    Listed(136, "CapsuleCollider", 56),
    Listed(137, "SkinnedMeshRenderer", 25),
    Built<BuildSettings>(6),
    Built<AssetBundle>(130),
    Listed(147, "ResourceManager", 6),
    Listed(148, "NetworkView", 8),
    Listed(149, "NetworkManager", 6),
    Listed(150, "PreloadData", 130),
    Listed(155, "MasterServerInterface", 6),
    Listed(157, "LightmapSettings", 3),
    Listed(198, "ParticleSystem", 2),
    Listed(199, "ParticleSystemRenderer", 25),
    Listed(200, "ShaderVariantCollection", 130),
    Listed(207, "Motion", 130, true),
    Listed(212, "SpriteRenderer", 25),
    Listed(213, "Sprite", 130),
    Listed(221, "AnimatorOverrideController", 93),
    Listed(222, "CanvasRenderer", 2),
    Listed(223, "Canvas", 8),
    Built<RectTransform>(4),
    Listed(225, "CanvasGroup", 8),
    Built<RuntimeInitializeOnLoadManager>(6),
    Listed(320, "DirectorPlayer", 8, true),
};

// Class callbacks besides registration; classes built later add theirs here.
struct ExtraCallbacks {
    int32_t classID;
    ClassCallback initClass;
    ClassPostInitCallback postInitClass;
    ClassCallback cleanupClass;
};
constexpr ExtraCallbacks kExtraCallbacks[] = {
    {GameObject::kClassID, &GameObject::InitializeClass, nullptr, &GameObject::CleanupClass},
    {Behaviour::kClassID, &CreateBehaviourManagers, nullptr, &DestroyBehaviourManagers},
    {InputManager::kClassID, &CreateKeyNameMap, nullptr, &DestroyKeyNameMap},
    {RectTransform::kClassID, &RectTransform::RegisterMessages, nullptr, nullptr},
    {PlayerSettings::kClassID, &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, nullptr},
    {RuntimeInitializeOnLoadManager::kClassID, &RuntimeInitializeOnLoadManager::InitializeClass, nullptr,
     &RuntimeInitializeOnLoadManager::CleanupClass},
};

template <size_t... kIndex>
void DeclareAll(std::index_sequence<kIndex...>) {
    // Object itself is registered through its subclasses.
    (
        [] {
            constexpr int32_t id = kClasses[kIndex].classID;
            if constexpr (id != 0) {
                ClassCallback init = nullptr;
                ClassPostInitCallback postInit = nullptr;
                ClassCallback cleanup = nullptr;
                for (const ExtraCallbacks& extra : kExtraCallbacks) {
                    if (extra.classID == id) {
                        init = extra.initClass;
                        postInit = extra.postInitClass;
                        cleanup = extra.cleanupClass;
                    }
                }
                RegisterClassCallbacks(id, &RegisterClassByID<id>, init, postInit, cleanup);
            }
        }(),
        ...);
}

} // namespace

void RegisterAllClasses() {
    SetClassDescriptions(kClasses);
    DeclareAll(std::make_index_sequence<std::size(kClasses)>{});
}
