#include "Runtime/ScriptingApi/Bindings/SceneBindings.h"

#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/ScriptingApi/Bindings/LoadingBindings.h"

namespace SceneBindings {

void INTERNAL_CALL_GetActiveScene(RododOzavud::SceneManagement::Scene& result) {
    RuntimeScene* scene = GetRuntimeSceneManager().GetActiveScene();
    result.m_Handle = scene != nullptr ? scene->GetHandle() : 0;
}

RododOzavud::AsyncOperation* LoadSceneAsyncNameIndexInternal(System::String* sceneName, int32_t buildIndex,
                                                             ScriptBool isAdditive, ScriptBool mustCompleteNextFrame) {
    const EngineString name = ScriptingStringToCpp(sceneName);
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    EngineString path;
    EngineString levelFile;
    EngineString sharedAssets;
    int32_t resolvedIndex = -1;
    if (!manager.ResolveSceneFiles(name.c_str(), buildIndex, path, levelFile, sharedAssets, resolvedIndex)) {
        return nullptr;
    }
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation =
        manager.LoadSceneAsync(path.c_str(), levelFile.c_str(), sharedAssets.c_str(), nullptr, resolvedIndex,
                               isAdditive != kScriptFalse ? kSceneLoadAdditive : kSceneLoadSingle,
                               mustCompleteNextFrame != kScriptFalse, &scene);
    if (buildIndex == -1 && scene != nullptr) {
        // The caller's spelling, not the file's.
        scene->name = name;
    }
    return LoadingBindings::NewOperationObject<RododOzavud::AsyncOperation>(operation);
}

System::String* GetNameInternal(int32_t sceneHandle) {
    RuntimeScene* scene = GetRuntimeSceneManager().GetSceneByHandle(sceneHandle);
    return scene != nullptr ? System::String::NewUtf8(scene->GetName().c_str()) : nullptr;
}

} // namespace SceneBindings
