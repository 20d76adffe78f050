#pragma once

#include "Runtime/Shaders/FastPropertyName.h"

#include <cstdint>

// The process-wide table that turns property names into FastPropertyName identifiers and back. Main
// thread (or start-up) only; no lock.
namespace ShaderPropertyName {

// Gives `out` the identifier of `name`. Before the table exists the request is queued (the text is not
// copied, so it must live until InitializeTable) and `out` is written then; only an `out` in static
// storage may wait so (any other is an assert and stays -1).
void Resolve(FastPropertyName& out, const char* name);
// Identifier of a name, registering it when new. Only once the table exists.
int32_t GetID(const char* name);
// Name of an identifier; "<noninit>" for -1 or an identifier never handed out.
const char* GetName(int32_t id);
// CRC-32 of the name's bytes, low 28 bits.
uint32_t NameHash(const char* name);
// -1, then the identifier of every resolved name whose hash matches, in name order (the last one wins).
void FindByNameHash(FastPropertyName& out, uint32_t hash);

// Start-up and shutdown, registered as a static-initialisation pair.
void InitializeTable();
void CleanupTable();
bool IsTableInitialized();
// Requests waiting for the table.
int32_t GetPendingRequestCount();

} // namespace ShaderPropertyName
