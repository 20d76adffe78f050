#pragma once

#include <cstddef>
#include <string_view>

// The names of the temporaries a whole-file replace writes beside its target, "<stem>.replace-<16 hex
// digits>.tmp": one scheme for the engine's replace path and the script runtime's, so that either finds
// what a killed writer of the other left behind.
namespace ReplaceFileNames {

// Longest stem kept, so that marker, digits and suffix fit a file name of 255 bytes.
inline constexpr size_t kMaxStem = 200;
// How often a writer makes a new name when the exclusive create finds one taken.
inline constexpr int kCreateAttempts = 16;
inline constexpr size_t kSuffixLength = 9 + 16 + 4;

// A fresh ".replace-<digits>.tmp": different for every call in this process and, through the process
// identifier, across processes.
void NewSuffix(char (&suffix)[kSuffixLength + 1]);
// Whether `name` (a file name without folder) is a temporary of a target whose stem is `stem`.
bool IsTemporaryOf(std::string_view name, std::string_view stem);

} // namespace ReplaceFileNames
