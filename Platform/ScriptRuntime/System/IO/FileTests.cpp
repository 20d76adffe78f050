#include "Platform/ScriptRuntime/System/IO/File.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IO/Directory.h"
#include "Platform/ScriptRuntime/System/IO/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace System;
using namespace System::IO;

using ScriptRuntimeTestSupport::RaisedBy;

String* S(const char* text) {
    return String::NewUtf8(text);
}

class ScriptFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/scriptfilesXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Root = pattern;
    }
    void TearDown() override { Directory::Delete(S(m_Root.c_str()), true); }
    String* At(const char* name) { return Path::Combine(S(m_Root.c_str()), S(name)); }

    std::string m_Root;
};

TEST_F(ScriptFiles, WritesReadsCopiesAndDeletesFiles) {
    String* path = At("a.bin");
    auto* bytes = ArrayOf<uint8_t>::New(3);
    (*bytes)[0] = 1, (*bytes)[2] = 0xFF;
    File::WriteAllBytes(path, bytes);
    EXPECT_TRUE(File::Exists(path));
    EXPECT_EQ(File::ReadAllBytes(path)->GetLength(), 3u);
    EXPECT_EQ((*File::ReadAllBytes(path))[2], 0xFF);

    String* text = At("t.txt");
    File::WriteAllText(text, String::New(u"h\u00E9"));
    EXPECT_EQ(File::ReadAllBytes(text)->GetLength(), 3u); // UTF-8 without a byte-order mark
    File::AppendAllText(text, S("!"));
    EXPECT_EQ(std::u16string(File::ReadAllText(text)->View()), u"h\u00E9!");
    File::WriteAllText(text, S("wide"), Text::Encoding::get_BigEndianUnicode());
    EXPECT_EQ(File::ReadAllBytes(text)->GetLength(), 10u);
    EXPECT_EQ(File::ReadAllText(text)->ToUtf8(), "wide"); // found by its byte-order mark

    File::Copy(path, At("b.bin"));
    EXPECT_EQ(RaisedBy([&] { File::Copy(path, At("b.bin")); }), "System.IO.IOException");
    File::Copy(text, At("b.bin"), true);
    EXPECT_EQ(File::ReadAllText(At("b.bin"))->ToUtf8(), "wide");
    File::Move(At("b.bin"), At("c.bin"));
    EXPECT_FALSE(File::Exists(At("b.bin")));
    File::Delete(At("c.bin"));
    File::Delete(At("c.bin")); // a missing file is no error
    EXPECT_FALSE(File::Exists(At("c.bin")));
    EXPECT_FALSE(File::Exists(S(m_Root.c_str())));

    EXPECT_EQ(RaisedBy([&] { File::ReadAllBytes(At("none")); }), "System.IO.FileNotFoundException");
    EXPECT_EQ(RaisedBy([&] { File::ReadAllBytes(At("no/none")); }), "System.IO.DirectoryNotFoundException");
    EXPECT_EQ(RaisedBy([&] { File::Delete(At("no/none")); }), "System.IO.DirectoryNotFoundException");
    EXPECT_EQ(RaisedBy([&] { File::ReadAllBytes(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { File::ReadAllBytes(S(m_Root.c_str())); }), "System.UnauthorizedAccessException");
}

TEST_F(ScriptFiles, WholeFileWritesReplaceTheFileAndLeaveNoTemporaries) {
    auto names = [&] {
        std::set<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator(m_Root)) {
            found.insert(item.path().filename().string());
        }
        return found;
    };
    String* path = At("a.bin");
    File::WriteAllText(path, S("old"));
    ASSERT_EQ(::chmod((m_Root + "/a.bin").c_str(), 0640), 0);
    int reader = ::open((m_Root + "/a.bin").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    auto* bytes = ArrayOf<uint8_t>::New(5);
    std::fill(bytes->begin(), bytes->end(), uint8_t('n'));
    File::WriteAllBytes(path, bytes);
    // The old file was renamed over, never truncated: a reader that had it open still sees its bytes.
    char seen[8] = {};
    EXPECT_EQ(::pread(reader, seen, sizeof seen, 0), 3);
    EXPECT_STREQ(seen, "old");
    ::close(reader);
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "nnnnn");
    struct stat info {};
    ASSERT_EQ(::stat((m_Root + "/a.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A temporary left by a killed writer goes with the next write of the same file.
    File::WriteAllText(At("a.bin.replace-0123456789abcdef.tmp"), S("left over"));
    File::WriteAllText(path, S("text"));
    EXPECT_EQ(names(), std::set<std::string>{"a.bin"});

    File::WriteAllText(At("b.bin"), S("source"));
    EXPECT_EQ(RaisedBy([&] { File::Copy(At("b.bin"), path); }), "System.IO.IOException");
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "text");
    ASSERT_EQ(::symlink((m_Root + "/a.bin").c_str(), (m_Root + "/link").c_str()), 0);
    File::Copy(At("b.bin"), At("link"), true);
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "source");
    ASSERT_EQ(::lstat((m_Root + "/link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    Directory::CreateDirectory(At("dir"));
    EXPECT_EQ(RaisedBy([&] { File::WriteAllBytes(At("dir"), bytes); }), "System.UnauthorizedAccessException");
    EXPECT_EQ(RaisedBy([&] { File::WriteAllText(At("none/x"), S("x")); }), "System.IO.DirectoryNotFoundException");
    EXPECT_EQ(names(), (std::set<std::string>{"a.bin", "b.bin", "dir", "link"}));
}

TEST_F(ScriptFiles, StreamsOverFilesFollowTheirMode) {
    String* path = At("s.bin");
    EXPECT_EQ(RaisedBy([&] { new FileStream(path, FileMode::Open); }), "System.IO.FileNotFoundException");
    FileStream* stream = File::Create(path);
    auto* bytes = ArrayOf<uint8_t>::New(4);
    std::fill(bytes->begin(), bytes->end(), 9);
    stream->Write(bytes, 0, 4);
    EXPECT_EQ(stream->get_Length(), 4);
    stream->set_Position(1);
    EXPECT_EQ(stream->Read(bytes, 0, 4), 3);
    stream->Dispose();
    EXPECT_EQ(RaisedBy([&] { stream->get_Length(); }), "System.ObjectDisposedException");

    EXPECT_EQ(RaisedBy([&] { new FileStream(path, FileMode::CreateNew); }), "System.IO.IOException");
    FileStream* append = new FileStream(path, FileMode::Append);
    EXPECT_EQ(append->get_Position(), 4);
    EXPECT_EQ(RaisedBy([&] { append->Seek(0, SeekOrigin::Begin); }), "System.IO.IOException");
    EXPECT_EQ(RaisedBy([&] { append->Read(bytes, 0, 1); }), "System.NotSupportedException");
    append->WriteByte(1);
    append->Dispose();
    FileStream* reader = File::OpenRead(path);
    EXPECT_EQ(reader->get_Length(), 5);
    EXPECT_EQ(RaisedBy([&] { reader->WriteByte(1); }), "System.NotSupportedException");
    reader->Dispose();
    File::Open(path, FileMode::Truncate)->Dispose();
    EXPECT_EQ(File::ReadAllBytes(path)->GetLength(), 0u);
}

TEST_F(ScriptFiles, ListsCreatesAndDeletesFolders) {
    Directory::CreateDirectory(At("x/y/z"));
    Directory::CreateDirectory(At("x/y/z")); // existing: no error
    EXPECT_TRUE(Directory::Exists(At("x/y")));
    for (const char* name : {"x/abc1", "x/abc2", "x/other"}) {
        File::WriteAllText(At(name), S(name));
    }
    ArrayOf<String*>* files = Directory::GetFiles(At("x"), S("abc*"));
    ASSERT_EQ(files->GetLength(), 2u);
    for (String* file : *files) {
        EXPECT_EQ(Path::GetDirectoryName(file)->ToUtf8(), m_Root + "/x");
        EXPECT_EQ(Path::GetFileName(file)->ToUtf8().substr(0, 3), "abc");
    }
    EXPECT_EQ(Directory::GetFiles(At("x"))->GetLength(), 3u);
    EXPECT_EQ(Directory::GetFiles(At("x"), S("?bc2"))->GetLength(), 1u);
    ASSERT_EQ(Directory::GetDirectories(At("x"))->GetLength(), 1u);
    EXPECT_EQ(RaisedBy([&] { Directory::GetFiles(At("none")); }), "System.IO.DirectoryNotFoundException");
    EXPECT_EQ(RaisedBy([&] { Directory::Delete(At("x")); }), "System.IO.IOException");
    EXPECT_EQ(RaisedBy([&] { Directory::CreateDirectory(At("x/abc1/q")); }), "System.IO.IOException");
    Directory::Delete(At("x"), true);
    EXPECT_FALSE(Directory::Exists(At("x")));
    EXPECT_EQ(RaisedBy([&] { Directory::Delete(At("x")); }), "System.IO.DirectoryNotFoundException");
}

TEST(ScriptPath, SplitsAndJoinsPaths) {
    struct Case {
        const char* path;
        const char* name;
        const char* bare;
        const char* folder; // null for none
        const char* extension;
    };
    const Case cases[] = {
        {"a/b/c.txt", "c.txt", "c", "a/b", ".txt"},
        {"c.tar.gz", "c.tar.gz", "c.tar", "", ".gz"},
        {"/root.png", "root.png", "root", "/", ".png"},
        {"dir.d/file", "file", "file", "dir.d", ""},
        {"a/b/", "", "", "a/b", ""},
        {"/", "", "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Path::GetFileName(S(c.path))->ToUtf8(), c.name);
        EXPECT_EQ(Path::GetFileNameWithoutExtension(S(c.path))->ToUtf8(), c.bare);
        String* folder = Path::GetDirectoryName(S(c.path));
        if (c.folder == nullptr) {
            EXPECT_EQ(folder, nullptr);
        } else {
            ASSERT_NE(folder, nullptr);
            EXPECT_EQ(folder->ToUtf8(), c.folder);
        }
        EXPECT_EQ(Path::GetExtension(S(c.path))->ToUtf8(), c.extension);
        EXPECT_EQ(Path::HasExtension(S(c.path)), *c.extension != '\0');
    }
    EXPECT_EQ(Path::Combine(S("a"), S("b"))->ToUtf8(), "a/b");
    EXPECT_EQ(Path::Combine(S("a/"), S("b"), S("c"))->ToUtf8(), "a/b/c");
    EXPECT_EQ(Path::Combine(S("a"), S("/b"))->ToUtf8(), "/b");
    EXPECT_EQ(Path::Combine(S(""), S("b"))->ToUtf8(), "b");
    EXPECT_EQ(Path::ChangeExtension(S("a/b.txt"), S("json"))->ToUtf8(), "a/b.json");
    EXPECT_EQ(Path::ChangeExtension(S("a/b.txt"), nullptr)->ToUtf8(), "a/b");
    EXPECT_EQ(Path::GetFullPath(S("/a/./b/../c"))->ToUtf8(), "/a/c");
    EXPECT_TRUE(Path::IsPathRooted(S("/x")));
    EXPECT_FALSE(Path::IsPathRooted(S("x")));
    EXPECT_EQ(Path::GetFileName(nullptr), nullptr);
    EXPECT_EQ(RaisedBy([] { Path::Combine(nullptr, S("b")); }), "System.ArgumentNullException");
}

} // namespace
