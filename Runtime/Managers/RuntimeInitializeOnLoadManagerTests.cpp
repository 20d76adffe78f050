#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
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

// The stored form written by hand, in either byte order: int32 counts and values, strings as a length,
// their bytes and padding to 4.
struct StoredLayout {
    bool bigEndian;
    std::vector<uint8_t> bytes;

    void Int(int32_t value) {
        for (int i = 0; i < 4; ++i) {
            int shift = bigEndian ? 24 - 8 * i : 8 * i;
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
        }
    }
    void Align() {
        while (bytes.size() % 4 != 0) {
            bytes.push_back(0);
        }
    }
    void Text(const std::string& text) {
        Int(static_cast<int32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        Align();
    }
    void Texts(const std::vector<std::string>& texts) {
        Int(static_cast<int32_t>(texts.size()));
        for (const std::string& text : texts) {
            Text(text);
        }
    }
    void Ints(const std::vector<int32_t>& values) {
        Int(static_cast<int32_t>(values.size()));
        for (int32_t value : values) {
            Int(value);
        }
    }
};

// What Fill stores, field by field in the stored order.
std::vector<uint8_t> FilledLayout(bool bigEndian) {
    StoredLayout out{bigEndian, {}};
    out.Texts({"Game", "Unloaded"});
    out.Texts({"", "Net"});
    out.Align();
    out.Int(2);
    for (auto [assembly, space, name, methods, first, engine] :
         {std::tuple{0, 0, "Boot", 2, 0, true}, std::tuple{1, 1, "Gone", 0, 0, false}}) {
        out.Int(assembly);
        out.Int(space);
        out.Align();
        out.Text(name);
        out.Int(methods);
        out.Int(first);
        out.Align();
        out.bytes.push_back(engine ? 1 : 0);
        out.Align();
    }
    out.Align();
    out.Int(4);
    for (auto [owner, name, order] :
         {std::tuple{0, "Early", 1}, std::tuple{1, "Lost", 2}, std::tuple{0, "Late", 3}, std::tuple{0, "Missing", 4}}) {
        out.Int(owner);
        out.Text(name);
        out.Int(order);
        out.Align();
    }
    out.Align();
    out.Ints({0, 1, 3, 2});
    out.Ints({});
    out.Ints({0, 99});
    out.Ints({2});
    out.Align();
    return out.bytes;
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

TEST(RuntimeInitializeOnLoadManager, StreamFormKeepsTheStoredOrderInBothByteOrders) {
    auto source = MakeObject<RuntimeInitializeOnLoadManager>();
    Fill(*source);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToMemory(*source, written, 0);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), FilledLayout(false));

    std::vector<uint8_t> big = FilledLayout(true);
    dynamic_array<uint8_t> bigBytes(kMemTempAlloc);
    bigBytes.assign(big.data(), big.data() + big.size());
    auto swapped = MakeObject<RuntimeInitializeOnLoadManager>();
    MemoryCacheReader cacher(bigBytes);
    SwappedBinaryStreamReader reader(TransferFlags::SwapByteOrder, kMemManager);
    reader.GetCachedReader().Begin(&cacher, 0, bigBytes.size());
    swapped->VirtualRedirectTransfer(reader);
    ASSERT_FALSE(reader.GetCachedReader().HasError());
    EXPECT_EQ(reader.GetCachedReader().Finish(), bigBytes.size());
    EXPECT_EQ(swapped->m_AssemblyNames, source->m_AssemblyNames);
    ASSERT_EQ(swapped->m_ClassInfos.size(), 2u);
    EXPECT_EQ(swapped->m_ClassInfos[1].m_AssemblyNameIndex, 1);
    EXPECT_TRUE(swapped->m_ClassInfos[0].m_IsDirevClass);
    ASSERT_EQ(swapped->m_ClassMethodInfos.size(), 4u);
    EXPECT_EQ(swapped->m_ClassMethodInfos[3].m_MethodName, "Missing");
    EXPECT_EQ(swapped->m_ClassMethodInfos[3].m_OrderNumber, 4);
    for (auto [list, expected] :
         {std::pair{&swapped->m_BeforeDirevMethodExecutionOrders, std::vector<int32_t>{0, 1, 3, 2}},
          std::pair{&swapped->m_AfterDirevMethodExecutionOrders, std::vector<int32_t>{}},
          std::pair{&swapped->m_BeforeMethodExecutionOrders, std::vector<int32_t>{0, 99}},
          std::pair{&swapped->m_AfterMethodExecutionOrders, std::vector<int32_t>{2}}}) {
        EXPECT_EQ(std::vector<int32_t>(list->begin(), list->end()), expected);
    }
}
