#pragma once

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Texts: prefix and suffix tests, ASCII case-insensitive comparison, numbers, formatting, hex,
// trimming and splitting, and the packed form of version texts.

bool BeginsWith(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);
// Byte difference at the first mismatch, 0 when equal; StrICmp folds only "A"-"Z".
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
inline char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
// Equal lengths and equal bytes once "A"-"Z" are folded.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// a, the separator when both sides are non-empty, b.
TempString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b);
std::string ConcatStrings(std::string_view a, std::string_view b);
// The part between the first and last character not in `characters`.
std::string Trim(std::string_view text, std::string_view characters);
// Pieces between separators, empty ones skipped. maximum 0 = no limit; n > 0 gives at most n
// pieces, the last holding the rest of the text.
std::vector<std::string> Split(std::string_view text, char separator, size_t maximum = 0);
std::vector<std::string> SplitCharRange(const char* characters, size_t length, char separator);

long StringToInt(const char* text);
// Sign, digits, "." and more digits; no exponent. `consumed` (may be null) gets the characters read.
float StringToFloat(const char* text, size_t* consumed = nullptr);
std::string IntToString(int32_t value);
std::string UnsignedIntToString(uint32_t value);
std::string Int64ToString(int64_t value);
std::string UInt64ToString(uint64_t value);
std::string DoubleToString(double value);

// printf-style, cut at 10,239 characters.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
TempString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Two characters per byte, high nibble first. HexToBytes does not validate its input.
void HexToBytes(const char* text, size_t byteCount, uint8_t* out);
void BytesToHex(const uint8_t* bytes, size_t count, char* out); // no terminator
std::string BytesToHexString(const void* bytes, size_t count);

// Packs "major.minor.fix", a type letter and a build number ("5.3.5f1") into 32 bits, so that
// versions compare as numbers: patch > final > beta > alpha.
uint32_t GetNumericVersion(std::string_view version);

// Red, green, blue, alpha in 0..1 to bytes; below 0 (and not-a-number) gives 0, above 1 gives 255.
void ColorToColor32(const float (&color)[4], uint8_t (&out)[4]);

// One temporary block, freed under its label when the holder goes.
class OwnedBlockPtr {
public:
    explicit OwnedBlockPtr(size_t size) : m_Block(ENGINE_MALLOC(kMemTempAlloc, size)) {}
    ~OwnedBlockPtr() { ENGINE_FREE(kMemTempAlloc, m_Block); }
    OwnedBlockPtr(const OwnedBlockPtr&) = delete;
    OwnedBlockPtr& operator=(const OwnedBlockPtr&) = delete;
    void* Get() const { return m_Block; }

private:
    void* m_Block;
};
