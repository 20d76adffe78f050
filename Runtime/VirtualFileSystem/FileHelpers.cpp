#include "Runtime/VirtualFileSystem/FileHelpers.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

bool PathIsDirectory(const std::string& path) {
    FileEntry entry(PathMakeAbsolute(path).c_str());
    return entry.IsExistingDirectory();
}

bool PathIsFile(const std::string& path) {
    FileEntry entry(PathMakeAbsolute(path).c_str());
    return !entry.IsDirectory() && entry.Exists();
}

bool PathIsAbsolute(const std::string& path) {
    FileSystem* root = GetFileSystem();
    return root != nullptr && root->IsAbsolutePath(path.c_str());
}

std::string PathMakeAbsolute(const std::string& path) {
    FileSystem* root = GetFileSystem();
    return root != nullptr ? root->ToAbsolutePath(path.c_str()) : path;
}

bool ListDirectory(const std::string& path, uint32_t filter, std::set<std::string>& paths) {
    FileSystem* root = GetFileSystem();
    if (root == nullptr) {
        return true;
    }
    FileEntry entry(path.c_str());
    FileEntryInfoList list;
    root->Enumerate(entry, list, false, filter);
    for (const FileEntryInfo& info : list) {
        paths.insert(info.path);
    }
    return true;
}

bool ReadFileToString(std::string& out, const std::string& path) {
    FileEntry entry(path.c_str());
    uint64_t length = entry.GetLength();
    FileAccessor file;
    if (!file.Open(entry, kFileRead)) {
        return false;
    }
    out.assign(length, '\0');
    uint64_t got = 0;
    bool ok = length == 0 || file.Read(length, out.data(), &got);
    file.Close();
    if (!ok || got != length) {
        out.clear();
        return false;
    }
    return true;
}

bool WriteBufferToFile(const void* buffer, uint64_t size, const std::string& path) {
    return ReplaceFileContents(path.c_str(), buffer, size);
}

bool DeletePathRecursively(const std::string& path) {
    FileSystem* root = GetFileSystem();
    return root != nullptr && root->DeletePath(path.c_str(), true);
}

bool MakeDirectory(const std::string& path) {
    std::string absolute = PathMakeAbsolute(path);
    FileEntry entry(absolute.c_str());
    if (entry.Exists()) {
        return entry.IsDirectory();
    }
    if (entry.CreateDirectory()) {
        return true;
    }
    FileSystem* root = GetFileSystem();
    LogToConsoleF("CreateDirectory '%s' failed: %s\n", absolute.c_str(),
                  root != nullptr ? root->GetLastErrorText().c_str() : "");
    return false;
}

uint64_t GetPathLength(const std::string& path) {
    FileEntry entry(path.c_str());
    return entry.GetLength();
}

bool SetPathFlags(const std::string& path, uint32_t mask, uint32_t value) {
    FileEntry entry(path.c_str());
    return entry.SetFileFlags(mask, value);
}

bool PathIsInUse(const std::string& path) {
    FileEntry entry(path.c_str());
    return entry.IsInUse();
}

bool ReadFileRange(const std::string& path, void* buffer, uint64_t position, uint64_t size) {
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileRead)) {
        return false;
    }
    uint64_t got = 0;
    bool ok = file.ReadAt(position, size, buffer, &got);
    file.Close();
    return ok;
}

void SetCurrentDirectoryPath(const std::string& path) {
    if (FileSystem* root = GetFileSystem()) {
        root->SetCurrentDirectory(path.c_str());
    }
}

void ClearCurrentDirectoryPath() {
    if (FileSystem* root = GetFileSystem()) {
        root->SetCurrentDirectory("");
    }
}
