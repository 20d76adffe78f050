// Any bytes, taken as the player's "data.direv3d" (the global managers, their assets and the first scene
// with its shared assets inside one archive), must let the player start and run a few frames, or fail its
// start with its own lines: no crash, no assert, no hang. Each input is a whole start-up, frames and
// shutdown of the headless player in this process, as the player runs cycle after cycle.
#include "Classes/HeadlessPlayer.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Tools/Fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_App; // the application folder: "vesprin" would live here, beside "Data"

void WriteArchive(const uint8_t* data, size_t size) {
    const std::string path = g_App + "/Data/data.direv3d";
    FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/vesprin-player-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    g_App = folder;
    std::filesystem::create_directories(g_App + "/Data");
    // The folder goes with the process, whichever way it ends.
    static struct Remover {
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(g_App, ignored);
        }
    } remover;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteArchive(data, size);
    SetPlatformFolders({g_App, g_App + "/documents", g_App + "/caches", g_App + "/library"});
    std::string arguments[] = {g_App + "/vesprin", "-batchmode", "-frames", "3"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The player reports on nearly every damaged input; printing it all slows the fuzzer down.
    const bool quiet = std::getenv("VESPRIN_FUZZ_LOG") == nullptr;
    std::fflush(stdout);
    const int saved = quiet ? dup(STDOUT_FILENO) : -1;
    if (quiet) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    const int status = RunHeadlessPlayer(int(argv.size() - 1), argv.data());
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    // The player's own answers: it ran, or its start failed with its lines.
    FUZZ_CHECK(status == 0 || status == 1);
    return 0;
}
