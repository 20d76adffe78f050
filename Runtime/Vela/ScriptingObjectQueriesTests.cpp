#include "Runtime/Vela/ScriptingObjectQueries.h"

#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/IDisposable.h"
#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Runtime/Vela/VelaScript.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VelaTest;

namespace {

std::vector<std::string> gCalls;

class QueryScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(QueryScript, VelaBehaviourScript)
};
class DerivedScript : public QueryScript {
    SCRIPT_OBJECT(DerivedScript, QueryScript)
};
class AssetScript : public ScriptableObjectScript {
    SCRIPT_OBJECT(AssetScript, ScriptableObjectScript)

public:
    void Awake() { gCalls.push_back("Awake"); }
    void OnEnable() { gCalls.push_back("OnEnable"); }
};

void RegisterScripts() {
    static bool done = [] {
        ScriptImage* game = ScriptImage::Load("VelaTestEngine");
        ScriptClassBuilder<QueryScript>(game, "Game", "QueryScript").Implements(System::IDisposable::StaticClass());
        ScriptClassBuilder<DerivedScript>(game, "Game", "DerivedScript");
        ScriptClassBuilder<AssetScript>(game, "Game", "AssetScript")
            .Method<&AssetScript::Awake>("Awake")
            .Method<&AssetScript::OnEnable>("OnEnable");
        return true;
    }();
    (void)done;
}

System::Type* TypeOf(ScriptClass* klass) {
    return klass->GetTypeObject();
}

// The name of the game object of a component wrapper.
std::string OwnerName(System::Object* wrapper) {
    auto* component = dynamic_cast<Component*>(ScriptingObjectGetCachedPtr(wrapper));
    return component != nullptr ? component->GetGameObject().GetName() : "?";
}

std::vector<std::string> OwnerNames(System::Object* result) {
    std::vector<std::string> names;
    auto* array = static_cast<System::Array*>(result);
    for (size_t i = 0; i < ScriptingArrayLength(array); ++i) {
        names.push_back(OwnerName(ScriptingArrayGetElement(array, i)));
    }
    return names;
}

class QueryTest : public VelaFixture {
protected:
    void SetUp() override {
        VelaFixture::SetUp();
        RegisterScripts();
        gCalls.clear();
        m_Time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        m_Delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
        m_Root = &TestSupport::MakeGameObject("R");
    }
    void TearDown() override {
        if (m_Root != nullptr) {
            TestSupport::DestroyGameObjectTree(*m_Root);
        }
        for (int32_t id : m_Loose) {
            if (Object* object = FindObjectByInstanceID(id)) {
                DestroySingleObject(object);
            }
        }
        m_Delayed.reset();
        m_Time.reset();
        VelaFixture::TearDown();
    }

    VelaBehaviour& Add(Transform& on, ScriptClass* klass) { return AddScriptComponent(on, klass); }
    Transform& Child(const char* name, Transform& parent, bool active = true) {
        Transform& child = TestSupport::MakeGameObject(name, &parent);
        child.GetGameObject().SetActive(active);
        return child;
    }
    // Objects without game object, destroyed at tear-down when still there.
    void Keep(Object* object) { m_Loose.push_back(object->GetInstanceID()); }
    ComponentQuery Query(Transform& on, ScriptClass* klass) {
        return {&on.GetGameObject(), TypeOf(klass), nullptr, false, false, false, false, false};
    }

    TestSupport::ObjectHandle<TimeManager> m_Time;
    TestSupport::ObjectHandle<DelayedCallManager> m_Delayed;
    Transform* m_Root = nullptr;
    std::vector<int32_t> m_Loose;
};

using Names = std::vector<std::string>;

TEST_F(QueryTest, RequestedTypesAreClassifiedAndANullTypeRaises) {
    struct Case {
        ScriptClass* klass;
        ComponentTypeKind kind;
        int32_t classID;
    } cases[] = {
        {ComponentScript::StaticClass(), kComponentTypeEngineClass, kComponentClassID},
        {VelaBehaviourScript::StaticClass(), kComponentTypeEngineClass, kVelaBehaviourClassID},
        {QueryScript::StaticClass(), kComponentTypeScriptClass, -1},
        {System::IDisposable::StaticClass(), kComponentTypeInterface, -1},
    };
    for (const Case& c : cases) {
        int32_t classID = 0;
        EXPECT_EQ(ClassifyComponentType(TypeOf(c.klass), classID), c.kind) << c.klass->GetName();
        EXPECT_EQ(classID, c.kind == kComponentTypeEngineClass ? c.classID : -1) << c.klass->GetName();
    }

    ComponentQuery query = Query(*m_Root, QueryScript::StaticClass());
    query.requestedType = nullptr;
    std::string raised;
    try {
        QueryComponents(query);
    } catch (const ScriptException& error) {
        raised = error.GetException()->GetClass()->GetFullName() + ": " +
                 System::String::ToUtf8(error.GetException()->get_Message());
    }
    EXPECT_EQ(raised, "System.ArgumentException: Type cannot be null.");
}

TEST_F(QueryTest, ChildSearchesKeepTheRootAndDescendOnlyIntoActiveChildren) {
    Transform& active = Child("A", *m_Root);
    Transform& inactive = Child("B", *m_Root, false);
    Transform& below = Child("C", inactive);
    for (Transform* on : {m_Root, &active, &inactive, &below}) {
        Add(*on, DerivedScript::StaticClass());
    }
    m_Root->GetGameObject().SetActive(false);
    struct Case {
        ScriptClass* klass;
        bool includeInactive;
        Names expected;
    } cases[] = {
        {QueryScript::StaticClass(), false, {"R", "A"}},
        {QueryScript::StaticClass(), true, {"R", "A", "B", "C"}},
        {System::IDisposable::StaticClass(), false, {"R", "A"}},
        {VelaBehaviourScript::StaticClass(), true, {"R", "A", "B", "C"}},
    };
    for (const Case& c : cases) {
        ComponentQuery query = Query(*m_Root, c.klass);
        query.recursive = true;
        query.includeInactive = c.includeInactive;
        EXPECT_EQ(OwnerNames(QueryComponents(query)), c.expected) << c.klass->GetName() << c.includeInactive;
    }
    ComponentQuery single = Query(*m_Root, QueryScript::StaticClass());
    single.single = true;
    EXPECT_EQ(OwnerName(QueryComponents(single)), "R");
    single.requestedType = TypeOf(AssetScript::StaticClass());
    EXPECT_EQ(QueryComponents(single), nullptr);
}

TEST_F(QueryTest, ParentSearchSkipsInactiveAncestorsAndGoesOnAboveThem) {
    Transform& middle = Child("M", *m_Root, false);
    Transform& leaf = Child("L", middle);
    Add(*m_Root, QueryScript::StaticClass());
    Add(middle, QueryScript::StaticClass());
    ComponentQuery query = Query(leaf, QueryScript::StaticClass());
    query.recursive = query.searchParents = query.single = true;
    EXPECT_EQ(OwnerName(QueryComponents(query)), "R");
    query.includeInactive = true;
    EXPECT_EQ(OwnerName(QueryComponents(query)), "M");
}

TEST_F(QueryTest, ResultArraysHoldTheWrappersInSearchOrder) {
    System::Object* first = Add(*m_Root, QueryScript::StaticClass()).GetInstance();
    System::Object* second = Add(*m_Root, DerivedScript::StaticClass()).GetInstance();
    ComponentQuery query = Query(*m_Root, QueryScript::StaticClass());
    auto* untyped = static_cast<System::Array*>(QueryComponents(query));
    EXPECT_EQ(untyped->GetElementClass(), ComponentScript::StaticClass());
    query.typedArray = true;
    auto* typed = static_cast<System::Array*>(QueryComponents(query));
    EXPECT_EQ(typed->GetElementClass(), QueryScript::StaticClass());
    ASSERT_EQ(ScriptingArrayLength(typed), 2u);
    EXPECT_EQ(ScriptingArrayGetElement(typed, 0), first);
    EXPECT_EQ(ScriptingArrayGetElement(typed, 1), second);
}

TEST_F(QueryTest, AResultListKeepsALongerItemArrayAndIsCountedAsChanged) {
    System::Object* first = Add(*m_Root, QueryScript::StaticClass()).GetInstance();
    System::Object* second = Add(*m_Root, DerivedScript::StaticClass()).GetInstance();
    ComponentQuery query = Query(*m_Root, QueryScript::StaticClass());
    // A longer item array is kept; what lies past the matches is cleared.
    using List = System::Collections::Generic::List<System::Object*>;
    auto* list = new List(5);
    for (int i = 0; i < 4; ++i) {
        list->Add(EngineObject::StaticClass()->NewObject());
    }
    System::Array* items = reinterpret_cast<System::Array*>(list->m_Items);
    const int32_t version = list->m_Version;
    query.resultList = list;
    EXPECT_EQ(QueryComponents(query), nullptr);
    EXPECT_EQ(reinterpret_cast<System::Array*>(list->m_Items), items);
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->m_Version, version + 1);
    EXPECT_EQ((*list)[0], first);
    EXPECT_EQ((*list)[1], second);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(ScriptingArrayGetElement(items, i), nullptr);
    }
    // A shorter one is replaced by one of the match count.
    auto* small = new List();
    query.resultList = small;
    QueryComponents(query);
    EXPECT_EQ(small->get_Capacity(), 2);
    EXPECT_EQ((*small)[1], second);
}

TEST_F(QueryTest, SingleComponentLookupsByTypeAndByName) {
    Transform& other = Child("O", *m_Root);
    Add(other, QueryScript::StaticClass());
    System::Object* derived = Add(other, DerivedScript::StaticClass()).GetInstance();
    GameObject& gameObject = other.GetGameObject();
    EXPECT_EQ(ScriptingObjectGetCachedPtr(GetComponentFastPath(gameObject, TypeOf(ComponentScript::StaticClass()))),
              &other);
    EXPECT_EQ(GetComponentFastPath(gameObject, TypeOf(DerivedScript::StaticClass())), derived);

    VelaScript* script = CreateVelaScriptForClass(DerivedScript::StaticClass());
    struct Case {
        const char* name;
        System::Object* expected;
    } cases[] = {
        {"Transform", GetOrCreateManagedWrapper(other)},
        {"DerivedScript", derived},
        {"Game.QueryScript", Add(other, QueryScript::StaticClass()).GetInstance()},
        {"", nullptr},
        {"Nothing", nullptr},
    };
    // By full name the last matching component names the class; the first of that class is answered.
    cases[2].expected = static_cast<VelaBehaviour&>(gameObject.GetComponentAtIndex(1)).GetInstance();
    for (const Case& c : cases) {
        EXPECT_EQ(GetComponentByTypeName(gameObject, c.name), c.expected) << c.name;
    }
    DestroySingleObject(script);
}

TEST_F(QueryTest, FindAllObjectsOfTypeFiltersByMode) {
    System::Object* active = Add(*m_Root, QueryScript::StaticClass()).GetInstance();
    Transform& off = Child("Off", *m_Root, false);
    System::Object* inactive = Add(off, QueryScript::StaticClass()).GetInstance();
    System::Object* instance = CreateScriptableObjectFromType(TypeOf(AssetScript::StaticClass()), true);
    System::Object* asset = CreateScriptableObjectFromType(TypeOf(AssetScript::StaticClass()), true);
    System::Object* hidden = CreateScriptableObjectFromType(TypeOf(AssetScript::StaticClass()), true);
    for (System::Object* loose : {instance, asset, hidden}) {
        Keep(ScriptingObjectGetCachedPtr(loose));
    }
    ScriptingObjectGetCachedPtr(asset)->SetPersistent(true);
    ScriptingObjectGetCachedPtr(hidden)->SetHideFlags(4);

    auto has = [](System::Array* array, System::Object* wanted) {
        for (size_t i = 0; array != nullptr && i < ScriptingArrayLength(array); ++i) {
            if (ScriptingArrayGetElement(array, i) == wanted) {
                return true;
            }
        }
        return false;
    };
    struct Case {
        int32_t mode;
        bool active, inactive, instance, asset, hidden;
    } cases[] = {
        {0, true, true, true, true, false},
        {1, true, false, true, false, false},
        {2, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        System::Array* all = FindAllObjectsOfType(TypeOf(EngineObject::StaticClass()), c.mode);
        EXPECT_EQ(has(all, active), c.active) << c.mode;
        EXPECT_EQ(has(all, inactive), c.inactive) << c.mode;
        EXPECT_EQ(has(all, instance), c.instance) << c.mode;
        EXPECT_EQ(has(all, asset), c.asset) << c.mode;
        EXPECT_EQ(has(all, hidden), c.hidden) << c.mode;
    }
    System::Array* scripts = FindAllObjectsOfType(TypeOf(QueryScript::StaticClass()), 0);
    EXPECT_EQ(ScriptingArrayLength(scripts), 2u);
    EXPECT_EQ(scripts->GetElementClass(), QueryScript::StaticClass());

    EXPECT_EQ(FindAllObjectsOfType(nullptr, 1), nullptr);
    EXPECT_EQ(RecordedEntries().back().message, "FindAllObjectsOfType: Invalid Type");
    EXPECT_EQ(FindAllObjectsOfType(TypeOf(System::String::StaticClass()), 1), nullptr);
    EXPECT_EQ(RecordedEntries().back().message,
              "FindAllObjectsOfType: The type has to be derived from RododOzavud.Object. Type is String.");
}

TEST_F(QueryTest, DestroyWithoutDelayDisablesTheBehavioursAtOnceAndDestroysAtTheQueuedCall) {
    Transform& target = Child("T", *m_Root);
    Transform& child = Child("C", target);
    Transform& grandchild = Child("G", child);
    VelaBehaviour& own = Add(target, QueryScript::StaticClass());
    VelaBehaviour& childs = Add(child, QueryScript::StaticClass());
    VelaBehaviour& below = Add(grandchild, QueryScript::StaticClass());
    VelaBehaviour& later = Add(*m_Root, QueryScript::StaticClass());
    const int32_t targetID = target.GetGameObject().GetInstanceID();

    DestroyObjectDelayed(targetID, 0.0f);
    DestroyObjectDelayed(later.GetInstanceID(), 5.0f);
    EXPECT_FALSE(own.GetEnabled());
    EXPECT_FALSE(childs.GetEnabled());
    EXPECT_TRUE(below.GetEnabled()) << "only the direct children";
    EXPECT_TRUE(later.GetEnabled());
    ASSERT_NE(FindObjectByInstanceID(targetID), nullptr);
    m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
    EXPECT_EQ(FindObjectByInstanceID(targetID), nullptr);
    EXPECT_NE(FindObjectByInstanceID(later.GetInstanceID()), nullptr);

    DestroyObjectImmediate(&later);
    EXPECT_EQ(m_Root->GetGameObject().GetComponentCount(), 1u);
}

TEST_F(QueryTest, ScriptAssetInstancesAreMadeByTypeByNameAndFromNew) {
    System::Object* made = CreateScriptableObjectFromType(TypeOf(AssetScript::StaticClass()), true);
    ASSERT_NE(made, nullptr);
    auto* native = dynamic_cast<VelaBehaviour*>(ScriptingObjectGetCachedPtr(made));
    ASSERT_NE(native, nullptr);
    Keep(native);
    EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Awake", "OnEnable"}));
    EXPECT_EQ(CreateScriptableObjectFromType(nullptr, true), nullptr);

    EXPECT_EQ(CreateScriptableObjectByName("Nothing"), nullptr);
    EXPECT_EQ(RecordedEntries().back().message,
              "Instance of Nothing couldn't be created because there is no script with that name.");
    VelaScript* component = CreateVelaScriptForClass(QueryScript::StaticClass());
    EXPECT_EQ(CreateScriptableObjectByName("QueryScript"), nullptr);
    EXPECT_EQ(
        RecordedEntries().back().message,
        "Instance of QueryScript couldn't be created. The the script class needs to derive from ScriptableObject.");
    VelaScript* asset = CreateVelaScriptForClass(AssetScript::StaticClass());
    System::Object* byName = CreateScriptableObjectByName("AssetScript");
    ASSERT_NE(byName, nullptr);
    Keep(ScriptingObjectGetCachedPtr(byName));
    EXPECT_EQ(byName->GetClass(), AssetScript::StaticClass());

    // `new` in script code: warned about once, and the instance still gets its native object.
    System::Object* fresh = AssetScript::StaticClass()->NewObject();
    RecordedEntries().clear();
    OnScriptableObjectConstructed(fresh);
    OnScriptableObjectConstructed(fresh);
    ASSERT_EQ(RecordedEntries().size(), 1u);
    EXPECT_EQ(RecordedEntries()[0].message, "Game.AssetScript must be instantiated using the "
                                            "ScriptableObject.CreateInstance method instead of new AssetScript.");
    auto* bound = dynamic_cast<VelaBehaviour*>(ScriptingObjectGetCachedPtr(fresh));
    ASSERT_NE(bound, nullptr);
    Keep(bound);
    EXPECT_EQ(bound->GetInstance(), fresh);
    DestroySingleObject(component);
    DestroySingleObject(asset);
}

TEST_F(QueryTest, UnloadAssetTakesOnlyIndividualAssets) {
    auto* loose = dynamic_cast<VelaBehaviour*>(
        ScriptingObjectGetCachedPtr(CreateScriptableObjectFromType(TypeOf(AssetScript::StaticClass()), true)));
    Keep(loose);
    UnloadAssetObject(loose);
    EXPECT_EQ(RecordedEntries().back().message, "UnloadAsset can only be used on assets;");
    EXPECT_EQ(RecordedEntries().back().instanceID, loose->GetInstanceID());

    Transform& held = Child("H", *m_Root);
    held.GetGameObject().SetPersistent(true);
    UnloadAssetObject(&held.GetGameObject());
    EXPECT_EQ(RecordedEntries().back().message, "UnloadAsset may only be used on individual assets and can not be "
                                                "used on GameObject's / Components or AssetBundles");
    held.GetGameObject().SetPersistent(false);

    const int32_t id = loose->GetInstanceID();
    loose->SetPersistent(true);
    UnloadAssetObject(loose);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    UnloadAssetObject(nullptr);
}

} // namespace
