#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TestSupport;

namespace {

std::vector<std::string> gCalls;

// Classes of the assembly "Game" exist; a method named "Missing" does not.
void InstallFakeScripting() {
    static std::string sLastClass;
    SetRuntimeInitializeScripting({[](const char* assembly, const char* space, const char* name) -> void* {
                                       if (std::string(assembly) != "Game") {
                                           return nullptr;
                                       }
                                       sLastClass = std::string(space) + "." + name;
                                       return &sLastClass;
                                   },
                                   [](void* scriptClass, const char* method) -> void* {
                                       if (std::string(method) == "Missing") {
                                           return nullptr;
                                       }
                                       static std::vector<std::string> names;
                                       names.push_back(*static_cast<std::string*>(scriptClass) + "::" + method);
                                       return &names.back();
                                   },
                                   [](void* method) { gCalls.push_back(*static_cast<std::string*>(method)); }});
}

void Fill(RuntimeInitializeOnLoadManager& manager) {
    manager.m_AssemblyNames = {"Game", "Unloaded"};
    manager.m_NamespaceNames = {"", "Net"};
    RuntimeInitializeOnLoadManager::ClassInfo boot;
    boot.m_ClassName = "Boot";
    boot.m_NumOfMethods = 2;
    boot.m_IsDirevClass = true;
    RuntimeInitializeOnLoadManager::ClassInfo gone;
    gone.m_AssemblyNameIndex = 1;
    gone.m_NamespaceIndex = 1;
    gone.m_ClassName = "Gone";
    manager.m_ClassInfos = {boot, gone};
    manager.m_ClassMethodInfos = {{0, "Early", 1}, {1, "Lost", 2}, {0, "Late", 3}, {0, "Missing", 4}};
    for (int32_t i : {0, 1, 3, 2}) {
        manager.m_BeforeDirevMethodExecutionOrders.push_back(i);
    }
    manager.m_BeforeMethodExecutionOrders.push_back(0);
    manager.m_BeforeMethodExecutionOrders.push_back(99); // damaged index
    manager.m_AfterMethodExecutionOrders.push_back(2);
}

} // namespace

TEST(RuntimeInitializeOnLoadManager, RunsTheListsAroundSceneLoadsOfModes2And4Only) {
    InstallFakeScripting();
    auto manager = MakeManagerInSlot<RuntimeInitializeOnLoadManager>(kRuntimeInitializeOnLoadManager);
    Fill(*manager);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (int32_t mode : {0, 1, 3}) {
        callbacks.sceneLoaded.Invoke(nullptr, nullptr, mode);
        callbacks.sceneLoadedLate.Invoke(nullptr, nullptr, mode);
    }
    EXPECT_TRUE(gCalls.empty());

    callbacks.sceneLoaded.Invoke(nullptr, nullptr, 2);
    // The unloaded assembly and the missing method are skipped; Early is listed twice and runs twice.
    EXPECT_EQ(gCalls, (std::vector<std::string>{".Boot::Early", ".Boot::Late", ".Boot::Early"}));
    gCalls.clear();
    callbacks.sceneLoadedLate.Invoke(nullptr, nullptr, 4);
    EXPECT_EQ(gCalls, (std::vector<std::string>{".Boot::Late"}));
    gCalls.clear();
    SetRuntimeInitializeScripting({});
}

TEST(RuntimeInitializeOnLoadManager, WritesAndReadsBack) {
    auto source = MakeObject<RuntimeInitializeOnLoadManager>();
    Fill(*source);
    auto binary = MakeObject<RuntimeInitializeOnLoadManager>();
    ASSERT_TRUE(CopyThroughStream(*source, *binary));
    StoredData stored = StoreObject(*source);
    auto tolerant = MakeObject<RuntimeInitializeOnLoadManager>();
    ASSERT_TRUE(ReadObjectTolerant(*tolerant, stored));
    for (RuntimeInitializeOnLoadManager* back : {binary.get(), tolerant.get()}) {
        EXPECT_EQ(back->m_NamespaceNames, source->m_NamespaceNames);
        ASSERT_EQ(back->m_ClassInfos.size(), 2u);
        EXPECT_EQ(back->m_ClassInfos[1].m_ClassName, "Gone");
        EXPECT_EQ(back->m_ClassInfos[1].m_NamespaceIndex, 1);
        EXPECT_TRUE(back->m_ClassInfos[0].m_IsDirevClass);
        EXPECT_EQ(back->m_ClassInfos[0].m_NumOfMethods, 2);
        ASSERT_EQ(back->m_ClassMethodInfos.size(), 4u);
        EXPECT_EQ(back->m_ClassMethodInfos[2].m_MethodName, "Late");
        EXPECT_EQ(back->m_ClassMethodInfos[2].m_OrderNumber, 3);
        ASSERT_EQ(back->m_BeforeDirevMethodExecutionOrders.size(), 4u);
        EXPECT_EQ(back->m_BeforeDirevMethodExecutionOrders[2], 3);
        ASSERT_EQ(back->m_AfterMethodExecutionOrders.size(), 1u);
    }
}
