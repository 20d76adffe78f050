#include "Runtime/ScriptingApi/ScriptSide/UrlTranscoder.h"

#include "Runtime/Vela/ScriptingBridge.h"

#include <array>
#include <cstring>

namespace RododOzavud {

namespace {

constexpr char kQuotedPrintableDigits[] = "0123456789ABCDEF";
constexpr char kUrlDigits[] = "0123456789abcdef";

std::array<bool, 256> MakeTable(std::initializer_list<std::pair<int, int>> ranges) {
    std::array<bool, 256> table{};
    for (auto [first, last] : ranges) {
        for (int b = first; b <= last; ++b) {
            table[static_cast<size_t>(b)] = true;
        }
    }
    return table;
}

const std::array<bool, 256> kUrlForbidden =
    MakeTable({{0x21, 0x27}, {0x2B, 0x2C}, {0x2F, 0x2F}, {0x3A, 0x40}, {0x5B, 0x5E}, {0x60, 0x60}, {0x7B, 0x7D}});
const std::array<bool, 256> kQuotedPrintableForbidden =
    MakeTable({{0x22, 0x22}, {0x3D, 0x3D}, {0x3F, 0x3F}, {0x5F, 0x5F}});

// The first `count` bytes of a working array, as an array of their own.
UrlTranscoder::Bytes* Shrunk(UrlTranscoder::Bytes* work, size_t count) {
    auto* array = UrlTranscoder::Bytes::New(static_cast<int64_t>(count));
    if (count != 0) {
        std::memcpy(array->Data(), work->Data(), count);
    }
    return array;
}

// The bytes read back as 7-bit text.
System::String* SevenBitText(UrlTranscoder::Bytes* bytes) {
    return System::Text::Encoding::get_ASCII()->GetString(bytes);
}

} // namespace

const bool* UrlTranscoder::UrlForbidden() {
    return kUrlForbidden.data();
}
const bool* UrlTranscoder::QuotedPrintableForbidden() {
    return kQuotedPrintableForbidden.data();
}

void UrlTranscoder::ByteToHexPair(uint8_t value, bool quotedPrintableDigits, uint8_t* out) {
    const char* digits = quotedPrintableDigits ? kQuotedPrintableDigits : kUrlDigits;
    out[0] = static_cast<uint8_t>(digits[value >> 4]);
    out[1] = static_cast<uint8_t>(digits[value & 15]);
}

uint8_t UrlTranscoder::HexPairToByte(const uint8_t* bytes, int64_t offset) {
    int result = 0;
    for (int i = 0; i < 2; ++i) {
        uint8_t c = bytes[offset + i];
        int digit = c;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'K') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        if (digit > 15) {
            return '?';
        }
        result = result * 16 + digit;
    }
    return static_cast<uint8_t>(result);
}

UrlTranscoder::Bytes* UrlTranscoder::EncodeBytes(Bytes* bytes, uint8_t escape, uint8_t space, const bool* forbidden,
                                                 bool quotedPrintableDigits) {
    size_t length = System::Array::GetLength(bytes);
    auto* work = Bytes::New(static_cast<int64_t>(length * 3));
    uint8_t* out = work->Data();
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes->Data()[i];
        if (b == 32) {
            out[count++] = space;
        } else if (b < 32 || b >= 127 || ContainsByte(forbidden, b)) {
            out[count++] = escape;
            ByteToHexPair(b, quotedPrintableDigits, out + count);
            count += 2;
        } else {
            out[count++] = b;
        }
    }
    return Shrunk(work, count);
}

UrlTranscoder::Bytes* UrlTranscoder::DecodeBytes(Bytes* bytes, uint8_t escape, uint8_t space) {
    size_t length = System::Array::GetLength(bytes);
    const uint8_t* in = length != 0 ? bytes->Data() : nullptr;
    auto* work = Bytes::New(static_cast<int64_t>(length));
    uint8_t* out = work->Data();
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        if (in[i] == space) {
            out[count++] = 32;
        } else if (in[i] == escape && i + 2 < length) {
            out[count++] = HexPairToByte(in, static_cast<int64_t>(i + 1));
            i += 2;
        } else {
            out[count++] = in[i];
        }
    }
    return Shrunk(work, count);
}

UrlTranscoder::Bytes* UrlTranscoder::UrlEncodeBytes(Bytes* bytes) {
    return EncodeBytes(bytes, '%', '+', UrlForbidden(), false);
}

System::String* UrlTranscoder::UrlEncodeText(System::String* text, System::Text::Encoding* encoding) {
    return SevenBitText(UrlEncodeBytes(encoding->GetBytes(text)));
}

System::String* UrlTranscoder::UrlDecodeText(System::String* text, System::Text::Encoding* encoding) {
    Bytes* decoded = DecodeBytes(System::Text::Encoding::get_ASCII()->GetBytes(text), '%', '+');
    if (encoding == nullptr) {
        RaiseNullReferenceException("Object reference not set to an instance of an object");
    }
    return encoding->GetString(decoded);
}

System::String* UrlTranscoder::QuotedPrintableEncode(System::String* text, System::Text::Encoding* encoding) {
    return SevenBitText(EncodeBytes(encoding->GetBytes(text), '=', '_', QuotedPrintableForbidden(), true));
}

bool UrlTranscoder::IsSevenBitClean(Bytes* bytes) {
    size_t length = System::Array::GetLength(bytes);
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes->Data()[i];
        if (b < 32 || b > 126) {
            return false;
        }
    }
    return true;
}

bool UrlTranscoder::IsSevenBitClean(System::String* text, System::Text::Encoding* encoding) {
    return IsSevenBitClean(encoding->GetBytes(text));
}

System::String* EscapeUrlText(System::String* text) {
    return EscapeUrlText(text, System::Text::Encoding::get_UTF8());
}

System::String* EscapeUrlText(System::String* text, System::Text::Encoding* encoding) {
    if (text == nullptr) {
        return nullptr;
    }
    if (text->GetLength() == 0) {
        return System::String::NewUtf8("");
    }
    if (encoding == nullptr) {
        return nullptr;
    }
    return UrlTranscoder::UrlEncodeText(text, encoding);
}

System::String* UnescapeUrlText(System::String* text) {
    return UnescapeUrlText(text, System::Text::Encoding::get_UTF8());
}

System::String* UnescapeUrlText(System::String* text, System::Text::Encoding* encoding) {
    if (text == nullptr) {
        return nullptr;
    }
    std::u16string_view view = text->View();
    if (view.find(u'%') == std::u16string_view::npos && view.find(u'+') == std::u16string_view::npos) {
        return text;
    }
    return UrlTranscoder::UrlDecodeText(text, encoding);
}

} // namespace RododOzavud
