#pragma once

#include <cstddef>
#include <cstdint>

// UTF-8 and UTF-16 conversion after the Unicode reference converter. The converters stop at the first
// sequence they cannot take and hand back how far they got, so a caller can resume or report.

enum ConversionResult : int32_t {
    kConversionOK = 0,
    kSourceExhausted = 1, // the input ends inside a multi-byte sequence
    kTargetExhausted = 2, // the output is full
    kSourceIllegal = 3,   // illegal input
};

enum ConversionMode : int32_t {
    kStrictConversion = 0,
    kLenientConversion = 1,
};

// Converts from *source up to sourceEnd into *target, advancing both to where it stopped (the lead
// byte of a sequence it could not convert). The target has no bound: the caller gives room for one
// unit per input byte. Characters above U+FFFF become one U+FFFD unit (no surrogate pairs), so text
// rendering counts one unit per character.
ConversionResult ConvertUtf8ToUtf16(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target,
                                    ConversionMode mode);

// True for one well-formed UTF-8 sequence of 1 to 4 bytes (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool IsLegalUtf8Sequence(const uint8_t* bytes, int32_t length);

// Converts from *source up to sourceEnd into *target, never writing at or past targetEnd; both
// positions advance to where it stopped. A unit (or pair) that does not fit is not written at all.
// Strict mode refuses lone surrogates; lenient mode writes them in their three-byte form.
ConversionResult ConvertUtf16ToUtf8(const uint16_t** source, const uint16_t* sourceEnd, uint8_t** target,
                                    uint8_t* targetEnd, ConversionMode mode);

// Lenient conversion; `output` holds at least `byteCount` units. False with *outLength 0 for illegal
// input; otherwise true with the number of units written (an incomplete final sequence is dropped).
bool Utf8ToUtf16(const char* bytes, size_t byteCount, uint16_t* output, size_t* outLength);

// Lenient conversion; `output` holds at least 4 bytes per input unit. True with the number of bytes
// written (not zero-terminated); false with *outLength 0 only for illegal input, which a lenient
// conversion never meets.
bool Utf16ToUtf8(const uint16_t* units, size_t unitCount, char* output, size_t* outLength);
