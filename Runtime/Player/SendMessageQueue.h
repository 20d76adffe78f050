#pragma once

#include "Runtime/Objects/Object.h"

#include <cstddef>
#include <cstdint>

// Text messages that native plug-ins send from any thread to a method of a named game object; they are
// queued and delivered on the main thread once per frame.

// A private copy of a text with its length; null texts have length 0 and no copy. The copy is made
// through the program-wide operator new[].
class CountedText {
public:
    CountedText() = default;
    explicit CountedText(const char* text); // null gives the null text
    CountedText(const char* text, size_t length);
    ~CountedText();
    CountedText(const CountedText& other);
    CountedText& operator=(const CountedText& other);
    CountedText(CountedText&& other) noexcept;
    CountedText& operator=(CountedText&& other) noexcept;

    uint32_t GetLength() const { return m_Length; }
    // Null for the null text.
    const char* GetChars() const { return m_Chars; }
    // "" for the null text.
    const char* c_str() const { return m_Chars != nullptr ? m_Chars : ""; }

private:
    uint32_t m_Length = 0;
    char* m_Chars = nullptr;
};

enum MessageValueType : int32_t {
    kMessageValueInteger = 2,
    kMessageValueFloat = 3,
    kMessageValueText = 4,
    kMessageValueArray = 5,
};

// The argument of a queued message: a small tree of integers, floats, texts and arrays. Any other type
// carries no value.
struct MessageValue {
    int32_t type = 0;
    int32_t integerValue = 0;
    float floatValue = 0.0f;
    CountedText textValue;
    uint32_t elementCount = 0;
    MessageValue* elements = nullptr; // elementCount values, one operator new[] array

    MessageValue() = default;
    ~MessageValue();
    MessageValue(const MessageValue& other);
    MessageValue& operator=(const MessageValue& other);
    MessageValue(MessageValue&& other) noexcept;
    MessageValue& operator=(MessageValue&& other) noexcept;

    // An array value of `count` elements of no type.
    static MessageValue Array(uint32_t count);
};

// Values nested deeper than this (the message's own argument is level 1) are passed as null.
constexpr int32_t kMaxMessageValueDepth = 10;

// The script value of a message value: boxed 32-bit integers and floats, script strings (UTF-8) and
// object arrays; null for other types, for levels below kMaxMessageValueDepth, and without the scripting glue.
ScriptingObjectPtr MessageValueToScripting(const MessageValue& value);

// Any thread. Queues a text argument for methodName on the game object found by objectName when the
// next delivery runs. Null texts count as empty.
void QueueSendMessage(const char* objectName, const char* methodName, const char* message);

// Main thread, once per frame. Takes the messages queued so far and delivers them in queue order:
// the object is found with FindActiveTransformByPath (a leading "/" asks for a root), the argument sent
// to its script components. Unknown objects and missing receivers are reported on the console and the
// message is dropped. Messages queued meanwhile (a receiver's included) wait for the next delivery.
void DeliverQueuedSendMessages();
