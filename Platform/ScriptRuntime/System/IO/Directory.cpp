#include "Platform/ScriptRuntime/System/IO/Directory.h"

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IO/IOException.h"
#include "Platform/ScriptRuntime/System/IO/Path.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace System::IO {

namespace {

std::string Utf8Path(String* path) {
    if (path == nullptr) {
        ScriptRaise(ScriptArgumentNullException("path"));
    }
    if (path->GetLength() == 0) {
        ScriptThrow<ArgumentException>("Path is empty", "path");
    }
    return path->ToUtf8();
}

[[noreturn]] void RaiseMissing(const std::string& path) {
    std::string message = "Could not find a part of the path \"" + path + "\".";
    ScriptThrow<DirectoryNotFoundException>(message.c_str());
}

bool Matches(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) {
        return name.empty();
    }
    if (pattern[0] == '*') {
        for (size_t skip = 0; skip <= name.size(); ++skip) {
            if (Matches(name.substr(skip), pattern.substr(1))) {
                return true;
            }
        }
        return false;
    }
    return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) && Matches(name.substr(1), pattern.substr(1));
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ArrayOf<String*>* List(String* path, String* searchPattern, bool folders) {
    std::string folder = Utf8Path(path);
    std::string pattern = searchPattern ? searchPattern->ToUtf8() : "*";
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        if (errno == ENOENT || errno == ENOTDIR) {
            RaiseMissing(folder);
        }
        ScriptRaiseFileError(errno, folder);
    }
    std::u16string prefix(path->View());
    if (prefix.back() != u'/') {
        prefix += u'/';
    }
    std::u16string joined; // the found paths, each ended by a zero unit
    int64_t count = 0;
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !Matches(name, pattern)) {
            continue;
        }
        if (IsFolder(folder + "/" + name) != folders) {
            continue;
        }
        joined += prefix + ScriptUtf8ToUtf16(name);
        joined += u'\0';
        ++count;
    }
    ::closedir(listing);
    ArrayOf<String*>* result = ArrayOf<String*>::New(count);
    size_t at = 0;
    for (int64_t i = 0; i < count; ++i) {
        size_t end = joined.find(u'\0', at);
        (*result)[i] = String::New(std::u16string_view(joined).substr(at, end - at));
        at = end + 1;
    }
    return result;
}

void DeleteTree(const std::string& path) {
    DIR* listing = ::opendir(path.c_str());
    if (listing == nullptr) {
        ScriptRaiseFileError(errno, path);
    }
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string child = path + "/" + name;
        struct stat info {};
        if (::lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            DeleteTree(child);
        } else if (::unlink(child.c_str()) != 0) {
            int error = errno;
            ::closedir(listing);
            ScriptRaiseFileError(error, child);
        }
    }
    ::closedir(listing);
    if (::rmdir(path.c_str()) != 0) {
        ScriptRaiseFileError(errno, path);
    }
}

} // namespace

bool Directory::Exists(String* path) {
    return path != nullptr && path->GetLength() > 0 && IsFolder(path->ToUtf8());
}

void Directory::CreateDirectory(String* path) {
    std::string folder = Utf8Path(path);
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') {
            continue;
        }
        std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            ScriptRaiseFileError(errno, part);
        }
        if (!IsFolder(part)) {
            std::string message = "Cannot create \"" + part + "\" because a file with the same name already exists.";
            ScriptThrow<IOException>(message.c_str());
        }
    }
}

void Directory::Delete(String* path, bool recursive) {
    std::string folder = Utf8Path(path);
    if (!IsFolder(folder)) {
        RaiseMissing(folder);
    }
    if (recursive) {
        DeleteTree(folder);
    } else if (::rmdir(folder.c_str()) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST) {
            std::string message = "The directory is not empty: '" + folder + "'";
            ScriptThrow<IOException>(message.c_str());
        }
        ScriptRaiseFileError(errno, folder);
    }
}

ArrayOf<String*>* Directory::GetFiles(String* path, String* searchPattern) {
    return List(path, searchPattern, false);
}

ArrayOf<String*>* Directory::GetDirectories(String* path, String* searchPattern) {
    return List(path, searchPattern, true);
}

} // namespace System::IO
