#pragma once

// One-shot file operations by path: each builds its entry through the file system root, does one thing
// and cleans up. They report nothing except MakeDirectory's console line.

#include <cstdint>
#include <set>
#include <string>

bool PathIsDirectory(const std::string& path);
bool PathIsFile(const std::string& path);
bool PathIsAbsolute(const std::string& path);
std::string PathMakeAbsolute(const std::string& path);
// True also when the directory cannot be listed (the set then stays empty).
bool ListDirectory(const std::string& path, uint32_t filter, std::set<std::string>& paths);
// Out is untouched when the file cannot be opened and cleared when it cannot be read whole.
bool ReadFileToString(std::string& out, const std::string& path);
// Replaces the whole file through the replace path (AtomicFileWriter.h): after a failure or a kill the
// file holds its old contents or the new ones, never part of them.
bool WriteBufferToFile(const void* buffer, uint64_t size, const std::string& path);
bool DeletePathRecursively(const std::string& path);
// The parent must exist; an existing directory answers true.
bool MakeDirectory(const std::string& path);
uint64_t GetPathLength(const std::string& path);
bool SetPathFlags(const std::string& path, uint32_t mask, uint32_t value);
bool PathIsInUse(const std::string& path);
bool ReadFileRange(const std::string& path, void* buffer, uint64_t position, uint64_t size);
void SetCurrentDirectoryPath(const std::string& path);
void ClearCurrentDirectoryPath();
