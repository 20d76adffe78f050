#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The application's information dictionary: the object in "Info.json" of the application contents
// folder, read on first use. Absent, it is empty; a damaged file is reported once on standard error
// ("Info.json is damaged: <parser message> at offset <n>") and read as empty. Main thread.
bool InfoHasKey(const char* key);
// The text under `key`; `fallback` when it is missing or not a text.
std::string InfoString(const char* key, const std::string& fallback = std::string());
// The integer value of the number, text or boolean under `key` (a text's leading decimal number, 0 for
// none); `fallback` when it is missing, of another kind or out of range.
int32_t InfoInt(const char* key, int32_t fallback);
// The boolean under `key`; `fallback` when it is missing or not a boolean.
bool InfoBool(const char* key, bool fallback);
// The whole number under `key`; `fallback` when it is missing or not a whole number of 64 bits.
int64_t InfoInteger(const char* key, int64_t fallback);
// The texts of the array under `key`; empty when it is missing or not an array (other items skipped).
std::vector<std::string> InfoStringArray(const char* key);

// Frees the parsed dictionary; the next query reads it again (the same text when a test replaced it).
void ReleaseInfoDictionary();
// Replaces the dictionary by this JSON text (tests); null reads "Info.json" again on next use.
void SetInfoDictionaryText(const char* json);
