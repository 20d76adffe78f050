#include "Runtime/Director/Playable.h"

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/StringUtility.h"

#include <bit>
#include <new>

namespace {

PlayableConnectionPool gPool;

void ReportPlayableError(const char* message, int32_t line) {
    ReportLogMessage(message, 0, "", line, kLogModeError, 0, 0, 0);
}

size_t CapacityOfClass(int32_t sizeClass) {
    return size_t(4) << sizeClass;
}

} // namespace

PlayableConnectionPool& GetPlayableConnectionPool() {
    return gPool;
}

void PlayableConnectionPool::Initialize(float growthFactor) {
    m_GrowthFactor = growthFactor;
    for (AtomicStack*& stack : m_Free) {
        if (stack == nullptr) {
            stack = AtomicStack::Create();
        }
    }
}

void PlayableConnectionPool::Cleanup() {
    for (int c = 0; c < kClassCount; ++c) {
        if (m_Free[c] == nullptr) {
            continue;
        }
        while (AtomicNode* node = m_Free[c]->Pop()) {
            Destroy(static_cast<PlayableConnections*>(node));
            m_Created[c].fetch_sub(1);
        }
        AtomicStack::Destroy(m_Free[c]);
        m_Free[c] = nullptr;
    }
}

PlayableConnections* PlayableConnectionPool::Create(int32_t sizeClass) {
    void* memory = EngineAllocate(sizeof(PlayableConnections), kMemDirector, 16, "", __LINE__);
    auto* record = new (memory) PlayableConnections();
    record->sizeClass = sizeClass;
    record->inputs.reserve(CapacityOfClass(sizeClass));
    record->outputs.reserve(CapacityOfClass(sizeClass));
    m_Created[sizeClass].fetch_add(1);
    return record;
}

void PlayableConnectionPool::Destroy(PlayableConnections* record) {
    record->~PlayableConnections();
    EngineFree(record, kMemDirector);
}

PlayableConnections* PlayableConnectionPool::Acquire(int32_t sizeClass) {
    AtomicNode* node = m_Free[sizeClass] != nullptr ? m_Free[sizeClass]->Pop() : nullptr;
    PlayableConnections* record = static_cast<PlayableConnections*>(node);
    if (record == nullptr) {
        record = Create(sizeClass);
        m_Miss.store(1);
    }
    m_InUse[sizeClass].fetch_add(1);
    record->owner = nullptr;
    record->inputs.clear();
    record->outputs.clear();
    return record;
}

void PlayableConnectionPool::Release(PlayableConnections* record) {
    const int32_t sizeClass = record->sizeClass;
    m_InUse[sizeClass].fetch_sub(1);
    if (m_Free[sizeClass] == nullptr) {
        // The pool has ended: nothing keeps free records any more.
        m_Created[sizeClass].fetch_sub(1);
        Destroy(record);
        return;
    }
    m_Free[sizeClass]->Push(record);
}

PlayableConnections* PlayableConnectionPool::Grow(PlayableConnections* record) {
    if (record->sizeClass == kClassCount - 1) {
        record->inputs.reserve(record->inputs.capacity() * 2);
        record->outputs.reserve(record->outputs.capacity() * 2);
        return record;
    }
    PlayableConnections* grown = Acquire(record->sizeClass + 1);
    grown->owner = record->owner;
    grown->inputs.assign(record->inputs.begin(), record->inputs.end());
    grown->outputs.assign(record->outputs.begin(), record->outputs.end());
    Release(record);
    return grown;
}

void PlayableConnectionPool::Trim() {
    if (m_Miss.load() == 0) {
        return;
    }
    for (int c = 0; c < kClassCount; ++c) {
        const int32_t created = m_Created[c].load();
        if (created == 0 || m_Free[c] == nullptr || !m_Free[c]->IsEmpty()) {
            continue;
        }
        const auto count = static_cast<int32_t>(static_cast<float>(created) * m_GrowthFactor);
        for (int32_t i = 0; i < count; ++i) {
            m_Free[c]->Push(Create(c));
        }
    }
    m_Miss.store(0);
}

Playable::Playable(ScriptingObjectPtr scriptObject) {
    Init(scriptObject);
}

Playable::Playable(PlayableFromClass scriptClass) {
    const PlayableScripting& scripting = GetPlayableScripting();
    ScriptingObjectPtr object = nullptr;
    if (scriptClass.scriptClass != nullptr && scripting.createObject != nullptr) {
        object = scripting.createObject(scriptClass.scriptClass);
    }
    Init(object);
}

void Playable::Init(ScriptingObjectPtr scriptObject) {
    m_Connections = GetPlayableConnectionPool().Acquire(0);
    m_Connections->owner = this;
    m_Connections->outputs.push_back({0.0f, nullptr});
    m_ScriptObject = scriptObject;
    if (scriptObject == nullptr) {
        return;
    }
    m_ScriptHandle = ScriptingGCHandleNew(scriptObject);
    const PlayableScripting& scripting = GetPlayableScripting();
    m_CallbackIndex = 0;
    if (DirectorManager* director = GetDirectorManager(); director != nullptr && scripting.classOf != nullptr) {
        m_CallbackIndex = director->GetCallbackIndex(scripting.classOf(scriptObject));
        director->QueuePlayableRegistration(this);
    }
}

Playable::~Playable() {
    if (m_Connections != nullptr) {
        GetPlayableConnectionPool().Release(m_Connections);
    }
}

void Playable::InvokeScript(int which, const FrameData* frame, ScriptingObjectPtr argument, float time, int32_t state) {
    DirectorManager* director = GetDirectorManager();
    const PlayableScripting& scripting = GetPlayableScripting();
    if (m_CallbackIndex <= 0 || director == nullptr || scripting.invoke == nullptr) {
        return;
    }
    const DirectorManager::CallbackEntry& entry = director->GetCallbackEntry(m_CallbackIndex);
    if (entry.methods[which] != nullptr) {
        scripting.invoke(entry.methods[which], entry.methodData[which], m_ScriptObject, frame, argument, time, state);
    }
}

void Playable::PrepareFrame(const FrameData& frame) {
    InvokeScript(DirectorManager::kPrepareFrame, &frame, nullptr, 0.0f, 0);
}

void Playable::OnSetTime(double time) {
    InvokeScript(DirectorManager::kOnSetTime, nullptr, nullptr, static_cast<float>(time), 0);
    for (const PlayableEntry& input : m_Connections->inputs) {
        if (IsPlayable(input.playable)) {
            input.playable->OnSetTime(time);
        }
    }
}

void Playable::SetTime(double time) {
    // Connections are not checked for cycles: the depth bounds the walk.
    constexpr int kMaxDepth = 1024;
    StoreTime(time, kMaxDepth);
    OnSetTime(time);
}

void Playable::StoreTime(double time, int depth) {
    m_Time = time;
    if (depth == 0) {
        return;
    }
    for (const PlayableEntry& input : m_Connections->inputs) {
        if (IsPlayable(input.playable)) {
            input.playable->StoreTime(time, depth - 1);
        }
    }
}

void Playable::SetPlayState(int32_t state) {
    m_PlayState = state;
    InvokeScript(DirectorManager::kOnSetPlayState, nullptr, nullptr, 0.0f, state);
    for (const PlayableEntry& input : m_Connections->inputs) {
        if (IsPlayable(input.playable)) {
            input.playable->SetPlayState(state);
        }
    }
}

void Playable::ForwardToInputs(void* first, void* second) {
    for (const PlayableEntry& input : m_Connections->inputs) {
        if (IsPlayable(input.playable)) {
            input.playable->ForwardToInputs(first, second);
        }
    }
}

void Playable::ProcessFrame(const FrameData& frame, ScriptingObjectPtr argument) {
    if (m_CallbackIndex == 0) {
        DirectorManager* director = GetDirectorManager();
        const PlayableScripting& scripting = GetPlayableScripting();
        if (director != nullptr && scripting.classOf != nullptr && m_ScriptObject != nullptr) {
            m_CallbackIndex = director->GetCallbackIndex(scripting.classOf(m_ScriptObject));
        }
    }
    InvokeScript(DirectorManager::kProcessFrame, &frame, argument, 0.0f, 0);
}

void Playable::ReleaseScriptingObject() {
    if (m_ScriptHandle != 0) {
        ScriptingGCHandleFree(m_ScriptHandle);
        m_ScriptHandle = 0;
    }
    m_ScriptObject = nullptr;
}

bool Playable::SetInput(Playable* source, int32_t port) {
    ++m_Version;
    dynamic_array<PlayableEntry>& inputs = m_Connections->inputs;
    if (port < -1) {
        return false;
    }
    if (port == -1) {
        if (inputs.size() + 1 >= inputs.capacity()) {
            m_Connections = GetPlayableConnectionPool().Grow(m_Connections);
        }
        m_Connections->inputs.push_back({1.0f, source});
        return true;
    }
    if (static_cast<size_t>(port) >= inputs.size() || inputs[static_cast<size_t>(port)].playable == PlayableMarker()) {
        return false;
    }
    inputs[static_cast<size_t>(port)].playable = source;
    return true;
}

bool Playable::SetOutput(Playable* target, int32_t port) {
    ++m_Version;
    if (port == -1) {
        port = 0;
    }
    dynamic_array<PlayableEntry>& outputs = m_Connections->outputs;
    if (port < 0 || static_cast<size_t>(port) >= outputs.size()) {
        ReportPlayableError("attempting to explicitely set an output connection to a non-existing port", 108);
        return false;
    }
    PlayableEntry& entry = outputs[static_cast<size_t>(port)];
    if (entry.playable != nullptr && entry.playable != PlayableMarker()) {
        ReportPlayableError(FormatString("Cannot connect output %d, it is already connected, the tree topology will "
                                         "be invalid. Disconnect it first",
                                         port)
                                .c_str(),
                            114);
        return false;
    }
    entry.playable = target;
    return true;
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort) {
    bool ok = true;
    if (IsPlayable(target)) {
        ok = target->SetInput(source, targetInputPort) && ok;
    }
    if (source != nullptr) {
        ok = source->SetOutput(target, sourceOutputPort) && ok;
    }
    return ok;
}

bool Playable::Disconnect(int32_t inputPort) {
    dynamic_array<PlayableEntry>& inputs = m_Connections->inputs;
    if (inputPort < 0 || static_cast<size_t>(inputPort) >= inputs.size()) {
        ReportPlayableError(FormatString("Attempt to disconnect invalid input (%d)", inputPort).c_str(), 132);
        return false;
    }
    PlayableEntry& entry = inputs[static_cast<size_t>(inputPort)];
    if (IsPlayable(entry.playable) && entry.playable->GetOutputCount() > 0) {
        entry.playable->m_Connections->outputs[0].playable = nullptr;
    }
    entry.playable = nullptr;
    return true;
}

void Playable::ClearInputs() {
    for (int32_t i = 0; i < GetInputCount(); ++i) {
        Disconnect(i);
    }
    PlayableConnections* fresh = GetPlayableConnectionPool().Acquire(0);
    fresh->owner = this;
    // Without its outputs the playable could never be connected again.
    for (const PlayableEntry& output : m_Connections->outputs) {
        if (fresh->outputs.size() + 1 > fresh->outputs.capacity()) {
            break;
        }
        fresh->outputs.push_back(output);
    }
    GetPlayableConnectionPool().Release(m_Connections);
    m_Connections = fresh;
}

void Playable::SetInputWeight(int32_t port, float weight) {
    if (weight >= 0.0f && port >= 0 && port < GetInputCount()) {
        m_Connections->inputs[static_cast<size_t>(port)].weight = weight;
    }
}

float Playable::GetInputWeight(int32_t port) const {
    return port >= 0 && port < GetInputCount() ? m_Connections->inputs[static_cast<size_t>(port)].weight : -1.0f;
}

Playable* Playable::GetInput(int32_t port) const {
    return port >= 0 && port < GetInputCount() ? m_Connections->inputs[static_cast<size_t>(port)].playable : nullptr;
}

Playable* Playable::GetOutput(int32_t port) const {
    return port >= 0 && port < GetOutputCount() ? m_Connections->outputs[static_cast<size_t>(port)].playable : nullptr;
}

void Playable::Release() {
    if (DirectorManager* director = GetDirectorManager()) {
        director->QueuePlayableDestruction(this);
    }
}

namespace {

void Traverse(PlayableTraverseContext& context, const FrameData& frame, Playable* playable, const Playable* parent,
              float weight) {
    if (!IsPlayable(playable)) {
        return;
    }
    if (parent == nullptr) {
        context.hash = 0;
        context.native = true;
    }
    if (context.native && !playable->IsNative()) {
        context.native = false;
    }
    if (weight > 0.0f) {
        context.call(*playable, frame, context.userData);
    }
    const PlayableConnections& connections = playable->GetConnections();
    for (size_t i = 0; i < connections.inputs.size(); ++i) {
        const PlayableEntry input = connections.inputs[i];
        if (!IsPlayable(input.playable)) {
            continue;
        }
        bool playing = input.playable->GetPlayState() == Playable::kPlaying && context.visitPlayingInputs;
        if (playing || input.weight > 0.0f) {
            Traverse(context, frame, input.playable, playable, weight * input.weight);
        }
    }
    context.hash ^= std::rotl(playable->GetVersion() * 0x106689D45497FDB5ull, 1);
}

} // namespace

void PlayableTraverse(PlayableTraverseContext& context, const FrameData& frame, Playable* root) {
    Traverse(context, frame, root, nullptr, 1.0f);
}
