#include "Runtime/Player/SendMessageQueue.h"

#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The script values the recording bridge makes: enough to see what a message value became.
struct FakeValue {
    char kind = 0; // 'i', 'f', 's', 'a'
    int32_t integer = 0;
    float number = 0.0f;
    std::string text;
    std::vector<FakeValue*> elements;
};

struct Delivery {
    GameObject* target;
    std::string object;
    std::string method;
    FakeValue* argument;
};

struct Recorder {
    std::deque<FakeValue> values;
    std::vector<Delivery> deliveries;
    // Game objects named so have no script with any method.
    std::string withoutReceiver = "Silent";
    void (*onDelivery)(const Delivery&) = nullptr;
};
Recorder* gRecorder = nullptr;

FakeValue* NewValue(char kind) {
    FakeValue& value = gRecorder->values.emplace_back();
    value.kind = kind;
    return &value;
}

// Installs a bridge that records every message sent to script components.
class RecordingBridge {
public:
    RecordingBridge() {
        gRecorder = &recorder;
        ScriptingObjectBridge bridge{};
        bridge.sendMessageToScriptComponents = [](GameObject& gameObject, const char* method,
                                                  ScriptingObjectPtr argument) {
            if (gameObject.GetName() == gRecorder->withoutReceiver) {
                return false;
            }
            gRecorder->deliveries.push_back(
                {&gameObject, gameObject.GetName(), method, static_cast<FakeValue*>(argument)});
            if (gRecorder->onDelivery != nullptr) {
                gRecorder->onDelivery(gRecorder->deliveries.back());
            }
            return true;
        };
        bridge.boxInt32 = [](int32_t value) -> ScriptingObjectPtr {
            FakeValue* boxed = NewValue('i');
            boxed->integer = value;
            return boxed;
        };
        bridge.boxFloat = [](float value) -> ScriptingObjectPtr {
            FakeValue* boxed = NewValue('f');
            boxed->number = value;
            return boxed;
        };
        bridge.stringNewFromUtf8 = [](const char* bytes, size_t length) -> ScriptingObjectPtr {
            FakeValue* text = NewValue('s');
            text->text.assign(bytes, length);
            return text;
        };
        bridge.objectArrayNew = [](size_t length) -> ScriptingObjectPtr {
            FakeValue* array = NewValue('a');
            array->elements.resize(length);
            return array;
        };
        bridge.arraySetObjectElement = [](ScriptingObjectPtr array, size_t index, ScriptingObjectPtr element) {
            static_cast<FakeValue*>(array)->elements.at(index) = static_cast<FakeValue*>(element);
        };
        SetScriptingObjectBridge(bridge);
        // Whatever an earlier test left queued goes now.
        TestSupport::LogCapture quiet;
        DeliverQueuedSendMessages();
        recorder.deliveries.clear();
    }
    ~RecordingBridge() {
        SetScriptingObjectBridge({});
        gRecorder = nullptr;
    }

    Recorder recorder;
};

std::vector<std::string> ConsoleTexts(const TestSupport::LogCapture& capture) {
    std::vector<std::string> texts;
    for (const auto& line : capture.Console()) {
        texts.push_back(line.text);
    }
    return texts;
}

} // namespace

TEST(SendMessageQueue, DeliversEveryThreadsMessagesInTheirOrderInTheNextDelivery) {
    RecordingBridge bridge;
    Transform& board = TestSupport::MakeGameObject("Board");
    auto produce = [](void* data) -> void* {
        const char* method = static_cast<const char*>(data);
        for (int i = 0; i < 100; ++i) {
            QueueSendMessage("Board", method, std::to_string(i).c_str());
        }
        return nullptr;
    };
    Thread threads[2];
    threads[0].Run(produce, const_cast<char*>("FromA"));
    threads[1].Run(produce, const_cast<char*>("FromB"));
    for (Thread& thread : threads) {
        thread.WaitForExit(false);
    }
    EXPECT_TRUE(bridge.recorder.deliveries.empty()) << "queued messages wait for the delivery";
    DeliverQueuedSendMessages();

    int next[2] = {0, 0};
    for (const Delivery& delivery : bridge.recorder.deliveries) {
        EXPECT_EQ(delivery.object, "Board");
        ASSERT_NE(delivery.argument, nullptr);
        ASSERT_EQ(delivery.argument->kind, 's');
        int& expected = next[delivery.method == "FromA" ? 0 : 1];
        EXPECT_EQ(delivery.argument->text, std::to_string(expected));
        ++expected;
    }
    EXPECT_EQ(next[0], 100);
    EXPECT_EQ(next[1], 100);
    bridge.recorder.deliveries.clear();
    DeliverQueuedSendMessages();
    EXPECT_TRUE(bridge.recorder.deliveries.empty()) << "a message is delivered once";
    TestSupport::DestroyGameObjectTree(board);
}

TEST(SendMessageQueue, FindsActiveObjectsByPathAndReportsWhatCannotBeDelivered) {
    RecordingBridge bridge;
    Transform& panel = TestSupport::MakeGameObject("Panel");
    Transform& board = TestSupport::MakeGameObject("Board");
    // Made last, so that it comes first in the active list.
    Transform& nested = TestSupport::MakeGameObject("Board", &panel);
    Transform& hidden = TestSupport::MakeGameObject("Hidden", nullptr, 4, false);
    Transform& silent = TestSupport::MakeGameObject("Silent");

    TestSupport::LogCapture capture;
    QueueSendMessage("/Board", "OnRoot", "r");
    QueueSendMessage("Panel/Board", "OnChild", "c");
    QueueSendMessage("/Panel/Board/x", "OnNothing", "x");
    QueueSendMessage("Hidden", "OnHidden", "h"); // inactive
    QueueSendMessage("Silent", "OnSilent", "s");
    QueueSendMessage(nullptr, nullptr, nullptr);
    DeliverQueuedSendMessages();

    ASSERT_EQ(bridge.recorder.deliveries.size(), 2u);
    EXPECT_EQ(bridge.recorder.deliveries[0].target, &board.GetGameObject());
    EXPECT_EQ(bridge.recorder.deliveries[0].method, "OnRoot");
    EXPECT_EQ(bridge.recorder.deliveries[1].target, &nested.GetGameObject());
    EXPECT_EQ(ConsoleTexts(capture), (std::vector<std::string>{
                                         "SendMessage: object /Panel/Board/x not found!\n",
                                         "SendMessage: object Hidden not found!\n",
                                         "SendMessage: object Silent does not have receiver for function OnSilent!\n",
                                         "SendMessage: object  not found!\n",
                                     }));
    // Dropped, not retried.
    capture.Clear();
    DeliverQueuedSendMessages();
    EXPECT_TRUE(capture.Console().empty());
    EXPECT_EQ(bridge.recorder.deliveries.size(), 2u);

    TestSupport::DestroyGameObjectTree(silent);
    TestSupport::DestroyGameObjectTree(hidden);
    TestSupport::DestroyGameObjectTree(board);
    TestSupport::DestroyGameObjectTree(panel);
}

TEST(SendMessageQueue, AMessageQueuedByAReceiverArrivesInTheNextDelivery) {
    RecordingBridge bridge;
    Transform& board = TestSupport::MakeGameObject("Board");
    bridge.recorder.onDelivery = [](const Delivery& delivery) {
        if (delivery.method == "Ping") {
            QueueSendMessage("Board", "Pong", "");
        }
    };
    QueueSendMessage("Board", "Ping", "");
    DeliverQueuedSendMessages();
    ASSERT_EQ(bridge.recorder.deliveries.size(), 1u);
    DeliverQueuedSendMessages();
    ASSERT_EQ(bridge.recorder.deliveries.size(), 2u);
    EXPECT_EQ(bridge.recorder.deliveries[1].method, "Pong");
    TestSupport::DestroyGameObjectTree(board);
}

TEST(MessageValue, BecomesBoxedValuesStringsAndArraysDownToTenLevels) {
    RecordingBridge bridge;
    MessageValue value = MessageValue::Array(4);
    value.elements[0].type = kMessageValueInteger;
    value.elements[0].integerValue = -7;
    value.elements[1].type = kMessageValueFloat;
    value.elements[1].floatValue = 2.5f;
    value.elements[2].type = kMessageValueText;
    value.elements[2].textValue = CountedText("h\xC3\xA9!", 4);
    value.elements[3].type = 9; // no value
    auto* converted = static_cast<FakeValue*>(MessageValueToScripting(value));
    ASSERT_NE(converted, nullptr);
    ASSERT_EQ(converted->kind, 'a');
    ASSERT_EQ(converted->elements.size(), 4u);
    EXPECT_EQ(converted->elements[0]->integer, -7);
    EXPECT_EQ(converted->elements[1]->number, 2.5f);
    EXPECT_EQ(converted->elements[2]->text, "h\xC3\xA9!");
    EXPECT_EQ(converted->elements[3], nullptr);

    // Eleven nested arrays: the tenth level still converts, the eleventh is null.
    MessageValue nested = MessageValue::Array(1);
    for (int level = 0; level < 10; ++level) {
        MessageValue outer = MessageValue::Array(1);
        outer.elements[0] = std::move(nested);
        nested = std::move(outer);
    }
    MessageValue copy = nested; // copies own their trees
    auto* top = static_cast<FakeValue*>(MessageValueToScripting(copy));
    int levels = 0;
    for (FakeValue* at = top; at != nullptr; at = at->elements.empty() ? nullptr : at->elements[0]) {
        ++levels;
    }
    EXPECT_EQ(levels, kMaxMessageValueDepth);
}
