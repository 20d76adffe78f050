#include "Runtime/ScriptingApi/ScriptSide/MarshalledRecords.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstring>
#include <string>

namespace RododOzavud {

namespace {

char* TextToNative(const System::String* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::string utf8 = text->ToUtf8();
    auto* copy = static_cast<char*>(ENGINE_MALLOC(kMemTempAlloc, utf8.size() + 1));
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

void FreeText(char*& text) {
    ENGINE_FREE(kMemTempAlloc, text);
    text = nullptr;
}

int32_t NativeTextCount(char* const* texts) {
    int32_t count = 0;
    while (texts != nullptr && texts[count] != nullptr) {
        ++count;
    }
    return count;
}

// A null entry is copied as the empty text: the array's only null is its end, so the engine sees every
// entry and the clean-up frees every copy.
char** TextsToNative(System::ArrayOf<System::String*>* texts) {
    if (texts == nullptr) {
        return nullptr;
    }
    const size_t count = texts->GetLength();
    auto** copy = static_cast<char**>(ENGINE_MALLOC(kMemTempAlloc, (count + 1) * sizeof(char*)));
    for (size_t i = 0; i < count; ++i) {
        System::String* text = (*texts)[static_cast<int64_t>(i)];
        copy[i] = TextToNative(text ? text : System::String::Empty());
    }
    copy[count] = nullptr;
    return copy;
}

void FreeTexts(char**& texts) {
    if (texts == nullptr) {
        return;
    }
    for (char** entry = texts; *entry != nullptr; ++entry) {
        FreeText(*entry);
    }
    ENGINE_FREE(kMemTempAlloc, texts);
    texts = nullptr;
}

System::String* TextFromNative(const char* text) {
    return text ? System::String::NewUtf8(text) : nullptr;
}

} // namespace

void MarshalToNative(const HumanBone& bone, HumanBoneNative& native) {
    native.boneName = TextToNative(bone.m_BoneName);
    native.humanName = TextToNative(bone.m_HumanName);
    native.limit = bone.limit;
}

void CleanupNative(HumanBoneNative& native) {
    FreeText(native.boneName);
    FreeText(native.humanName);
}

HumanBone MarshalFromNative(const HumanBoneNative& native) {
    return {TextFromNative(native.boneName), TextFromNative(native.humanName), native.limit};
}

void MarshalToNative(const HostData* host, HostDataNative& native) {
    native = HostDataNative();
    if (host == nullptr) {
        return;
    }
    native.useNat = host->m_Nat;
    native.gameType = TextToNative(host->m_GameType);
    native.gameName = TextToNative(host->m_GameName);
    native.connectedPlayers = host->m_ConnectedPlayers;
    native.playerLimit = host->m_PlayerLimit;
    native.ip = TextsToNative(host->m_IP);
    native.port = host->m_Port;
    native.passwordProtected = host->m_PasswordProtected;
    native.comment = TextToNative(host->m_Comment);
    native.guid = TextToNative(host->m_GUID);
}

void CleanupNative(HostDataNative& native) {
    FreeText(native.gameType);
    FreeText(native.gameName);
    FreeTexts(native.ip);
    FreeText(native.comment);
    FreeText(native.guid);
}

HostData* MarshalFromNative(const HostDataNative& native) {
    auto* host = new HostData();
    host->m_Nat = native.useNat;
    host->m_GameType = TextFromNative(native.gameType);
    host->m_GameName = TextFromNative(native.gameName);
    host->m_ConnectedPlayers = native.connectedPlayers;
    host->m_PlayerLimit = native.playerLimit;
    if (native.ip != nullptr) {
        const int32_t count = NativeTextCount(native.ip);
        host->m_IP = System::ArrayOf<System::String*>::New(count);
        for (int32_t i = 0; i < count; ++i) {
            (*host->m_IP)[i] = TextFromNative(native.ip[i]);
        }
    }
    host->m_Port = native.port;
    host->m_PasswordProtected = native.passwordProtected;
    host->m_Comment = TextFromNative(native.comment);
    host->m_GUID = TextFromNative(native.guid);
    return host;
}

void RegisterMarshalledRecordClasses(ScriptImage* engine) {
    ScriptClassBuilder<UICharInfo>(engine, "RododOzavud", "UICharInfo")
        .Field("cursorPos", SCRIPT_FIELD(UICharInfo, cursorPos))
        .Field("charWidth", SCRIPT_FIELD(UICharInfo, charWidth));
    ScriptClassBuilder<UILineInfo>(engine, "RododOzavud", "UILineInfo")
        .Field("startCharIdx", SCRIPT_FIELD(UILineInfo, startCharIdx))
        .Field("height", SCRIPT_FIELD(UILineInfo, height))
        .Field("topY", SCRIPT_FIELD(UILineInfo, topY));
    ScriptClassBuilder<HumanLimit>(engine, "RododOzavud", "HumanLimit")
        .Field("m_Min", SCRIPT_FIELD(HumanLimit, m_Min), ScriptFieldFlags::kPrivate)
        .Field("m_Max", SCRIPT_FIELD(HumanLimit, m_Max), ScriptFieldFlags::kPrivate)
        .Field("m_Center", SCRIPT_FIELD(HumanLimit, m_Center), ScriptFieldFlags::kPrivate)
        .Field("m_AxisLength", SCRIPT_FIELD(HumanLimit, m_AxisLength), ScriptFieldFlags::kPrivate)
        .Field("m_UseDefaultValues", SCRIPT_FIELD(HumanLimit, m_UseDefaultValues), ScriptFieldFlags::kPrivate)
        .Method<&HumanLimit::get_useDefaultValues>("get_useDefaultValues")
        .Method<&HumanLimit::set_useDefaultValues>("set_useDefaultValues")
        .Method<&HumanLimit::get_min>("get_min")
        .Method<&HumanLimit::set_min>("set_min")
        .Method<&HumanLimit::get_max>("get_max")
        .Method<&HumanLimit::set_max>("set_max")
        .Method<&HumanLimit::get_center>("get_center")
        .Method<&HumanLimit::set_center>("set_center")
        .Method<&HumanLimit::get_axisLength>("get_axisLength")
        .Method<&HumanLimit::set_axisLength>("set_axisLength");
    ScriptClassBuilder<HumanBone>(engine, "RododOzavud", "HumanBone")
        .Field("m_BoneName", SCRIPT_FIELD(HumanBone, m_BoneName), ScriptFieldFlags::kPrivate)
        .Field("m_HumanName", SCRIPT_FIELD(HumanBone, m_HumanName), ScriptFieldFlags::kPrivate)
        .Field("limit", SCRIPT_FIELD(HumanBone, limit))
        .Method<&HumanBone::get_boneName>("get_boneName")
        .Method<&HumanBone::set_boneName>("set_boneName")
        .Method<&HumanBone::get_humanName>("get_humanName")
        .Method<&HumanBone::set_humanName>("set_humanName");
    ScriptClassBuilder<HostData>(engine, "RododOzavud", "HostData")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Nat", SCRIPT_FIELD(HostData, m_Nat), ScriptFieldFlags::kPrivate)
        .Field("m_GameType", SCRIPT_FIELD(HostData, m_GameType), ScriptFieldFlags::kPrivate)
        .Field("m_GameName", SCRIPT_FIELD(HostData, m_GameName), ScriptFieldFlags::kPrivate)
        .Field("m_ConnectedPlayers", SCRIPT_FIELD(HostData, m_ConnectedPlayers), ScriptFieldFlags::kPrivate)
        .Field("m_PlayerLimit", SCRIPT_FIELD(HostData, m_PlayerLimit), ScriptFieldFlags::kPrivate)
        .Field("m_IP", SCRIPT_FIELD(HostData, m_IP), ScriptFieldFlags::kPrivate)
        .Field("m_Port", SCRIPT_FIELD(HostData, m_Port), ScriptFieldFlags::kPrivate)
        .Field("m_PasswordProtected", SCRIPT_FIELD(HostData, m_PasswordProtected), ScriptFieldFlags::kPrivate)
        .Field("m_Comment", SCRIPT_FIELD(HostData, m_Comment), ScriptFieldFlags::kPrivate)
        .Field("m_GUID", SCRIPT_FIELD(HostData, m_GUID), ScriptFieldFlags::kPrivate)
        .Method<&HostData::get_useNat>("get_useNat")
        .Method<&HostData::set_useNat>("set_useNat")
        .Method<&HostData::get_gameType>("get_gameType")
        .Method<&HostData::set_gameType>("set_gameType")
        .Method<&HostData::get_gameName>("get_gameName")
        .Method<&HostData::set_gameName>("set_gameName")
        .Method<&HostData::get_connectedPlayers>("get_connectedPlayers")
        .Method<&HostData::set_connectedPlayers>("set_connectedPlayers")
        .Method<&HostData::get_playerLimit>("get_playerLimit")
        .Method<&HostData::set_playerLimit>("set_playerLimit")
        .Method<&HostData::get_ip>("get_ip")
        .Method<&HostData::set_ip>("set_ip")
        .Method<&HostData::get_port>("get_port")
        .Method<&HostData::set_port>("set_port")
        .Method<&HostData::get_passwordProtected>("get_passwordProtected")
        .Method<&HostData::set_passwordProtected>("set_passwordProtected")
        .Method<&HostData::get_comment>("get_comment")
        .Method<&HostData::set_comment>("set_comment")
        .Method<&HostData::get_guid>("get_guid")
        .Method<&HostData::set_guid>("set_guid");
}

} // namespace RododOzavud
