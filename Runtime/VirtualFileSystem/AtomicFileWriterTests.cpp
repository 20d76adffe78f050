#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Half noise, half text, so that the archive's file stays large after compression.
std::vector<uint8_t> Content(size_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        if ((i / 4096) % 2 == 0) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            data[i] = uint8_t(x);
        } else {
            data[i] = uint8_t("replaced whole "[i % 15]);
        }
    }
    return data;
}

// ---- A child process stopped at its n-th moment and killed there.

int g_StopAt = 0; // the moment to stop at; 0 in the parent, which never stops
int g_Moments = 0;
int g_Report = -1;

// Tells the parent which moment this is and waits for the kill.
void Moment(char tag) {
    if (++g_Moments != g_StopAt) {
        return;
    }
    ssize_t ignored = write(g_Report, &tag, 1);
    (void)ignored;
    for (;;) {
        pause();
    }
}

void ProbeMoment(ReplaceStep step) {
    Moment(step == ReplaceStep::kRenamed ? 'R' : 'p');
}

// Runs `work` in a child stopped at its `stop`-th moment; answers the moment's tag once the child is
// killed there, or 0 when the child ran to its end first (it must exit with 0: its work succeeded).
char KillAtMoment(int stop, const std::function<bool()>& work) {
    int report[2];
    if (pipe(report) != 0) {
        ADD_FAILURE() << "pipe";
        return 0;
    }
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        g_Report = report[1];
        g_StopAt = stop;
        g_Moments = 0;
        SetReplaceProbe(ProbeMoment);
        _exit(work() ? 0 : 1);
    }
    close(report[1]);
    char tag = 0;
    ssize_t got;
    do {
        got = read(report[0], &tag, 1);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == 1) {
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (got == 1) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return tag;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's write failed";
    return 0;
}

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override { CreateFileSystem(); }
    void TearDown() override { DestroyFileSystem(); }

    std::string Path(const char* name) const { return (m_Folder / name).string(); }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(m_Folder.Path())) {
            names.insert(item.path().filename().string());
        }
        return names;
    }
    std::string Bytes(const char* name) const { return m_Folder.ReadFile(name); }
    void KillAtEveryMoment(const char* name, const std::function<bool()>& writeOld,
                           const std::function<bool()>& writeNew, const std::function<bool()>& holdsNew);

    TestSupport::TempFolder m_Folder;
};

constexpr uint32_t kChunk = 131072;

bool WriteArchive(const std::string& path, const std::vector<uint8_t>& data, bool infoAtStart) {
    bool ok;
    {
        ArchiveStorageWriter writer;
        ok = writer.Begin(path, infoAtStart, false) && writer.BeginChunkedBlock(kCompressionLz4, 1, kChunk);
        Moment('c');
        size_t piece = data.size() / 4;
        for (size_t at = 0; ok && at < data.size(); at += piece) {
            ok = writer.AddData(data.data() + at, std::min(piece, data.size() - at));
            Moment('c');
        }
        uint32_t crc = 0;
        ok = ok && writer.AddNode("data", 0, 0, data.size()) && writer.End(crc);
    }
    Moment('c');
    return ok;
}

// The archive at `path` holds `data` whole.
bool ReadsBackAs(const std::string& path, const std::vector<uint8_t>& data) {
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    bool ok = reader->ReadHeader(path.c_str(), 0) == kArchiveParseDone;
    if (ok) {
        std::vector<uint8_t> out(data.size());
        uint64_t got = 0;
        ok = reader->Read(0, out.size(), out.data(), &got) && got == out.size() && out == data;
        reader->Close();
    }
    ThreadSharedObject::Release(reader);
    return ok;
}

// Kills a child writing `writeNew` over `name` at each of its moments in turn: before the rename the
// target is the old file, from it on the new one; one more successful write (`writeOld`) leaves nothing
// but the target.
void ReplaceFileTest::KillAtEveryMoment(const char* name, const std::function<bool()>& writeOld,
                                        const std::function<bool()>& writeNew, const std::function<bool()>& holdsNew) {
    ASSERT_TRUE(writeOld());
    const std::string old = Bytes(name);
    bool renamed = false;
    size_t mostLeftovers = 0;
    int stop = 1;
    for (;; ++stop) {
        char tag = KillAtMoment(stop, writeNew);
        if (tag == 0) {
            break;
        }
        SCOPED_TRACE("killed at moment " + std::to_string(stop));
        renamed = renamed || tag == 'R';
        // Compared whole, not printed: the files are megabytes long.
        if (renamed) {
            EXPECT_TRUE(holdsNew()) << "the target is not the new file";
        } else {
            EXPECT_TRUE(Bytes(name) == old) << "the target is not the old file";
        }
        mostLeftovers = std::max(mostLeftovers, Names().size() - 1);
        ASSERT_TRUE(writeOld());
        EXPECT_EQ(Names(), std::set<std::string>{name});
        EXPECT_TRUE(Bytes(name) == old);
    }
    EXPECT_TRUE(renamed);
    EXPECT_GE(stop, 5); // stopped at every moment before it ran to its end
    EXPECT_GE(mostLeftovers, 1u);
    EXPECT_TRUE(holdsNew());
    EXPECT_EQ(Names(), std::set<std::string>{name});
}

TEST_F(ReplaceFileTest, AKilledArchiveWriterLeavesTheOldArchiveOrTheNewOne) {
    const std::vector<uint8_t> fresh = Content(16 << 20, 1);
    const std::vector<uint8_t> previous = Content(300000, 2);
    std::string target = Path("data.direv3d");
    for (bool infoAtStart : {false, true}) {
        SCOPED_TRACE(infoAtStart ? "info at the start" : "info at the end");
        KillAtEveryMoment(
            "data.direv3d", [&] { return WriteArchive(target, previous, infoAtStart); },
            [&] { return WriteArchive(target, fresh, infoAtStart); }, [&] { return ReadsBackAs(target, fresh); });
    }
}

TEST_F(ReplaceFileTest, AKilledBufferWriteLeavesTheOldFileOrTheNewOne) {
    const std::vector<uint8_t> fresh = Content(24 << 20, 3);
    const std::vector<uint8_t> previous = Content(300000, 4);
    std::string target = Path("buffer");
    KillAtEveryMoment(
        "buffer", [&] { return WriteBufferToFile(previous.data(), previous.size(), target); },
        [&] {
            bool ok = WriteBufferToFile(fresh.data(), fresh.size(), target);
            Moment('c');
            return ok;
        },
        [&] { return Bytes("buffer") == std::string(fresh.begin(), fresh.end()); });
}

TEST_F(ReplaceFileTest, AFailedArchiveLeavesThePathAsItWas) {
    TestSupport::LogCapture log;
    for (bool infoAtStart : {false, true}) {
        SCOPED_TRACE(infoAtStart ? "info at the start" : "info at the end");
        m_Folder.WriteFile("a.direv3d", "old");
        {
            // No compressor exists for the LZMA kind.
            ArchiveStorageWriter writer;
            ASSERT_TRUE(writer.Begin(Path("a.direv3d"), infoAtStart, false));
            EXPECT_FALSE(writer.BeginChunkedBlock(kCompressionLzma, 1, kChunk));
        }
        EXPECT_EQ(Names(), std::set<std::string>{"a.direv3d"});
        {
            ArchiveStorageWriter writer;
            ASSERT_TRUE(writer.Begin(Path("a.direv3d"), infoAtStart, false));
            uint32_t crc = 0;
            EXPECT_FALSE(writer.End(crc));
            EXPECT_TRUE(log.Has("Unable to process final block of to archive file: "));
            EXPECT_EQ(Names(), std::set<std::string>{"a.direv3d"});
        }
        EXPECT_EQ(Bytes("a.direv3d"), "old");
    }
}

TEST_F(ReplaceFileTest, ReplacesByRenameKeepingModesAndFollowingLinks) {
    m_Folder.WriteFile("f", "old contents");
    ASSERT_EQ(chmod(Path("f").c_str(), 0640), 0);
    int reader = open(Path("f").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(WriteBufferToFile("new", 3, Path("f")));
    // The old file was never truncated: a reader that had it open still sees its bytes.
    char seen[16] = {};
    EXPECT_EQ(pread(reader, seen, sizeof seen, 0), 12);
    EXPECT_STREQ(seen, "old contents");
    close(reader);
    EXPECT_EQ(Bytes("f"), "new");
    struct stat info {};
    ASSERT_EQ(stat(Path("f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_EQ(symlink(Path("f").c_str(), Path("link").c_str()), 0);
    ASSERT_TRUE(WriteBufferToFile("linked", 6, Path("link")));
    EXPECT_EQ(Bytes("f"), "linked");
    ASSERT_EQ(lstat(Path("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    std::filesystem::create_directory(m_Folder / "dir");
    EXPECT_FALSE(WriteBufferToFile("x", 1, Path("dir")));
    EXPECT_FALSE(WriteBufferToFile("x", 1, Path("missing/f")));
    EXPECT_EQ(Names(), (std::set<std::string>{"dir", "f", "link"}));
}

TEST_F(ReplaceFileTest, LeftoversOfKilledWritersGoButLiveWritersKeepTheirs) {
    m_Folder.WriteFile("t", "old");
    m_Folder.WriteFile("t.replace-0123456789abcdef.tmp", "left by a killed writer");
    // Not temporaries of "t": another target's, and names that only look alike.
    m_Folder.WriteFile("u.replace-0123456789abcdef.tmp", "");
    m_Folder.WriteFile("t.replace-0123456789ABCDEF.tmp", "");
    m_Folder.WriteFile("t.replace-01234.tmp", "");
    AtomicFileWriter live;
    ASSERT_TRUE(live.Open(Path("t").c_str()));
    std::string liveName = std::filesystem::path(live.GetTemporaryPath()).filename().string();
    uint64_t written = 0;
    ASSERT_TRUE(live.GetFile().Write(4, "live", &written));
    const std::set<std::string> others = {"u.replace-0123456789abcdef.tmp", "t.replace-0123456789ABCDEF.tmp",
                                          "t.replace-01234.tmp"};
    std::set<std::string> expected = others;
    expected.insert({"t", liveName});
    EXPECT_EQ(Names(), expected);

    ASSERT_TRUE(WriteBufferToFile("other", 5, Path("t")));
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(Bytes("t"), "other");
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(Bytes("t"), "live");
    expected.erase(liveName);
    EXPECT_EQ(Names(), expected);
}

TEST_F(ReplaceFileTest, MemoryPathsAreReplacedWholeOrNotAtAll) {
    GetFileSystem()->AcquireMemoryFileSystem();
    ASSERT_TRUE(WriteBufferToFile("old", 3, "mem:/m"));
    ASSERT_TRUE(WriteBufferToFile("newer", 5, "mem:/m"));
    std::string text;
    ASSERT_TRUE(ReadFileToString(text, "mem:/m"));
    EXPECT_EQ(text, "newer");
    {
        FileAccessor writing;
        ASSERT_TRUE(writing.Open("mem:/busy", kFileWrite));
        // The memory file system refuses to move over a file open for writing.
        EXPECT_FALSE(WriteBufferToFile("x", 1, "mem:/busy"));
    }
    std::set<std::string> listed;
    ListDirectory("mem:/", 0, listed);
    EXPECT_EQ(listed, (std::set<std::string>{"mem:/busy", "mem:/m"}));
}

} // namespace
