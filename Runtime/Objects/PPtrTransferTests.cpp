// Object references in the stream kinds: PPtr and pointer fields, map keys that hold references, and
// file references through the persistent manager.
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/PersistentManagerServices.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

struct GameThing : Object {
    static constexpr const char* kClassName = "GameObject";
};

} // namespace

namespace {
// Answers file references as fileID * 1000 + pathID.
struct FakePersistentManager : PersistentManagerServices {
    int32_t InstanceIDForFileObject(const char*, int64_t) override { return 0; }
    Object* LoadObjectByInstanceID(int32_t) override { return nullptr; }
    Object* FindObjectForLoadingThread(int32_t) override { return nullptr; }
    Object* FindObjectReadByLoadingThread(int32_t) override { return nullptr; }
    bool IsFileObjectAvailable(int32_t) override { return false; }
    void MakeObjectUnpersistent(int32_t, int32_t) override {}
    int32_t TranslateFileReference(int32_t fileID, int64_t pathID) override {
        return static_cast<int32_t>(fileID * 1000 + pathID);
    }
    void TranslateInstanceID(int32_t id, int32_t& fileID, int64_t& pathID) override {
        fileID = id / 1000;
        pathID = id % 1000;
    }
    void LoadObjects(const dynamic_array<int32_t>&) override {}
    int32_t LoadFile(const char*) override { return 1; }
    void RaiseIdentifierCounters() override {}
    void GetPreloadDataAssets(Object&, dynamic_array<int32_t>&) override {}
};
} // namespace

TEST(PPtrTransfer, FileReferencesGoThroughThePersistentManager) {
    FakePersistentManager manager;
    SetPersistentManagerServices(&manager);
    PPtr<GameThing> reference(2005);
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(reference, TransferFlags::FileReferences);
    int64_t pathID;
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(pathID, 5);
    PPtr<GameThing> back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, TransferFlags::FileReferences));
    EXPECT_EQ(back.GetInstanceID(), 2005);

    // (0, 0) is no reference, whatever the manager would say.
    std::memset(bytes.data(), 0, bytes.size());
    ASSERT_TRUE(ReadFromMemory(back, bytes, TransferFlags::FileReferences));
    EXPECT_EQ(back.GetInstanceID(), 0);
    SetPersistentManagerServices(nullptr);
}

namespace {
// Answers the mapped identifier, unchanged when the table has none.
struct TableFunctor : GenerateIDFunctor {
    std::map<int32_t, int32_t> table;
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t id, uint32_t) override {
        seen.push_back(id);
        auto found = table.find(id);
        return found != table.end() ? found->second : id;
    }
};

// By identifier; PPtr itself has no ordering of its own.
struct ByInstanceID {
    bool operator()(const PPtr<GameThing>& a, const PPtr<GameThing>& b) const {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};
using WeightMap = std::map<PPtr<GameThing>, int32_t, ByInstanceID>;

struct PointerHolder {
    EditorExtension* owner = nullptr;
    std::vector<EditorExtension*> parts;
    WeightMap weights;
    static const char* GetTypeString() { return "PointerHolder"; }
    template <class K>
    void Transfer(K& transfer) {
        transfer.Transfer(owner, "m_Owner");
        transfer.Transfer(parts, "m_Parts");
        transfer.Transfer(weights, "m_Weights");
    }
};

struct LiveObjects : testing::Test {
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        for (auto*& object : objects) {
            object = static_cast<EditorExtension*>(
                ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        }
    }
    void TearDown() override {
        for (auto* object : objects) {
            DestroySingleObject(object);
        }
    }
    EditorExtension* objects[3] = {};
};
} // namespace

TEST_F(LiveObjects, PointerFieldsAndMapKeysAreRemappedAndWrittenBack) {
    auto [a, b, c] = objects;
    PointerHolder holder;
    holder.owner = a;
    holder.parts = {b, nullptr};
    // Odd identifiers: the run-time counter hands out even ones only, so no live object has them.
    holder.weights = {{PPtr<GameThing>(-101), 1}, {PPtr<GameThing>(-201), 2}};
    TableFunctor functor;
    functor.table = {{a->GetInstanceID(), c->GetInstanceID()}, {b->GetInstanceID(), 0}, {-101, -301}};

    ReferenceRemapper look(0, false);
    look.SetGenerateIDFunctor(&functor);
    look.Transfer(holder, "Base");
    // Map keys are visited in key order, each before its value.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{a->GetInstanceID(), b->GetInstanceID(), 0, -201, -101}));
    EXPECT_EQ(holder.owner, a);
    EXPECT_EQ(holder.weights.begin()->first.GetInstanceID(), -201);

    ReferenceRemapper remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(holder, "Base");
    EXPECT_EQ(holder.owner, c);
    EXPECT_EQ(holder.parts, (std::vector<EditorExtension*>{nullptr, nullptr}));
    WeightMap expected = {{PPtr<GameThing>(-301), 1}, {PPtr<GameThing>(-201), 2}};
    EXPECT_EQ(holder.weights, expected);
}

TEST_F(LiveObjects, PointerFieldsTravelAsPPtrs) {
    auto [a, b, c] = objects;
    PointerHolder holder;
    holder.owner = a;
    holder.parts = {c, nullptr, b};
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(holder);
    PointerHolder back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    EXPECT_EQ(back.owner, a);
    EXPECT_EQ(back.parts, holder.parts);
    // Deleted objects read back as null.
    int32_t gone = c->GetInstanceID();
    DestroySingleObject(c);
    objects[2] = static_cast<EditorExtension*>(
        ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    PointerHolder afterDelete;
    ASSERT_TRUE(ReadFromMemory(afterDelete, bytes, 0));
    EXPECT_NE(objects[2]->GetInstanceID(), gone);
    EXPECT_EQ(afterDelete.parts[0], nullptr);
    EXPECT_EQ(afterDelete.owner, a);

    TypeTree tree;
    BuildTypeTree(holder, tree, "PointerHolder", 0);
    TypeTreeIterator owner = FindTypeTreeNode(tree.Root(), "m_Owner");
    ASSERT_TRUE(owner);
    EXPECT_STREQ(owner.TypeName(), "PPtr<EditorExtension>");
    EXPECT_EQ(owner.Node().byteSize, 12);
    EXPECT_EQ(owner.ByteOffset(), 0);
    EXPECT_STREQ(FindTypeTreeNode(tree.Root(), "m_Parts.Array.data").TypeName(), "PPtr<EditorExtension>");
}
