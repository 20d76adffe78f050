#include "Classes/HeadlessPlayer.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

long HeadlessFramesToRun(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-frames") == 0) {
            char* end = nullptr;
            long frames = std::strtol(argv[i + 1], &end, 10);
            return (end == argv[i + 1] || *end != '\0' || frames < 0) ? -1 : frames;
        }
    }
    return 0;
}

namespace {

bool QuitRequested() {
    auto* input = static_cast<InputManager*>(GetManagerFromTable(kInputManager));
    return input != nullptr && input->ShouldQuit();
}

size_t LiveGameObjects() {
    size_t count = 0;
    GetInstanceIDMap().ForEach([&count](int32_t, Object* object) {
        count += object != nullptr && object->GetClassID() == GameObject::kClassID ? 1 : 0;
    });
    return count;
}

// What the first scene's load gave: "scene 'Start' (level0) loaded with 5 game objects".
std::string FirstSceneState() {
    if (!FirstSceneLoadFailure().empty()) {
        return "the first scene failed to load";
    }
    RuntimeScene* scene = GetRuntimeSceneManager().GetActiveScene();
    if (scene == nullptr || scene->GetLoadState() != RuntimeScene::kLoaded || scene->GetBuildIndex() < 0) {
        return "no scene loaded";
    }
    char text[512];
    std::snprintf(text, sizeof text, "scene '%s' (level%d) loaded with %zu game objects", scene->GetName().c_str(),
                  int(scene->GetBuildIndex()), LiveGameObjects());
    return text;
}

// Takes down whatever start-up made, the device included, then the runtime. The shell's folder lookup
// holds engine blocks, so it goes while their allocators still exist.
void ShutDown() {
    PlayerCleanup(true);
    if (IsGfxDeviceCreated()) {
        DestroyRealGfxDevice();
    }
    ResetPlatformFolders();
    RuntimeCleanup();
}

// Start-up and the frames; the engine strings it makes are gone when it returns, before the runtime
// goes. The summary is kept in `summary` for after the shutdown. Answers the exit status.
int StartAndRun(long frames, char (&summary)[1024]) {
    std::string dataPath = GetDataPath();
    std::string applicationPath = GetApplicationContentsFolder();
    const char* failure = nullptr;
    if (!PlayerInitEngineNoGraphics(dataPath.c_str(), applicationPath.c_str())) {
        failure = "engine intialization failed";
    } else {
        SetChosenRenderingInterface(0); // none: the null device
        if (InitializeGfxDevice(0) == nullptr) {
            failure = "gfx device intialization failed";
        } else if (!PlayerInitEngineGraphics()) {
            failure = "gfx intialization failed";
        }
    }
    if (failure != nullptr) {
        std::printf("%s\n", failure);
        return 1;
    }
    ResetAndLoadFirstScene();
    std::string state = HeadlessStartState();
    const std::string sceneFailure = FirstSceneLoadFailure();
    if (!sceneFailure.empty()) {
        std::printf("%s\n", sceneFailure.c_str());
    }
    NotifyApplicationFocus(true);

    long run = 0;
    while (run < frames && sceneFailure.empty()) {
        PlayerLoop();
        ++run;
        if (QuitRequested()) {
            break;
        }
    }
    std::snprintf(summary, sizeof(summary), "vesprin: headless, %s, %ld of %ld frames run\n", state.c_str(), run,
                  frames);
    return sceneFailure.empty() ? 0 : 1;
}

} // namespace

std::string HeadlessStartState() {
    bool mounted = GetFileSystem() != nullptr && GetFileSystem()->GetPlayerDataArchive() != nullptr;
    return std::string(mounted ? "data.direv3d mounted" : "no data.direv3d") + ", " + FirstSceneState();
}

int RunHeadlessPlayer(int argc, char** argv) {
    RuntimeInitialize();
    SetupCommandLine(argc, argv);
    long frames = HeadlessFramesToRun(argc, argv);
    if (frames < 0) {
        std::fprintf(stderr, "vesprin: -frames wants a whole number of frames\n");
        ResetPlatformFolders();
        RuntimeCleanup();
        return 2;
    }
    if (!IsBatchMode()) {
        std::fprintf(stderr, "vesprin: no window system yet; running headless\n");
    }

    char summary[1024] = "";
    int status = StartAndRun(frames, summary);
    std::fflush(stdout);
    ShutDown();
    std::fputs(summary, stdout);
    return status;
}
