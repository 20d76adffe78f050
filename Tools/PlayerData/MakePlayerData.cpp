// Writes the small sample player data folder ("MakePlayerData <data folder>"): the global managers, their
// preload data and one level with two roots, made and written by the engine itself.
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Tests/Support/PlayerDataWriter.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakePlayerData <data folder>\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    RuntimeInitialize();
    SetCurrentDirectoryPath(argv[1]);
    CreatePathNamePersistentManager();
    InitializeEngine();
    bool written = TestSupport::WritePlayerData(argv[1]);
    PlayerCleanup(true);
    RuntimeCleanup();
    if (!written) {
        std::fprintf(stderr, "MakePlayerData: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
