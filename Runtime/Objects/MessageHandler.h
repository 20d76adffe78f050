#pragma once

#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <vector>

class Object;

// What a sender passes: the parameter type, a 64-bit value (a pointer for objects and records, the
// integer, boolean or float in its low bytes otherwise) and, for kind 100003, the script object.
struct MessageData {
    int32_t type = 0;
    uint64_t data = 0;
    uint64_t scriptParameter = 0;

    static MessageData FromInt(int32_t value) {
        MessageData message;
        message.type = MessageIdentifier::kIntParameter;
        message.data = static_cast<uint32_t>(value);
        return message;
    }
    static MessageData FromObject(Object* object, int32_t classID) {
        MessageData message;
        message.type = classID;
        message.data = reinterpret_cast<uintptr_t>(object);
        return message;
    }
    int32_t GetInt() const { return static_cast<int32_t>(static_cast<uint32_t>(data)); }
    float GetFloat() const {
        float value;
        uint32_t bits = static_cast<uint32_t>(data);
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    Object* GetObject() const { return reinterpret_cast<Object*>(static_cast<uintptr_t>(data)); }
};

using MessageHandlerFunction = void (*)(Object* receiver, int32_t messageID, MessageData& data);
using MessageAcceptFunction = bool (*)(Object* receiver, int32_t messageID, MessageData& data);

// The handlers of one class, indexed by message identifier.
struct MessageClassEntry {
    dynamic_array<MessageHandlerFunction> handlers{kMemPermanent};
    dynamic_array<int32_t> parameterTypes{kMemPermanent}; // 0 = not checked
    MessageHandlerFunction generic = nullptr;
    MessageAcceptFunction genericAccepts = nullptr;

    MessageHandlerFunction HandlerFor(int32_t messageID) const {
        return messageID >= 0 && static_cast<size_t>(messageID) < handlers.size() ? handlers[messageID] : nullptr;
    }
};

// Numbers the messages, keeps every class's handlers with inheritance resolved and answers in one bit
// test whether a class handles a message. Written during start-up, read-only afterwards; main thread.
class MessageHandler {
public:
    // Numbers the listed identifiers (writing their numbers into them); conflicting duplicates are
    // reported and the first definition kept.
    void Initialize(std::span<MessageIdentifier* const> identifiers);
    void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                                int32_t parameterType);
    void RegisterGenericMessageHandler(int32_t classID, MessageHandlerFunction handler, MessageAcceptFunction accepts);
    // Inheritance and the bit table; drops the temporary per-class entries.
    void BuildTable();

    bool HasMessageHandler(int32_t classID, int32_t messageID) const;
    // Null for a class without entry.
    const MessageClassEntry* ClassEntry(int32_t classID) const;
    const char* MessageName(int32_t messageID) const { return m_Messages[messageID].name; }
    int32_t MessageParameterType(int32_t messageID) const { return m_Messages[messageID].parameterType; }
    const MessageIdentifier& MessageEntry(int32_t messageID) const { return m_Messages[messageID]; }
    int32_t GetMessageCount() const { return static_cast<int32_t>(m_Messages.size()); }
    int32_t GetClassCount() const { return m_ClassCount; }
    // -1 when unknown.
    int32_t MessageIDFromName(const char* name) const;

private:
    struct NameLess {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    using ClassEntries = std::vector<MessageClassEntry, LabelAllocator<MessageClassEntry, kMemPermanent>>;

    void CoverClasses(int32_t classID);

    std::map<const char*, int32_t, NameLess, LabelAllocator<std::pair<const char* const, int32_t>, kMemPermanent>>
        m_Names;
    std::vector<MessageIdentifier, LabelAllocator<MessageIdentifier, kMemPermanent>> m_Messages;
    ClassEntries m_Temporary;
    ClassEntries m_Classes;
    int32_t m_ClassCount = 0;
    dynamic_array<uint32_t> m_Bits{kMemPermanent};
};

// The process's registry (start-up, then read-only).
void CreateMessageHandler();
void BuildMessageHandlerTable();
// Freed by the game-object class cleanup.
void DestroyMessageHandler();
MessageHandler& GetMessageHandler();
bool IsMessageHandlerCreated();

void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int32_t parameterType);
void RegisterGenericMessageHandler(int32_t classID, MessageHandlerFunction handler, MessageAcceptFunction accepts);

// The specific handler of the class for the message, else its generic handler.
void HandleMessageForClass(const MessageClassEntry& entry, Object* receiver, int32_t messageID, MessageData& data);
// Specific handler; else, for a script message, the generic acceptance test with empty data.
bool AcceptsMessage(const MessageClassEntry& entry, Object* receiver, const MessageIdentifier& message);

// Calls the object's own handler for the message when its class has one (the handler-table bit).
void HandleMessageForObject(Object& receiver, int32_t messageID, MessageData& data);
// Test support: installs another registry and answers the previous one.
MessageHandler* ExchangeMessageHandler(MessageHandler* handler);
