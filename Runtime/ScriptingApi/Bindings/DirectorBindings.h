#pragma once

// The native bindings of the networking value types and of the director's playables and players.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/ScriptingApi/ScriptSide/NetworkDirector.h"

namespace DirectorBindings {

void INTERNAL_get_unassigned(RododOzavud::NetworkViewID& result);
System::String* INTERNAL_CALL_Internal_GetString(RododOzavud::NetworkViewID& id);
ScriptBool INTERNAL_CALL_Internal_Compare(RododOzavud::NetworkViewID& a, RododOzavud::NetworkViewID& b);
RododOzavud::NetworkView* NullNetworkView();

void SetTime(RododOzavud::Experimental::Director::DirectorPlayer* self, double time);

using ScriptPlayable = RododOzavud::Experimental::Director::Playable;
using RododOzavud::Experimental::Director::PlayState;

int32_t GenerateUniqueId();
void InstantiateEnginePlayable(ScriptPlayable* self);
// A null receiver or one without an engine playable does nothing.
void ReleaseEnginePlayable(ScriptPlayable* self);
void* GetUniqueIDInternal(ScriptPlayable* self);
// Indexes outside 0 to count - 1 and negative weights change nothing and answer false.
ScriptBool SetInputWeightInternal(ScriptPlayable* self, int32_t index, float weight);
// -1 for an index outside 0 to count - 1.
float GetInputWeightInternal(ScriptPlayable* self, int32_t index);
double get_time(ScriptPlayable* self);
void set_time(ScriptPlayable* self, double time);
PlayState get_state(ScriptPlayable* self);
void set_state(ScriptPlayable* self, PlayState state);
// Ports are -1 or 0 to count - 1; anything else is refused.
ScriptBool ConnectInternal(ScriptPlayable* source, ScriptPlayable* target, int32_t sourceOutputPort,
                           int32_t targetInputPort);
void DisconnectInternal(ScriptPlayable* target, int32_t inputPort);
ScriptPlayable* GetInput(ScriptPlayable* self, int32_t index);
System::Array* GetInputs(ScriptPlayable* self);
int32_t get_inputCount(ScriptPlayable* self);
int32_t get_outputCount(ScriptPlayable* self);
void ClearInputs(ScriptPlayable* self);
ScriptPlayable* GetOutput(ScriptPlayable* self, int32_t index);
System::Array* GetOutputs(ScriptPlayable* self);
void GetInputsInternal(ScriptPlayable* self, System::Object* list);
void GetOutputsInternal(ScriptPlayable* self, System::Object* list);

} // namespace DirectorBindings
