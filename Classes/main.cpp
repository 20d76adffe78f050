// The game's player. Without a window system it runs headless ("-batchmode"), stopping after
// "-frames N" frames.
#include "Classes/DirevMain.h"

int main(int argc, char** argv) {
    return DirevMain(argc, argv);
}
