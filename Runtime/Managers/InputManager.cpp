#include "Runtime/Managers/InputManager.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/HashFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>

namespace {

constexpr size_t kKeyWordCount = (kKeyCodeCount + 31) / 32;

struct KeyNameTable {
    char names[kKeyCodeCount][24] = {};

    KeyNameTable() {
        auto set = [this](int32_t code, const char* name) {
            std::snprintf(names[code], sizeof(names[code]), "%s", name);
        };
        set(8, "backspace");
        set(9, "tab");
        set(12, "clear");
        set(13, "return");
        set(19, "pause");
        set(27, "escape");
        set(32, "space");
        for (int32_t code = 33; code <= 64; ++code) {
            if (code != 37) {
                names[code][0] = static_cast<char>(code);
            }
        }
        for (int32_t code = 91; code <= 122; ++code) {
            names[code][0] = static_cast<char>(code);
        }
        set(127, "delete");
        for (int32_t n = 0; n < 96; ++n) {
            std::snprintf(names[160 + n], sizeof(names[0]), "world %d", n);
        }
        for (int32_t n = 0; n < 10; ++n) {
            std::snprintf(names[256 + n], sizeof(names[0]), "[%d]", n);
        }
        const char* keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"};
        for (int32_t i = 0; i < 7; ++i) {
            set(266 + i, keypad[i]);
        }
        const char* navigation[] = {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"};
        for (int32_t i = 0; i < 9; ++i) {
            set(273 + i, navigation[i]);
        }
        for (int32_t n = 1; n <= 15; ++n) {
            std::snprintf(names[281 + n], sizeof(names[0]), "f%d", n);
        }
        const char* modifiers[] = {"numlock",    "caps lock",    "scroll lock", "right shift", "left shift",
                                   "right ctrl", "left ctrl",    "right alt",   "left alt",    "right cmd",
                                   "left cmd",   "left super",   "right super", "alt gr",      "compose",
                                   "help",       "print screen", "sys req",     "break",       "menu",
                                   "power",      "euro",         "undo"};
        for (int32_t i = 0; i < 23; ++i) {
            set(300 + i, modifiers[i]);
        }
        for (int32_t n = 0; n < 7; ++n) {
            std::snprintf(names[kMouseButtonKeyCode + n], sizeof(names[0]), "mouse %d", n);
        }
        for (int32_t n = 0; n < 20; ++n) {
            std::snprintf(names[kJoystickButtonKeyCode + n], sizeof(names[0]), "joystick button %d", n);
        }
        for (int32_t joystick = 1; joystick <= 11; ++joystick) {
            for (int32_t n = 0; n < 20; ++n) {
                std::snprintf(names[kFirstJoystickKeyCode + 20 * (joystick - 1) + n], sizeof(names[0]),
                              "joystick %d button %d", joystick, n);
            }
        }
    }
};

const KeyNameTable& GetKeyNameTable() {
    static const KeyNameTable table;
    return table;
}

struct NameLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using KeyNameMap =
    std::map<const char*, int32_t, NameLess, LabelAllocator<std::pair<const char* const, int32_t>, kMemResource>>;
KeyNameMap* gKeyNameMap = nullptr;

void BuildKeyNameMap(KeyNameMap& map) {
    const KeyNameTable& table = GetKeyNameTable();
    for (int32_t code = 0; code < kKeyCodeCount; ++code) {
        map[table.names[code]] = code;
    }
}

void ClearBits(dynamic_array<uint32_t>& bits) {
    for (uint32_t& word : bits) {
        word = 0;
    }
}

void SetBit(dynamic_array<uint32_t>& bits, int32_t code, bool value) {
    uint32_t mask = 1u << (code % 32);
    uint32_t& word = bits[static_cast<size_t>(code) / 32];
    word = value ? (word | mask) : (word & ~mask);
}

bool AnyBit(const dynamic_array<uint32_t>& bits) {
    for (uint32_t word : bits) {
        if (word != 0) {
            return true;
        }
    }
    return false;
}

int32_t KeyCodeOf(const char* name) {
    return KeyNameToCode(name);
}

uint32_t HashName(const EngineString& name) {
    return HashString(name.c_str());
}

} // namespace

const char* KeyCodeToName(int32_t code) {
    return code >= 0 && code < kKeyCodeCount ? GetKeyNameTable().names[code] : "";
}

int32_t KeyNameToCode(const char* name) {
    if (name == nullptr || *name == '\0') {
        return 0;
    }
    if (gKeyNameMap == nullptr) {
        // Before class initialisation: the table itself answers.
        KeyNameMap map;
        BuildKeyNameMap(map);
        auto found = map.find(name);
        return found != map.end() ? found->second : 0;
    }
    auto found = gKeyNameMap->find(name);
    return found != gKeyNameMap->end() ? found->second : 0;
}

void CreateKeyNameMap() {
    void* memory = EngineAllocate(sizeof(KeyNameMap), kMemResource, 16, "", __LINE__);
    gKeyNameMap = new (memory) KeyNameMap();
    BuildKeyNameMap(*gKeyNameMap);
}

void DestroyKeyNameMap() {
    if (gKeyNameMap != nullptr) {
        gKeyNameMap->~KeyNameMap();
        EngineFree(gKeyNameMap, kMemResource);
        gKeyNameMap = nullptr;
    }
}

// ---- InputAxis

void InputAxis::SetName(const char* name) {
    m_Name = name;
    m_NameHash = HashName(m_Name);
}

void InputAxis::SetKeyAxis(int32_t positive, int32_t negative, int32_t altPositive, int32_t altNegative) {
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    m_Type = kKeyOrButton;
    gravity = 3;
    sensitivity = 3;
    snap = true;
}

void InputAxis::SetButtonAxis(int32_t positive, int32_t altPositive) {
    positiveButton = positive;
    altPositiveButton = altPositive;
    m_Type = kKeyOrButton;
    gravity = 1000;
    sensitivity = 1000;
    snap = false;
}

void InputAxis::SetMouseAxis(int32_t mouseAxis) {
    m_Type = kMouseMovement;
    axis = mouseAxis;
    dead = 0;
    sensitivity = 0.1f;
}

void InputAxis::SetJoystickAxis(int32_t joystickAxis) {
    m_Type = kJoystickAxis;
    axis = joystickAxis;
    gravity = 0;
    dead = 0.19f;
    sensitivity = 1;
    snap = false;
    invert = false;
}

bool InputAxis::HasButtonIn(const dynamic_array<uint32_t>& bits) const {
    for (int32_t code : {positiveButton, negativeButton, altPositiveButton, altNegativeButton}) {
        if (code > 0 && code < kKeyCodeCount && (bits[static_cast<size_t>(code) / 32] >> (code % 32) & 1u) != 0) {
            return true;
        }
    }
    return false;
}

void InputAxis::ApplyGravity(float dt) {
    if (gravity == 0) {
        return;
    }
    float step = dt * gravity;
    if (m_Value > 0) {
        m_Value = m_Value > step ? m_Value - step : 0.0f;
    } else if (m_Value < 0) {
        m_Value = -m_Value > step ? m_Value + step : 0.0f;
    }
}

void InputAxis::Update(const InputManager& input, float dt) {
    if (invert) {
        m_Value = -m_Value;
    }
    switch (m_Type) {
        case kJoystickAxis: {
            // The file decides the row and column: read through the bounds-checked getter.
            float v = sensitivity * input.GetJoystickAxisValue(joyNum, axis);
            if (v > 1) {
                m_Value = 1;
            } else if (v < -1) {
                m_Value = -1;
            } else if (v > -dead && v < dead) {
                m_Value = 0;
            } else if (v > 0) {
                m_Value = (v - dead) / (1 - dead);
            } else {
                m_Value = (v + dead) / (1 - dead);
            }
            break;
        }
        case kMouseMovement: {
            float raw;
            if (axis == 0) {
                raw = input.GetMouseDelta().x;
            } else if (axis == 1) {
                raw = input.GetMouseDelta().y;
            } else if (axis == 3) {
                raw = input.GetScrollDelta().x;
            } else {
                raw = input.GetScrollDelta().y;
            }
            m_Value = sensitivity * raw;
            break;
        }
        case kKeyOrButton: {
            auto pressed = [&input](int32_t code) { return code != 0 && input.IsKeyOrButtonDown(code); };
            bool pos = pressed(positiveButton) || pressed(altPositiveButton);
            bool neg = pressed(negativeButton) || pressed(altNegativeButton);
            m_RawValue = 0;
            if (pos && neg) {
                break;
            }
            if (pos) {
                if (snap && m_Value < 0) {
                    m_Value = 0;
                } else {
                    m_Value += dt * sensitivity;
                    if (m_Value < 0) {
                        m_Value += dt * gravity;
                    }
                }
                m_Value = std::fmin(m_Value, 1.0f);
                m_RawValue = 1;
            } else if (neg) {
                if (snap && m_Value > 0) {
                    m_Value = 0;
                } else {
                    m_Value -= dt * sensitivity;
                    if (m_Value > 0) {
                        m_Value -= dt * gravity;
                    }
                }
                m_Value = std::fmax(m_Value, -1.0f);
                m_RawValue = -1;
            } else {
                ApplyGravity(dt);
            }
            break;
        }
        default:
            break;
    }
    if (invert) {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

namespace {

// Buttons are stored by name: an unknown name reads as 0, which never counts as pressed.
template <class K>
void TransferButton(K& transfer, int32_t& code, const char* name) {
    EngineString text;
    if constexpr (!K::kIsReading) {
        text = KeyCodeToName(code);
    }
    transfer.Transfer(text, name, 0x800);
    if constexpr (K::kIsReading) {
        code = KeyCodeOf(text.c_str());
    }
}

} // namespace

template <class K>
void InputAxis::Transfer(K& transfer) {
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferButton(transfer, negativeButton, "negativeButton");
    TransferButton(transfer, positiveButton, "positiveButton");
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", 0x800);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(m_Type, "type", 0x800);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
    if constexpr (K::kIsReading) {
        m_NameHash = HashName(m_Name);
    }
}

// ---- InputManager

InputManager& GetInputManager() {
    return *static_cast<InputManager*>(GetManagerFromTable(kInputManager));
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {
    for (auto* bits : {&m_KeysHeld, &m_KeysDown, &m_KeysUp}) {
        bits->resize_initialized(kKeyWordCount, 0u);
    }
    MakeDefaultAxes();
}

void InputManager::Reset() {
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::MakeDefaultAxes() {
    auto add = [this](const char* name) -> InputAxis& { return m_Axes.emplace_back(name); };
    add("Horizontal").SetKeyAxis(KeyCodeOf("right"), KeyCodeOf("left"), KeyCodeOf("d"), KeyCodeOf("a"));
    add("Vertical").SetKeyAxis(KeyCodeOf("up"), KeyCodeOf("down"), KeyCodeOf("w"), KeyCodeOf("s"));
    add("Fire1").SetButtonAxis(KeyCodeOf("left ctrl"), KeyCodeOf("mouse 0"));
    add("Fire2").SetButtonAxis(KeyCodeOf("left alt"), KeyCodeOf("mouse 1"));
    add("Fire3").SetButtonAxis(KeyCodeOf("left shift"), KeyCodeOf("mouse 2"));
    add("Jump").SetButtonAxis(KeyCodeOf("space"), 0);
    add("Mouse X").SetMouseAxis(0);
    add("Mouse Y").SetMouseAxis(1);
    add("Mouse ScrollWheel").SetMouseAxis(2);
    add("Horizontal").SetJoystickAxis(0);
    add("Vertical").SetJoystickAxis(1);
    m_Axes.back().invert = true;
    add("Fire1").SetButtonAxis(KeyCodeOf("joystick button 0"), 0);
    add("Fire2").SetButtonAxis(KeyCodeOf("joystick button 1"), 0);
    add("Fire3").SetButtonAxis(KeyCodeOf("joystick button 2"), 0);
    add("Jump").SetButtonAxis(KeyCodeOf("joystick button 3"), 0);
    AddSubmitCancelAxes();
}

void InputManager::AddSubmitCancelAxes() {
    auto add = [this](const char* name) -> InputAxis& { return m_Axes.emplace_back(name); };
    add("Submit").SetButtonAxis(KeyCodeOf("return"), KeyCodeOf("joystick button 0"));
    add("Submit").SetButtonAxis(KeyCodeOf("enter"), KeyCodeOf("space"));
    add("Cancel").SetButtonAxis(KeyCodeOf("escape"), KeyCodeOf("joystick button 1"));
}

void InputManager::InputUpdate() {
    TimeManager* time = GetTimeManagerPtr();
    InputUpdate(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::InputUpdate(float dt) {
    float* combined = m_Joysticks[0];
    for (int32_t column = 0; column < kJoystickAxisCount; ++column) {
        combined[column] = 0;
    }
    for (int32_t row = 1; row < kJoystickRowCount; ++row) {
        for (int32_t column = 0; column < kJoystickAxisCount; ++column) {
            if (std::fabs(m_Joysticks[row][column]) > std::fabs(combined[column])) {
                combined[column] = m_Joysticks[row][column];
            }
        }
    }
    for (InputAxis& axis : m_Axes) {
        axis.Update(*this, dt);
    }
}

void InputManager::ClearFrameState() {
    ClearBits(m_KeysDown);
    ClearBits(m_KeysUp);
    m_MouseDelta = {0, 0};
    m_ScrollDelta = {0, 0};
}

void InputManager::ResetInputState() {
    for (InputAxis& axis : m_Axes) {
        axis.ResetValue();
    }
    ClearBits(m_KeysHeld);
    ClearBits(m_KeysDown);
    ClearBits(m_KeysUp);
    for (auto& row : m_Joysticks) {
        for (float& value : row) {
            value = 0;
        }
    }
    m_MouseDelta = {0, 0};
    m_ScrollDelta = {0, 0};
}

void InputManager::SetKeyState(int32_t code, bool down) {
    if (code < 0 || code >= kKeyCodeCount) {
        return;
    }
    if (down) {
        if (!IsKeyHeld(code)) {
            SetBit(m_KeysDown, code, true);
        }
        SetBit(m_KeysHeld, code, true);
    } else {
        if (IsKeyHeld(code)) {
            SetBit(m_KeysUp, code, true);
        }
        SetBit(m_KeysHeld, code, false);
    }
}

float InputManager::GetJoystickAxisValue(int32_t row, int32_t column) const {
    if (row < 0 || row >= kJoystickRowCount || column < 0 || column >= kJoystickAxisCount) {
        return 0;
    }
    return m_Joysticks[row][column];
}

void InputManager::SetJoystickAxisValue(int32_t row, int32_t column, float value) {
    if (row >= 0 && row < kJoystickRowCount && column >= 0 && column < kJoystickAxisCount) {
        m_Joysticks[row][column] = value;
    }
}

template <typename Value>
float InputManager::LargestAxisValue(const char* name, Value value) const {
    const uint32_t hash = HashString(name);
    float best = 0;
    for (const InputAxis& axis : m_Axes) {
        if (axis.GetNameHash() != hash || !(axis.GetName() == std::string_view(name))) {
            continue;
        }
        float v = value(axis);
        if (std::fabs(v) > std::fabs(best)) {
            best = v;
        }
    }
    return best;
}

float InputManager::GetAxis(const char* name) const {
    return LargestAxisValue(name, [](const InputAxis& axis) { return axis.GetValue(); });
}

float InputManager::GetAxisRaw(const char* name) const {
    return LargestAxisValue(name, [](const InputAxis& axis) { return axis.GetValueRaw(); });
}

bool InputManager::GetButtonDown(const char* name) const {
    const uint32_t hash = HashString(name);
    for (const InputAxis& axis : m_Axes) {
        if (axis.GetType() == InputAxis::kKeyOrButton && axis.GetNameHash() == hash &&
            axis.GetName() == std::string_view(name) && axis.HasButtonIn(m_KeysDown)) {
            return true;
        }
    }
    return false;
}

bool InputManager::GetAnyKey() const {
    return AnyBit(m_KeysHeld) || AnyBit(m_KeysDown);
}

bool InputManager::GetAnyKeyDown() const {
    return AnyBit(m_KeysDown);
}

template <class K>
void InputManager::Transfer(K& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes", 0x800);
}

IMPLEMENT_OBJECT_TRANSFER(InputManager)
