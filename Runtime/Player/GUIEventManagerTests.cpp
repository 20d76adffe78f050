#include "Runtime/Player/GUIEventManager.h"

#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

InputEvent Event(int32_t type, int32_t display, const char* command = nullptr) {
    InputEvent event(display);
    event.type = type;
    event.SetCommandName(command);
    return event;
}

} // namespace

TEST(InputEvent, CopiesOwnTheirCommandNames) {
    InputEvent fresh(2);
    EXPECT_EQ(fresh.type, InputEvent::kIgnore);
    EXPECT_EQ(fresh.displayIndex, 2);
    InputEvent plain(fresh);
    EXPECT_EQ(plain.commandName, nullptr);
    EXPECT_STREQ(plain.GetCommandName(), "");

    InputEvent target = Event(InputEvent::kMouseDown, 0, "Copy");
    {
        InputEvent source = Event(InputEvent::kMouseUp, 1, "Paste");
        target = source;
        EXPECT_NE(target.commandName, source.commandName);
    }
    EXPECT_STREQ(target.GetCommandName(), "Paste");
    EXPECT_EQ(target.type, InputEvent::kMouseUp);
    InputEvent& same = target; // assigned to itself through a second name
    target = same;
    EXPECT_STREQ(target.GetCommandName(), "Paste");

    target.value = 5;
    target.Use();
    EXPECT_EQ(target.type, InputEvent::kUsed);
    EXPECT_EQ(target.value, 0);
}

TEST(GUIEventManager, QueuesInOrderDropsIgnoredKindsAndFindsTheNewestOfADisplay) {
    TestSupport::EnsureObjectModel();
    GUIEventManager* queue = GetGUIEventManager();
    ASSERT_NE(queue, nullptr);
    queue->Clear();
    queue->QueueEvent(InputEvent(0)); // still type 11
    queue->QueueEvent(Event(InputEvent::kLayout, 0));
    EXPECT_EQ(queue->GetCount(), 0u);

    for (int i = 0; i < 5; ++i) {
        queue->QueueEvent(Event(InputEvent::kMouseDown, i % 2, std::to_string(i).c_str()));
    }
    ASSERT_NE(queue->FindLastEventWithIdentifier(0), nullptr);
    EXPECT_STREQ(queue->FindLastEventWithIdentifier(0)->GetCommandName(), "4");
    EXPECT_EQ(queue->FindLastEventWithIdentifier(7), nullptr);

    queue->RemoveEvent(3);
    queue->RemoveEvent(1);
    ASSERT_EQ(queue->GetCount(), 3u);
    EXPECT_STREQ(queue->GetEvent(1).GetCommandName(), "2");

    InputEvent out = Event(InputEvent::kMouseMove, 9, "old");
    EXPECT_TRUE(queue->PopEvent(out));
    EXPECT_STREQ(out.GetCommandName(), "0");
    EXPECT_EQ(out.displayIndex, 0);
    queue->Clear();
    EXPECT_FALSE(queue->PopEvent(out));
    EXPECT_STREQ(out.GetCommandName(), "0");
}
