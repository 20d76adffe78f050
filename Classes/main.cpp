// The game's player. It starts the engine as far as the engine goes today and, headless
// ("-batchmode"), stops after "-frames N" frames.
#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// "-frames N": how many frames a headless run lasts; -1 when malformed.
long FramesToRun(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-frames") == 0) {
            char* end = nullptr;
            long frames = std::strtol(argv[i + 1], &end, 10);
            return (end == argv[i + 1] || *end != '\0' || frames < 0) ? -1 : frames;
        }
    }
    return 0;
}

// Everything the run makes is gone when it returns, before the runtime shuts down: a block freed after
// the memory manager is gone is never given back. Answers the process's exit status.
int RunPlayer(long frames) {
    std::string dataPath = GetDataPath();
    std::string archivePath = dataPath + "/data.direv3d";
    if (!MountPlayerDataArchive(dataPath.c_str(), archivePath.c_str())) {
        return 1; // the file system said why; a player on a damaged archive would only fail later
    }
    bool mounted = GetFileSystem()->GetPlayerDataArchive() != nullptr;

    // No player loop exists yet, so no frame runs.
    std::printf("vesprin: headless, runtime base up, data folder %s (%s), 0 of %ld frames run (no player loop yet)\n",
                dataPath.c_str(), mounted ? "data.direv3d mounted" : "no data.direv3d", frames);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemory();
    SetupCommandLine(argc, argv);

    long frames = FramesToRun(argc, argv);
    if (frames < 0) {
        std::fprintf(stderr, "vesprin: -frames wants a whole number of frames\n");
        return 2;
    }
    if (!IsBatchMode()) {
        std::fprintf(stderr, "vesprin: no window system yet; running headless\n");
    }

    RunStaticInitializers();
    CreateFileSystem();
    int status = RunPlayer(frames);

    DestroyFileSystem();
    RunStaticCleanup();
    // The shell's folder lookup holds engine blocks; it goes while their allocators still exist.
    ResetPlatformFolders();
    CleanupMemory();
    return status;
}
