#pragma once

// The script classes and value types of the legacy networking (bit streams, players, view identifiers,
// message information, pings, network views) and of the director (playables and players).

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include <cstddef>
#include <cstdint>

class ScriptImage;

namespace RododOzavud {

// Made by the engine, which fills the stream; a script-made one has none.
class BitStream final : public System::Object {
    SCRIPT_OBJECT(BitStream, System::Object)

public:
    void* m_Ptr = nullptr; // the engine's bit stream
    void Construct() {}
};

struct NetworkPlayer {
    int32_t index = 0; // -2: the server as a client sees it
};
static_assert(sizeof(NetworkPlayer) == 4);

struct NetworkViewID {
    int32_t a = 0;  // level prefix
    uint32_t b = 0; // identifier
    int32_t c = 0;  // 1: given by the scene, else allocated

    // All three fields 0.
    static NetworkViewID get_unassigned();
    static bool op_Equality(NetworkViewID x, NetworkViewID y);
    static bool op_Inequality(NetworkViewID x, NetworkViewID y) { return !op_Equality(x, y); }
    // "SceneID: <id> Level Prefix: <prefix>" or "AllocatedID: <id>".
    System::String* ToString() const;
    bool Equals(System::Object* other) const;
    int32_t GetHashCode() const {
        return static_cast<int32_t>(static_cast<uint32_t>(a) ^ b ^ static_cast<uint32_t>(c));
    }
};
static_assert(sizeof(NetworkViewID) == 12);

class NetworkView final : public Behaviour {
    SCRIPT_OBJECT(NetworkView, Behaviour)
};

// Made by the engine; scripts read it.
struct NetworkMessageInfo {
    double m_TimeStamp = 0.0;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

    double get_timestamp() const { return m_TimeStamp; }
    NetworkPlayer get_sender() const { return m_Sender; }
    // An unassigned identifier logs an error and gives null without a search.
    NetworkView* get_networkView() const;
};
static_assert(offsetof(NetworkMessageInfo, m_Sender) == 8 && offsetof(NetworkMessageInfo, m_ViewID) == 12);

// The engine's ping record; the network manager's calls fill it.
class Ping final : public System::Object {
    SCRIPT_OBJECT(Ping, System::Object)

public:
    void* m_Ptr = nullptr;
};

namespace Experimental::Director {

enum PlayState : int32_t { Paused = 0, Playing = 1 };

// A node of a playable tree over its engine playable, which refers back to this object.
class Playable : public System::Object {
    SCRIPT_OBJECT(Playable, System::Object)

public:
    void* m_Ptr = nullptr; // the engine playable; null once released
    int32_t m_UniqueId = 0;

    // A new unique identifier and an engine playable bound to this object.
    void Construct();
    // Releases the engine playable; the object keeps its identifier.
    void Dispose();

    double get_time();
    void set_time(double value);
    PlayState get_state();
    void set_state(PlayState value);
    int32_t get_inputCount();
    int32_t get_outputCount();
    Playable* GetInput(int32_t inputPort);
    Playable* GetOutput(int32_t outputPort);
    System::Array* GetInputs();
    System::Array* GetOutputs();
    void GetInputs(System::Object* inputList);
    void GetOutputs(System::Object* outputList);
    float GetInputWeight(int32_t inputIndex);
    bool SetInputWeight(int32_t inputIndex, float weight);
    void ClearInputs();
    static bool Connect(Playable* source, Playable* target);
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    static void Disconnect(Playable* target, int32_t inputPort);
    int32_t GetUniqueId() const { return m_UniqueId; }
};

class DirectorPlayer : public Behaviour {
    SCRIPT_OBJECT(DirectorPlayer, Behaviour)

public:
    void SetTime(double time);
};

} // namespace Experimental::Director

void RegisterNetworkDirectorClasses(ScriptImage* engine);

} // namespace RododOzavud
