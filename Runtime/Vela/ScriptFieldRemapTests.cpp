#include "Runtime/Vela/ScriptFieldValues.h"

#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Tests/Support/ScriptFieldFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace ScriptFieldTest;
using System::Collections::Generic::List;

namespace {

constexpr SerializationCommandKey kRemap{kSerializeRemap, 1};
// A flag of an enclosing field, current before the script object is visited.
constexpr uint32_t kOuterMeta = 0x4;

using Names = std::vector<std::string>;

// Records every visit and answers from a table (unlisted identifiers map to themselves).
class MappingFunctor : public GenerateIDFunctor {
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) override {
        visits.emplace_back(oldInstanceID, metaFlags);
        auto found = map.find(oldInstanceID);
        return found != map.end() ? found->second : oldInstanceID;
    }
    std::map<int32_t, int32_t> map;
    std::vector<std::pair<int32_t, uint32_t>> visits;
};

class ScriptFieldRemapTest : public ScriptFieldSceneFixture {
protected:
    // A live engine object with a script object, to be referred to.
    std::pair<Target*, int32_t> MakeTarget() {
        VelaBehaviour& behaviour = AddTargetComponent(Empty::StaticClass());
        return {static_cast<Target*>(behaviour.GetInstance()), behaviour.GetInstanceID()};
    }
    template <class T>
    void Remap(T* object, MappingFunctor& functor, bool writeBack) {
        ReferenceRemapper remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        remapper.PushMetaFlag(kOuterMeta);
        TransferScriptObjectFields(remapper, static_cast<System::Object*>(object), T::StaticClass(),
                                   CacheFor(T::StaticClass()));
        EXPECT_EQ(remapper.GetCurrentMetaFlags(), kOuterMeta) << "the flags before the visit are back";
    }
};

TEST_F(ScriptFieldRemapTest, OnlyCommandsThatCanReachAReferenceAreKept) {
    EXPECT_EQ(Build(Values::StaticClass(), kRemap).Size(), 0u);
    EXPECT_EQ(Build(Arrays::StaticClass(), kRemap).Size(), 0u);
    // The nested class and the array of it hold no reference: no command for either.
    EXPECT_EQ(CommandNames(Build(Outer::StaticClass(), kRemap)), (Names{"target", "targets"}));
    EXPECT_EQ(CommandNames(Build(Links::StaticClass(), kRemap)), (Names{"link", "links", "targetList"}));
    SerializationCommandList links = Build(Links::StaticClass(), kRemap);
    EXPECT_EQ(links.begin()->data.subCommandCount, 1) << "only the nested reference is visited";
    // Callbacks are kept, also of a nested receiver without references.
    SerializationCommandList receiver = Build(Receiver::StaticClass(), kRemap);
    EXPECT_EQ(CommandNames(receiver), (Names{"<before>", "nested", "<after>"}));
    EXPECT_EQ(receiver.begin()[1].data.subCommandCount, 2);
}

TEST_F(ScriptFieldRemapTest, EveryReferenceIsVisitedUnderItsFieldsFlagsAndRewrittenOnlyWithWriteBack) {
    auto [a, idA] = MakeTarget();
    auto [b, idB] = MakeTarget();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* links = New<Links>();
    links->link = New<Link>();
    links->link->target = a;
    links->links = System::Array::New(Link::StaticClass(), 2);
    At<Link*>(links->links, 1) = New<Link>();
    At<Link*>(links->links, 1)->target = b;
    // A list of three in an item array of four.
    auto* list = new List<Target*>();
    System::Array* items = System::Array::New(Target::StaticClass(), 4);
    At<Target*>(items, 0) = a;
    At<Target*>(items, 2) = b;
    At<Target*>(items, 3) = a;
    list->m_Items = reinterpret_cast<System::ArrayOf<Target*>*>(items);
    list->m_Size = 3;
    links->targetList = list;

    MappingFunctor functor;
    functor.map = {{idA, idB}, {idB, 0}};
    Remap(links, functor, false);
    // link.target, both elements of links (the null one created, its target 0), the list's three.
    std::vector<int32_t> visited;
    for (auto [instanceID, meta] : functor.visits) {
        visited.push_back(instanceID);
        EXPECT_EQ(meta & (kScriptFieldMetaFlags | kOuterMeta), kScriptFieldMetaFlags | kOuterMeta);
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{idA, 0, idB, idA, 0, idB}));
    EXPECT_EQ(links->link->target, a) << "without write-back the same objects stay";
    ASSERT_NE(At<Link*>(links->links, 0), nullptr) << "a null class element gets a new object";
    EXPECT_EQ(At<Link*>(links->links, 1)->target, b);
    EXPECT_EQ(At<Target*>(items, 0), a);
    EXPECT_EQ(At<Target*>(items, 2), b);

    functor.visits.clear();
    Remap(links, functor, true);
    EXPECT_EQ(functor.visits.size(), 6u);
    EXPECT_EQ(links->link->target, b);
    EXPECT_EQ(At<Link*>(links->links, 1)->target, nullptr) << "a reference mapped to 0 becomes null";
    ASSERT_EQ(links->targetList, list);
    EXPECT_EQ(list->m_Size, 3);
    System::Array* stored = ListItems(list);
    EXPECT_EQ(At<Target*>(stored, 0), b);
    EXPECT_EQ(At<Target*>(stored, 1), nullptr);
    EXPECT_EQ(At<Target*>(stored, 2), nullptr);

    // Null fields and arrays reach nothing and stay null; a null nested object is created.
    auto* empty = New<Links>();
    functor.visits.clear();
    Remap(empty, functor, true);
    EXPECT_EQ(functor.visits.size(), 1u) << "only the created nested object's null reference";
    EXPECT_NE(empty->link, nullptr);
    EXPECT_EQ(empty->links, nullptr);
    EXPECT_EQ(empty->targetList, nullptr);
    EXPECT_EQ(empty->inner, nullptr) << "a nested class without references is not visited";
}

// A wrapper replaced by a new instance of its component keeps its identifier but no longer stands for
// the object: even an unchanged identifier gives the object's current script object.
TEST_F(ScriptFieldRemapTest, AReplacedWrapperGivesWayToTheObjectsCurrentScriptObject) {
    VelaBehaviour& behaviour = AddTargetComponent(Empty::StaticClass());
    auto* replaced = static_cast<Target*>(behaviour.GetInstance());
    behaviour.RebindScript(Empty::StaticClass(), nullptr);
    auto* current = static_cast<Target*>(behaviour.GetInstance());
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current, replaced);
    for (bool writeBack : {false, true}) {
        auto* link = New<Link>();
        link->target = replaced;
        MappingFunctor functor;
        Remap(link, functor, writeBack);
        ASSERT_EQ(functor.visits.size(), 1u);
        EXPECT_EQ(functor.visits[0].first, behaviour.GetInstanceID());
        EXPECT_EQ(link->target, current) << "write-back " << writeBack;
    }
}

TEST_F(ScriptFieldRemapTest, AfterDeserializeRunsOnlyWhenTheRemapperWritesBack) {
    auto* receiver = New<Receiver>();
    MappingFunctor functor;
    Remap(receiver, functor, false);
    EXPECT_EQ(receiver->before, 1);
    EXPECT_EQ(receiver->after, 0);
    ASSERT_NE(receiver->nested, nullptr);
    EXPECT_EQ(receiver->nested->before, 1);
    EXPECT_EQ(receiver->nested->after, 0);
    Remap(receiver, functor, true);
    EXPECT_EQ(receiver->before, 2);
    EXPECT_EQ(receiver->after, 1);
    EXPECT_EQ(receiver->nested->after, 1);
    EXPECT_TRUE(functor.visits.empty());
}

} // namespace
