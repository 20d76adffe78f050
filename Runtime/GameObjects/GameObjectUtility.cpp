// Component rules, adding components, game-object creation and the small queries on game objects.
#include "Runtime/GameObjects/GameObjectUtility.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

enum : int32_t {
    kMainCameraTag = 5,
};

struct ComponentRules {
    std::map<int32_t, std::set<int32_t>> required;
    std::map<int32_t, std::set<int32_t>> conflicting;
    std::set<int32_t> multiple;
    std::set<int32_t> none;
    std::once_flag filled;
};
RegisteredStaticObject<ComponentRules> gRules(kMemBaseObject, 16, "GameObjectUtility", "ComponentRules",
                                              kCreatedByOwner);

// Each rule of a class applies to every class derived from it, abstract ones included.
void AddRule(std::map<int32_t, std::set<int32_t>>& table, int32_t classID, int32_t other) {
    dynamic_array<int32_t> derived(kMemTempAlloc);
    FindAllDerivedClasses(classID, derived, false);
    for (int32_t id : derived) {
        table[id].insert(other);
    }
}

ComponentRules& GetRules() {
    ComponentRules& rules = gRules.GetOrCreate();
    std::call_once(rules.filled, [&rules] {
        for (int32_t id : {kRendererClassID, kMeshFilterClassID, kParticleSystemClassID, kParticleSystemRendererClassID,
                           kCameraClassID, kLightClassID, kSpriteRendererClassID, kCollider2DClassID,
                           kGUIElementClassID, kTextMeshClassID, kColliderClassID}) {
            AddRule(rules.required, id, Transform::kClassID);
        }
        AddRule(rules.required, kTextMeshClassID, kMeshRendererClassID);
        AddRule(rules.required, kFlareLayerClassID, kCameraClassID);
        AddRule(rules.required, kGUILayerClassID, kCameraClassID);
        AddRule(rules.required, kCanvasClassID, RectTransform::kClassID);
        AddRule(rules.conflicting, kMeshFilterClassID, kTextMeshClassID);
        AddRule(rules.conflicting, kTextMeshClassID, kMeshFilterClassID);
        AddRule(rules.conflicting, kMeshFilterClassID, kSpriteRendererClassID);
        AddRule(rules.conflicting, kMeshRendererClassID, kSpriteRendererClassID);
        AddRule(rules.conflicting, kSpriteRendererClassID, kMeshFilterClassID);
        AddRule(rules.conflicting, kSpriteRendererClassID, kMeshRendererClassID);
        AddRule(rules.conflicting, kColliderClassID, kCollider2DClassID);
        AddRule(rules.conflicting, kCollider2DClassID, kColliderClassID);
        rules.multiple = {kVelaBehaviourClassID, kNetworkViewClassID, kBoxColliderClassID, kCapsuleColliderClassID};
    });
    return rules;
}

const std::set<int32_t>& Lookup(const std::map<int32_t, std::set<int32_t>>& table, int32_t classID,
                                const std::set<int32_t>& none) {
    auto found = table.find(classID);
    return found != table.end() ? found->second : none;
}

void SetError(EngineString* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

struct AddEntry {
    int32_t classID;
    ScriptingClassPtr scriptClass;
};
using AddList = dynamic_array<AddEntry>;

const ScriptComponentHooks& Hooks() {
    return GetScriptComponentHooks();
}

bool ScriptClassDerives(ScriptingClassPtr klass, ScriptingClassPtr parent) {
    if (klass == nullptr || parent == nullptr) {
        return false;
    }
    if (klass == parent) {
        return true;
    }
    return Hooks().isSubclassOf != nullptr && Hooks().isSubclassOf(klass, parent);
}

const char* ScriptClassName(ScriptingClassPtr klass) {
    return klass != nullptr && Hooks().className != nullptr ? Hooks().className(klass) : "";
}

ScriptingClassPtr ClassOfComponent(const Component& component) {
    return Hooks().classOfComponent != nullptr ? Hooks().classOfComponent(component) : nullptr;
}

Object* FindScriptForClass(ScriptingClassPtr klass) {
    return klass != nullptr && Hooks().findScriptForClass != nullptr ? Hooks().findScriptForClass(klass) : nullptr;
}

// "'A' or 'B'" of every concrete class derived from the abstract one.
std::string ConcreteAlternatives(int32_t abstractClassID) {
    dynamic_array<int32_t> derived(kMemTempAlloc);
    FindAllDerivedClasses(abstractClassID, derived, true);
    std::string list;
    for (int32_t id : derived) {
        if (!list.empty()) {
            list += " or ";
        }
        list += FormatString("'%s'", ClassNameOf(id));
    }
    return list;
}

bool HoldsDerived(const GameObject& gameObject, int32_t classID) {
    return gameObject.QueryComponentDerivedFrom(classID) != nullptr;
}

bool VisitedDerived(const AddList& visited, int32_t classID) {
    for (const AddEntry& entry : visited) {
        if (IsDerivedFrom(entry.classID, classID)) {
            return true;
        }
    }
    return false;
}

// Steps 10 to 12 of a script component: the script asset's status and the script-side attributes.
bool CollectScriptRules(GameObject& gameObject, ScriptingClassPtr scriptClass, AddList& visited, AddList& created,
                        EngineString* error);

bool CollectComponentsToAdd(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass, AddList& visited,
                            AddList& created, EngineString* error) {
    const char* className = ClassNameOf(classID);
    const char* goName = gameObject.GetName();
    if (gameObject.IsDestroying()) {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!IsDerivedFrom(classID, Component::kClassID)) {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    const std::set<int32_t>& conflicts = GetConflictingComponentClasses(classID);
    if (Component* existing = FindConflictingComponent(gameObject, classID)) {
        SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' "
                                     "derived component!",
                                     className, goName, ClassNameOfObject(*existing)));
        return false;
    }
    for (int32_t conflict : conflicts) {
        if (VisitedDerived(visited, conflict)) {
            SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                         "component!",
                                         className, goName, ClassNameOf(conflict)));
            return false;
        }
    }
    if (HoldsDerived(gameObject, classID) && !AllowsMultipleComponents(classID)) {
        SetError(error, FormatString("Can't add component '%s' to %s because such a component is already added to "
                                     "the game object!",
                                     className, goName));
        return false;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagNotEditable) != 0) {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab "
                                     "and can only be modified through an AssetPostprocessor.",
                                     className, goName));
        return false;
    }
    const ClassRecord* record = FindClassRecord(classID);
    if (record == nullptr || record->isAbstract) {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of "
                                     "type that is derived from '%s' instead.",
                                     className, className));
        return false;
    }
    visited.push_back(AddEntry{classID, scriptClass});
    for (int32_t required : GetRequiredComponentClasses(classID)) {
        if (HoldsDerived(gameObject, required) || VisitedDerived(visited, required)) {
            continue;
        }
        const ClassRecord* requiredRecord = FindClassRecord(required);
        if (requiredRecord == nullptr || requiredRecord->isAbstract) {
            SetError(error, FormatString("Adding component failed. Add required component of type %s to the game "
                                         "object '%s' first.",
                                         ConcreteAlternatives(required).c_str(), goName));
            return false;
        }
        if (!CollectComponentsToAdd(gameObject, required, nullptr, visited, created, error)) {
            return false;
        }
    }
    if (classID == kVelaBehaviourClassID && scriptClass != nullptr &&
        !CollectScriptRules(gameObject, scriptClass, visited, created, error)) {
        return false;
    }
    created.push_back(AddEntry{classID, scriptClass});
    return true;
}

bool CheckScriptStatus(Object& script, EngineString* error) {
    const int32_t status = Hooks().scriptClassStatus != nullptr ? Hooks().scriptClassStatus(script) : 0;
    if (status == 0) {
        return true;
    }
    const char* name = script.GetName();
    const bool editor = Hooks().isEditorScript != nullptr && Hooks().isEditorScript(script);
    const char* format;
    if (status == -3) {
        format = "Can't add script behaviour %s. The scripts file name does not match the name of the class defined "
                 "in the script!";
    } else if (editor) {
        format = "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be "
                 "outside the 'Editor' folder.";
    } else if (status == -5) {
        format = "Can't add script behaviour %s. The script can't be an interface!";
    } else if (status == -4) {
        format = "Can't add script behaviour %s. The script class can't be abstract!";
    } else if (status == -1) {
        format = "Script %s has not finished compilation yet. Please wait until compilation of the script has "
                 "finished and try again.";
    } else if (status == -6) {
        format = "Can't add script behaviour %s. Generic VelaBehaviours are not supported!";
    } else {
        format = "Can't add script behaviour %s. The script needs to derive from VelaBehaviour!";
    }
    SetError(error, FormatString(format, name));
    return false;
}

bool CollectScriptRules(GameObject& gameObject, ScriptingClassPtr scriptClass, AddList& visited, AddList& created,
                        EngineString* error) {
    if (Object* script = FindScriptForClass(scriptClass); script != nullptr && !CheckScriptStatus(*script, error)) {
        return false;
    }
    const char* goName = gameObject.GetName();
    if (Hooks().parentTypeDisallowingMultipleInclusion != nullptr) {
        if (ScriptingClassPtr declaring = Hooks().parentTypeDisallowingMultipleInclusion(scriptClass)) {
            for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
                if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kVelaBehaviourClassID)) {
                    continue;
                }
                ScriptingClassPtr found = ClassOfComponent(gameObject.GetComponentAtIndex(i));
                if (!ScriptClassDerives(found, declaring)) {
                    continue;
                }
                if (found == declaring) {
                    SetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game "
                                                 "object!",
                                                 ScriptClassName(scriptClass), goName, ScriptClassName(found)));
                } else {
                    SetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game "
                                                 "object!\nA GameObject can only contain one '%s' component.",
                                                 ScriptClassName(scriptClass), goName, ScriptClassName(found),
                                                 ScriptClassName(declaring)));
                }
                return false;
            }
        }
    }
    if (Hooks().requiredComponents == nullptr) {
        return true;
    }
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    Hooks().requiredComponents(scriptClass, required);
    for (ScriptingClassPtr klass : required) {
        // Engine classes are compared through their script-side classes.
        auto entryMatches = [klass](int32_t classID, ScriptingClassPtr entryClass) {
            ScriptingClassPtr engine =
                Hooks().classOfEngineClass != nullptr ? Hooks().classOfEngineClass(classID) : nullptr;
            return ScriptClassDerives(entryClass, klass) || ScriptClassDerives(engine, klass);
        };
        bool present = false;
        for (const AddEntry& entry : visited) {
            present = present || entryMatches(entry.classID, entry.scriptClass);
        }
        for (size_t i = 0; !present && i < gameObject.GetComponentCount(); ++i) {
            int32_t classID = gameObject.GetComponentClassIDAtIndex(i);
            ScriptingClassPtr componentClass = IsDerivedFrom(classID, kVelaBehaviourClassID)
                                                   ? ClassOfComponent(gameObject.GetComponentAtIndex(i))
                                                   : nullptr;
            present = entryMatches(classID, componentClass);
        }
        if (present) {
            continue;
        }
        const char* ns = Hooks().classNamespace != nullptr ? Hooks().classNamespace(klass) : "";
        int32_t engineClass = StrICmp(ns, "RododOzavud") == 0 ? ClassIDFromName(ScriptClassName(klass)) : -1;
        int32_t classID;
        ScriptingClassPtr scriptPart = nullptr;
        if (engineClass != -1 && IsDerivedFrom(engineClass, Component::kClassID)) {
            classID = engineClass;
        } else {
            if (FindScriptForClass(klass) == nullptr) {
                continue;
            }
            classID = kVelaBehaviourClassID;
            scriptPart = klass;
        }
        const ClassRecord* record = FindClassRecord(classID);
        if (record == nullptr || record->isAbstract) {
            SetError(error, FormatString("Adding component failed. Add required component of type %s to the game "
                                         "object '%s' first.",
                                         ConcreteAlternatives(classID).c_str(), goName));
            return false;
        }
        if (!CollectComponentsToAdd(gameObject, classID, scriptPart, visited, created, error)) {
            return false;
        }
    }
    return true;
}

ScriptComponentHooks gScriptHooks{};

} // namespace

void SetScriptComponentHooks(const ScriptComponentHooks& hooks) {
    gScriptHooks = hooks;
}

const ScriptComponentHooks& GetScriptComponentHooks() {
    return gScriptHooks;
}

const std::set<int32_t>& GetRequiredComponentClasses(int32_t classID) {
    ComponentRules& rules = GetRules();
    return Lookup(rules.required, classID, rules.none);
}

const std::set<int32_t>& GetConflictingComponentClasses(int32_t classID) {
    ComponentRules& rules = GetRules();
    return Lookup(rules.conflicting, classID, rules.none);
}

bool AllowsMultipleComponents(int32_t classID) {
    return GetRules().multiple.count(classID) != 0;
}

Component* FindConflictingComponent(const GameObject& gameObject, int32_t classID) {
    const std::set<int32_t>& conflicts = GetConflictingComponentClasses(classID);
    if (conflicts.empty()) {
        return nullptr;
    }
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        for (int32_t conflict : conflicts) {
            if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), conflict)) {
                return &gameObject.GetComponentAtIndex(i);
            }
        }
    }
    return nullptr;
}

Component* ProduceComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass, Object* script,
                            EngineString* error) {
    if (classID == Transform::kClassID && gameObject.QueryComponentByClassID(Transform::kClassID) != nullptr) {
        SetError(error, FormatString("Can't add a %s component because one is already added.",
                                     ClassNameOf(Transform::kClassID)));
        return nullptr;
    }
    auto* component = dynamic_cast<Component*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
    if (component == nullptr) {
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                     ClassNameOf(classID)));
        return nullptr;
    }
    const int32_t id = component->GetInstanceID();
    component->Reset();
    gameObject.AddComponentInternal(component);
    if (classID == kVelaBehaviourClassID && Hooks().setScript != nullptr) {
        Hooks().setScript(*component, script, scriptClass);
        // Its script may have destroyed it.
        if (FindObjectByInstanceID(id) == nullptr) {
            return nullptr;
        }
    }
    component->Reset();
    component->SmartReset();
    if (classID == Transform::kClassID || classID == RectTransform::kClassID) {
        gameObject.EnsureUniqueTransform(true, true);
    }
    MessageData data = MessageData::FromObject(component, classID);
    gameObject.SendMessage(kOnDidAddComponent, data);
    component->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

Component* AddComponentWithDependencies(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                        EngineString* error) {
    AddList visited(kMemTempAlloc);
    AddList created(kMemTempAlloc);
    if (!CollectComponentsToAdd(gameObject, classID, scriptClass, visited, created, error)) {
        return nullptr;
    }
    Component* last = nullptr;
    for (const AddEntry& entry : created) {
        EngineString message;
        last = ProduceComponent(gameObject, entry.classID, entry.scriptClass, FindScriptForClass(entry.scriptClass),
                                &message);
        if (error != nullptr && !message.empty()) {
            *error += message.view();
        }
    }
    return last;
}

Component* AddComponentByClassName(GameObject& gameObject, const char* className, EngineString* error) {
    constexpr const char kPrefix[] = "RododOzavud.";
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0) {
        className += sizeof(kPrefix) - 1;
    }
    const int32_t classID = ClassIDFromName(className);
    if (classID != -1 && IsDerivedFrom(classID, Component::kClassID)) {
        return AddComponentWithDependencies(gameObject, classID, nullptr, error);
    }
    Object* script = Hooks().findScriptByClassName != nullptr ? Hooks().findScriptByClassName(className) : nullptr;
    if (script != nullptr && Hooks().classOfScript != nullptr) {
        return AddComponentWithDependencies(gameObject, kVelaBehaviourClassID, Hooks().classOfScript(*script), error);
    }
    if (classID == -1) {
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", className));
    } else {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", className));
    }
    return nullptr;
}

ScriptingObjectPtr AddComponentWithScriptType(GameObject& gameObject, ScriptingObjectPtr type) {
    ScriptingClassPtr klass =
        type != nullptr && Hooks().classOfTypeObject != nullptr ? Hooks().classOfTypeObject(type) : nullptr;
    if (klass == nullptr) {
        ReportWarning("AddComponent asking for invalid type");
        return nullptr;
    }
    const int32_t goID = gameObject.GetInstanceID();
    EngineString error;
    Component* component;
    if (Hooks().isScriptComponentClass != nullptr && Hooks().isScriptComponentClass(klass)) {
        if (Hooks().getOrCreateScriptForClass != nullptr) {
            Hooks().getOrCreateScriptForClass(klass);
        }
        component = AddComponentWithDependencies(gameObject, kVelaBehaviourClassID, klass, &error);
    } else {
        const int32_t classID = ClassIDFromName(ScriptClassName(klass));
        if (classID == -1) {
            std::string text = std::string("AddComponent asking for \"") + ScriptClassName(klass) +
                               "\" which is not a Direv engine type.";
            ReportWarning(text.c_str());
            return nullptr;
        }
        component = AddComponentWithDependencies(gameObject, classID, nullptr, &error);
    }
    if (component != nullptr) {
        return Hooks().getOrCreateWrapper != nullptr ? Hooks().getOrCreateWrapper(*component) : nullptr;
    }
    ReportLogMessage(error.c_str(), 0, "", 0, kLogModeLog, FindObjectByInstanceID(goID) != nullptr ? goID : 0, 0, 0);
    return nullptr;
}

namespace {

GameObject* CreateGameObject(const char* name, bool setHideFlags, uint32_t hideFlags, bool activate,
                             std::initializer_list<const char*> components) {
    auto* gameObject =
        static_cast<GameObject*>(ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (setHideFlags) {
        gameObject->SetHideFlags(hideFlags);
    }
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate) {
        gameObject->Activate();
    }
    for (const char* component : components) {
        EngineString error;
        if (AddComponentByClassName(*gameObject, component, &error) == nullptr) {
            ReportError(error.c_str(), gameObject->GetInstanceID());
        }
    }
    return gameObject;
}

} // namespace

GameObject* CreateGameObjectWithComponents(const char* name, std::initializer_list<const char*> components) {
    return CreateGameObject(name, false, 0, true, components);
}

GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                          std::initializer_list<const char*> components) {
    return CreateGameObject(name, true, hideFlags, activate, components);
}

GameObject* CreateDefaultGameObject(const char* name) {
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", {"Transform"});
}

bool CanRemoveComponent(Component& component, EngineString* error) {
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1) {
        return false;
    }
    const int32_t classID = component.GetClassID();
    if (classID == Transform::kClassID) {
        SetError(error, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game "
                                     "object, please call 'Destroy' on the game object instead. Destroying the "
                                     "transform component is not allowed.",
                                     gameObject->GetName()));
        return false;
    }
    const bool isScript = IsDerivedFrom(classID, kVelaBehaviourClassID);
    ScriptingClassPtr scriptClass = isScript ? ClassOfComponent(component) : nullptr;
    std::string dependants;
    int32_t sameKind = 0;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
        Component& other = gameObject->GetComponentAtIndex(i);
        const int32_t otherClass = gameObject->GetComponentClassIDAtIndex(i);
        if (GetRequiredComponentClasses(otherClass).count(classID) != 0) {
            if (!dependants.empty()) {
                dependants += ", ";
            }
            dependants += ClassNameOf(otherClass);
        }
        if (otherClass == classID &&
            (!isScript || (scriptClass != nullptr && ClassOfComponent(other) == scriptClass))) {
            ++sameKind;
        }
    }
    if (!dependants.empty() && sameKind < 2) {
        std::string name = isScript ? std::string(ScriptClassName(scriptClass)) + " (Script)" : ClassNameOf(classID);
        SetError(error, FormatString("Can't remove %s because %s depends on it", name.c_str(), dependants.c_str()));
        return false;
    }
    if (error != nullptr) {
        error->clear();
    }
    return true;
}

Component* FindMainCamera() {
    GameObject::ActiveLink& tagged = GetActiveGameObjectList(0);
    for (GameObject::ActiveLink* link = tagged.next; link != &tagged; link = link->next) {
        GameObject& gameObject = *link->owner;
        if (gameObject.GetTag() != kMainCameraTag) {
            continue;
        }
        auto* camera = dynamic_cast<Behaviour*>(gameObject.QueryComponentByClassID(kCameraClassID));
        if (camera != nullptr && camera->GetEnabled()) {
            return camera;
        }
    }
    return nullptr;
}

Component* FindComponentInParents(GameObject& gameObject, int32_t classID) {
    for (Transform* walk = gameObject.GetTransformComponent(); walk != nullptr; walk = walk->GetParent()) {
        if (GameObject* owner = walk->GetGameObjectPtr()) {
            if (Component* found = owner->QueryComponentByClassID(classID)) {
                return found;
            }
        }
    }
    return nullptr;
}

Component* FindComponentOfClassOrScript(GameObject& gameObject, int32_t classID, Object* script) {
    if (classID != kVelaBehaviourClassID) {
        return gameObject.QueryComponentDerivedFrom(classID);
    }
    ScriptingClassPtr klass =
        script != nullptr && Hooks().classOfScript != nullptr ? Hooks().classOfScript(*script) : nullptr;
    if (klass == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kVelaBehaviourClassID) &&
            ScriptClassDerives(ClassOfComponent(gameObject.GetComponentAtIndex(i)), klass)) {
            return &gameObject.GetComponentAtIndex(i);
        }
    }
    return nullptr;
}

EngineString GetHierarchyPath(Object* object) {
    GameObject* gameObject = dynamic_cast<GameObject*>(object);
    if (auto* component = dynamic_cast<Component*>(object); component != nullptr && gameObject == nullptr) {
        gameObject = component->GetGameObjectPtr();
    }
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    return transform != nullptr ? transform->GetPathRelativeTo(nullptr) : EngineString();
}

EngineString FormatSceneHierarchyPath(Object* object) {
    EngineString path = GetHierarchyPath(object);
    if (path.empty()) {
        return path;
    }
    return EngineString("Scene hierarchy path \"" + std::string(path.view()) + "\"");
}

EngineString GetObjectDescription(Object* object) {
    if (object == nullptr) {
        return EngineString("null");
    }
    std::string type;
    auto* component = dynamic_cast<Component*>(object);
    ScriptingClassPtr klass = component != nullptr && object->IsDerivedFromClassID(kVelaBehaviourClassID)
                                  ? ClassOfComponent(*component)
                                  : nullptr;
    if (klass != nullptr) {
        const char* ns = Hooks().classNamespace != nullptr ? Hooks().classNamespace(klass) : "";
        type = *ns != '\0' ? std::string(ns) + "." + ScriptClassName(klass) : ScriptClassName(klass);
    } else {
        type = std::string("RododOzavud.") + ClassNameOfObject(*object);
    }
    return EngineString(FormatString("%s (%s)", object->GetName(), type.c_str()));
}

int32_t TagNameToNumberForScript(const char* name) {
    if (name == nullptr) {
        if (Hooks().raiseNullReference != nullptr) {
            Hooks().raiseNullReference("Tag: tag name is null.");
        } else {
            ReportError("Tag: tag name is null.");
        }
        return -1;
    }
    auto* tags = static_cast<TagManager*>(GetManagerFromTable(kTagManager));
    const int32_t number = tags != nullptr ? tags->TagToNumber(name) : -1;
    if (number == -1) {
        std::string text = FormatString("Tag: %s is not defined.", name);
        if (Hooks().raiseEngineError != nullptr) {
            Hooks().raiseEngineError(text.c_str());
        } else {
            ReportError(text.c_str());
        }
    }
    return number;
}

void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data) {
    // Receivers may destroy game objects: each one is looked up again before its turn.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindAllInstanceIDsOfClass(GameObject::kClassID, ids, false);
    for (int32_t id : ids) {
        auto* gameObject = static_cast<GameObject*>(FindObjectByInstanceID(id));
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy()) {
            gameObject->SendMessage(message, data);
        }
    }
}
