#pragma once

// The command-buffer calls that cameras and lights share: their lists (Runtime/Camera's
// CommandBufferLists) seen through the script CommandBuffer class.

#include "Runtime/ScriptingApi/ScriptSide/CameraClasses.h"

#include <cstdint>

class CommandBufferLists;
class RenderingCommandBuffer;

namespace CommandBufferListBindings {

// The engine buffer a script CommandBuffer holds; null for null or a released one.
RenderingCommandBuffer* NativeBuffer(RododOzavud::Rendering::CommandBuffer* buffer);
// Raises System.ArgumentException unless 0 <= event < the lists' event count; `kind` names the enum.
void CheckEvent(const CommandBufferLists& lists, int32_t event, const char* kind);
void Add(CommandBufferLists& lists, int32_t event, RododOzavud::Rendering::CommandBuffer* buffer, const char* kind);
void Remove(CommandBufferLists& lists, int32_t event, RododOzavud::Rendering::CommandBuffer* buffer, const char* kind);
void RemoveEvent(CommandBufferLists& lists, int32_t event, const char* kind);
// New script objects in list order, each holding the buffer with one new reference.
System::ArrayOf<RododOzavud::Rendering::CommandBuffer*>* Get(const CommandBufferLists& lists, int32_t event,
                                                             const char* kind);

} // namespace CommandBufferListBindings
