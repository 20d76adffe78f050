#include "Runtime/GameObjects/GameObjectUtility.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stand-ins for classes whose subsystems are not built yet: right identifier, nothing else.
template <int32_t kID, typename Base = Component>
class Fake : public Base {
public:
    using Base::Base;
    int32_t GetClassID() const override { return kID; }
};
template <int32_t kID>
class FakeBehaviour : public Fake<kID, Behaviour> {
public:
    using Fake<kID, Behaviour>::Fake;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The stand-ins' factories, taken back when the test ends: later tests see those classes unbuilt.
struct Fakes {
    Fakes() {
        scope.Add(23, &ProduceObjectOfClass<Fake<23>>);            // MeshRenderer
        scope.Add(33, &ProduceObjectOfClass<Fake<33>>);            // MeshFilter
        scope.Add(102, &ProduceObjectOfClass<Fake<102>>);          // TextMesh
        scope.Add(212, &ProduceObjectOfClass<Fake<212>>);          // SpriteRenderer
        scope.Add(65, &ProduceObjectOfClass<Fake<65>>);            // BoxCollider
        scope.Add(20, &ProduceObjectOfClass<FakeBehaviour<20>>);   // Camera
        scope.Add(223, &ProduceObjectOfClass<FakeBehaviour<223>>); // Canvas
    }
    TestSupport::ClassFactoryScope scope;
};

std::vector<int32_t> ClassesOf(const GameObject& gameObject) {
    std::vector<int32_t> classes;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
    }
    return classes;
}

class GameObjectUtilityTest : public ::testing::Test {
protected:
    void SetUp() override { gameObject = CreateGameObjectWithComponents("Thing", {}); }
    void TearDown() override {
        if (FindObjectByInstanceID(id) != nullptr) {
            DestroyObjectChecked(gameObject);
        }
    }
    Fakes fakes;
    GameObject* gameObject = nullptr;
    int32_t id = 0;
    void Remember() { id = gameObject->GetInstanceID(); }
};

} // namespace

TEST_F(GameObjectUtilityTest, AddingATextMeshBringsItsRequirementsFirst) {
    Remember();
    Component* text = AddComponentByClassName(*gameObject, "TextMesh");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetClassID(), 102);
    EXPECT_EQ(ClassesOf(*gameObject), (std::vector<int32_t>{4, 23, 102}));

    EngineString error;
    EXPECT_EQ(AddComponentByClassName(*gameObject, "RododOzavud.MeshRenderer", &error), nullptr);
    EXPECT_EQ(error, std::string_view("Can't add component 'MeshRenderer' to Thing because such a component is already "
                                      "added to the game object!"));
    EXPECT_EQ(ClassesOf(*gameObject), (std::vector<int32_t>{4, 23, 102}));

    EXPECT_FALSE(CanRemoveComponent(gameObject->GetComponentAtIndex(1), &error));
    EXPECT_EQ(error, std::string_view("Can't remove MeshRenderer because TextMesh depends on it"));
    EXPECT_FALSE(CanRemoveComponent(gameObject->GetComponentAtIndex(0), &error));
}

TEST_F(GameObjectUtilityTest, RefusalsCarryTheirMessages) {
    Remember();
    struct Case {
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {nullptr, "Renderer",
         "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from "
         "'Renderer' instead."},
        {"SpriteRenderer", "MeshFilter",
         "Can't add component 'MeshFilter' to Thing because it conflicts with the existing 'SpriteRenderer' derived "
         "component!"},
        {nullptr, "Material", "Can't add component because 'Material' is not derived from Component."},
        {nullptr, "NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
    };
    for (const Case& c : cases) {
        if (c.first != nullptr) {
            ASSERT_NE(AddComponentByClassName(*gameObject, c.first), nullptr);
        }
        EngineString error;
        EXPECT_EQ(AddComponentByClassName(*gameObject, c.second, &error), nullptr);
        EXPECT_EQ(error, std::string_view(c.message));
    }
    // Several box colliders are allowed.
    EXPECT_NE(AddComponentByClassName(*gameObject, "BoxCollider"), nullptr);
    EXPECT_NE(AddComponentByClassName(*gameObject, "BoxCollider"), nullptr);
}

TEST_F(GameObjectUtilityTest, ConflictsWithinOneRequestAndAbstractRequirements) {
    Remember();
    EngineString error;
    // A Canvas needs a RectTransform, which replaces the plain Transform.
    ASSERT_NE(AddComponentByClassName(*gameObject, "Transform"), nullptr);
    Component* canvas = AddComponentByClassName(*gameObject, "Canvas", &error);
    ASSERT_NE(canvas, nullptr) << error.c_str();
    EXPECT_EQ(ClassesOf(*gameObject), (std::vector<int32_t>{224, 223}));
    EXPECT_EQ(AddComponentByClassName(*gameObject, "Transform", &error), nullptr);
}

TEST_F(GameObjectUtilityTest, DestroyingAComponentChecksDependantsAndTransforms) {
    Remember();
    AddComponentByClassName(*gameObject, "TextMesh");
    TestSupport::LogCapture log;
    Component& renderer = gameObject->GetComponentAtIndex(1);
    DestroyObjectChecked(&renderer);
    EXPECT_TRUE(log.Has("Can't remove MeshRenderer because TextMesh depends on it"));
    DestroyObjectChecked(&gameObject->GetComponentAtIndex(0));
    EXPECT_TRUE(log.Has("Can't destroy Transform component of 'Thing'."));
    EXPECT_EQ(gameObject->GetComponentCount(), 3u);
    DestroyObjectChecked(&gameObject->GetComponentAtIndex(2));
    EXPECT_EQ(ClassesOf(*gameObject), (std::vector<int32_t>{4, 23}));
    // Without the dependency check the transform goes too.
    DestroyObjectChecked(&gameObject->GetComponentAtIndex(0), true);
    EXPECT_EQ(ClassesOf(*gameObject), (std::vector<int32_t>{23}));
}

namespace {
std::vector<std::pair<int32_t, int32_t>> gBatches;
void RecordBatch(int32_t capacity, int32_t used) {
    gBatches.emplace_back(capacity, used);
}
} // namespace

TEST(GameObjectDestroy, AHierarchyOf300ObjectsGoesInBatchesOf256And44) {
    Fakes fakes;
    for (bool threaded : {false, true}) {
        if (threaded) {
            StartBatchDeleteThread();
        }
        // 100 game objects with a transform and a mesh renderer each.
        GameObject* root = CreateGameObjectWithComponents("Root", {"Transform", "MeshRenderer"});
        std::vector<int32_t> ids{root->GetInstanceID()};
        for (int i = 0; i < 99; ++i) {
            GameObject* child = CreateGameObjectWithComponents("Child", {"Transform", "MeshRenderer"});
            child->GetTransformComponent()->SetParent(root->GetTransformComponent());
            ids.push_back(child->GetInstanceID());
            ids.push_back(child->GetComponentAtIndex(1).GetInstanceID());
        }
        gBatches.clear();
        SetDeleteBatchObserver(&RecordBatch);
        DestroyObjectChecked(root);
        SetDeleteBatchObserver(nullptr);
        EXPECT_EQ(gBatches, (std::vector<std::pair<int32_t, int32_t>>{{256, 256}, {256, 44}}));
        for (int32_t id : ids) {
            EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
        }
        if (threaded) {
            StopBatchDeleteThread();
        }
    }
}

TEST(GameObjectDestroy, DeleteObjectsByInstanceIDSkipsGoneObjects) {
    Fakes fakes;
    StartBatchDeleteThread();
    std::vector<int32_t> ids;
    for (int i = 0; i < 300; ++i) {
        ids.push_back(i == 7 ? 123456 : CreateGameObjectWithComponents("x", {})->GetInstanceID());
    }
    gBatches.clear();
    SetDeleteBatchObserver(&RecordBatch);
    DeleteObjectsByInstanceID(ids.data(), ids.size());
    SetDeleteBatchObserver(nullptr);
    StopBatchDeleteThread();
    EXPECT_EQ(gBatches, (std::vector<std::pair<int32_t, int32_t>>{{256, 256}, {44, 44}}));
    for (int32_t id : ids) {
        EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    }
}

TEST(GameObjectDestroy, RefusedWhileForbiddenOrTwice) {
    Fakes fakes;
    GameObject* gameObject = CreateGameObjectWithComponents("Busy", {"Transform"});
    TestSupport::LogCapture log;
    SetImmediateDestroyForbidden(true);
    DestroyObjectChecked(gameObject);
    SetImmediateDestroyForbidden(false);
    EXPECT_TRUE(log.Has("Destroying GameObjects immediately is not permitted"));
    const int32_t id = gameObject->GetInstanceID();
    DestroyObjectChecked(gameObject);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}

TEST(GameObjectQueries, PathsDescriptionsAndParents) {
    Fakes fakes;
    Transform& a = TestSupport::MakeGameObject("A");
    Transform& b = TestSupport::MakeGameObject("B", &a);
    Transform& c = TestSupport::MakeGameObject("C", &b);
    EXPECT_EQ(GetHierarchyPath(&c), std::string_view("A/B/C"));
    EXPECT_EQ(GetHierarchyPath(&c.GetGameObject()), std::string_view("A/B/C"));
    EXPECT_EQ(FormatSceneHierarchyPath(&b), std::string_view("Scene hierarchy path \"A/B\""));
    EXPECT_EQ(GetHierarchyPath(nullptr), std::string_view(""));
    EXPECT_EQ(FindComponentInParents(c.GetGameObject(), Transform::kClassID), &c);
    EXPECT_EQ(FindComponentInParents(c.GetGameObject(), 23), nullptr);
    Component* renderer = AddComponentByClassName(a.GetGameObject(), "MeshRenderer");
    EXPECT_EQ(FindComponentInParents(c.GetGameObject(), 23), renderer);

    GameObject* main = CreateGameObjectWithComponents("Main", {"Transform"});
    EXPECT_EQ(GetObjectDescription(main), std::string_view("Main (RododOzavud.GameObject)"));
    EXPECT_EQ(GetObjectDescription(nullptr), std::string_view("null"));
    EXPECT_EQ(GetObjectDescription(main->GetTransformComponent()), std::string_view("Main (RododOzavud.Transform)"));

    // The main camera: tag 5 and an enabled camera.
    EXPECT_EQ(FindMainCamera(), nullptr);
    auto* camera = static_cast<Behaviour*>(AddComponentByClassName(*main, "Camera"));
    ASSERT_NE(camera, nullptr);
    main->SetTag(5);
    EXPECT_EQ(FindMainCamera(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);

    DestroyObjectChecked(main);
    DestroyObjectChecked(&a.GetGameObject());
}

TEST(GameObjectQueries, CreationLogsNamesThatCannotBeAdded) {
    Fakes fakes;
    TestSupport::LogCapture log;
    GameObject* gameObject = CreateGameObjectWithHideFlags("Hidden", false, 1, {"Nope", "Transform"});
    EXPECT_TRUE(log.Has("Can't add component because class 'Nope' doesn't exist!"));
    EXPECT_EQ(ClassesOf(*gameObject), (std::vector<int32_t>{4}));
    EXPECT_FALSE(gameObject->IsSelfActive());
    EXPECT_EQ(gameObject->GetTransformComponent()->GetHideFlags(), 1u);
    DestroyObjectChecked(gameObject);
    GameObject* unnamed = CreateDefaultGameObject(nullptr);
    EXPECT_STREQ(unnamed->GetName(), "New Game Object");
    EXPECT_TRUE(unnamed->IsActiveInHierarchy());
    DestroyObjectChecked(unnamed);
}

TEST(DestroyObjectChecked, RefusesARectTransformComponent) {
    TestSupport::EnsureObjectModel();
    Transform& parent = TestSupport::MakeGameObject("Parent", nullptr, RectTransform::kClassID);
    TestSupport::LogCapture log;
    DestroyObjectChecked(&parent, true);
    EXPECT_TRUE(log.Has("Can't destroy RectTransform component of 'Parent'."));
    TestSupport::DestroyGameObjectTree(parent);
}
