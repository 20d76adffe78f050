// The player drawing the built sample data set, in this process, the way `vesprin -frames 3` does
// without a display: the first scene is drawn every frame on Mesa's software rasteriser into the
// headless surface, and the presented image is read back. The data folder is the build's, beside this
// program.
#include "Classes/DirevMain.h"
#include "Classes/DisplayManager.h"
#include "Platform/Shell/CAEAGLLayer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Image/ImageDecoder.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct FrameRecord {
    std::vector<uint64_t> presentsAfterFrame; // the main display's presents since the first frame began
    uint64_t presentsBefore = 0;
    std::vector<uint8_t> image;   // RGBA8, bottom row first: the third frame's
    std::vector<uint8_t> decoded; // the written PNG decoded again
    bool written = false;
    std::string pngPath;
};

void ObserveFrame(long frame, void* context) {
    auto& record = *static_cast<FrameRecord*>(context);
    if (frame == 1) {
        record.presentsBefore = MainDisplayPresentCount() - 1;
    }
    record.presentsAfterFrame.push_back(MainDisplayPresentCount() - record.presentsBefore);
    if (frame != 3) {
        return;
    }
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (main == nullptr || main->View() == nullptr || main->View()->GLESLayer() == nullptr ||
        !main->View()->GLESLayer()->ReadPresentedPixels(record.image)) {
        return;
    }
    // Written and decoded while the engine runs: both go through its file system and memory manager.
    const ImageView view(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, record.image.data());
    record.written = SaveImageAsPNGFile(view, record.pngPath.c_str());
    std::ifstream file(record.pngPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    PngDecoder decoder;
    ImageDecoder::Open(decoder, bytes.data(), uint32_t(bytes.size()));
    if (!decoder.HasError() && decoder.GetWidth() == kWidth && decoder.GetHeight() == kHeight) {
        record.decoded.assign(record.image.size(), 0);
        decoder.Decode(record.decoded.data(), kWidth * 4, true, kTexFormatRGBA32);
    }
}

// The player starts once per process, as a user's does: each run happens in a child of the test
// process, which hands back its status, its standard output and what `collect` gathered.
struct PlayerRun {
    int status = -1;
    std::string output;
    std::string collected;
};

PlayerRun RunPlayerInChild(std::vector<std::string> arguments, std::string (*collect)(void*), void* record) {
    PlayerRun run;
    std::fflush(nullptr);
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        const int status = DirevMain(int(arguments.size()), argv.data());
        const std::string output = testing::internal::GetCapturedStdout();
        const std::string collected = collect(record);
        auto put = [&](const void* bytes, size_t size) {
            const auto* at = static_cast<const char*>(bytes);
            while (size > 0) {
                const ssize_t wrote = write(channel[1], at, size);
                if (wrote <= 0) {
                    _exit(3);
                }
                at += wrote;
                size -= size_t(wrote);
            }
        };
        const uint64_t sizes[] = {uint64_t(status), output.size(), collected.size()};
        put(sizes, sizeof sizes);
        put(output.data(), output.size());
        put(collected.data(), collected.size());
        _exit(0);
    }
    close(channel[1]);
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, size_t(got));
    }
    close(channel[0]);
    int childStatus = 0;
    waitpid(child, &childStatus, 0);
    uint64_t sizes[3] = {};
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0 || bytes.size() < sizeof sizes) {
        ADD_FAILURE() << "the player's process ended abnormally (wait status " << childStatus << ")";
        return run;
    }
    std::memcpy(sizes, bytes.data(), sizeof sizes);
    if (bytes.size() != sizeof sizes + sizes[1] + sizes[2]) {
        ADD_FAILURE() << "the player's process handed back a damaged record";
        return run;
    }
    run.status = int(sizes[0]);
    run.output = bytes.substr(sizeof sizes, sizes[1]);
    run.collected = bytes.substr(sizeof sizes + sizes[1]);
    return run;
}

struct Expected {
    int32_t x, y; // from the bottom left
    int32_t r, g, b;
    const char* what;
};

// The record's fields in one string: the presents after each frame, the written and decoded flags and
// the image.
std::string CollectFrames(void* context) {
    const auto& record = *static_cast<FrameRecord*>(context);
    std::string bytes;
    for (uint64_t presents : record.presentsAfterFrame) {
        bytes += char('0' + std::min<uint64_t>(presents, 9));
    }
    bytes += ' ';
    bytes += record.written ? 'w' : '-';
    bytes += !record.decoded.empty() && record.decoded == record.image ? 'd' : '-';
    bytes.append(record.image.begin(), record.image.end());
    return bytes;
}

TEST(SampleScene, TheFirstSceneIsDrawnEveryFrameIntoTheHeadlessSurface) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    FrameRecord record;
    std::filesystem::create_directories(VESPRIN_TEST_OUTPUT_DIR);
    record.pngPath = VESPRIN_TEST_OUTPUT_DIR "/sample-scene.png";
    std::filesystem::remove(record.pngPath);
    SetShellFrameObserver(&ObserveFrame, &record);
    PlayerRun run = RunPlayerInChild({"vesprin", "-frames", "3"}, &CollectFrames, &record);
    SetShellFrameObserver(nullptr, nullptr);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nvesprin: offscreen, data.direv3d mounted, scene 'Start' (level0) loaded with 5 game "
                              "objects, 3 of 3 frames drawn\n"),
              std::string::npos)
        << run.output;
    const size_t header = run.collected.find(' ') + 3;
    ASSERT_LE(header, run.collected.size());
    // Each frame presented once, when it was drawn.
    EXPECT_EQ(run.collected.substr(0, header - 3), "123");
    const std::string image = run.collected.substr(header);
    ASSERT_EQ(image.size(), size_t(kWidth) * kHeight * 4) << "the third frame was not read back";
    // World (x, y) lies at (640 + 72 x, 360 + 72 y): the camera shows 5 units above and below the centre.
    const Expected points[] = {
        {640, 170, 255, 0, 0, "the player over the ground"},
        {640, 200, 255, 0, 0, "the player over the sky"},
        {900, 140, 102, 204, 51, "the ground"},
        {670, 200, 51, 102, 153, "the player's transparent border"},
        {1000, 360, 51, 102, 153, "where the inactive goal would be"},
        {640, 600, 51, 102, 153, "the sky"},
    };
    for (const Expected& point : points) {
        const auto* p = reinterpret_cast<const uint8_t*>(&image[(size_t(point.y) * kWidth + size_t(point.x)) * 4]);
        EXPECT_NEAR(p[0], point.r, 1) << point.what;
        EXPECT_NEAR(p[1], point.g, 1) << point.what;
        EXPECT_NEAR(p[2], point.b, 1) << point.what;
    }
    EXPECT_EQ(run.collected[header - 2], 'w') << "sample-scene.png was not written";
    EXPECT_EQ(run.collected[header - 1], 'd') << "sample-scene.png does not decode to the presented pixels";
}

// What the null device saw by each frame's end: draws and presents, one digit a frame each (capped at 9),
// "x" where the device was not the null one.
std::string g_BatchFrames;

void ObserveBatchFrame(long, void*) {
    auto* device = dynamic_cast<GfxDeviceNull*>(&GetGfxDevice());
    if (device == nullptr) {
        g_BatchFrames += "x";
        return;
    }
    g_BatchFrames += char('0' + std::min<size_t>(device->draws.size(), 9));
    g_BatchFrames += char('0' + std::min<int32_t>(device->presentedFrames, 9));
}

std::string CollectBatchFrames(void*) {
    return g_BatchFrames;
}

TEST(SampleScene, ABatchRunRunsEveryFrameWithRenderingOff) {
    SetShellFrameObserver(&ObserveBatchFrame, nullptr);
    PlayerRun run = RunPlayerInChild({"vesprin", "-batchmode", "-frames", "5"}, &CollectBatchFrames, nullptr);
    SetShellFrameObserver(nullptr, nullptr);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nvesprin: headless, data.direv3d mounted, scene 'Start' (level0) loaded with 5 game "
                              "objects, 5 of 5 frames run\n"),
              std::string::npos)
        << run.output;
    // No draw and no present on the null device, frame after frame.
    EXPECT_EQ(run.collected, "0000000000");
}

} // namespace
