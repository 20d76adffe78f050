#pragma once

#include "Runtime/Objects/Object.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AtomicStack;
class Playable;

// The per-graph record handed to playable callbacks.
struct FrameData {
    uint32_t frameId = 0; // increased at each time step
    double time = 0.0;    // seconds
    int64_t frameCount = 0;
    int32_t frameRate = 0; // always 0: times are never quantised to frames
    double previousTime = 0.0;
    int64_t previousFrameCount = 0;
    int32_t previousFrameRate = 0;
    float timeScale = 1.0f;       // from the time manager at each step
    bool native = true;           // the last bind traversal found only native playables
    uint32_t topologyChanged = 0; // bit 0: a stage saw a changed topology; cleared at each step
};

// One input or output slot: a playable, null (unconnected) or the marker (see IsPlayableMarker).
struct PlayableEntry {
    float weight; // inputs only
    Playable* playable;
};

// On an output: bound to a player; on an input: blocks SetInput.
inline Playable* PlayableMarker() {
    return reinterpret_cast<Playable*>(uintptr_t(2));
}
inline bool IsPlayable(const Playable* p) {
    return p != nullptr && p != PlayableMarker();
}

// The connection arrays of one playable, pooled by size class: both arrays of a class-c record hold
// 4 << c entries. Starts with a stack link so free records sit on the pool's lock-free stacks.
struct PlayableConnections : AtomicNode {
    Playable* owner = nullptr;
    dynamic_array<PlayableEntry> inputs{kMemDirector};
    dynamic_array<PlayableEntry> outputs{kMemDirector};
    int32_t sizeClass = 0; // 0..4
};

// Process-wide pool of connection records. Any thread may acquire and release.
class PlayableConnectionPool {
public:
    static constexpr int kClassCount = 5;

    // The director makes the free stacks when it starts and frees every free record when it ends.
    void Initialize(float growthFactor);
    void Cleanup();

    // A record of the class with empty arrays; a miss makes a new one and flags the pool.
    PlayableConnections* Acquire(int32_t sizeClass);
    void Release(PlayableConnections* record);
    // Moves the arrays to the next class (a new record) or, in the last class, doubles them in place.
    PlayableConnections* Grow(PlayableConnections* record);
    // After a miss, refills every class that has run dry; the director calls it each frame.
    void Trim();

    int32_t GetCreatedCount(int32_t sizeClass) const { return m_Created[sizeClass].load(); }
    int32_t GetInUseCount(int32_t sizeClass) const { return m_InUse[sizeClass].load(); }
    bool HasMissed() const { return m_Miss.load() != 0; }

private:
    PlayableConnections* Create(int32_t sizeClass);
    static void Destroy(PlayableConnections* record);

    float m_GrowthFactor = 1.0f;
    std::atomic<int32_t> m_Miss{0};
    std::atomic<int32_t> m_Created[kClassCount] = {};
    std::atomic<int32_t> m_InUse[kClassCount] = {};
    AtomicStack* m_Free[kClassCount] = {};
};
PlayableConnectionPool& GetPlayableConnectionPool();

// A script-side class of the script runtime; engine code only passes it on.
using ScriptingClassPtr = void*;
struct PlayableFromClass {
    ScriptingClassPtr scriptClass;
};

// A node of a playable tree: weighted inputs, outputs, a play state and optional script callbacks.
// Made and connected on the main thread; the director evaluates it at its stages.
class Playable {
public:
    static constexpr int32_t kPlaying = 1;

    // A native playable has no script object.
    explicit Playable(ScriptingObjectPtr scriptObject = nullptr);
    // A new script object of the class, made without running a constructor.
    explicit Playable(PlayableFromClass scriptClass);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual bool IsNative() const { return m_CallbackIndex == -1; }
    // Script "PrepareFrame" when the class has it.
    virtual void PrepareFrame(const FrameData& frame);
    // Script "OnSetTime" (as a float), then every connected input.
    virtual void OnSetTime(double time);
    // Zero here; the animation playables answer their own.
    virtual double GetAnimationValue() const { return 0.0; }
    // The time scripts set, in seconds; SetTime stores it on this playable and every connected input below
    // it, then tells them through OnSetTime.
    double GetTime() const { return m_Time; }
    void SetTime(double time);
    // Stores the state, script "OnSetPlayState", then every connected input.
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const { return m_PlayState; }
    // Hands both arguments to every input; each input must be connected.
    virtual void ForwardToInputs(void* first, void* second);
    // Script "ProcessFrame" with the frame and the argument object.
    virtual void ProcessFrame(const FrameData& frame, ScriptingObjectPtr argument);
    virtual void ReleaseScriptingObject();
    // Port -1 appends (weight 1); an existing port is replaced unless it holds the marker. No message.
    virtual bool SetInput(Playable* source, int32_t port);
    // Port -1 means 0; the port must exist and be free (null or the marker).
    virtual bool SetOutput(Playable* target, int32_t port);

    // Input step on the target (when it is a playable), then output step on the source (when given).
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    bool Disconnect(int32_t inputPort);
    // Disconnects every input and starts again from a class-0 record; the outputs are kept.
    void ClearInputs();
    // Ignored for a negative weight or a missing port.
    void SetInputWeight(int32_t port, float weight);
    // -1 for a missing port.
    float GetInputWeight(int32_t port) const;
    // Hands the playable to the director, which destroys it at the start of its next stage.
    void Release();

    int32_t GetInputCount() const { return static_cast<int32_t>(m_Connections->inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Connections->outputs.size()); }
    // The entry's playable; null for a missing port.
    Playable* GetInput(int32_t port) const;
    Playable* GetOutput(int32_t port) const;
    const PlayableConnections& GetConnections() const { return *m_Connections; }
    uint64_t GetVersion() const { return m_Version; }
    int16_t GetCallbackIndex() const { return m_CallbackIndex; }
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject; }

private:
    void Init(ScriptingObjectPtr scriptObject);
    void StoreTime(double time, int depth);
    void InvokeScript(int which, const FrameData* frame, ScriptingObjectPtr argument, float time, int32_t state);

    ScriptingObjectPtr m_ScriptObject = nullptr;
    int32_t m_PlayState = kPlaying;
    double m_Time = 0.0;
    PlayableConnections* m_Connections = nullptr;
    int16_t m_CallbackIndex = -1; // -1 native, 0 not yet resolved, above 0 the director's table entry
    ScriptingGCHandle m_ScriptHandle = 0;
    uint64_t m_Version = 1; // increased by every connection attempt
};

// The visit of a tree used for binding, change detection and evaluation.
struct PlayableTraverseContext {
    void (*call)(Playable& playable, const FrameData& frame, void* userData);
    void* userData = nullptr;
    bool visitPlayingInputs = false; // playing inputs are visited even at weight 0 (without the call)
    bool native = true;              // result: every visited playable was native
    uint64_t hash = 0;               // result: topology hash over the visited versions
};
void PlayableTraverse(PlayableTraverseContext& context, const FrameData& frame, Playable* root);
