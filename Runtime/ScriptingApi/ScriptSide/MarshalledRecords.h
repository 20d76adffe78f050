#pragma once

// The text-layout records, the humanoid bone and limit records and the master server's host record, with
// their native forms. They cross to the engine as memberwise copies: flags as 32-bit integers, texts as
// UTF-8 copies and text arrays as arrays of such copies with one null entry more than the texts. A native
// copy lives for one engine call: `ScopedNativeCopy` makes it and frees its texts afterwards.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

// One laid-out character: where the cursor stands before it and how far it advances.
struct UICharInfo {
    Vector2 cursorPos;
    float charWidth = 0.0f;
};

// One laid-out line: its first character, its height and the y of its top.
struct UILineInfo {
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
};

struct HumanLimit {
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength = 0.0f;
    int32_t m_UseDefaultValues = 0;

    bool get_useDefaultValues() const { return m_UseDefaultValues != 0; }
    void set_useDefaultValues(bool value) { m_UseDefaultValues = value ? 1 : 0; }
    Vector3 get_min() const { return m_Min; }
    void set_min(Vector3 value) { m_Min = value; }
    Vector3 get_max() const { return m_Max; }
    void set_max(Vector3 value) { m_Max = value; }
    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    float get_axisLength() const { return m_AxisLength; }
    void set_axisLength(float value) { m_AxisLength = value; }
};

struct HumanBone {
    System::String* m_BoneName = nullptr;
    System::String* m_HumanName = nullptr;
    HumanLimit limit;

    System::String* get_boneName() const { return m_BoneName; }
    void set_boneName(System::String* value) { m_BoneName = value; }
    System::String* get_humanName() const { return m_HumanName; }
    void set_humanName(System::String* value) { m_HumanName = value; }
};

// A host the master server lists.
class HostData final : public System::Object {
    SCRIPT_OBJECT(HostData, System::Object)

public:
    int32_t m_Nat = 0;
    System::String* m_GameType = nullptr;
    System::String* m_GameName = nullptr;
    int32_t m_ConnectedPlayers = 0;
    int32_t m_PlayerLimit = 0;
    System::ArrayOf<System::String*>* m_IP = nullptr;
    int32_t m_Port = 0;
    int32_t m_PasswordProtected = 0;
    System::String* m_Comment = nullptr;
    System::String* m_GUID = nullptr;

    bool get_useNat() const { return m_Nat != 0; }
    void set_useNat(bool value) { m_Nat = value ? 1 : 0; }
    System::String* get_gameType() const { return m_GameType; }
    void set_gameType(System::String* value) { m_GameType = value; }
    System::String* get_gameName() const { return m_GameName; }
    void set_gameName(System::String* value) { m_GameName = value; }
    int32_t get_connectedPlayers() const { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t value) { m_ConnectedPlayers = value; }
    int32_t get_playerLimit() const { return m_PlayerLimit; }
    void set_playerLimit(int32_t value) { m_PlayerLimit = value; }
    System::ArrayOf<System::String*>* get_ip() const { return m_IP; }
    void set_ip(System::ArrayOf<System::String*>* value) { m_IP = value; }
    int32_t get_port() const { return m_Port; }
    void set_port(int32_t value) { m_Port = value; }
    bool get_passwordProtected() const { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool value) { m_PasswordProtected = value ? 1 : 0; }
    System::String* get_comment() const { return m_Comment; }
    void set_comment(System::String* value) { m_Comment = value; }
    System::String* get_guid() const { return m_GUID; }
    void set_guid(System::String* value) { m_GUID = value; }
};

static_assert(sizeof(UICharInfo) == 12);
static_assert(sizeof(UILineInfo) == 12);
static_assert(sizeof(HumanLimit) == 44);

// The engine's forms. Texts are UTF-8 under the temporary label, null for a null text; `ip` ends in null.
struct HumanBoneNative {
    char* boneName = nullptr;
    char* humanName = nullptr;
    HumanLimit limit;
};

struct HostDataNative {
    int32_t useNat = 0;
    char* gameType = nullptr;
    char* gameName = nullptr;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    char** ip = nullptr;
    int32_t port = 0;
    int32_t passwordProtected = 0;
    char* comment = nullptr;
    char* guid = nullptr;
};

void MarshalToNative(const HumanBone& bone, HumanBoneNative& native);
// A null host gives the zero record.
void MarshalToNative(const HostData* host, HostDataNative& native);
// Frees the texts of a copy made above and clears them.
void CleanupNative(HumanBoneNative& native);
void CleanupNative(HostDataNative& native);
// Script values from what the engine filled in (null texts stay null).
HumanBone MarshalFromNative(const HumanBoneNative& native);
HostData* MarshalFromNative(const HostDataNative& native);

// The native copy of one script record for the length of one engine call.
template <class Native>
class ScopedNativeCopy {
public:
    template <class Script>
    explicit ScopedNativeCopy(const Script& value) {
        MarshalToNative(value, m_Native);
    }
    ~ScopedNativeCopy() { CleanupNative(m_Native); }
    ScopedNativeCopy(const ScopedNativeCopy&) = delete;
    ScopedNativeCopy& operator=(const ScopedNativeCopy&) = delete;

    Native& Get() { return m_Native; }

private:
    Native m_Native;
};

void RegisterMarshalledRecordClasses(ScriptImage* engine);

} // namespace RododOzavud
