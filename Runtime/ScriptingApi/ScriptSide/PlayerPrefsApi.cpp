#include "Runtime/ScriptingApi/ScriptSide/PlayerPrefsApi.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

namespace RododOzavud {

namespace {

void RaiseUnlessStored(ScriptBool stored) {
    if (stored == kScriptFalse) {
        ScriptRaise(new PlayerPrefsStoreException());
    }
}

} // namespace

PlayerPrefsStoreException::PlayerPrefsStoreException() : Exception(System::String::NewUtf8(kMessage)) {}

void PlayerPrefs::SetInt(System::String* key, int32_t value) {
    RaiseUnlessStored(SCRIPT_INTERNAL_CALL(PlayerPrefs, TrySetInt)(key, value));
}
void PlayerPrefs::SetFloat(System::String* key, float value) {
    RaiseUnlessStored(SCRIPT_INTERNAL_CALL(PlayerPrefs, TrySetFloat)(key, value));
}
void PlayerPrefs::SetString(System::String* key, System::String* value) {
    RaiseUnlessStored(SCRIPT_INTERNAL_CALL(PlayerPrefs, TrySetSetString)(key, value));
}
int32_t PlayerPrefs::GetInt(System::String* key, int32_t defaultValue) {
    return SCRIPT_INTERNAL_CALL(PlayerPrefs, GetInt)(key, defaultValue);
}
float PlayerPrefs::GetFloat(System::String* key, float defaultValue) {
    return SCRIPT_INTERNAL_CALL(PlayerPrefs, GetFloat)(key, defaultValue);
}
System::String* PlayerPrefs::GetString(System::String* key, System::String* defaultValue) {
    return SCRIPT_INTERNAL_CALL(PlayerPrefs, GetString)(key, defaultValue);
}
System::String* PlayerPrefs::GetString(System::String* key) {
    return GetString(key, System::String::Empty());
}
bool PlayerPrefs::HasKey(System::String* key) {
    return SCRIPT_INTERNAL_CALL(PlayerPrefs, HasKey)(key) != kScriptFalse;
}
void PlayerPrefs::DeleteKey(System::String* key) {
    SCRIPT_INTERNAL_CALL(PlayerPrefs, DeleteKey)(key);
}
void PlayerPrefs::DeleteAll() {
    SCRIPT_INTERNAL_CALL(PlayerPrefs, DeleteAll)();
}
void PlayerPrefs::Save() {
    SCRIPT_INTERNAL_CALL(PlayerPrefs, Save)();
}

void RegisterPlayerPrefsClasses(ScriptImage* engine) {
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    using Getter = System::String* (*)(System::String*, System::String*);
    using ShortGetter = System::String* (*)(System::String*);
    ScriptClassBuilder<PlayerPrefsStoreException>(engine, "RododOzavud", "PlayerPrefsStoreException")
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<PlayerPrefs>(engine, "RododOzavud", "PlayerPrefs")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&PlayerPrefs::SetInt>("SetInt", kStatic)
        .Method<&PlayerPrefs::SetFloat>("SetFloat", kStatic)
        .Method<&PlayerPrefs::SetString>("SetString", kStatic)
        .Method<&PlayerPrefs::GetInt>("GetInt", kStatic)
        .Method<&PlayerPrefs::GetFloat>("GetFloat", kStatic)
        .Method<static_cast<Getter>(&PlayerPrefs::GetString)>("GetString", kStatic)
        .Method<static_cast<ShortGetter>(&PlayerPrefs::GetString)>("GetString", kStatic)
        .Method<&PlayerPrefs::HasKey>("HasKey", kStatic)
        .Method<&PlayerPrefs::DeleteKey>("DeleteKey", kStatic)
        .Method<&PlayerPrefs::DeleteAll>("DeleteAll", kStatic)
        .Method<&PlayerPrefs::Save>("Save", kStatic);
}

} // namespace RododOzavud
