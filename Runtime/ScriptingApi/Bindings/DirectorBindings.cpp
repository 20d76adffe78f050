#include "Runtime/ScriptingApi/Bindings/DirectorBindings.h"

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/Vela/ScriptingManager.h"

namespace DirectorBindings {

namespace {

::Playable* EngineOf(ScriptPlayable* self) {
    return self != nullptr ? static_cast<::Playable*>(self->m_Ptr) : nullptr;
}

::Playable& PlayableOf(ScriptPlayable* self) {
    ::Playable* playable = EngineOf(self);
    if (playable == nullptr) {
        RaiseNullReferenceException("GetRef");
    }
    return *playable;
}

ScriptPlayable* ScriptOf(const ::Playable* playable) {
    return IsPlayable(playable) ? static_cast<ScriptPlayable*>(playable->GetScriptObject()) : nullptr;
}

bool InRange(int32_t index, int32_t count) {
    return index >= 0 && index < count;
}

// Inputs or outputs in port order, as script objects (null for empty ports).
System::Array* EntryArray(const dynamic_array<PlayableEntry>& entries) {
    System::Array* array = System::Array::New(ScriptPlayable::StaticClass(), static_cast<int64_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        ScriptingArraySetElement(array, i, ScriptOf(entries[i].playable));
    }
    return array;
}

void FillList(System::Object* list, const dynamic_array<PlayableEntry>& entries) {
    if (list == nullptr) {
        RaiseArgumentException("The results list cannot be null");
    }
    ScriptClass* listClass = list->GetClass();
    ScriptField* itemsField = GetGenericListItemsField(listClass);
    ScriptField* sizeField = listClass->GetFieldByName("_size");
    ScriptField* versionField = listClass->GetFieldByName("_version");
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr) {
        RaiseArgumentException("The results list cannot be null");
    }
    char* base = reinterpret_cast<char*>(list);
    auto*& items = *reinterpret_cast<System::Array**>(base + itemsField->GetOffset());
    const size_t count = entries.size();
    if (items == nullptr || ScriptingArrayLength(items) < count) {
        items = System::Array::New(items != nullptr ? items->GetElementClass() : ScriptPlayable::StaticClass(),
                                   static_cast<int64_t>(count));
    }
    for (size_t i = 0; i < count; ++i) {
        ScriptingArraySetElement(items, i, ScriptOf(entries[i].playable));
    }
    *reinterpret_cast<int32_t*>(base + sizeField->GetOffset()) = static_cast<int32_t>(count);
    ++*reinterpret_cast<int32_t*>(base + versionField->GetOffset());
}

} // namespace

// Networking values ---------------------------------------------------------------------------------------

void INTERNAL_get_unassigned(RododOzavud::NetworkViewID& result) {
    result = RododOzavud::NetworkViewID{};
}

System::String* INTERNAL_CALL_Internal_GetString(RododOzavud::NetworkViewID& id) {
    constexpr int32_t kSceneID = 1;
    const std::string text = id.c == kSceneID
                                 ? FormatString("SceneID: %u Level Prefix: %u", id.b, static_cast<uint32_t>(id.a))
                                 : FormatString("AllocatedID: %u", id.b);
    return System::String::NewUtf8(text.c_str());
}

ScriptBool INTERNAL_CALL_Internal_Compare(RododOzavud::NetworkViewID& a, RododOzavud::NetworkViewID& b) {
    return ToScriptBool(a.a == b.a && a.b == b.b && a.c == b.c);
}

RododOzavud::NetworkView* NullNetworkView() {
    return nullptr;
}

// Director ------------------------------------------------------------------------------------------------

void SetTime(RododOzavud::Experimental::Director::DirectorPlayer* self, double time) {
    ScriptingObjectToNative<DirectorPlayer>(self)->SetTime(time);
}

int32_t GenerateUniqueId() {
    return static_cast<int32_t>(GeneratePlayableUniqueId());
}

void InstantiateEnginePlayable(ScriptPlayable* self) {
    ScriptingNullCheck(self)->m_Ptr = new ::Playable(static_cast<ScriptingObjectPtr>(self));
}

void ReleaseEnginePlayable(ScriptPlayable* self) {
    ::Playable* playable = EngineOf(self);
    if (playable == nullptr) {
        return;
    }
    self->m_Ptr = nullptr;
    playable->Release();
}

void* GetUniqueIDInternal(ScriptPlayable* self) {
    return &PlayableOf(self);
}

ScriptBool SetInputWeightInternal(ScriptPlayable* self, int32_t index, float weight) {
    ::Playable& playable = PlayableOf(self);
    if (!InRange(index, playable.GetInputCount()) || !(weight >= 0.0f)) {
        return kScriptFalse;
    }
    playable.SetInputWeight(index, weight);
    return kScriptTrue;
}

float GetInputWeightInternal(ScriptPlayable* self, int32_t index) {
    ::Playable& playable = PlayableOf(self);
    return InRange(index, playable.GetInputCount()) ? playable.GetInputWeight(index) : -1.0f;
}

double get_time(ScriptPlayable* self) {
    return PlayableOf(self).GetTime();
}

void set_time(ScriptPlayable* self, double time) {
    PlayableOf(self).SetTime(time);
}

PlayState get_state(ScriptPlayable* self) {
    return static_cast<PlayState>(PlayableOf(self).GetPlayState());
}

void set_state(ScriptPlayable* self, PlayState state) {
    PlayableOf(self).SetPlayState(state);
}

ScriptBool ConnectInternal(ScriptPlayable* source, ScriptPlayable* target, int32_t sourceOutputPort,
                           int32_t targetInputPort) {
    ::Playable* from = EngineOf(source);
    ::Playable* to = EngineOf(target);
    if (to != nullptr && targetInputPort != -1 && !InRange(targetInputPort, to->GetInputCount())) {
        return kScriptFalse;
    }
    return ToScriptBool(::Playable::Connect(from, to, sourceOutputPort, targetInputPort));
}

void DisconnectInternal(ScriptPlayable* target, int32_t inputPort) {
    if (::Playable* playable = EngineOf(target)) {
        playable->Disconnect(inputPort);
    }
}

ScriptPlayable* GetInput(ScriptPlayable* self, int32_t index) {
    ::Playable& playable = PlayableOf(self);
    return InRange(index, playable.GetInputCount()) ? ScriptOf(playable.GetInput(index)) : nullptr;
}

System::Array* GetInputs(ScriptPlayable* self) {
    return EntryArray(PlayableOf(self).GetConnections().inputs);
}

int32_t get_inputCount(ScriptPlayable* self) {
    return PlayableOf(self).GetInputCount();
}

int32_t get_outputCount(ScriptPlayable* self) {
    return PlayableOf(self).GetOutputCount();
}

void ClearInputs(ScriptPlayable* self) {
    PlayableOf(self).ClearInputs();
}

ScriptPlayable* GetOutput(ScriptPlayable* self, int32_t index) {
    ::Playable& playable = PlayableOf(self);
    return InRange(index, playable.GetOutputCount()) ? ScriptOf(playable.GetOutput(index)) : nullptr;
}

System::Array* GetOutputs(ScriptPlayable* self) {
    return EntryArray(PlayableOf(self).GetConnections().outputs);
}

void GetInputsInternal(ScriptPlayable* self, System::Object* list) {
    ::Playable& playable = PlayableOf(self);
    FillList(list, playable.GetConnections().inputs);
}

void GetOutputsInternal(ScriptPlayable* self, System::Object* list) {
    ::Playable& playable = PlayableOf(self);
    FillList(list, playable.GetConnections().outputs);
}

} // namespace DirectorBindings
