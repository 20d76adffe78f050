// The game's player. Headless runs ("-batchmode") take "-frames N" and stop after N frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    bool batchMode = false;
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-batchmode") == 0) {
            batchMode = true;
        } else if (std::strcmp(argv[i], "-frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || frames < 0) {
                std::fprintf(stderr, "vesprin: -frames wants a whole number of frames, not '%s'\n", argv[i]);
                return 2;
            }
        }
    }
    if (!batchMode) {
        std::fprintf(stderr, "vesprin: no window system yet; running headless\n");
    }
    // The engine has no subsystems to start yet, so no frame runs.
    std::printf("vesprin: headless, engine not started (no subsystems built), 0 of %ld frames run\n", frames);
    return 0;
}
