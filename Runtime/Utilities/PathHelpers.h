#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Small path helpers used by the file systems and the bundle code.

// The part after the first "/"; empty when there is none.
std::string GetPathAfterFirstSlash(std::string_view path);

// Drops one leading "/" in front of a name ("/a" -> "a"); "/" and "//x" stay as they are.
std::string StripLeadingSlash(std::string_view path);

// Every "\" becomes "/", in place.
void ConvertBackslashes(std::string& text);

// Position after `prefix` (at the start only when `atStart`, else after its first occurrence) and after
// the "/" characters that follow; the path's start when the prefix is absent.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);

// True when `path` lies in `folder` (ASCII case ignored): equal, or continuing with "/" after it, or
// the folder is empty or ends with "/".
bool IsPathInFolder(std::string_view path, std::string_view folder);
