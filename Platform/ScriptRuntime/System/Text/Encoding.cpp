#include "Platform/ScriptRuntime/System/Text/Encoding.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <cstring>

namespace System::Text {

namespace {

std::string_view Bytes(ArrayOf<uint8_t>* bytes, int32_t index, int32_t count) {
    if (bytes == nullptr) {
        ScriptRaise(ScriptArgumentNullException("bytes"));
    }
    if (index < 0 || count < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Non-negative number required.", index < 0 ? "index" : "count");
    }
    if (static_cast<int64_t>(bytes->GetLength()) - index < count) {
        ScriptThrow<ArgumentOutOfRangeException>("Index and count must refer to a location within the buffer.",
                                                 "bytes");
    }
    return {reinterpret_cast<const char*>(bytes->Data()) + index, static_cast<size_t>(count)};
}

String* NotNull(String* text) {
    if (text == nullptr) {
        ScriptRaise(ScriptArgumentNullException("s"));
    }
    return text;
}

bool NameIs(std::u16string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i] >= u'A' && name[i] <= u'Z' ? static_cast<char16_t>(name[i] + 32) : name[i];
        char w = wanted[i] >= 'A' && wanted[i] <= 'Z' ? static_cast<char>(wanted[i] + 32) : wanted[i];
        if (c != static_cast<unsigned char>(w)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Statics live in scanned data, so the shared instances stay alive.
Encoding* Encoding::get_UTF8() {
    static Encoding* instance = new UTF8Encoding(true);
    return instance;
}

Encoding* Encoding::get_Unicode() {
    static Encoding* instance = new UnicodeEncoding(false, true);
    return instance;
}

Encoding* Encoding::get_BigEndianUnicode() {
    static Encoding* instance = new UnicodeEncoding(true, true);
    return instance;
}

Encoding* Encoding::get_ASCII() {
    static Encoding* instance = new ASCIIEncoding();
    return instance;
}

Encoding* Encoding::GetEncoding(String* name) {
    if (name == nullptr) {
        ScriptRaise(ScriptArgumentNullException("name"));
    }
    std::u16string_view view = name->View();
    if (NameIs(view, "utf-8") || NameIs(view, "utf8")) {
        return get_UTF8();
    }
    if (NameIs(view, "utf-16") || NameIs(view, "unicode") || NameIs(view, "utf-16le")) {
        return get_Unicode();
    }
    if (NameIs(view, "utf-16be") || NameIs(view, "unicodefffe")) {
        return get_BigEndianUnicode();
    }
    if (NameIs(view, "us-ascii") || NameIs(view, "ascii")) {
        return get_ASCII();
    }
    if (NameIs(view, "iso-8859-1") || NameIs(view, "latin1")) {
        static Encoding* latin1 = new Latin1Encoding();
        return latin1;
    }
    std::string message = "'" + name->ToUtf8() + "' is not a supported encoding name.";
    ScriptThrow<ArgumentException>(message.c_str(), "name");
}

int32_t Encoding::GetByteCount(String* text) {
    return static_cast<int32_t>(Encode(NotNull(text)->View()).size());
}

ArrayOf<uint8_t>* Encoding::GetBytes(String* text) {
    std::string encoded = Encode(NotNull(text)->View());
    ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(static_cast<int64_t>(encoded.size()));
    std::memcpy(bytes->Data(), encoded.data(), encoded.size());
    return bytes;
}

int32_t Encoding::GetBytes(String* text, int32_t charIndex, int32_t charCount, ArrayOf<uint8_t>* bytes,
                           int32_t byteIndex) {
    NotNull(text);
    if (bytes == nullptr) {
        ScriptRaise(ScriptArgumentNullException("bytes"));
    }
    if (charIndex < 0 || charCount < 0 || charIndex > text->GetLength() - charCount) {
        ScriptThrow<ArgumentOutOfRangeException>("Index and count must refer to a location within the string.", "s");
    }
    if (byteIndex < 0 || static_cast<size_t>(byteIndex) > bytes->GetLength()) {
        ScriptThrow<ArgumentOutOfRangeException>("Index was out of range.", "byteIndex");
    }
    std::string encoded = Encode(text->View().substr(static_cast<size_t>(charIndex), static_cast<size_t>(charCount)));
    if (encoded.size() > bytes->GetLength() - static_cast<size_t>(byteIndex)) {
        ScriptThrow<ArgumentException>("The output byte buffer is too small to contain the encoded data.", "bytes");
    }
    std::memcpy(bytes->Data() + byteIndex, encoded.data(), encoded.size());
    return static_cast<int32_t>(encoded.size());
}

String* Encoding::GetString(ArrayOf<uint8_t>* bytes) {
    return GetString(bytes, 0, static_cast<int32_t>(Array::GetLength(bytes)));
}

String* Encoding::GetString(ArrayOf<uint8_t>* bytes, int32_t index, int32_t count) {
    return String::New(Decode(Bytes(bytes, index, count)));
}

int32_t Encoding::GetCharCount(ArrayOf<uint8_t>* bytes, int32_t index, int32_t count) {
    return static_cast<int32_t>(Decode(Bytes(bytes, index, count)).size());
}

ArrayOf<uint8_t>* Encoding::GetPreamble() {
    std::string_view preamble = Preamble();
    ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(static_cast<int64_t>(preamble.size()));
    std::memcpy(bytes->Data(), preamble.data(), preamble.size());
    return bytes;
}

String* UTF8Encoding::get_WebName() {
    return String::NewUtf8("utf-8");
}

std::string UTF8Encoding::Encode(std::u16string_view text) {
    return ScriptUtf16ToUtf8(text);
}

std::u16string UTF8Encoding::Decode(std::string_view bytes) {
    return ScriptUtf8ToUtf16(bytes);
}

std::string_view UTF8Encoding::Preamble() {
    return m_EmitPreamble ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}

String* UnicodeEncoding::get_WebName() {
    return String::NewUtf8(m_BigEndian ? "utf-16BE" : "utf-16");
}

std::string UnicodeEncoding::Encode(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        auto low = static_cast<char>(unit & 0xFF);
        auto high = static_cast<char>(unit >> 8);
        bytes.push_back(m_BigEndian ? high : low);
        bytes.push_back(m_BigEndian ? low : high);
    }
    return bytes;
}

std::u16string UnicodeEncoding::Decode(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto first = static_cast<unsigned char>(bytes[i]);
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(static_cast<char16_t>(m_BigEndian ? (first << 8 | second) : (second << 8 | first)));
    }
    if (bytes.size() % 2 != 0) {
        text.push_back(u'\uFFFD'); // half a character at the end
    }
    return text;
}

std::string_view UnicodeEncoding::Preamble() {
    if (!m_EmitPreamble) {
        return {};
    }
    return m_BigEndian ? std::string_view("\xFE\xFF") : std::string_view("\xFF\xFE");
}

String* ASCIIEncoding::get_WebName() {
    return String::NewUtf8("us-ascii");
}

namespace {

// One byte per character: the units below `limit` as they are, every other character as '?'.
std::string EncodeSingleBytes(std::u16string_view text, char16_t limit) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        // A surrogate pair is one character and gets one replacement.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
        }
        bytes.push_back(unit < limit ? static_cast<char>(unit) : '?');
    }
    return bytes;
}

std::u16string DecodeSingleBytes(std::string_view bytes, char16_t limit) {
    std::u16string text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        auto value = static_cast<unsigned char>(byte);
        text.push_back(value < limit ? static_cast<char16_t>(value) : u'?');
    }
    return text;
}

} // namespace

std::string ASCIIEncoding::Encode(std::u16string_view text) {
    return EncodeSingleBytes(text, 0x80);
}

std::u16string ASCIIEncoding::Decode(std::string_view bytes) {
    return DecodeSingleBytes(bytes, 0x80);
}

String* Latin1Encoding::get_WebName() {
    return String::NewUtf8("iso-8859-1");
}

std::string Latin1Encoding::Encode(std::u16string_view text) {
    return EncodeSingleBytes(text, 0x100);
}

std::u16string Latin1Encoding::Decode(std::string_view bytes) {
    return DecodeSingleBytes(bytes, 0x100);
}

} // namespace System::Text
