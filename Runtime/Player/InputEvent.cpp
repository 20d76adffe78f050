#include "Runtime/Player/InputEvent.h"

#include <cstring>

namespace {

char* Duplicate(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

InputEvent::InputEvent(int32_t index) : displayIndex(index) {}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), value(other.value), mousePosition(other.mousePosition), delta(other.delta),
      button(other.button), modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount),
      character(other.character), keyCode(other.keyCode), displayIndex(other.displayIndex),
      commandName(Duplicate(other.commandName)) {}

InputEvent& InputEvent::operator=(const InputEvent& other) {
    if (this == &other) {
        return *this;
    }
    char* name = Duplicate(other.commandName);
    delete[] commandName;
    type = other.type;
    value = other.value;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    commandName = name;
    return *this;
}

InputEvent::~InputEvent() {
    delete[] commandName;
}

void InputEvent::Use() {
    type = kUsed;
    value = 0;
}

void InputEvent::SetCommandName(const char* name) {
    char* copy = Duplicate(name);
    delete[] commandName;
    commandName = copy;
}
