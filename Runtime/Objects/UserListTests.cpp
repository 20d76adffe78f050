#include "Runtime/Objects/UserList.h"

#include "Runtime/Objects/EditorExtension.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks the two-sided invariant of every entry.
void ExpectConsistent(const UserList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        const UserList::Entry& entry = list[i];
        if (entry.backIndex == -1) {
            auto* node = static_cast<UserListNode*>(entry.target);
            EXPECT_EQ(node->GetList(), &list);
            EXPECT_EQ(node->GetIndex(), static_cast<int32_t>(i));
        } else {
            const UserList& other = *static_cast<UserList*>(entry.target);
            ASSERT_LT(static_cast<size_t>(entry.backIndex), other.size());
            EXPECT_EQ(other[entry.backIndex].target, &list);
            EXPECT_EQ(other[entry.backIndex].backIndex, static_cast<int32_t>(i));
        }
    }
}

TEST(UserList, LinkingAMovedNodeAndRemovingKeepBothSidesConsistent) {
    UserList a(nullptr), b(nullptr), d(nullptr);
    UserListNode first(nullptr), second(nullptr), third(nullptr);
    a.AddUser(first);
    a.AddUser(second);
    a.AddUser(d);
    a.AddUser(third);
    b.AddUser(second); // moves; the last entry (third) takes its place
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].target, &third);
    EXPECT_EQ(third.GetIndex(), 1);
    first.Clear(); // the list link moves into slot 0 and d learns it
    EXPECT_EQ(a[0].target, &d);
    for (const UserList* list : {&a, &b, &d}) {
        ExpectConsistent(*list);
    }

    d.Clear();
    EXPECT_EQ(a.size(), 1u);
    ExpectConsistent(a);
    a.Clear();
    EXPECT_FALSE(third.IsLinked());
    EXPECT_EQ(third.GetIndex(), -1);
    EXPECT_TRUE(second.IsLinked());
}

std::vector<std::unique_ptr<UserListNode>>* gNodes;

class UserObject : public EditorExtension {
public:
    UserObject() : EditorExtension(kMemBaseObject, kCreateObjectDefault) { SetCachedClassID(kClassID); }
    int order = 0;
};

std::vector<int> gOrder;

void OnMotionChanged(Object* receiver, int32_t, MessageData&) {
    auto* user = static_cast<UserObject*>(receiver);
    gOrder.push_back(user->order);
    // The user at order 2 unlinks itself while being told; the last entry moves into its slot.
    if (user->order == 2) {
        (*gNodes)[2]->Clear();
    }
}

TEST(UserList, UsersUnlinkingDuringANotificationDoNotStopTheOthers) {
    TestSupport::EnsureObjectModel();
    MessageHandler handler;
    handler.Initialize(GetMessageIdentifierList());
    handler.RegisterMessageHandler(EditorExtension::kClassID, kOnDidModifyMotion, OnMotionChanged, 0);
    handler.BuildTable();
    MessageHandler* previous = ExchangeMessageHandler(&handler);

    UserList list(nullptr);
    UserObject users[4];
    std::vector<std::unique_ptr<UserListNode>> nodes;
    gNodes = &nodes;
    for (int i = 0; i < 4; ++i) {
        users[i].order = i;
        nodes.push_back(std::make_unique<UserListNode>(&users[i]));
        list.AddUser(*nodes.back());
    }
    gOrder.clear();
    MessageData data;
    list.SendMessage(kOnDidModifyMotion, data);
    EXPECT_EQ(gOrder, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(list.size(), 3u);
    ExpectConsistent(list);
    ExchangeMessageHandler(previous);
}

} // namespace
