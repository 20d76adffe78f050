// What the object layer installs at start-up: its built classes, and the object model's translation of
// file references for the stream kinds below it.
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialize/FileReferenceTranslation.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<GameObject>(&GameObject::InitializeClass, nullptr, &GameObject::CleanupClass),
    BuiltClassOf<Component>(),
    BuiltAbstractClassOf<Behaviour>(&CreateBehaviourManagers, &DestroyBehaviourManagers),
    BuiltClassOf<EditorExtension>(),
    BuiltAbstractClassOf<NamedObject>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    SetFileReferenceTranslation({&FileReferenceToInstanceID, &InstanceIDToFileReference});
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Objects);
