#pragma once

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace System::Text {

// Conversion between script strings and bytes. Characters an encoding cannot represent and bytes that do
// not decode become a replacement ('?' for ASCII, U+FFFD otherwise).
class Encoding : public Object {
    SCRIPT_OBJECT(Encoding, Object)

public:
    // Shared instances; UTF8 and Unicode announce themselves with a byte-order mark in GetPreamble.
    static Encoding* get_UTF8();
    static Encoding* get_Unicode();
    static Encoding* get_BigEndianUnicode();
    static Encoding* get_ASCII();
    // By name, ignoring case: "utf-8", "utf8", "utf-16", "unicode", "utf-16le", "utf-16be",
    // "unicodeFFFE", "us-ascii", "ascii", "iso-8859-1", "latin1". Another name raises ArgumentException.
    static Encoding* GetEncoding(String* name);

    virtual String* get_WebName() = 0;
    // Raise ArgumentNullException for null text or bytes and ArgumentOutOfRangeException for a range
    // outside them.
    int32_t GetByteCount(String* text);
    ArrayOf<uint8_t>* GetBytes(String* text);
    // Encodes text[charIndex, charIndex + charCount) into bytes from byteIndex; returns the byte count.
    // Raises ArgumentException when the bytes do not fit.
    int32_t GetBytes(String* text, int32_t charIndex, int32_t charCount, ArrayOf<uint8_t>* bytes, int32_t byteIndex);
    String* GetString(ArrayOf<uint8_t>* bytes);
    String* GetString(ArrayOf<uint8_t>* bytes, int32_t index, int32_t count);
    int32_t GetCharCount(ArrayOf<uint8_t>* bytes, int32_t index, int32_t count);
    // The byte-order mark that starts a text file in this encoding; empty for none.
    ArrayOf<uint8_t>* GetPreamble();

    virtual std::string Encode(std::u16string_view text) = 0;
    virtual std::u16string Decode(std::string_view bytes) = 0;
    virtual std::string_view Preamble() { return {}; }
};

class UTF8Encoding final : public Encoding {
    SCRIPT_OBJECT(UTF8Encoding, Encoding)

public:
    UTF8Encoding() = default;
    explicit UTF8Encoding(bool byteOrderMark) : m_EmitPreamble(byteOrderMark) {}

    String* get_WebName() override;
    std::string Encode(std::u16string_view text) override;
    std::u16string Decode(std::string_view bytes) override;
    std::string_view Preamble() override;

private:
    bool m_EmitPreamble = false;
};

// UTF-16, little-endian unless asked otherwise.
class UnicodeEncoding final : public Encoding {
    SCRIPT_OBJECT(UnicodeEncoding, Encoding)

public:
    UnicodeEncoding() = default;
    UnicodeEncoding(bool bigEndian, bool byteOrderMark) : m_BigEndian(bigEndian), m_EmitPreamble(byteOrderMark) {}

    String* get_WebName() override;
    std::string Encode(std::u16string_view text) override;
    std::u16string Decode(std::string_view bytes) override;
    std::string_view Preamble() override;

private:
    bool m_BigEndian = false;
    bool m_EmitPreamble = true;
};

class ASCIIEncoding final : public Encoding {
    SCRIPT_OBJECT(ASCIIEncoding, Encoding)

public:
    ASCIIEncoding() = default;

    String* get_WebName() override;
    std::string Encode(std::u16string_view text) override;
    std::u16string Decode(std::string_view bytes) override;
};

// ISO 8859-1: each byte is the character of that code.
class Latin1Encoding final : public Encoding {
    SCRIPT_OBJECT(Latin1Encoding, Encoding)

public:
    Latin1Encoding() = default;

    String* get_WebName() override;
    std::string Encode(std::u16string_view text) override;
    std::u16string Decode(std::string_view bytes) override;
};

} // namespace System::Text
