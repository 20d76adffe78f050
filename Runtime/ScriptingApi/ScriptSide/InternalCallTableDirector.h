#pragma once

// The rows of the networking value types and the director (playables and players); the format is
// InternalCallTable.h's, which lists these classes.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace RododOzavud {
struct NetworkViewID;
class NetworkView;
class NetworkMessageInfo;
namespace Experimental::Director {
class Playable;
class DirectorPlayer;
enum PlayState : int32_t;
} // namespace Experimental::Director
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(RododOzavud::NetworkViewID, "RododOzavud.NetworkViewID");
SCRIPT_CALL_TYPE_NAME(RododOzavud::NetworkViewID, "RododOzavud.NetworkViewID");
SCRIPT_CALL_CLASS_NAME(RododOzavud::NetworkView, "RododOzavud.NetworkView");
SCRIPT_CALL_CLASS_NAME(RododOzavud::NetworkMessageInfo, "RododOzavud.NetworkMessageInfo");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Experimental::Director::Playable, "RododOzavud.Experimental.Director.Playable");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Experimental::Director::DirectorPlayer,
                       "RododOzavud.Experimental.Director.DirectorPlayer");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Experimental::Director::PlayState, "RododOzavud.Experimental.Director.PlayState");

#define VESPRIN_DIRECTOR_INTERNAL_CALL_CLASSES(C)                                                                      \
    C(DirectorPlayer, RododOzavud::Experimental::Director::DirectorPlayer)                                             \
    C(Playable, RododOzavud::Experimental::Director::Playable)                                                         \
    C(NetworkMessageInfo, RododOzavud::NetworkMessageInfo)                                                             \
    C(NetworkViewID, RododOzavud::NetworkViewID)

#define VESPRIN_INTERNAL_CALLS_NetworkViewID(X)                                                                        \
    X(NetworkViewID, RododOzavud::NetworkViewID, INTERNAL_get_unassigned, kStaticCall,                                 \
      DirectorBindings::INTERNAL_get_unassigned, void(RododOzavud::NetworkViewID&))                                    \
    X(NetworkViewID, RododOzavud::NetworkViewID, INTERNAL_CALL_Internal_GetString, kStaticCall,                        \
      DirectorBindings::INTERNAL_CALL_Internal_GetString, System::String*(RododOzavud::NetworkViewID&))                \
    X(NetworkViewID, RododOzavud::NetworkViewID, INTERNAL_CALL_Internal_Compare, kStaticCall,                          \
      DirectorBindings::INTERNAL_CALL_Internal_Compare,                                                                \
      ScriptBool(RododOzavud::NetworkViewID&, RododOzavud::NetworkViewID&))

#define VESPRIN_INTERNAL_CALLS_NetworkMessageInfo(X)                                                                   \
    X(NetworkMessageInfo, RododOzavud::NetworkMessageInfo, NullNetworkView, kStaticCall,                               \
      DirectorBindings::NullNetworkView, RododOzavud::NetworkView*())

#define VESPRIN_INTERNAL_CALLS_DirectorPlayer(X)                                                                       \
    X(DirectorPlayer, RododOzavud::Experimental::Director::DirectorPlayer, SetTime, kInstanceCall,                     \
      DirectorBindings::SetTime, void(RododOzavud::Experimental::Director::DirectorPlayer*, double))

#define VESPRIN_PLAYABLE RododOzavud::Experimental::Director::Playable
#define VESPRIN_INTERNAL_CALLS_Playable(X)                                                                             \
    X(Playable, VESPRIN_PLAYABLE, GenerateUniqueId, kStaticCall, DirectorBindings::GenerateUniqueId, int32_t())        \
    X(Playable, VESPRIN_PLAYABLE, InstantiateEnginePlayable, kInstanceCall,                                            \
      DirectorBindings::InstantiateEnginePlayable, void(VESPRIN_PLAYABLE*))                                            \
    X(Playable, VESPRIN_PLAYABLE, ReleaseEnginePlayable, kInstanceCall, DirectorBindings::ReleaseEnginePlayable,       \
      void(VESPRIN_PLAYABLE*))                                                                                         \
    X(Playable, VESPRIN_PLAYABLE, GetUniqueIDInternal, kInstanceCall, DirectorBindings::GetUniqueIDInternal,           \
      void*(VESPRIN_PLAYABLE*))                                                                                        \
    X(Playable, VESPRIN_PLAYABLE, SetInputWeightInternal, kInstanceCall, DirectorBindings::SetInputWeightInternal,     \
      ScriptBool(VESPRIN_PLAYABLE*, int32_t, float))                                                                   \
    X(Playable, VESPRIN_PLAYABLE, GetInputWeightInternal, kInstanceCall, DirectorBindings::GetInputWeightInternal,     \
      float(VESPRIN_PLAYABLE*, int32_t))                                                                               \
    X(Playable, VESPRIN_PLAYABLE, get_time, kInstanceCall, DirectorBindings::get_time, double(VESPRIN_PLAYABLE*))      \
    X(Playable, VESPRIN_PLAYABLE, set_time, kInstanceCall, DirectorBindings::set_time,                                 \
      void(VESPRIN_PLAYABLE*, double))                                                                                 \
    X(Playable, VESPRIN_PLAYABLE, get_state, kInstanceCall, DirectorBindings::get_state,                               \
      RododOzavud::Experimental::Director::PlayState(VESPRIN_PLAYABLE*))                                               \
    X(Playable, VESPRIN_PLAYABLE, set_state, kInstanceCall, DirectorBindings::set_state,                               \
      void(VESPRIN_PLAYABLE*, RododOzavud::Experimental::Director::PlayState))                                         \
    X(Playable, VESPRIN_PLAYABLE, ConnectInternal, kStaticCall, DirectorBindings::ConnectInternal,                     \
      ScriptBool(VESPRIN_PLAYABLE*, VESPRIN_PLAYABLE*, int32_t, int32_t))                                              \
    X(Playable, VESPRIN_PLAYABLE, DisconnectInternal, kStaticCall, DirectorBindings::DisconnectInternal,               \
      void(VESPRIN_PLAYABLE*, int32_t))                                                                                \
    X(Playable, VESPRIN_PLAYABLE, GetInput, kInstanceCall, DirectorBindings::GetInput,                                 \
      VESPRIN_PLAYABLE*(VESPRIN_PLAYABLE*, int32_t))                                                                   \
    X(Playable, VESPRIN_PLAYABLE, GetInputs, kInstanceCall, DirectorBindings::GetInputs,                               \
      System::Array*(VESPRIN_PLAYABLE*))                                                                               \
    X(Playable, VESPRIN_PLAYABLE, get_inputCount, kInstanceCall, DirectorBindings::get_inputCount,                     \
      int32_t(VESPRIN_PLAYABLE*))                                                                                      \
    X(Playable, VESPRIN_PLAYABLE, get_outputCount, kInstanceCall, DirectorBindings::get_outputCount,                   \
      int32_t(VESPRIN_PLAYABLE*))                                                                                      \
    X(Playable, VESPRIN_PLAYABLE, ClearInputs, kInstanceCall, DirectorBindings::ClearInputs, void(VESPRIN_PLAYABLE*))  \
    X(Playable, VESPRIN_PLAYABLE, GetOutput, kInstanceCall, DirectorBindings::GetOutput,                               \
      VESPRIN_PLAYABLE*(VESPRIN_PLAYABLE*, int32_t))                                                                   \
    X(Playable, VESPRIN_PLAYABLE, GetOutputs, kInstanceCall, DirectorBindings::GetOutputs,                             \
      System::Array*(VESPRIN_PLAYABLE*))                                                                               \
    X(Playable, VESPRIN_PLAYABLE, GetInputsInternal, kInstanceCall, DirectorBindings::GetInputsInternal,               \
      void(VESPRIN_PLAYABLE*, System::Object*))                                                                        \
    X(Playable, VESPRIN_PLAYABLE, GetOutputsInternal, kInstanceCall, DirectorBindings::GetOutputsInternal,             \
      void(VESPRIN_PLAYABLE*, System::Object*))
