#include "Runtime/ScriptingApi/ScriptSide/NetworkDirector.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"
#include "Runtime/Vela/CommonScriptingClasses.h"

namespace RododOzavud {

// The engine fills a received stream at this byte.
static_assert(offsetof(BitStream, m_Ptr) == kBitStreamNativeOffset);

namespace {

constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
constexpr uint16_t kOverride = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;

} // namespace

NetworkViewID NetworkViewID::get_unassigned() {
    NetworkViewID value;
    SCRIPT_INTERNAL_CALL(NetworkViewID, INTERNAL_get_unassigned)(value);
    return value;
}

bool NetworkViewID::op_Equality(NetworkViewID x, NetworkViewID y) {
    return SCRIPT_INTERNAL_CALL(NetworkViewID, INTERNAL_CALL_Internal_Compare)(x, y) != kScriptFalse;
}

System::String* NetworkViewID::ToString() const {
    NetworkViewID copy = *this;
    return SCRIPT_INTERNAL_CALL(NetworkViewID, INTERNAL_CALL_Internal_GetString)(copy);
}

bool NetworkViewID::Equals(System::Object* other) const {
    const NetworkViewID* that = UnboxedValueAs<NetworkViewID>(other);
    return that != nullptr && op_Equality(*this, *that);
}

NetworkView* NetworkMessageInfo::get_networkView() const {
    if (NetworkViewID::op_Equality(m_ViewID, NetworkViewID::get_unassigned())) {
        Debug::LogError(System::String::NewUtf8("No NetworkView is assigned to this NetworkMessageInfo object. Note "
                                                "that this is expected in OnNetworkInstantiate()."));
        return SCRIPT_INTERNAL_CALL(NetworkMessageInfo, NullNetworkView)();
    }
    // The view search belongs to the network manager, which does not exist here: its call raises the
    // missing-method error until it does.
    static ScriptInternalCall find("RododOzavud.NetworkView::INTERNAL_CALL_Find(RododOzavud.NetworkViewID&)");
    NetworkViewID copy = m_ViewID;
    return find.Get<NetworkView* (*)(NetworkViewID&)>()(copy);
}

namespace Experimental::Director {

void Playable::Construct() {
    m_UniqueId = SCRIPT_INTERNAL_CALL(Playable, GenerateUniqueId)();
    SCRIPT_INTERNAL_CALL(Playable, InstantiateEnginePlayable)(this);
}

void Playable::Dispose() {
    SCRIPT_INTERNAL_CALL(Playable, ReleaseEnginePlayable)(this);
}

double Playable::get_time() {
    return SCRIPT_INTERNAL_CALL(Playable, get_time)(this);
}

void Playable::set_time(double value) {
    SCRIPT_INTERNAL_CALL(Playable, set_time)(this, value);
}

PlayState Playable::get_state() {
    return SCRIPT_INTERNAL_CALL(Playable, get_state)(this);
}

void Playable::set_state(PlayState value) {
    SCRIPT_INTERNAL_CALL(Playable, set_state)(this, value);
}

int32_t Playable::get_inputCount() {
    return SCRIPT_INTERNAL_CALL(Playable, get_inputCount)(this);
}

int32_t Playable::get_outputCount() {
    return SCRIPT_INTERNAL_CALL(Playable, get_outputCount)(this);
}

Playable* Playable::GetInput(int32_t inputPort) {
    return SCRIPT_INTERNAL_CALL(Playable, GetInput)(this, inputPort);
}

Playable* Playable::GetOutput(int32_t outputPort) {
    return SCRIPT_INTERNAL_CALL(Playable, GetOutput)(this, outputPort);
}

System::Array* Playable::GetInputs() {
    return SCRIPT_INTERNAL_CALL(Playable, GetInputs)(this);
}

System::Array* Playable::GetOutputs() {
    return SCRIPT_INTERNAL_CALL(Playable, GetOutputs)(this);
}

void Playable::GetInputs(System::Object* inputList) {
    SCRIPT_INTERNAL_CALL(Playable, GetInputsInternal)(this, inputList);
}

void Playable::GetOutputs(System::Object* outputList) {
    SCRIPT_INTERNAL_CALL(Playable, GetOutputsInternal)(this, outputList);
}

float Playable::GetInputWeight(int32_t inputIndex) {
    return SCRIPT_INTERNAL_CALL(Playable, GetInputWeightInternal)(this, inputIndex);
}

bool Playable::SetInputWeight(int32_t inputIndex, float weight) {
    return SCRIPT_INTERNAL_CALL(Playable, SetInputWeightInternal)(this, inputIndex, weight) != kScriptFalse;
}

void Playable::ClearInputs() {
    SCRIPT_INTERNAL_CALL(Playable, ClearInputs)(this);
}

bool Playable::Connect(Playable* source, Playable* target) {
    return Connect(source, target, -1, -1);
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort) {
    return SCRIPT_INTERNAL_CALL(Playable, ConnectInternal)(source, target, sourceOutputPort, targetInputPort) !=
           kScriptFalse;
}

void Playable::Disconnect(Playable* target, int32_t inputPort) {
    SCRIPT_INTERNAL_CALL(Playable, DisconnectInternal)(target, inputPort);
}

void DirectorPlayer::SetTime(double time) {
    SCRIPT_INTERNAL_CALL(DirectorPlayer, SetTime)(this, time);
}

} // namespace Experimental::Director

void RegisterNetworkDirectorClasses(ScriptImage* engine) {
    ScriptClassBuilder<BitStream>(engine, "RododOzavud", "BitStream")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Ptr", SCRIPT_FIELD(BitStream, m_Ptr), ScriptFieldFlags::kPrivate)
        .Method<&BitStream::Construct>(".ctor");
    ScriptClassBuilder<NetworkPlayer>(engine, "RododOzavud", "NetworkPlayer")
        .Field("index", SCRIPT_FIELD(NetworkPlayer, index), ScriptFieldFlags::kPrivate);
    ScriptClassBuilder<NetworkViewID>(engine, "RododOzavud", "NetworkViewID")
        .Field("a", SCRIPT_FIELD(NetworkViewID, a), ScriptFieldFlags::kPrivate)
        .Field("b", SCRIPT_FIELD(NetworkViewID, b), ScriptFieldFlags::kPrivate)
        .Field("c", SCRIPT_FIELD(NetworkViewID, c), ScriptFieldFlags::kPrivate)
        .Method<&NetworkViewID::get_unassigned>("get_unassigned", kStatic)
        .Method<&NetworkViewID::op_Equality>("op_Equality", kStatic)
        .Method<&NetworkViewID::op_Inequality>("op_Inequality", kStatic)
        .Method<&NetworkViewID::ToString>("ToString", kOverride)
        .Method<&NetworkViewID::Equals>("Equals", kOverride)
        .Method<&NetworkViewID::GetHashCode>("GetHashCode", kOverride);
    ScriptClassBuilder<NetworkView>(engine, "RododOzavud", "NetworkView").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<NetworkMessageInfo>(engine, "RododOzavud", "NetworkMessageInfo")
        .Field("m_TimeStamp", SCRIPT_FIELD(NetworkMessageInfo, m_TimeStamp), ScriptFieldFlags::kPrivate)
        .Field("m_Sender", SCRIPT_FIELD(NetworkMessageInfo, m_Sender), ScriptFieldFlags::kPrivate)
        .Field("m_ViewID", SCRIPT_FIELD(NetworkMessageInfo, m_ViewID), ScriptFieldFlags::kPrivate)
        .Method<&NetworkMessageInfo::get_timestamp>("get_timestamp")
        .Method<&NetworkMessageInfo::get_sender>("get_sender")
        .Method<&NetworkMessageInfo::get_networkView>("get_networkView");
    ScriptClassBuilder<Ping>(engine, "RododOzavud", "Ping")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Ptr", SCRIPT_FIELD(Ping, m_Ptr), ScriptFieldFlags::kPrivate);

    using namespace Experimental::Director;
    ScriptClassBuilder<PlayState>(engine, "RododOzavud.Experimental.Director", "PlayState")
        .EnumValue("Paused", Paused)
        .EnumValue("Playing", Playing);
    using Connector = bool (*)(Playable*, Playable*, int32_t, int32_t);
    ScriptClassBuilder<Playable>(engine, "RododOzavud.Experimental.Director", "Playable")
        .Field("m_Ptr", SCRIPT_FIELD(Playable, m_Ptr), ScriptFieldFlags::kPrivate)
        .Field("m_UniqueId", SCRIPT_FIELD(Playable, m_UniqueId), ScriptFieldFlags::kPrivate)
        .Method<&Playable::Construct>(".ctor")
        .Method<&Playable::Dispose>("Dispose")
        .Method<&Playable::get_time>("get_time")
        .Method<&Playable::set_time>("set_time")
        .Method<&Playable::get_state>("get_state")
        .Method<&Playable::set_state>("set_state")
        .Method<&Playable::get_inputCount>("get_inputCount")
        .Method<&Playable::get_outputCount>("get_outputCount")
        .Method<&Playable::GetInput>("GetInput")
        .Method<&Playable::GetOutput>("GetOutput")
        .Method<static_cast<System::Array* (Playable::*)()>(&Playable::GetInputs)>("GetInputs")
        .Method<static_cast<System::Array* (Playable::*)()>(&Playable::GetOutputs)>("GetOutputs")
        .Method<static_cast<void (Playable::*)(System::Object*)>(&Playable::GetInputs)>("GetInputs")
        .Method<static_cast<void (Playable::*)(System::Object*)>(&Playable::GetOutputs)>("GetOutputs")
        .Method<&Playable::GetInputWeight>("GetInputWeight")
        .Method<&Playable::SetInputWeight>("SetInputWeight")
        .Method<&Playable::ClearInputs>("ClearInputs")
        .Method<static_cast<bool (*)(Playable*, Playable*)>(&Playable::Connect)>("Connect", kStatic)
        .Method<static_cast<Connector>(&Playable::Connect)>("Connect", kStatic)
        .Method<&Playable::Disconnect>("Disconnect", kStatic)
        .Method<&Playable::GetUniqueId>("GetUniqueId");
    ScriptClassBuilder<DirectorPlayer>(engine, "RododOzavud.Experimental.Director", "DirectorPlayer")
        .Method<&DirectorPlayer::SetTime>("SetTime");
}

} // namespace RododOzavud
