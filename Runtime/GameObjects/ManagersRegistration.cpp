// What the managers and game-object utilities install at start-up: the managers' built classes, what the
// unused-asset collection asks of them (the manager table, delete batches), and
// the way a game object being repaired gets its missing transform. It sits with the utilities, which use
// the managers, so that the managers' folder never includes theirs.
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/GameManager.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/TransformHierarchyHooks.h"
#include "Runtime/Objects/UnusedAssetCollection.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltAbstractClassOf<LevelGameManager>(),
    BuiltClassOf<TimeManager>(),
    BuiltAbstractClassOf<GlobalGameManager>(),
    BuiltAbstractClassOf<GameManager>(),
    BuiltClassOf<InputManager>(&CreateKeyNameMap, nullptr, &DestroyKeyNameMap),
    BuiltClassOf<QualitySettings>(),
    BuiltClassOf<TagManager>(),
    BuiltClassOf<DelayedCallManager>(),
    BuiltClassOf<PlayerSettings>(&PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass),
    BuiltClassOf<BuildSettings>(),
    BuiltClassOf<RuntimeInitializeOnLoadManager>(&RuntimeInitializeOnLoadManager::InitializeClass, nullptr,
                                                 &RuntimeInitializeOnLoadManager::CleanupClass),
};

Component* ProduceTransform(GameObject& gameObject) {
    return ProduceComponent(gameObject, kTransformClassID, nullptr, nullptr);
}

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    SetTransformProducer(&ProduceTransform);
    SetUnusedAssetCollectionHooks({&GetManagerFromTable, &DeleteObjectsByInstanceID});
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Managers);
