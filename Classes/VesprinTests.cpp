// Runs the built player, as a user would, on a data folder of its own: the player finds its data folder
// beside its executable, so each run gets a copy of the binary in a fresh temporary folder.
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr auto kRunLimit = std::chrono::seconds(30);

struct PlayerRun {
    bool exited = false; // within the time limit
    int status = -1;
    std::string output; // standard output and standard error together
};

class PlayerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateFileSystem();
        std::filesystem::create_directories(m_Folder / "Data");
        m_Player = std::filesystem::canonical(m_Folder.Path()) / "vesprin";
        std::filesystem::copy_file(VESPRIN_PLAYER_PATH, m_Player);
        std::filesystem::permissions(m_Player, std::filesystem::perms::owner_all);
        m_Archive = (m_Player.parent_path() / "Data" / "data.direv3d").string();
    }
    void TearDown() override { DestroyFileSystem(); }

    // An archive of the engine's writer: one LZ4 block under two nodes.
    std::string GoodArchive() {
        std::string path = (m_Folder / "good.direv3d").string();
        std::vector<uint8_t> data(200000);
        for (size_t i = 0; i < data.size(); ++i) {
            data[i] = uint8_t("player data "[i % 12] + (i / 4096) % 3);
        }
        ArchiveStorageWriter writer;
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Begin(path, true, false));
        EXPECT_TRUE(writer.BeginChunkedBlock(kCompressionLz4, 1, 131072));
        EXPECT_TRUE(writer.AddData(data.data(), data.size()));
        EXPECT_TRUE(writer.AddNode("globalgamemanagers", 4, 0, 150000));
        EXPECT_TRUE(writer.AddNode("level0", 4, 150000, 50000));
        EXPECT_TRUE(writer.End(crc));
        return m_Folder.ReadFile("good.direv3d");
    }

    // The sample data set as the build makes it.
    std::string SampleDataArchive() {
        std::string staging = (m_Folder / "sample").string();
        std::string tool = VESPRIN_DATA_TOOL_PATH;
        std::string sources = VESPRIN_SAMPLE_SOURCES;
        char* argv[] = {tool.data(), sources.data(), staging.data(), nullptr};
        pid_t child = -1;
        int status = -1;
        EXPECT_EQ(posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv, environ), 0);
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "BuildSampleData failed";
        return m_Folder.ReadFile("sample/data.direv3d");
    }

    void PutArchive(const std::string& bytes) { m_Folder.WriteFile("Data/data.direv3d", bytes); }

    // `vesprin -batchmode -frames 1`, killed when it outlives the limit.
    PlayerRun RunPlayer() {
        PlayerRun run;
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return run;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        std::string program = m_Player.string();
        char* argv[] = {program.data(), const_cast<char*>("-batchmode"), const_cast<char*>("-frames"),
                        const_cast<char*>("1"), nullptr};
        pid_t child = -1;
        int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (spawned != 0) {
            close(pipeEnds[0]);
            ADD_FAILURE() << "cannot start " << program;
            return run;
        }
        auto deadline = std::chrono::steady_clock::now() + kRunLimit;
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{pipeEnds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, int(left.count())) == 0) {
                break; // still running at the limit
            }
            char buffer[4096];
            ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0) {
                run.exited = true; // every writer is gone: the player has ended
                break;
            }
            run.output.append(buffer, size_t(got));
        }
        close(pipeEnds[0]);
        if (!run.exited) {
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // The output after the entry's and the launch's own lines, which come first in this order; the
    // whole output when they are not there.
    static std::string AfterLaunchLines(const std::string& output) {
        const std::string registered = "\nvesprin: native modules registered (constant data at 0x";
        const std::string launched = ")\n-> applicationDidFinishLaunching()\n";
        size_t end = output.find(launched);
        if (output.compare(0, registered.size(), registered) != 0 || end == std::string::npos) {
            ADD_FAILURE() << "no launch lines in: " << output;
            return output;
        }
        return output.substr(end + launched.size());
    }

    TestSupport::TempFolder m_Folder{"vesprin-player"};
    std::filesystem::path m_Player;
    std::string m_Archive;
};

TEST_F(PlayerRunTest, AMissingOrUnmountableArchiveStopsThePlayerWithOneLineOfWhy) {
    std::string good = GoodArchive();
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& c : noise) {
        c = char(rng());
    }
    // The player goes on without the archive and finds no player data.
    std::string failed = "Failed to install Player data archive: " + m_Archive +
                         "!\nNo GlobalGameManagers file was found, quitting player!\n   engine intialization failed\n";
    struct Case {
        const char* what;
        std::string bytes; // unused for the FIFO and the missing archive
        std::string output;
    };
    const Case cases[] = {
        {"missing", "", "No GlobalGameManagers file was found, quitting player!\n   engine intialization failed\n"},
        {"empty", "", failed},
        {"random", noise, "Unable to read header from archive file: " + m_Archive + "\n" + failed},
        {"truncated", good.substr(0, good.size() / 2),
         "Unable to read header from archive file: " + m_Archive + "\n" + failed},
        {"FIFO", "", "Unable to open archive file: " + m_Archive + "\n" + failed},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_Archive);
        if (std::string(c.what) == "FIFO") {
            ASSERT_EQ(mkfifo(m_Archive.c_str(), 0600), 0);
        } else if (std::string(c.what) != "missing") {
            PutArchive(c.bytes);
        }
        PlayerRun run = RunPlayer();
        ASSERT_TRUE(run.exited) << c.what << ": still running after " << kRunLimit.count() << " s";
        EXPECT_NE(run.status, 0) << c.what;
        EXPECT_EQ(AfterLaunchLines(run.output), c.output) << c.what;
    }
}

TEST_F(PlayerRunTest, AGoodArchiveMountsAndTheRunEndsCleanly) {
    PutArchive(SampleDataArchive());
    PlayerRun run = RunPlayer();
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    // Between them the first scene's load reports its unload time, which varies.
    std::string first = "-> applicationDidBecomeActive()\nInitialize engine version: 5.3.5z8\n";
    std::string last = "vesprin: headless, data.direv3d mounted, scene 'Start' (level0) loaded with 5 game objects, 1 "
                       "of 1 frames run\n";
    std::string output = AfterLaunchLines(run.output);
    EXPECT_EQ(output.substr(0, first.size()), first) << run.output;
    ASSERT_GE(run.output.size(), last.size());
    EXPECT_EQ(run.output.substr(run.output.size() - last.size()), last) << run.output;
}

} // namespace
