#include "Runtime/Objects/MessageHandler.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/EngineString.h"

#include <algorithm>
#include <cstdio>

namespace {

MessageHandler* gMessageHandler = nullptr;

bool TestBit(const dynamic_array<uint32_t>& bits, size_t index) {
    return (bits[index >> 5] >> (index & 31)) & 1u;
}

int32_t LargestRegisteredClassID() {
    for (int32_t id = kClassCount - 1; id >= 0; --id) {
        if (FindClassRecord(id) != nullptr) {
            return id;
        }
    }
    return -1;
}

void ReportConflict(const char* prefix, const char* name, const char* suffix) {
    TempString text(prefix);
    text += name;
    text += suffix;
    ReportError(text.c_str());
}

} // namespace

void MessageHandler::Initialize(std::span<MessageIdentifier* const> identifiers) {
    std::map<const char*, const MessageIdentifier*, NameLess> byName;
    for (const MessageIdentifier* message : identifiers) {
        if (message->options & MessageIdentifier::kDontSendToRegistry) {
            continue;
        }
        auto [found, inserted] = byName.emplace(message->name, message);
        if (inserted) {
            continue;
        }
        const MessageIdentifier& first = *found->second;
        const char* kParameterText =
            ". The parameter of one message has to be the same across all definitions of that message.";
        if (first.parameterType != message->parameterType) {
            ReportConflict("There are conflicting definitions of the message: ", message->name, kParameterText);
        }
        if (first.scriptParameterName != message->scriptParameterName) {
            ReportConflict("There are conflicting definitions of the message: ", message->name, kParameterText);
        }
        if (first.options != message->options) {
            ReportConflict("There are conflicting options of the message: ", message->name, "");
        }
    }
    m_Names.clear();
    m_Messages.clear();
    m_Messages.reserve(byName.size());
    for (auto& [name, message] : byName) {
        MessageIdentifier numbered = *message;
        numbered.messageID = static_cast<int32_t>(m_Messages.size());
        m_Names.emplace(numbered.name, numbered.messageID);
        m_Messages.push_back(numbered);
    }
    for (MessageIdentifier* message : identifiers) {
        if (message->options & MessageIdentifier::kDontSendToRegistry) {
            continue;
        }
        message->messageID = MessageIDFromName(message->name);
    }
}

int32_t MessageHandler::MessageIDFromName(const char* name) const {
    auto found = m_Names.find(name);
    return found != m_Names.end() ? found->second : -1;
}

void MessageHandler::CoverClasses(int32_t classID) {
    dynamic_array<int32_t> components(kMemTempAlloc);
    FindAllDerivedClasses(2, components, false);
    int32_t largest = classID;
    for (int32_t id : components) {
        largest = std::max(largest, id);
    }
    if (m_Temporary.size() < static_cast<size_t>(largest) + 1) {
        m_Temporary.resize(static_cast<size_t>(largest) + 1);
    }
}

void MessageHandler::RegisterMessageHandler(int32_t classID, const MessageIdentifier& message,
                                            MessageHandlerFunction handler, int32_t parameterType) {
    if (message.messageID < 0) {
        return; // not numbered: nothing can send it
    }
    CoverClasses(classID);
    MessageClassEntry& entry = m_Temporary[classID];
    size_t needed = static_cast<size_t>(message.messageID) + 1;
    if (entry.handlers.size() < needed) {
        entry.handlers.resize_initialized(needed, nullptr);
        entry.parameterTypes.resize_initialized(needed, 0);
    }
    entry.handlers[message.messageID] = handler;
    entry.parameterTypes[message.messageID] = parameterType;
}

void MessageHandler::RegisterGenericMessageHandler(int32_t classID, MessageHandlerFunction handler,
                                                   MessageAcceptFunction accepts) {
    CoverClasses(classID);
    m_Temporary[classID].generic = handler;
    m_Temporary[classID].genericAccepts = accepts;
}

void MessageHandler::BuildTable() {
    m_Temporary.resize(static_cast<size_t>(LargestRegisteredClassID() + 1));
    for (size_t i = 0; i < m_Temporary.size(); ++i) {
        const ClassRecord* record = FindClassRecord(static_cast<int32_t>(i));
        if (record == nullptr) {
            continue;
        }
        MessageClassEntry& entry = m_Temporary[i];
        // Object contributes nothing.
        for (const ClassRecord* base = record->base; base != nullptr && base->classID != 0; base = base->base) {
            const MessageClassEntry& inherited = m_Temporary[base->classID];
            if (entry.handlers.size() < inherited.handlers.size()) {
                entry.handlers.resize_initialized(inherited.handlers.size(), nullptr);
                entry.parameterTypes.resize_initialized(inherited.handlers.size(), 0);
            }
            for (size_t m = 0; m < inherited.handlers.size(); ++m) {
                if (entry.handlers[m] == nullptr && inherited.handlers[m] != nullptr) {
                    entry.handlers[m] = inherited.handlers[m];
                    entry.parameterTypes[m] = inherited.parameterTypes[m];
                }
            }
            if (entry.generic == nullptr) {
                entry.generic = inherited.generic;
                entry.genericAccepts = inherited.genericAccepts;
            }
        }
    }
    m_Classes = m_Temporary;
    m_ClassCount = static_cast<int32_t>(m_Classes.size());
    size_t messageCount = m_Messages.size();
    m_Bits.clear();
    m_Bits.resize_initialized((messageCount * static_cast<size_t>(m_ClassCount) + 31) / 32, 0);
    for (int32_t i = 0; i < m_ClassCount; ++i) {
        MessageClassEntry& entry = m_Classes[i];
        for (size_t j = 0; j < messageCount; ++j) {
            const MessageIdentifier& message = m_Messages[j];
            MessageHandlerFunction specific = entry.HandlerFor(static_cast<int32_t>(j));
            bool set = specific != nullptr ||
                       (entry.generic != nullptr && (message.options & MessageIdentifier::kSendToScripts));
            if (specific != nullptr) {
                int32_t registered = entry.parameterTypes[j];
                if (registered != 0 && registered != message.parameterType) {
                    char text[4096];
                    std::snprintf(text, sizeof(text),
                                  "The message: %s in the class with classID: %d uses a parameter type that is "
                                  "different from the message's parameter type: %d != %d.",
                                  message.name, i, registered, message.parameterType);
                    ReportError(text);
                    set = false;
                }
            }
            if (set) {
                size_t bit = j * static_cast<size_t>(m_ClassCount) + static_cast<size_t>(i);
                m_Bits[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
    m_Temporary = ClassEntries();
}

bool MessageHandler::HasMessageHandler(int32_t classID, int32_t messageID) const {
    if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= GetMessageCount()) {
        return false;
    }
    return TestBit(m_Bits,
                   static_cast<size_t>(messageID) * static_cast<size_t>(m_ClassCount) + static_cast<size_t>(classID));
}

const MessageClassEntry* MessageHandler::ClassEntry(int32_t classID) const {
    return classID >= 0 && classID < m_ClassCount ? &m_Classes[classID] : nullptr;
}

void HandleMessageForClass(const MessageClassEntry& entry, Object* receiver, int32_t messageID, MessageData& data) {
    if (MessageHandlerFunction specific = entry.HandlerFor(messageID)) {
        specific(receiver, messageID, data);
    } else if (entry.generic != nullptr) {
        entry.generic(receiver, messageID, data);
    }
}

bool AcceptsMessage(const MessageClassEntry& entry, Object* receiver, const MessageIdentifier& message) {
    if (entry.HandlerFor(message.messageID) != nullptr) {
        return true;
    }
    if (entry.generic != nullptr && (message.options & MessageIdentifier::kSendToScripts) &&
        entry.genericAccepts != nullptr) {
        MessageData empty;
        return entry.genericAccepts(receiver, message.messageID, empty);
    }
    return false;
}

void CreateMessageHandler() {
    if (gMessageHandler == nullptr) {
        void* memory = EngineAllocate(sizeof(MessageHandler), kMemPermanent, 16, "", __LINE__);
        gMessageHandler = new (memory) MessageHandler();
    }
    gMessageHandler->Initialize(GetMessageIdentifierList());
}

void BuildMessageHandlerTable() {
    GetMessageHandler().BuildTable();
}

void DestroyMessageHandler() {
    if (gMessageHandler != nullptr) {
        gMessageHandler->~MessageHandler();
        EngineFree(gMessageHandler, kMemPermanent);
        gMessageHandler = nullptr;
    }
}

MessageHandler& GetMessageHandler() {
    return *gMessageHandler;
}

bool IsMessageHandlerCreated() {
    return gMessageHandler != nullptr;
}

void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int32_t parameterType) {
    GetMessageHandler().RegisterMessageHandler(classID, message, handler, parameterType);
}

void RegisterGenericMessageHandler(int32_t classID, MessageHandlerFunction handler, MessageAcceptFunction accepts) {
    GetMessageHandler().RegisterGenericMessageHandler(classID, handler, accepts);
}

void HandleMessageForObject(Object& receiver, int32_t messageID, MessageData& data) {
    if (gMessageHandler == nullptr) {
        return;
    }
    int32_t classID = receiver.GetCachedClassID();
    if (gMessageHandler->HasMessageHandler(classID, messageID)) {
        HandleMessageForClass(*gMessageHandler->ClassEntry(classID), &receiver, messageID, data);
    }
}

MessageHandler* ExchangeMessageHandler(MessageHandler* handler) {
    MessageHandler* previous = gMessageHandler;
    gMessageHandler = handler;
    return previous;
}
