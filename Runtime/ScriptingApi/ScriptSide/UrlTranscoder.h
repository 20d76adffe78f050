#pragma once

// The script side's URL and quoted-printable transcoding, and the URL escaping of WWW, over script byte
// arrays and strings.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Text/Encoding.h"

#include <cstdint>

namespace RododOzavud {

class UrlTranscoder {
public:
    using Bytes = System::ArrayOf<uint8_t>;

    static Bytes* UrlEncodeBytes(Bytes* bytes);
    static System::String* UrlEncodeText(System::String* text, System::Text::Encoding* encoding);
    static System::String* UrlDecodeText(System::String* text, System::Text::Encoding* encoding);
    static System::String* QuotedPrintableEncode(System::String* text, System::Text::Encoding* encoding);
    static bool IsSevenBitClean(Bytes* bytes);
    static bool IsSevenBitClean(System::String* text, System::Text::Encoding* encoding);

    // quotedPrintableDigits: the first digit table (upper case), else the URL encoder's (lower case).
    static Bytes* EncodeBytes(Bytes* bytes, uint8_t escape, uint8_t space, const bool* forbidden,
                              bool quotedPrintableDigits);
    static Bytes* DecodeBytes(Bytes* bytes, uint8_t escape, uint8_t space);
    static uint8_t HexPairToByte(const uint8_t* bytes, int64_t offset);
    static void ByteToHexPair(uint8_t value, bool quotedPrintableDigits, uint8_t* out);
    static bool ContainsByte(const bool* table, uint8_t value) { return table[value]; }

    static const bool* UrlForbidden();
    static const bool* QuotedPrintableForbidden();
};

// WWW's escaping: UTF-8 unless an encoding is given.
System::String* EscapeUrlText(System::String* text);
System::String* EscapeUrlText(System::String* text, System::Text::Encoding* encoding);
System::String* UnescapeUrlText(System::String* text);
System::String* UnescapeUrlText(System::String* text, System::Text::Encoding* encoding);

} // namespace RododOzavud
