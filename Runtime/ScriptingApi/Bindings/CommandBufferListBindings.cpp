#include "Runtime/ScriptingApi/Bindings/CommandBufferListBindings.h"

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"

namespace CommandBufferListBindings {

using RododOzavud::Rendering::CommandBuffer;

RenderingCommandBuffer* NativeBuffer(CommandBuffer* buffer) {
    return buffer != nullptr ? static_cast<RenderingCommandBuffer*>(buffer->m_Ptr) : nullptr;
}

// The lists exist only for their events: a value beyond them would index past the lists.
void CheckEvent(const CommandBufferLists& lists, int32_t event, const char* kind) {
    if (event < 0 || event >= lists.GetEventCount()) {
        RaiseArgumentException("Invalid %s value %d (valid values are 0 - %d)", kind, event, lists.GetEventCount() - 1);
    }
}

void Add(CommandBufferLists& lists, int32_t event, CommandBuffer* buffer, const char* kind) {
    CheckEvent(lists, event, kind);
    RenderingCommandBuffer* native = NativeBuffer(buffer);
    // Reported on every call: the lists' own refusal reports only its first.
    if (native == nullptr) {
        ReportError("A null command buffer was passed to Camera.AddCommandBuffer", 0);
        return;
    }
    lists.Add(event, native);
}

void Remove(CommandBufferLists& lists, int32_t event, CommandBuffer* buffer, const char* kind) {
    CheckEvent(lists, event, kind);
    if (RenderingCommandBuffer* native = NativeBuffer(buffer)) {
        lists.Remove(event, native);
    }
}

void RemoveEvent(CommandBufferLists& lists, int32_t event, const char* kind) {
    CheckEvent(lists, event, kind);
    lists.RemoveForEvent(event);
}

System::ArrayOf<CommandBuffer*>* Get(const CommandBufferLists& lists, int32_t event, const char* kind) {
    CheckEvent(lists, event, kind);
    const dynamic_array<RenderingCommandBuffer*>& list = lists.Get(event);
    ScriptClass* klass = GetCommonScriptingClasses().Class(kCommonCommandBuffer);
    if (klass == nullptr) {
        klass = CommandBuffer::StaticClass();
    }
    auto* result = System::ArrayOf<CommandBuffer*>::New(static_cast<int64_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        auto* wrapper = static_cast<CommandBuffer*>(CreateScriptingObjectOfClass(klass));
        list[i]->AddRef();
        wrapper->m_Ptr = list[i];
        (*result)[static_cast<int64_t>(i)] = wrapper;
    }
    return result;
}

} // namespace CommandBufferListBindings
