#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

// Key codes run from 0 (no key) to 569; every code has a fixed name, empty for unnamed codes.
constexpr int32_t kKeyCodeCount = 570;
constexpr int32_t kMouseButtonKeyCode = 323;    // "mouse 0"; 0-6 follow
constexpr int32_t kJoystickButtonKeyCode = 330; // "joystick button 0", any joystick
constexpr int32_t kFirstJoystickKeyCode = 350;  // "joystick 1 button 0"
constexpr int32_t kJoystickRowCount = 12;       // row 0 combines all joysticks, 1-11 are the joysticks
constexpr int32_t kJoystickAxisCount = 28;

// The table's name for 0 <= code < 570, else "".
const char* KeyCodeToName(int32_t code);
// 0 for an empty or unknown name.
int32_t KeyNameToCode(const char* name);
// InputManager's class hooks: the name-to-code map lives from class initialisation to cleanup.
void CreateKeyNameMap();
void DestroyKeyNameMap();

class InputManager;

// One named virtual axis read by game code ("Horizontal", "Fire1", ...).
class InputAxis {
public:
    enum : int32_t { kKeyOrButton = 0, kMouseMovement = 1, kJoystickAxis = 2 };

    InputAxis() = default;
    explicit InputAxis(const char* name) { SetName(name); }
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // dt is the active clock's delta time.
    virtual void Update(const InputManager& input, float dt);

    void SetName(const char* name);
    const EngineString& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }
    float GetValue() const { return m_Value; }
    // The button-only value for key axes, the value otherwise.
    float GetValueRaw() const { return m_Type == kKeyOrButton ? m_RawValue : m_Value; }
    void ResetValue() { m_Value = m_RawValue = 0; }
    int32_t GetType() const { return m_Type; }
    bool HasButtonIn(const dynamic_array<uint32_t>& bits) const;

    // Presets; other fields keep their constructed values.
    void SetKeyAxis(int32_t positive, int32_t negative, int32_t altPositive, int32_t altNegative);
    void SetButtonAxis(int32_t positive, int32_t altPositive);
    void SetMouseAxis(int32_t axis);
    void SetJoystickAxis(int32_t axis);

    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    float gravity = 0;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
    int32_t axis = 0;

    void SetType(int32_t type) { m_Type = type; }
    void SetValue(float value) { m_Value = value; }

    static const char* GetTypeString() { return "InputAxis"; }
    template <class K>
    void Transfer(K& transfer);

private:
    void ApplyGravity(float dt);

    EngineString m_Name;
    uint32_t m_NameHash = 0;
    int32_t m_Type = kKeyOrButton;
    float m_Value = 0;
    float m_RawValue = 0;
};

// The player's input state: keys held, pressed and released this frame, mouse and scroll movement,
// joystick values and the named axes. The platform layer feeds it between frames; the frame updates it
// at its start and clears the per-frame state at its end. Main thread only.
class InputManager : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kInputManagerClassID;
    static constexpr const char* kClassName = "InputManager";
    using AxisList = std::vector<InputAxis, LabelAllocator<InputAxis, kMemInput>>;

    InputManager(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    void Reset() override;
    // After loading: all input state is cleared.
    void CheckConsistency() override { ResetInputState(); }

    void MakeDefaultAxes();
    void AddSubmitCancelAxes();
    // The frame's call at its start: the combined joystick row, then every axis with the active delta.
    void InputUpdate();
    void InputUpdate(float dt);
    void ClearFrameState();
    void ResetInputState();

    // code < 570.
    void SetKeyState(int32_t code, bool down);
    bool IsKeyHeld(int32_t code) const { return TestBit(m_KeysHeld, code); }
    bool IsKeyPressedThisFrame(int32_t code) const { return TestBit(m_KeysDown, code); }
    bool IsKeyReleasedThisFrame(int32_t code) const { return TestBit(m_KeysUp, code); }
    // Held or pressed this frame.
    bool IsKeyOrButtonDown(int32_t code) const { return IsKeyHeld(code) || IsKeyPressedThisFrame(code); }
    const dynamic_array<uint32_t>& GetKeysPressedThisFrame() const { return m_KeysDown; }

    // 0 / ignored outside the table.
    float GetJoystickAxisValue(int32_t row, int32_t column) const;
    void SetJoystickAxisValue(int32_t row, int32_t column, float value);

    float GetAxis(const char* name) const;
    float GetAxisRaw(const char* name) const;
    bool GetButtonDown(const char* name) const;
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;

    Vector2f GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    Vector2f GetScrollDelta() const { return m_ScrollDelta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    Vector2f GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const EngineString& GetCompositionString() const { return m_CompositionString; }
    Vector2f GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_CompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_CompositionMode = mode; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    // Whether the platform's touches also drive the mouse buttons' key states (on by default).
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches != 0; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate ? 1 : 0; }
    bool ShouldQuit() const { return m_QuitRequested; }
    void RequestQuit() { m_QuitRequested = true; }
    // A script's answer to the quit notification: the player keeps running.
    void CancelQuit() { m_QuitRequested = false; }

    AxisList& GetAxes() { return m_Axes; }

    DECLARE_OBJECT_TRANSFER()

private:
    static bool TestBit(const dynamic_array<uint32_t>& bits, int32_t code) {
        return code >= 0 && code < kKeyCodeCount && (bits[static_cast<size_t>(code) / 32] >> (code % 32) & 1u) != 0;
    }
    template <typename Value>
    float LargestAxisValue(const char* name, Value value) const;

    AxisList m_Axes;
    dynamic_array<uint32_t> m_KeysHeld{kMemDefault};
    dynamic_array<uint32_t> m_KeysDown{kMemDefault};
    dynamic_array<uint32_t> m_KeysUp{kMemDefault};
    Vector2f m_MouseDelta{0, 0};
    Vector2f m_ScrollDelta{0, 0};
    Vector2f m_MousePosition{0, 0};
    float m_Joysticks[kJoystickRowCount][kJoystickAxisCount] = {};
    EngineString m_CompositionString;
    Vector2f m_CompositionCursorPos{0, 0};
    bool m_TextFieldInput = false;
    int32_t m_CompositionMode = 0;
    bool m_QuitRequested = false;
    uint8_t m_SimulateMouseWithTouches = 1;
};

// The manager of table slot 1.
InputManager& GetInputManager();
