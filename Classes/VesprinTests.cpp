// Runs the built player, as a user would, on a data folder of its own: the player finds its data folder
// beside its executable, so each run gets a copy of the binary in a fresh temporary folder.
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include "Tests/Support/OddFiles.h"
#include "Tests/Support/PlayerDataWriter.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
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

    // The serialized files of the sample data set, in archive order, to change before packing them again.
    std::vector<std::pair<std::string, std::string>> SampleDataFiles() {
        PutArchive(SampleDataArchive());
        std::vector<std::pair<std::string, std::string>> files;
        ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
        EXPECT_EQ(reader->ReadHeader(m_Archive.c_str(), 0), kArchiveParseDone);
        for (const ArchiveNode& node : reader->GetNodes()) {
            std::string bytes(node.size, '\0');
            uint64_t got = 0;
            EXPECT_TRUE(reader->Read(node.offset, node.size, bytes.data(), &got) && got == node.size);
            files.emplace_back(std::string(node.path.view()), bytes);
        }
        reader->Close();
        ThreadSharedObject::Release(reader);
        return files;
    }

    // Packs `files` as the build does into the player's "data.direv3d".
    void PutSampleData(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) {
            m_Folder.WriteFile("staging/" + name, bytes);
            names.push_back(name);
        }
        ASSERT_TRUE(TestSupport::PackFiles((m_Folder / "staging").string(), names, m_Archive));
    }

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

// Damaged scene data, in the archive or as loose files beside it: a start whose first scene cannot be
// read fails with one line naming the file, the summary saying so and a non-zero status; a scene whose
// objects disagree about each other is mended on load and plays.
TEST_F(PlayerRunTest, DamagedSceneDataEndsInAFailedStartOrIsMended) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    const Files sample = SampleDataFiles();
    const std::string data = (m_Player.parent_path() / "Data").string();
    const std::string loaded = "vesprin: headless, data.direv3d mounted, scene 'Start' (level0) loaded with 5 game "
                               "objects, 1 of 1 frames run\n";
    auto failed = [&](const char* file, bool mounted) {
        return "The first scene could not be loaded: '" + data + "/" + file +
               "' is missing or damaged.\n-> applicationWillTerminate()\n" + "vesprin: headless, " +
               (mounted ? "data.direv3d mounted" : "no data.direv3d") + ", the first scene failed to load, 0 of 1 " +
               "frames run\n";
    };
    std::mt19937 rng(11);
    struct Case {
        std::string what;
        std::function<void(Files&)> change; // the packed files
        std::string odd;                    // else: loose files, with this one odd
        TestSupport::OddFile kind = TestSupport::OddFile::kDirectory;
        int status;
        std::string ending;
        std::string line = ""; // once in the output
    };
    auto in = [](Files& files, const char* name) -> std::string& {
        for (auto& [file, bytes] : files) {
            if (file == name) {
                return bytes;
            }
        }
        return files.emplace_back(name, "").second;
    };
    auto without = [](const char* name) {
        return [name](Files& files) { std::erase_if(files, [name](const auto& file) { return file.first == name; }); };
    };
    std::vector<Case> cases = {
        {"level0 byte 0x300 changed",
         [&](Files& f) { in(f, "level0")[0x300] = 0x40; },
         "",
         {},
         0,
         loaded,
         "The game object 'Ground' (local ID 3) in 'level0' lists 1 component not its own and misses 1 of its own; "
         "its component list is mended.\n"},
        {"level0 empty", [&](Files& f) { in(f, "level0").clear(); }, "", {}, 1, failed("level0", true)},
        {"level0 truncated",
         [&](Files& f) { in(f, "level0").resize(in(f, "level0").size() / 2); },
         "",
         {},
         1,
         failed("level0", true)},
        {"level0 random",
         [&](Files& f) {
             for (char& c : in(f, "level0")) {
                 c = char(rng());
             }
         },
         "",
         {},
         1,
         failed("level0", true)},
        {"level0 missing", without("level0"), "", {}, 1, failed("level0", true)},
        // A build may leave the shared assets out; the scene then loads without them.
        {"sharedassets0.assets missing", without("sharedassets0.assets"), "", {}, 0, loaded},
        {"sharedassets0.assets truncated",
         [&](Files& f) { in(f, "sharedassets0.assets").resize(100); },
         "",
         {},
         1,
         failed("sharedassets0.assets", true)},
    };
    for (const TestSupport::OddFileCase& odd : TestSupport::kOddFiles) {
        cases.push_back(
            {std::string("loose level0 as a ") + odd.name, nullptr, "level0", odd.kind, 1, failed("level0", false)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_Folder / "Data");
        std::filesystem::create_directories(m_Folder / "Data");
        if (c.change) {
            Files files = sample;
            c.change(files);
            PutSampleData(files);
        } else {
            for (const auto& [name, bytes] : sample) {
                m_Folder.WriteFile("Data/" + name, bytes);
            }
            ASSERT_TRUE(TestSupport::MakeOddFile(c.kind, m_Folder / "Data" / c.odd));
        }
        PlayerRun run = RunPlayer();
        ASSERT_TRUE(run.exited) << "still running after " << kRunLimit.count() << " s";
        EXPECT_EQ(run.status, c.status) << run.output;
        ASSERT_GE(run.output.size(), c.ending.size());
        EXPECT_EQ(run.output.substr(run.output.size() - c.ending.size()), c.ending) << run.output;
        if (!c.line.empty()) {
            size_t first = run.output.find(c.line);
            EXPECT_NE(first, std::string::npos) << run.output;
            EXPECT_EQ(run.output.find(c.line, first + 1), std::string::npos) << "reported more than once";
        }
    }
}

// A data.direv3d that is a symbolic-link loop is there but no archive: reported, not taken for none.
TEST_F(PlayerRunTest, AnArchiveThatIsALinkLoopIsReported) {
    ASSERT_TRUE(TestSupport::MakeOddFile(TestSupport::OddFile::kLinkLoop, m_Archive));
    PlayerRun run = RunPlayer();
    ASSERT_TRUE(run.exited);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(AfterLaunchLines(run.output),
              "Unable to open archive file: " + m_Archive + "\nFailed to install Player data archive: " + m_Archive +
                  "!\nNo GlobalGameManagers file was found, quitting player!\n   engine intialization failed\n");
}

} // namespace
