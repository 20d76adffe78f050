#include "Runtime/Vela/ScriptingObjectQueries.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptMember.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Vela/VelaScriptCache.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kLogFile = "Runtime/Vela/ScriptingObjectQueries";

void LogError(const char* message, int32_t instanceID = 0) {
    WriteScriptLogEntry({message, "", "", 0, kLogFile, 0, kLogModeScriptError | kLogModeError, instanceID, 0, false});
}

void LogWarning(const char* message, int32_t instanceID = 0) {
    WriteScriptLogEntry({message, "", "", 0, kLogFile, 0, kLogModeScriptWarning, instanceID, 0, false});
}

ScriptClass* ClassOfType(System::Type* type) {
    return type != nullptr ? ScriptClass::FromTypeObject(type) : nullptr;
}

// The engine class a script class mirrors through the manager's mappings; -1 for script classes and the
// special kinds of script values.
int32_t MappedEngineClassID(const ScriptClass* klass) {
    VelaManager* manager = GetVelaManagerPtr();
    const int32_t classID = manager != nullptr && klass != nullptr ? manager->GetClassIDForScriptClass(klass) : -1;
    return classID >= 0 && classID < kScriptKindInt32 ? classID : -1;
}

VelaBehaviour* NewScriptComponent() {
    return static_cast<VelaBehaviour*>(ProduceObject(VelaBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// ---- component search

struct Matcher {
    ComponentTypeKind kind;
    int32_t classID;
    ScriptClass* klass;

    bool Matches(Component& component) const {
        if (kind == kComponentTypeEngineClass) {
            return component.IsDerivedFromClassID(classID);
        }
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&component);
        ScriptClass* own = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        if (kind == kComponentTypeInterface && behaviour == nullptr) {
            VelaManager* manager = GetVelaManagerPtr();
            own = manager != nullptr ? manager->GetScriptClassForClassID(component.GetClassID()) : nullptr;
        }
        return own != nullptr && own->IsSubclassOf(klass);
    }
};

class ComponentSearch {
public:
    ComponentSearch(const ComponentQuery& query, const Matcher& matcher) : m_Query(query), m_Matcher(matcher) {
        m_Found.reserve(10);
    }

    // True once a single search has its match.
    bool Visit(GameObject& gameObject) {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
            Component& component = gameObject.GetComponentAtIndex(i);
            if (m_Matcher.Matches(component)) {
                m_Found.push_back(&component);
                if (m_Query.single) {
                    return true;
                }
            }
        }
        return false;
    }

    bool VisitChildren(GameObject& gameObject) {
        Transform* transform = gameObject.GetTransformComponent();
        for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i) {
            GameObject& child = transform->GetChild(i).GetGameObject();
            if ((child.IsSelfActive() || m_Query.includeInactive) && (Visit(child) || VisitChildren(child))) {
                return true;
            }
        }
        return false;
    }

    void VisitParents(GameObject& gameObject) {
        Transform* transform = gameObject.GetTransformComponent();
        for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
             parent = parent->GetParent()) {
            GameObject& ancestor = parent->GetGameObject();
            if ((m_Query.includeInactive || ancestor.IsActiveInHierarchy()) && Visit(ancestor)) {
                return;
            }
        }
    }

    void Run() {
        GameObject& root = *m_Query.gameObject;
        if (Visit(root) || !m_Query.recursive) {
            return;
        }
        if (m_Query.searchParents) {
            VisitParents(root);
        } else {
            VisitChildren(root);
        }
    }

    dynamic_array<Component*>& Found() { return m_Found; }

private:
    const ComponentQuery& m_Query;
    const Matcher& m_Matcher;
    dynamic_array<Component*> m_Found;
};

int32_t& IntField(System::Object* object, const ScriptField* field) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(object) + field->GetOffset());
}

// The list keeps a long enough item array; elements past the matches are cleared.
void FillResultList(System::Object* list, dynamic_array<Component*>& found, ScriptClass* fallbackElement) {
    ScriptClass* listClass = list->GetClass();
    ScriptField* itemsField = GetGenericListItemsField(listClass);
    ScriptField* sizeField = listClass->GetFieldByName("_size");
    ScriptField* versionField = listClass->GetFieldByName("_version");
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr) {
        return;
    }
    auto*& items = *reinterpret_cast<System::Array**>(reinterpret_cast<char*>(list) + itemsField->GetOffset());
    const size_t count = found.size();
    if (items == nullptr || ScriptingArrayLength(items) < count) {
        items = System::Array::New(items != nullptr ? items->GetElementClass() : fallbackElement,
                                   static_cast<int64_t>(count));
    }
    for (size_t i = 0; i < ScriptingArrayLength(items); ++i) {
        ScriptingArraySetElement(items, i, i < count ? GetOrCreateManagedWrapper(found[i]) : nullptr);
    }
    IntField(list, sizeField) = static_cast<int32_t>(count);
    ++IntField(list, versionField);
}

void DestroyCallback(Object* object, void*) {
    DestroyObjectChecked(object);
}

void DisableBehavioursOf(GameObject& gameObject) {
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(&gameObject.GetComponentAtIndex(i))) {
            behaviour->SetEnabled(false);
        }
    }
}

bool IsScriptAssetInstance(Object& object, bool kindTwoToo) {
    auto* behaviour = dynamic_cast<VelaBehaviour*>(&object);
    VelaScriptCache* cache = behaviour != nullptr ? behaviour->GetScriptCache() : nullptr;
    return cache != nullptr && (cache->scriptKind == kScriptKindScriptableObject ||
                                (kindTwoToo && cache->scriptKind == kScriptKindOtherValid));
}

} // namespace

// ---- script asset instances

System::Object* CreateScriptableObjectFromType(System::Type* type, bool awake) {
    ScriptClass* klass = ClassOfType(type);
    if (klass == nullptr) {
        return nullptr;
    }
    VelaBehaviour* behaviour = NewScriptComponent();
    behaviour->SetScriptClass(klass);
    if (awake) {
        FinishScriptObjectCreation(*behaviour, true);
    }
    return behaviour->GetInstance();
}

System::Object* CreateScriptableObjectByName(const char* className) {
    char message[512];
    VelaScript* script = FindScriptByClassName(className);
    if (script == nullptr) {
        std::snprintf(message, sizeof(message),
                      "Instance of %s couldn't be created because there is no script with that name.", className);
        LogError(message);
        return nullptr;
    }
    if (GetScriptKindOfScript(script) != kScriptKindScriptableObject) {
        std::snprintf(message, sizeof(message),
                      "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                      className);
        LogError(message);
        return nullptr;
    }
    if (GetScriptClassOfScript(script) == nullptr) {
        std::snprintf(message, sizeof(message),
                      "Instance of %s couldn't be created. All script needs to successfully compile first!", className);
        LogError(message);
        return nullptr;
    }
    VelaBehaviour* behaviour = NewScriptComponent();
    behaviour->SetScript(PPtr<VelaScript>(script));
    FinishScriptObjectCreation(*behaviour, true);
    return behaviour->GetInstance();
}

void OnScriptableObjectConstructed(System::Object* instance) {
    if (instance == nullptr || ScriptingObjectGetInstanceID(instance) != 0) {
        return;
    }
    ScriptClass* klass = instance->GetClass();
    const std::string& space = klass->GetNamespace();
    char message[1024];
    std::snprintf(message, sizeof(message),
                  "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                  space.c_str(), space.empty() ? "" : ".", klass->GetName().c_str(), klass->GetName().c_str());
    LogWarning(message);
    VelaBehaviour* behaviour = NewScriptComponent();
    behaviour->SetScriptClass(klass, instance);
    FinishScriptObjectCreation(*behaviour, true);
}

// ---- queries

ComponentTypeKind ClassifyComponentType(System::Type* type, int32_t& classID) {
    ScriptClass* klass = ClassOfType(type);
    classID = -1;
    if (klass != nullptr && klass->IsInterfaceOrGenericParameter()) {
        return kComponentTypeInterface;
    }
    classID = MappedEngineClassID(klass);
    return classID >= 0 ? kComponentTypeEngineClass : kComponentTypeScriptClass;
}

System::Object* QueryComponents(const ComponentQuery& query) {
    if (query.requestedType == nullptr) {
        RaiseArgumentException("Type cannot be null.");
    }
    int32_t classID = -1;
    const ComponentTypeKind kind = ClassifyComponentType(query.requestedType, classID);
    ScriptClass* klass = ClassOfType(query.requestedType);
    const Matcher matcher{kind, classID, klass};
    ComponentSearch search(query, matcher);
    if (query.gameObject != nullptr) {
        search.Run();
    }
    dynamic_array<Component*>& found = search.Found();
    if (query.single) {
        return found.empty() ? nullptr : GetOrCreateManagedWrapper(found[0]);
    }
    ScriptClass* element = query.typedArray ? klass : GetCommonScriptingClasses().Class(kCommonComponent);
    if (query.resultList != nullptr) {
        FillResultList(query.resultList, found, element);
        return nullptr;
    }
    System::Array* array = System::Array::New(element, static_cast<int64_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        ScriptingArraySetElement(array, i, GetOrCreateManagedWrapper(found[i]));
    }
    return array;
}

System::Object* GetComponentFastPath(GameObject& gameObject, System::Type* type) {
    const int32_t classID = MappedEngineClassID(ClassOfType(type));
    if (classID < 0) {
        ComponentQuery query{&gameObject, type, nullptr, false, true, false, false, true};
        return QueryComponents(query);
    }
    return GetOrCreateManagedWrapper(gameObject.QueryComponentDerivedFrom(classID));
}

System::Object* GetComponentByTypeName(GameObject& gameObject, const char* name) {
    const int32_t classID = name != nullptr ? ClassIDFromName(name) : -1;
    if (classID >= 0 && IsDerivedFrom(classID, kComponentClassID)) {
        return GetOrCreateManagedWrapper(gameObject.QueryComponentDerivedFrom(classID));
    }
    VelaScript* script = name != nullptr ? FindScriptByClassName(name) : nullptr;
    ScriptClass* klass = GetScriptClassOfScript(script);
    if (klass == nullptr && name != nullptr && name[0] != '\0') {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
            auto* behaviour = dynamic_cast<VelaBehaviour*>(&gameObject.GetComponentAtIndex(i));
            ScriptClass* own = behaviour != nullptr ? behaviour->GetClass() : nullptr;
            if (own != nullptr && own->GetNamespace() + "." + own->GetName() == name) {
                klass = own;
            }
        }
    }
    if (klass == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&gameObject.GetComponentAtIndex(i));
        System::Object* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance != nullptr && instance->GetClass()->IsSubclassOf(klass)) {
            return instance;
        }
    }
    return nullptr;
}

System::Array* FindAllObjectsOfType(System::Type* type, int32_t mode) {
    ScriptClass* klass = ClassOfType(type);
    if (klass == nullptr) {
        LogError("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int32_t classID = FindEngineClassIDForScriptClass(klass);
    if (classID < 0) {
        std::string message = "FindAllObjectsOfType: The type has to be derived from RododOzavud.Object. Type is " +
                              klass->GetName() + ".";
        LogError(message.c_str());
        return nullptr;
    }
    dynamic_array<Object*> objects;
    {
        // The loading thread may register objects meanwhile.
        Mutex::AutoLock lock(GetObjectRegistryLock());
        FindAllObjectsOfClass(classID, objects, true);
    }
    dynamic_array<Object*> kept;
    for (Object* object : objects) {
        if (mode != 2 && (object->GetHideFlags() & 4u) != 0) {
            continue;
        }
        if (mode == 1) {
            if (object->IsPersistent()) {
                continue;
            }
            if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
                if (!gameObject->IsActiveInHierarchy()) {
                    continue;
                }
            } else if (auto* component = dynamic_cast<Component*>(object);
                       component != nullptr && !IsScriptAssetInstance(*component, false)) {
                GameObject* owner = component->GetGameObjectPtr();
                if (owner == nullptr || !owner->IsActiveInHierarchy()) {
                    continue;
                }
            }
        }
        System::Object* wrapper = GetOrCreateManagedWrapper(*object);
        if (wrapper != nullptr && wrapper->GetClass()->IsSubclassOf(klass)) {
            kept.push_back(object);
        }
    }
    return MakeScriptObjectArray(kept.data(), static_cast<int32_t>(kept.size()), klass);
}

// ---- destruction

void DestroyObjectDelayed(int32_t instanceID, float delay) {
    if (!IsPlayModeActive()) {
        LogError("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                 "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = PPtr<Object>(instanceID).Dereference();
    if (object == nullptr) {
        return;
    }
    if (delay <= 0.0f) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(object)) {
            behaviour->SetEnabled(false);
        } else if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
            DisableBehavioursOf(*gameObject);
            Transform* transform = gameObject->GetTransformComponent();
            for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i) {
                DisableBehavioursOf(transform->GetChild(i).GetGameObject());
            }
        }
    }
    GetDelayedCallManager().CallDelayed(&DestroyCallback, instanceID, nullptr, nullptr,
                                        DelayedCallManager::kRunFixedStep | DelayedCallManager::kRunUpdatePass |
                                            DelayedCallManager::kRunOnClear,
                                        delay, 0.0f);
}

void DestroyObjectImmediate(Object* object) {
    DestroyObjectChecked(object, false);
}

void UnloadAssetObject(Object* object) {
    if (object == nullptr) {
        return;
    }
    if (!object->IsPersistent()) {
        LogError("UnloadAsset can only be used on assets;", object->GetInstanceID());
        return;
    }
    const bool container =
        object->IsDerivedFromClassID(kGameObjectClassID) || object->IsDerivedFromClassID(kAssetBundleClassID);
    if (!container && (IsScriptAssetInstance(*object, true) || !object->IsDerivedFromClassID(kComponentClassID))) {
        UnloadObjectByInstanceID(object->GetInstanceID());
        return;
    }
    LogError("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components or "
             "AssetBundles",
             object->GetInstanceID());
}
