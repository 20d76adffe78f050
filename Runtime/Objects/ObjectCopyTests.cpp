#include "Runtime/Objects/ObjectCopy.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Linked : public EditorExtension {
public:
    using EditorExtension::EditorExtension;
    PPtr<Object> strong;
    PPtr<Object> weak;
    int32_t value = 0;
    int awakeMode = -1;

    DECLARE_OBJECT_TRANSFER()
    void AfterLoad(AwakeFromLoadMode mode) override { awakeMode = mode; }
};

template <class K>
void Linked::Transfer(K& t) {
    t.Transfer(strong, "strong", MetaFlags::StrongReference);
    t.Transfer(weak, "weak");
    t.Transfer(value, "value");
}
IMPLEMENT_OBJECT_TRANSFER(Linked)

class Unrelated : public Linked {
public:
    using Linked::Linked;
    int32_t GetClassID() const override { return 130; }
};

template <typename T>
T* Make() {
    return static_cast<T*>(RegisterRuntimeObject(ProduceObjectOfClass<T>(kMemBaseObject, kCreateObjectDefault)));
}

} // namespace

TEST(ObjectCopy, CollectsStrongReferencesOnceThroughALongChain) {
    TestSupport::EnsureObjectModel();
    // Long enough that a walk as deep as the chain would exhaust the stack.
    std::vector<Linked*> chain;
    for (int i = 0; i < 100000; ++i) {
        chain.push_back(Make<Linked>());
    }
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i]->strong = PPtr<Object>(chain[i + 1]->GetInstanceID());
    }
    chain.back()->strong = PPtr<Object>(chain.back()->GetInstanceID()); // itself
    Linked* side = Make<Linked>();
    chain[5]->weak = PPtr<Object>(side->GetInstanceID()); // not followed

    std::set<int32_t> ids;
    CollectStronglyReferencedObjects(*chain[0], ids);
    EXPECT_EQ(ids.size(), chain.size());
    EXPECT_EQ(ids.count(side->GetInstanceID()), 0u);
    EXPECT_EQ(ids.count(chain.back()->GetInstanceID()), 1u);

    for (Linked* object : chain) {
        DestroySingleObject(object);
    }
    DestroySingleObject(side);
}

TEST(ObjectCopy, CopiesFieldsOfTheSameClassOnly) {
    TestSupport::EnsureObjectModel();
    Linked* source = Make<Linked>();
    Linked* destination = Make<Linked>();
    Unrelated* other = Make<Unrelated>();
    source->value = 17;
    source->strong = PPtr<Object>(-999);
    CopyObjectData(*source, *destination);
    EXPECT_EQ(destination->value, 17);
    EXPECT_EQ(destination->strong.GetInstanceID(), -999);
    EXPECT_EQ(destination->awakeMode, kInstantiateOrCreateFromCodeAwakeFromLoad);

    TestSupport::LogCapture log;
    CopyObjectData(*source, *other);
    EXPECT_TRUE(log.Has("Source and Destination Types do not match"));
    EXPECT_EQ(other->value, 0);
    EXPECT_EQ(other->awakeMode, -1);

    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    EXPECT_STREQ(tree.Root().TypeName(), "EditorExtension");
    EXPECT_STREQ(tree.Root().FirstChild().TypeName(), "PPtr<Object>");
    for (Object* object :
         {static_cast<Object*>(source), static_cast<Object*>(destination), static_cast<Object*>(other)}) {
        DestroySingleObject(object);
    }
}
