#include "Runtime/Objects/ObjectTransfer.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using TestSupport::DestroyGameObjectTree;
using TestSupport::MakeGameObject;

namespace {

class Named : public NamedObject {
public:
    using NamedObject::NamedObject;
};

template <typename T>
T* Produce(int32_t classID) {
    TestSupport::EnsureObjectModel();
    return static_cast<T*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

// One line per node, in tree order: depth, name, type, and the meta flags and version when asked.
std::vector<std::string> Describe(const TypeTree& tree, int maxDepth, bool withMeta) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < tree.NodeCount(); ++i) {
        TypeTreeIterator node(&tree, i);
        const TypeTreeNode& record = node.Node();
        if (record.depth > maxDepth) {
            continue;
        }
        std::string line = std::to_string(record.depth) + " " + node.FieldName() + " " + node.TypeName();
        if (withMeta && record.depth == 1) {
            char meta[32];
            std::snprintf(meta, sizeof(meta), " %#x", record.metaFlags);
            line += meta;
        }
        if (record.version != 1) {
            line += " v" + std::to_string(record.version);
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TreeOf(Object& object, uint32_t flags, int maxDepth, bool withMeta) {
    TypeTree tree;
    GenerateTypeTree(object, tree, flags);
    return Describe(tree, maxDepth, withMeta);
}

// Reads object from bytes laid out as stored describes, through its tolerant-reader operation.
void ReadTolerant(Object& object, const TypeTree& stored, dynamic_array<uint8_t>& bytes) {
    MemoryCacheReader cacher(bytes);
    TolerantReader reader;
    reader.Begin(stored.Root(), 0, bytes.size(), 0, object.GetMemoryLabel()).Begin(&cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().Finish();
}

// Answers a fixed replacement for each identifier it knows and records what it was shown.
class MapFunctor : public GenerateIDFunctor {
public:
    std::map<int32_t, int32_t> replacements;
    std::map<int32_t, uint32_t> seen; // identifier -> meta flags
    int32_t GenerateInstanceID(int32_t id, uint32_t meta) override {
        seen[id] = meta;
        auto found = replacements.find(id);
        return found != replacements.end() ? found->second : id;
    }
};

} // namespace

TEST(ObjectTransfer, TypeTreesCarryTheStoredNamesTypesFlagsAndVersions) {
    Transform& transform = MakeGameObject("tree");
    GameObject& gameObject = transform.GetGameObject();

    EXPECT_EQ(TreeOf(gameObject, 0, 4, true), (std::vector<std::string>{
                                                  "0 Base GameObject v4",
                                                  "1 m_Component vector 0x10041",
                                                  "2 Array Array",
                                                  "3 size int",
                                                  "3 data pair",
                                                  "4 first int",
                                                  "4 second PPtr<Component>",
                                                  "1 m_Layer unsigned int 0",
                                                  "1 m_Name string 0x8000", // aligned after its text
                                                  "2 Array Array",
                                                  "3 size int",
                                                  "3 data char",
                                                  "1 m_Tag UInt16 0",
                                                  "1 m_IsActive bool 0",
                                              }));
    EXPECT_EQ(TreeOf(transform, 0, 3, true), (std::vector<std::string>{
                                                 "0 Base Transform",
                                                 "1 m_GameObject PPtr<GameObject> 0x10041",
                                                 "2 m_FileID int",
                                                 "2 m_PathID SInt64",
                                                 "1 m_LocalRotation Quaternionf 0x200800",
                                                 "2 x float",
                                                 "2 y float",
                                                 "2 z float",
                                                 "2 w float",
                                                 "1 m_LocalPosition Vector3f 0x200800",
                                                 "2 x float",
                                                 "2 y float",
                                                 "2 z float",
                                                 "1 m_LocalScale Vector3f 0x200800",
                                                 "2 x float",
                                                 "2 y float",
                                                 "2 z float",
                                                 "1 m_Children vector 0x10041",
                                                 "2 Array Array",
                                                 "3 size int",
                                                 "3 data PPtr<Transform>",
                                                 "1 m_Father PPtr<Transform> 0x10001",
                                                 "2 m_FileID int",
                                                 "2 m_PathID SInt64",
                                             }));
    // Object copies leave every link between game objects, components and transforms out.
    EXPECT_EQ(TreeOf(gameObject, TransferFlags::CloneObject, 1, false),
              (std::vector<std::string>{"0 Base GameObject v4", "1 m_Layer unsigned int", "1 m_Name string",
                                        "1 m_Tag UInt16", "1 m_IsActive bool"}));
    EXPECT_EQ(TreeOf(transform, TransferFlags::CloneObject, 1, false),
              (std::vector<std::string>{"0 Base Transform", "1 m_LocalRotation Quaternionf",
                                        "1 m_LocalPosition Vector3f", "1 m_LocalScale Vector3f"}));
    DestroyGameObjectTree(transform);

    // A class without its own routine roots the inherited one under its own registered name.
    Transform& rect = MakeGameObject("rect", nullptr, 224);
    EXPECT_EQ(TreeOf(rect, TransferFlags::CloneObject, 0, false), (std::vector<std::string>{"0 Base RectTransform"}));
    DestroyGameObjectTree(rect);
}

TEST(ObjectTransfer, NamedObjectStoresItsNameAlignedAndReadsItBack) {
    TestSupport::EnsureObjectModel();
    auto* source =
        static_cast<Named*>(RegisterRuntimeObject(ProduceObjectOfClass<Named>(kMemBaseObject, kCreateObjectDefault)));
    auto* target =
        static_cast<Named*>(RegisterRuntimeObject(ProduceObjectOfClass<Named>(kMemBaseObject, kCreateObjectDefault)));
    source->SetName("Crate");
    target->SetName("old name");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*source, bytes, 0);
    EXPECT_EQ(bytes.size(), 12u); // length, five bytes, padding to 4
    ReadObjectFromMemory(*target, bytes, 0);
    EXPECT_STREQ(target->GetName(), "Crate");

    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    EXPECT_STREQ(tree.Root().TypeName(), "NamedObject");
    TypeTreeIterator name = tree.Root().FirstChild();
    EXPECT_STREQ(name.FieldName(), "m_Name");
    EXPECT_EQ(name.Node().metaFlags & 0x1, 0x1u);
    target->SetName("");
    ReadTolerant(*target, tree, bytes);
    EXPECT_STREQ(target->GetName(), "Crate");
    DestroySingleObject(source);
    DestroySingleObject(target);
}

TEST(ObjectTransfer, GameObjectAndTransformReadBackEqual) {
    Transform& root = MakeGameObject("root");
    Transform& child = MakeGameObject("child", &root);
    GameObject& gameObject = child.GetGameObject();
    gameObject.SetLayer(9);
    gameObject.SetTag(5);
    child.SetLocalPositionRotationScale({1, 2, 3}, {0, 0.6f, 0, 0.8f}, {-2, -2, -2});

    auto* readObject = Produce<GameObject>(GameObject::kClassID);
    auto* readTransform = Produce<Transform>(Transform::kClassID);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(gameObject, bytes, 0);
    ReadObjectFromMemory(*readObject, bytes, 0);
    WriteObjectToMemory(child, bytes, 0);
    ReadObjectFromMemory(*readTransform, bytes, 0);

    EXPECT_STREQ(readObject->GetName(), "child");
    EXPECT_EQ(readObject->GetLayer(), 9u);
    EXPECT_EQ(readObject->GetTag(), 5);
    EXPECT_TRUE(readObject->IsSelfActive());
    ASSERT_EQ(readObject->GetComponentCount(), 1u);
    EXPECT_EQ(readObject->GetComponentClassIDAtIndex(0), Transform::kClassID);
    EXPECT_EQ(&readObject->GetComponentAtIndex(0), &child);

    EXPECT_EQ(readTransform->GetGameObjectPtr(), &gameObject);
    EXPECT_EQ(readTransform->GetLocalPosition(), (Vector3f{1, 2, 3}));
    EXPECT_EQ(readTransform->GetLocalRotation(), (Quaternionf{0, 0.6f, 0, 0.8f}));
    EXPECT_EQ(readTransform->GetLocalScale(), (Vector3f{-2, -2, -2}));
    EXPECT_EQ(readTransform->GetLocalType(), 6); // recomputed by the read
    EXPECT_EQ(readTransform->GetParent(), &root);
    EXPECT_EQ(readTransform->GetChildrenCount(), 0u);

    // Copies leave the links of the target alone.
    auto* copy = Produce<GameObject>(GameObject::kClassID);
    auto* copyTransform = Produce<Transform>(Transform::kClassID);
    copy->AddComponentInternal(copyTransform);
    WriteObjectToMemory(gameObject, bytes, TransferFlags::CloneObject);
    ReadObjectFromMemory(*copy, bytes, TransferFlags::CloneObject);
    WriteObjectToMemory(root, bytes, TransferFlags::CloneObject);
    ReadObjectFromMemory(*copyTransform, bytes, TransferFlags::CloneObject);
    EXPECT_STREQ(copy->GetName(), "child");
    ASSERT_EQ(copy->GetComponentCount(), 1u);
    EXPECT_EQ(&copy->GetComponentAtIndex(0), copyTransform);
    EXPECT_EQ(copyTransform->GetGameObjectPtr(), copy);
    EXPECT_EQ(copyTransform->GetChildrenCount(), 0u);

    // Reading links to objects that are gone leaves them null for the consistency repair.
    WriteObjectToMemory(root, bytes, 0);
    int32_t childID = child.GetInstanceID();
    DestroySingleObject(readObject);
    DestroyGameObjectTree(root);
    ASSERT_EQ(FindObjectByInstanceID(childID), nullptr);
    ReadObjectFromMemory(*readTransform, bytes, 0);
    ASSERT_EQ(readTransform->GetChildrenCount(), 1u);
    EXPECT_EQ(readTransform->GetChildrenInternal()[0], nullptr);
    EXPECT_EQ(readTransform->GetGameObjectPtr(), nullptr);
    readTransform->GetChildrenInternal().clear();
    readTransform->SetParentInternal(nullptr);
    DestroySingleObject(readTransform);
    copy->GetComponentContainerInternal().clear();
    DestroySingleObject(copyTransform);
    DestroySingleObject(copy);
}

TEST(ObjectTransfer, OldStoredGameObjectsAreSwitchedOnWhenPersistent) {
    struct Case {
        int16_t storedVersion;
        bool persistent;
        bool active;
    };
    for (const Case& c : {Case{3, true, true}, Case{2, true, true}, Case{3, false, false}, Case{4, true, false}}) {
        SCOPED_TRACE(c.storedVersion);
        auto* source = Produce<GameObject>(GameObject::kClassID);
        source->SetName("old");
        source->SetLayer(4);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(*source, bytes, 0);
        TypeTree stored;
        GenerateTypeTree(*source, stored, 0);
        stored.NodeAt(0).version = c.storedVersion;

        auto* target = Produce<GameObject>(GameObject::kClassID);
        target->SetPersistent(c.persistent);
        ReadTolerant(*target, stored, bytes);
        EXPECT_STREQ(target->GetName(), "old");
        EXPECT_EQ(target->GetLayer(), 4u);
        EXPECT_EQ(target->IsSelfActive(), c.active);
        target->SetPersistent(false);
        DestroySingleObject(source);
        DestroySingleObject(target);
    }
}

TEST(ObjectTransfer, TolerantReadOfATransformRecomputesItsScaleType) {
    Transform& source = MakeGameObject("scaled");
    source.SetLocalScale({1, 2, 1});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(source, bytes, 0);
    TypeTree stored;
    GenerateTypeTree(source, stored, 0);
    auto* target = Produce<Transform>(Transform::kClassID);
    ReadTolerant(*target, stored, bytes);
    EXPECT_EQ(target->GetLocalScale(), (Vector3f{1, 2, 1}));
    EXPECT_EQ(target->GetLocalType(), 2);
    EXPECT_EQ(target->GetGameObjectPtr(), &source.GetGameObject());
    DestroySingleObject(target);
    DestroyGameObjectTree(source);
}

TEST(ObjectTransfer, RemappingAClonedHierarchyKeepsItsReferences) {
    Transform& root = MakeGameObject("root");
    Transform& child = MakeGameObject("child", &root);
    Transform* originals[] = {&root, &child};

    // Clones as object cloning makes them: the same fields, then every reference remapped.
    MapFunctor functor;
    std::vector<Object*> clones;
    for (Transform* original : originals) {
        for (Object* object : {static_cast<Object*>(original->GetGameObjectPtr()), static_cast<Object*>(original)}) {
            Object* clone = ProduceObject(object->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            WriteObjectToMemory(*object, bytes, 0);
            ReadObjectFromMemory(*clone, bytes, 0);
            functor.replacements[object->GetInstanceID()] = clone->GetInstanceID();
            clones.push_back(clone);
        }
    }
    for (Object* clone : clones) {
        ReferenceRemapper remapper(0, true);
        remapper.SetGenerateIDFunctor(&functor);
        clone->VirtualRedirectTransfer(remapper);
    }
    auto* rootObject = static_cast<GameObject*>(clones[0]);
    auto* rootTransform = static_cast<Transform*>(clones[1]);
    auto* childObject = static_cast<GameObject*>(clones[2]);
    auto* childTransform = static_cast<Transform*>(clones[3]);
    EXPECT_EQ(&rootObject->GetComponentAtIndex(0), rootTransform);
    EXPECT_EQ(&childObject->GetComponentAtIndex(0), childTransform);
    EXPECT_EQ(rootTransform->GetGameObjectPtr(), rootObject);
    EXPECT_EQ(childTransform->GetGameObjectPtr(), childObject);
    ASSERT_EQ(rootTransform->GetChildrenCount(), 1u);
    EXPECT_EQ(&rootTransform->GetChild(0), childTransform);
    EXPECT_EQ(childTransform->GetParent(), rootTransform);
    EXPECT_EQ(rootTransform->GetParent(), nullptr);
    // Without write-back the references are only shown; the father is the one link that is not
    // followed as a strong reference.
    ReferenceRemapper reader(0, false);
    MapFunctor shown;
    shown.replacements[childObject->GetInstanceID()] = 0;
    shown.replacements[rootTransform->GetInstanceID()] = 0;
    reader.SetGenerateIDFunctor(&shown);
    childTransform->VirtualRedirectTransfer(reader);
    EXPECT_EQ(childTransform->GetGameObjectPtr(), childObject);
    EXPECT_EQ(childTransform->GetParent(), rootTransform);
    EXPECT_EQ(shown.seen, (std::map<int32_t, uint32_t>{{childObject->GetInstanceID(), kStrongObjectLinkMeta},
                                                       {rootTransform->GetInstanceID(), kObjectLinkMeta}}));

    // Collecting from the child follows its strong links only, so the root stays out.
    std::set<int32_t> ids;
    CollectStronglyReferencedObjects(child.GetGameObject(), ids);
    EXPECT_EQ(ids, (std::set<int32_t>{child.GetInstanceID(), child.GetGameObject().GetInstanceID()}));
    ids.clear();
    CollectStronglyReferencedObjects(root.GetGameObject(), ids);
    EXPECT_EQ(ids.size(), 4u);

    DestroyGameObjectTree(*rootTransform);
    DestroyGameObjectTree(root);
}
