#include "Runtime/Objects/MessageHandler.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

namespace {

class MessageHandlerTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::EnsureObjectModel(); }
};

TEST_F(MessageHandlerTest, NumbersMessagesInNameOrder) {
    const MessageHandler& handler = GetMessageHandler();
    EXPECT_EQ(handler.GetMessageCount(), 70);
    struct Case {
        const MessageIdentifier& message;
        int32_t expected;
    };
    const Case cases[] = {
        {kForceRecreateCollider, 0}, {kOnAnimatorIK, 1},    {kOnTransformChanged, 59},
        {kOnWillRenderObject, 69},   {kOnTriggerEnter, 62}, {kOnBecameVisible, 8},
        {kOnDestroyedComponent, -1}, {kOnJointBreak2D, 44}, {kOnUpdateCollider2D, 68},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.messageID, c.expected) << c.message.name;
    }
    EXPECT_STREQ(handler.MessageName(69), "OnWillRenderObject");
    EXPECT_EQ(handler.MessageParameterType(59), MessageIdentifier::kIntParameter);
    EXPECT_EQ(handler.MessageIDFromName("OnDestroyedComponent"), -1);
}

TEST(MessageHandler, ConflictingDuplicatesAreReportedAndTheFirstKept) {
    MessageIdentifier first("Ping", 0, 1);
    MessageIdentifier retyped("Ping", 100000, 1);
    MessageIdentifier reoptioned("Ping", 0, 0);
    MessageIdentifier pong("Pong", 0, 0);
    MessageIdentifier* list[] = {&first, &retyped, &reoptioned, &pong};
    TestSupport::LogCapture log;
    MessageHandler handler;
    handler.Initialize(list);
    EXPECT_EQ(log.Count("There are conflicting definitions of the message: Ping. The parameter of one message has to "
                        "be the same across all definitions of that message."),
              1u);
    EXPECT_EQ(log.Count("There are conflicting options of the message: Ping"), 1u);
    EXPECT_EQ(handler.GetMessageCount(), 2);
    EXPECT_EQ(handler.MessageEntry(0).options, 1);
    EXPECT_EQ(retyped.messageID, 0);
    EXPECT_EQ(pong.messageID, 1);
}

int gCalls;
void CountingHandler(Object*, int32_t, MessageData&) {
    ++gCalls;
}
void OtherHandler(Object*, int32_t, MessageData&) {
    gCalls += 100;
}
bool AcceptsNothing(Object*, int32_t, MessageData&) {
    return false;
}

// Renderer-shaped classes: handlers registered on the base reach derived classes unless overridden.
TEST_F(MessageHandlerTest, HandlersAreInheritedAndCheckedAgainstTheParameterType) {
    MessageHandler handler;
    handler.Initialize(GetMessageIdentifierList());
    handler.RegisterMessageHandler(25, kOnTransformChanged, CountingHandler, MessageIdentifier::kIntParameter);
    handler.RegisterMessageHandler(25, kOnLayersChanged, CountingHandler, 0);
    handler.RegisterMessageHandler(137, kOnBecameVisible, OtherHandler, 0);
    handler.RegisterMessageHandler(137, kOnLayersChanged, OtherHandler, 0);
    // A contradicting parameter type switches the handler off.
    handler.RegisterMessageHandler(20, kOnTransformChanged, CountingHandler, MessageIdentifier::kBoolParameter);
    handler.RegisterGenericMessageHandler(114, CountingHandler, AcceptsNothing);
    TestSupport::LogCapture log;
    handler.BuildTable();
    EXPECT_TRUE(log.Has("The message: OnTransformChanged in the class with classID: 20 uses a parameter type that is "
                        "different from the message's parameter type: 100001 != 100000."));
    int32_t changed = kOnTransformChanged.messageID;
    int32_t layers = kOnLayersChanged.messageID;
    EXPECT_FALSE(handler.HasMessageHandler(20, changed));
    EXPECT_TRUE(handler.HasMessageHandler(212, changed)); // SpriteRenderer, inherited
    EXPECT_TRUE(handler.HasMessageHandler(212, layers));
    EXPECT_FALSE(handler.HasMessageHandler(212, kOnBecameVisible.messageID));
    EXPECT_TRUE(handler.HasMessageHandler(137, kOnBecameVisible.messageID));
    EXPECT_FALSE(handler.HasMessageHandler(2, layers));
    // The script component takes every script message through its generic handler.
    EXPECT_TRUE(handler.HasMessageHandler(114, kOnApplicationQuit.messageID));
    EXPECT_FALSE(handler.HasMessageHandler(114, layers));
    EXPECT_FALSE(handler.HasMessageHandler(-1, layers));
    EXPECT_FALSE(handler.HasMessageHandler(114, -1));

    gCalls = 0;
    MessageData data;
    HandleMessageForClass(*handler.ClassEntry(137), nullptr, layers, data);
    HandleMessageForClass(*handler.ClassEntry(137), nullptr, changed, data);
    EXPECT_EQ(gCalls, 101);
    EXPECT_TRUE(AcceptsMessage(*handler.ClassEntry(212), nullptr, kOnLayersChanged));
    EXPECT_FALSE(AcceptsMessage(*handler.ClassEntry(114), nullptr, kOnApplicationQuit));
}

} // namespace
