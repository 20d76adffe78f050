#include "Runtime/SceneManager/ResourceManager.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/SceneTestAssets.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PersistenceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;

using SceneTests::StandInScript;
using SceneTests::StandInTexture;

// A resource manager in slot 12 over run-time objects.
class ResourceManagerTest : public TestSupport::PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        factories.Add(kTexture2DClassID, &ProduceObjectOfClass<StandInTexture>);
        factories.Add(kVelaScriptClassID, &ProduceObjectOfClass<StandInScript>);
        resources = static_cast<ResourceManager*>(New(kResourceManagerClassID, ""));
        SetManagerInTable(kResourceManager, resources);
    }
    void TearDown() override {
        for (Object* object : objects) {
            DestroySingleObject(object);
        }
        ResetBuiltinResourcesForTests();
        PersistenceTest::TearDown();
    }
    Object* New(int32_t classID, const char* name) {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        object->SetName(name);
        objects.push_back(object);
        return object;
    }
    int32_t Texture(const char* path) {
        Object* texture = New(kTexture2DClassID, path);
        resources->AddResource(path, texture->GetInstanceID());
        return texture->GetInstanceID();
    }

    TestSupport::ClassFactoryScope factories;
    ResourceManager* resources = nullptr;
    std::vector<Object*> objects;
};

TEST_F(ResourceManagerTest, PathsMatchStoredKeysIgnoringCapitalsAndBackslashes) {
    int32_t hero = Texture("textures/hero");
    Texture("textures/heroine");
    Object* found = LoadResource("Textures\\Hero", kTexture2DClassID);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetInstanceID(), hero);
    EXPECT_EQ(LoadResource("textures/hero", kVelaScriptClassID), nullptr); // wrong type
    EXPECT_EQ(LoadResource("textures/villain", kTexture2DClassID), nullptr);
}

TEST_F(ResourceManagerTest, LoadAllTakesTheFolderAndWhatLiesUnderItButNotLongerSiblings) {
    for (const char* path : {"a", "a/x", "a/b/y", "ab/z", "b"}) {
        Texture(path);
    }
    auto namesOf = [](const char* folder) {
        dynamic_array<Object*> found(kMemTempAlloc);
        LoadAllResources(folder, kTexture2DClassID, found);
        std::vector<std::string> names;
        for (Object* object : found) {
            names.emplace_back(object->GetName());
        }
        return names;
    };
    EXPECT_EQ(namesOf("A"), (std::vector<std::string>{"a", "a/b/y", "a/x"}));
    EXPECT_EQ(namesOf("a/"), (std::vector<std::string>{"a/b/y", "a/x"}));
    EXPECT_EQ(namesOf(""), (std::vector<std::string>{"a", "a/b/y", "a/x", "ab/z", "b"}));
}

TEST_F(ResourceManagerTest, ACyclicDependencyGraphIsWalkedOnceWithScriptsFirst) {
    // root -> (a, script1); a -> (root, script2, b); b -> (a)
    int32_t root = Texture("root");
    int32_t a = New(kTexture2DClassID, "a")->GetInstanceID();
    int32_t b = New(kTexture2DClassID, "b")->GetInstanceID();
    int32_t script1 = New(kVelaScriptClassID, "s1")->GetInstanceID();
    int32_t script2 = New(kVelaScriptClassID, "s2")->GetInstanceID();
    resources->AddDependencies(b, {a});
    resources->AddDependencies(root, {a, script1});
    resources->AddDependencies(a, {root, script2, b});

    std::vector<int32_t> loads;
    resources->PreloadDependencies(root, [&](int32_t id) { loads.push_back(id); });
    EXPECT_EQ(loads, (std::vector<int32_t>{script2, script1, a, root, script2, b, a, script1}));

    dynamic_array<int32_t> collected(kMemTempAlloc);
    resources->CollectDependencies(root, collected);
    EXPECT_EQ(std::vector<int32_t>(collected.begin(), collected.end()),
              (std::vector<int32_t>{root, a, script2, b, script1}));
}

TEST_F(ResourceManagerTest, AnAsyncLoadOfNothingIsDoneAtOnceAndAMatchIsQueuedWithItsDependencies) {
    LoadResourceOperation* none = LoadResourceAsync("missing");
    EXPECT_TRUE(none->IsDone());
    EXPECT_FLOAT_EQ(none->GetProgress(), 1.0f);
    EXPECT_FALSE(GetPreloadManager().IsBusy());
    none->Release();

    int32_t hero = Texture("hero");
    int32_t extra = New(kTexture2DClassID, "extra")->GetInstanceID();
    resources->AddDependencies(hero, {extra});
    LoadResourceOperation* some = LoadResourceAsync("Hero");
    EXPECT_EQ(std::vector<int32_t>(some->GetInstanceIDs().begin(), some->GetInstanceIDs().end()),
              (std::vector<int32_t>{hero, extra}));
    GetPreloadManager().WaitForAll();
    EXPECT_TRUE(some->IsDone());
    some->Release();
    DestroyPreloadManager();
}

TEST_F(ResourceManagerTest, TheStoredFormKeepsEveryEntryAndSortsDependenciesOnRead) {
    Object* first = New(kTexture2DClassID, "first");
    Object* second = New(kTexture2DClassID, "second");
    resources->AddResource("b/second", second->GetInstanceID());
    resources->AddResource("a/first", first->GetInstanceID());
    resources->AddResource("a/first", second->GetInstanceID());
    resources->AddDependencies(first->GetInstanceID(), {second->GetInstanceID()});
    resources->AddDependencies(second->GetInstanceID(), {first->GetInstanceID()});
    // Written in the order that reverses the identifiers' order, so reading must sort.
    WriteFile("resources.assets", {{resources, 1}, {second, 2}, {first, 3}});
    ResourceManager* read = PPtr<ResourceManager>(manager->InstanceIDForLocalID("resources.assets", 1)).Dereference();
    ASSERT_NE(read, nullptr);
    objects.push_back(read);
    std::vector<std::string> keys;
    for (const auto& entry : read->m_Container) {
        keys.emplace_back(entry.first.c_str());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"a/first", "a/first", "b/second"}));
    ASSERT_EQ(read->m_DependentAssets.size(), 2u);
    EXPECT_LT(read->m_DependentAssets[0].m_Object.GetInstanceID(), read->m_DependentAssets[1].m_Object.GetInstanceID());
    for (const auto& record : read->m_DependentAssets) {
        ASSERT_EQ(record.m_Dependencies.size(), 1u);
        EXPECT_NE(record.m_Dependencies[0].GetInstanceID(), record.m_Object.GetInstanceID());
    }
    for (const auto& record : read->m_DependentAssets) {
        DestroySingleObject(FindObjectByInstanceID(record.m_Object.GetInstanceID()));
    }
}

TEST_F(ResourceManagerTest, BuiltinResourcesAreKeyedByNameAndClass) {
    BuiltinResources& builtins = GetBuiltinResources();
    {
        LogCapture log;
        EXPECT_EQ(builtins.GetResource(kFontClassID, "Arial.ttf"), nullptr);
        EXPECT_TRUE(log.Messages().empty()); // not filled: quietly nothing
        EXPECT_EQ(builtins.GetResource(kTexture2DClassID, "Soft.psd"), nullptr);
        EXPECT_TRUE(log.Has("The resource Soft.psd could not be loaded from the resource file!")); // an early name
    }
    builtins.FillTable();
    EXPECT_EQ(builtins.GetEntries().size(), 75u);
    int32_t font = builtins.GetResourceInstanceID(kFontClassID, "Arial.ttf");
    int32_t texture = builtins.GetResourceInstanceID(kTexture2DClassID, "Arial.ttf");
    EXPECT_NE(font, 0);
    EXPECT_NE(texture, 0);
    EXPECT_NE(font, texture);
    EXPECT_EQ(font, manager->InstanceIDForLocalID("library/direv default resources", 10102));
    EXPECT_EQ(builtins.GetResourceInstanceID(kTexture2DClassID, "GameSkin/textfield hover.png"),
              manager->InstanceIDForLocalID(BuiltinResources::kResourcePath, 11026));
    EXPECT_EQ(builtins.GetResourceInstanceID(kMeshClassID, "Arial.ttf"), 0);
    LogCapture log;
    EXPECT_EQ(builtins.GetResource(kMeshClassID, "Arial.ttf"), nullptr);
    EXPECT_EQ(log.Count("The resource Arial.ttf could not be loaded from the resource file!"), 1u);
    builtins.UnloadAll();
    EXPECT_TRUE(builtins.GetEntries().empty());
    EXPECT_TRUE(builtins.IsFilled());
}

} // namespace
