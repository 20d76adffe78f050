#include "Runtime/Managers/ManagerContext.h"

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PersistentManagerServices.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A manager object that claims the class identifier it is given.
class FakeManager : public GlobalGameManager {
public:
    FakeManager(int32_t classID) : GlobalGameManager(kMemBaseObject, kCreateObjectDefault), m_ClassID(classID) {}
    int32_t GetClassID() const override { return m_ClassID; }

    static FakeManager* Make(int32_t classID) {
        void* memory = EngineAllocate(sizeof(FakeManager), kMemBaseObject, 16, "", __LINE__);
        return static_cast<FakeManager*>(RegisterRuntimeObject(new (memory) FakeManager(classID)));
    }

private:
    int32_t m_ClassID;
};

// Files as maps from local identifier to live object.
class FakeFiles : public PersistentManagerServices {
public:
    std::map<std::pair<std::string, int64_t>, Object*> objects;
    dynamic_array<int32_t> loaded;
    int32_t loadFileResult = 0;
    bool raised = false;

    int32_t InstanceIDForFileObject(const char* path, int64_t localID) override {
        auto found = objects.find({path, localID});
        return found != objects.end() ? found->second->GetInstanceID() : 0;
    }
    Object* LoadObjectByInstanceID(int32_t) override { return nullptr; }
    Object* FindObjectForLoadingThread(int32_t) override { return nullptr; }
    Object* FindObjectReadByLoadingThread(int32_t) override { return nullptr; }
    bool IsFileObjectAvailable(int32_t) override { return false; }
    void MakeObjectUnpersistent(int32_t, int32_t) override {}
    int32_t TranslateFileReference(int32_t, int64_t) override { return 0; }
    void TranslateInstanceID(int32_t, int32_t&, int64_t&) override {}
    void LoadObjects(const dynamic_array<int32_t>& ids) override { loaded = ids; }
    int32_t LoadFile(const char*) override { return loadFileResult; }
    void RaiseIdentifierCounters() override { raised = true; }
    void GetPreloadDataAssets(Object&, dynamic_array<int32_t>& out) override { out.push_back(77); }
};

class ManagerContextTest : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        InitManagerTableClassIDs();
        SetPersistentManagerServices(&files);
    }
    void TearDown() override {
        SetPersistentManagerServices(nullptr);
        for (auto& [key, object] : files.objects) {
            DestroySingleObject(object);
        }
    }
    void Put(const char* path, int64_t localID, int32_t classID) {
        files.objects[{path, localID}] = FakeManager::Make(classID);
    }

    FakeFiles files;
};

TEST_F(ManagerContextTest, SlotsOfClassesThisEngineLacksStayUnnamed) {
    for (int32_t slot : {3, 15, 17, 18, 20, 21, 22, 23, 26}) {
        EXPECT_EQ(GetManagerTable().classIDs[slot], -1) << slot;
    }
    EXPECT_EQ(GetManagerTable().classIDs[kBuildSettings], 141);
    EXPECT_EQ(GetManagerTable().classIDs[kRuntimeInitializeOnLoadManager], 300);
    EXPECT_EQ(GetManagerTable().classIDs[kLightmapSettings], 157);
}

TEST_F(ManagerContextTest, AMistypedStartupManagerStopsLoadingWithTheSlotNamed) {
    Put("globalgamemanagers", 1, 129);
    Put("globalgamemanagers", 2, 13);
    Put("globalgamemanagers", 11, 13); // an InputManager where BuildSettings belongs
    Put("globalgamemanagers", 7, 30);
    EngineString error = LoadGlobalGameManagers("globalgamemanagers");
    EXPECT_STREQ(error.c_str(), "Failed to load BuildSettings (internal index #10).\r\nMost likely data file is "
                                "corrupted, or built with mismatching\r\neditor and platform support versions.");
    EXPECT_NE(GetManagerFromTable(kPlayerSettings), nullptr);
    EXPECT_NE(GetManagerFromTable(kInputManager), nullptr);
    EXPECT_NE(GetManagerFromTable(kBuildSettings), nullptr);
    EXPECT_EQ(GetManagerFromTable(kGraphicsSettings), nullptr); // not attempted
}

TEST_F(ManagerContextTest, LoadingAllManagersRaisesTheIdentifierFloorAndDestroyingClearsSlots) {
    const int32_t classes[] = {129, 13, 78, -1, 94, 116, 30, 5, 98, 55, 141, 47, 147, 149, 155, -1, 19, -1, -1, 300};
    for (int32_t slot = 0; slot < 20; ++slot) {
        if (classes[slot] != -1) {
            Put("globalgamemanagers", slot + 1, classes[slot]);
        }
    }
    Put("globalgamemanagers", 4, 13); // slot 3 has no class here and is never filled
    EXPECT_STREQ(LoadGlobalGameManagers("globalgamemanagers").c_str(), "");

    EXPECT_STREQ(LoadGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str(),
                 "PreloadData is missing. It should always be there.");
    Put("globalgamemanagers.assets", 1, 150);
    files.loadFileResult = 1;
    EXPECT_STREQ(LoadGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str(),
                 "PlayerInitEngineGraphics: Loading game manager assets failed");
    files.loadFileResult = 0;
    EXPECT_STREQ(LoadGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str(), "");
    EXPECT_EQ(files.loaded.size(), 1u);
    EXPECT_TRUE(files.raised);
    EXPECT_FALSE(HasManagerInTable(kAudioManager));

    Object* time = GetManagerFromTable(kTimeManager);
    ASSERT_NE(time, nullptr);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    SetManagerInTable(kScriptMapper, time); // a manager may sit in more than one slot
    Object* probe = FakeManager::Make(5);
    EXPECT_LE(probe->GetInstanceID(), -10002);
    DestroySingleObject(probe);

    files.objects.erase({"globalgamemanagers", 8});
    DestroySingleObject(time);
    EXPECT_EQ(GetManagerFromTable(kTimeManager), nullptr);
    EXPECT_EQ(GetManagerFromTable(kScriptMapper), nullptr);
}

} // namespace
