#pragma once

// The native bindings of scene changes and scene values.

#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace SceneBindings {

void INTERNAL_CALL_GetActiveScene(RododOzavud::SceneManagement::Scene& result);
// Null, with the scene manager's report, when no scene of that name or index is known.
RododOzavud::AsyncOperation* LoadSceneAsyncNameIndexInternal(System::String* sceneName, int32_t buildIndex,
                                                             ScriptBool isAdditive, ScriptBool mustCompleteNextFrame);
System::String* GetNameInternal(int32_t sceneHandle);

} // namespace SceneBindings
