#include "Runtime/Player/SendMessageQueue.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

struct QueuedMessage {
    CountedText objectName;
    CountedText methodName;
    MessageValue argument;
};

// Created on first use and never destroyed: plug-in threads may still queue while the process ends.
struct MessageQueue {
    Mutex mutex;
    std::vector<QueuedMessage> messages;
};

MessageQueue& GetMessageQueue() {
    static MessageQueue* queue = new MessageQueue();
    return *queue;
}

char* CopyChars(const char* text, size_t length) {
    char* copy = new char[length + 1];
    if (length != 0) {
        std::memcpy(copy, text, length);
    }
    copy[length] = '\0';
    return copy;
}

ScriptingObjectPtr ToScripting(const MessageValue& value, int32_t depth) {
    if (depth > kMaxMessageValueDepth) {
        return nullptr;
    }
    switch (value.type) {
        case kMessageValueInteger:
            return ScriptingBoxInt32(value.integerValue);
        case kMessageValueFloat:
            return ScriptingBoxFloat(value.floatValue);
        case kMessageValueText:
            return ScriptingStringNewFromUtf8(value.textValue.c_str(), value.textValue.GetLength());
        case kMessageValueArray: {
            ScriptingObjectPtr array = ScriptingObjectArrayNew(value.elementCount);
            if (array == nullptr) {
                return nullptr;
            }
            for (uint32_t i = 0; i < value.elementCount; ++i) {
                ScriptingArraySetObjectElement(array, i, ToScripting(value.elements[i], depth + 1));
            }
            return array;
        }
        default:
            return nullptr;
    }
}

} // namespace

CountedText::CountedText(const char* text) {
    if (text != nullptr) {
        m_Length = static_cast<uint32_t>(std::strlen(text));
        m_Chars = CopyChars(text, m_Length);
    }
}

CountedText::CountedText(const char* text, size_t length) {
    if (text != nullptr) {
        m_Length = static_cast<uint32_t>(length);
        m_Chars = CopyChars(text, length);
    }
}

CountedText::~CountedText() {
    delete[] m_Chars;
}

CountedText::CountedText(const CountedText& other)
    : m_Length(other.m_Length), m_Chars(other.m_Chars != nullptr ? CopyChars(other.m_Chars, other.m_Length) : nullptr) {
}

CountedText& CountedText::operator=(const CountedText& other) {
    if (this != &other) {
        CountedText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CountedText::CountedText(CountedText&& other) noexcept
    : m_Length(std::exchange(other.m_Length, 0)), m_Chars(std::exchange(other.m_Chars, nullptr)) {}

CountedText& CountedText::operator=(CountedText&& other) noexcept {
    if (this != &other) {
        delete[] m_Chars;
        m_Length = std::exchange(other.m_Length, 0);
        m_Chars = std::exchange(other.m_Chars, nullptr);
    }
    return *this;
}

MessageValue::~MessageValue() {
    delete[] elements;
}

MessageValue::MessageValue(const MessageValue& other)
    : type(other.type), integerValue(other.integerValue), floatValue(other.floatValue), textValue(other.textValue),
      elementCount(other.elementCount),
      elements(other.elementCount != 0 ? new MessageValue[other.elementCount] : nullptr) {
    for (uint32_t i = 0; i < elementCount; ++i) {
        elements[i] = other.elements[i];
    }
}

MessageValue& MessageValue::operator=(const MessageValue& other) {
    if (this != &other) {
        MessageValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MessageValue::MessageValue(MessageValue&& other) noexcept
    : type(other.type), integerValue(other.integerValue), floatValue(other.floatValue),
      textValue(std::move(other.textValue)), elementCount(std::exchange(other.elementCount, 0)),
      elements(std::exchange(other.elements, nullptr)) {}

MessageValue& MessageValue::operator=(MessageValue&& other) noexcept {
    if (this != &other) {
        delete[] elements;
        type = other.type;
        integerValue = other.integerValue;
        floatValue = other.floatValue;
        textValue = std::move(other.textValue);
        elementCount = std::exchange(other.elementCount, 0);
        elements = std::exchange(other.elements, nullptr);
    }
    return *this;
}

MessageValue MessageValue::Array(uint32_t count) {
    MessageValue value;
    value.type = kMessageValueArray;
    value.elementCount = count;
    value.elements = count != 0 ? new MessageValue[count] : nullptr;
    return value;
}

ScriptingObjectPtr MessageValueToScripting(const MessageValue& value) {
    return ToScripting(value, 1);
}

void QueueSendMessage(const char* objectName, const char* methodName, const char* message) {
    QueuedMessage queued{CountedText(objectName), CountedText(methodName), MessageValue()};
    queued.argument.type = kMessageValueText;
    queued.argument.integerValue = -1;
    queued.argument.floatValue = -1.0f;
    queued.argument.textValue = CountedText(message);
    MessageQueue& queue = GetMessageQueue();
    Mutex::AutoLock lock(queue.mutex);
    queue.messages.push_back(std::move(queued));
}

void DeliverQueuedSendMessages() {
    // Delivered outside the lock: a receiver that waits for a thread which queues a message would
    // otherwise wait forever.
    std::vector<QueuedMessage> batch;
    {
        MessageQueue& queue = GetMessageQueue();
        Mutex::AutoLock lock(queue.mutex);
        if (queue.messages.empty()) {
            return;
        }
        batch.swap(queue.messages);
    }
    for (const QueuedMessage& message : batch) {
        Transform* transform = FindActiveTransformByPath(message.objectName.c_str());
        if (transform == nullptr) {
            LogToConsoleF("SendMessage: object %s not found!\n", message.objectName.c_str());
            continue;
        }
        ScriptingObjectPtr argument = MessageValueToScripting(message.argument);
        if (!SendMessageToScriptComponents(transform->GetGameObject(), message.methodName.c_str(), argument)) {
            LogToConsoleF("SendMessage: object %s does not have receiver for function %s!\n",
                          message.objectName.c_str(), message.methodName.c_str());
        }
    }
    while (!batch.empty()) {
        batch.pop_back();
    }
}
