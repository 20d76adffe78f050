#pragma once

// The native bindings of the script class WWW over the engine's downloads.

#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/ScriptingApi/ScriptSide/WebRequests.h"

namespace WebBindings {

// Header names that are not HTTP tokens, and values holding CR, LF or NUL, are refused (logged) and the
// rest is sent.
void InitWWW(RododOzavud::WWW* self, System::String* url, System::ArrayOf<uint8_t>* postData,
             System::ArrayOf<System::String*>* headers);
void INTERNAL_CALL_WWW(RododOzavud::WWW* self, System::String* url, RododOzavud::Hash128& hash, uint32_t crc);
void DestroyWWW(RododOzavud::WWW* self, ScriptBool cancel);
ScriptBool get_isDone(RododOzavud::WWW* self);
float get_progress(RododOzavud::WWW* self);
System::String* get_error(RododOzavud::WWW* self);
System::String* get_responseHeadersString(RododOzavud::WWW* self);
System::ArrayOf<uint8_t>* get_bytes(RododOzavud::WWW* self);
RododOzavud::Texture2D* GetTexture(RododOzavud::WWW* self, ScriptBool markNonReadable);
RododOzavud::AssetBundle* get_assetBundle(RododOzavud::WWW* self);

} // namespace WebBindings
