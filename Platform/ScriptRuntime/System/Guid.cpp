#include "Platform/ScriptRuntime/System/Guid.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <cstring>
#include <random>

namespace System {

namespace {

void Bytes(const Guid& guid, uint8_t out[16]) {
    auto a = static_cast<uint32_t>(guid._a);
    auto b = static_cast<uint16_t>(guid._b);
    auto c = static_cast<uint16_t>(guid._c);
    const uint8_t bytes[16] = {static_cast<uint8_t>(a),
                               static_cast<uint8_t>(a >> 8),
                               static_cast<uint8_t>(a >> 16),
                               static_cast<uint8_t>(a >> 24),
                               static_cast<uint8_t>(b),
                               static_cast<uint8_t>(b >> 8),
                               static_cast<uint8_t>(c),
                               static_cast<uint8_t>(c >> 8),
                               guid._d,
                               guid._e,
                               guid._f,
                               guid._g,
                               guid._h,
                               guid._i,
                               guid._j,
                               guid._k};
    std::memcpy(out, bytes, 16);
}

Guid FromBytes(const uint8_t bytes[16]) {
    Guid guid;
    guid._a = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    guid._b = static_cast<int16_t>(bytes[4] | bytes[5] << 8);
    guid._c = static_cast<int16_t>(bytes[6] | bytes[7] << 8);
    uint8_t* tail[8] = {&guid._d, &guid._e, &guid._f, &guid._g, &guid._h, &guid._i, &guid._j, &guid._k};
    for (int i = 0; i < 8; ++i) {
        *tail[i] = bytes[8 + i];
    }
    return guid;
}

} // namespace

Guid::Guid(ArrayOf<uint8_t>* bytes) {
    if (bytes == nullptr) {
        ScriptRaise(ScriptArgumentNullException("b"));
    }
    if (bytes->GetLength() != 16) {
        ScriptThrow<ArgumentException>("Byte array for GUID must be exactly 16 bytes long.");
    }
    *this = FromBytes(bytes->Data());
}

Guid Guid::NewGuid() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 8) {
        uint64_t word = generator();
        std::memcpy(bytes + i, &word, 8);
    }
    Guid guid = FromBytes(bytes);
    guid._c = static_cast<int16_t>((guid._c & 0x0FFF) | 0x4000);
    guid._d = static_cast<uint8_t>((guid._d & 0x3F) | 0x80);
    return guid;
}

ArrayOf<uint8_t>* Guid::ToByteArray() const {
    ArrayOf<uint8_t>* array = ArrayOf<uint8_t>::New(16);
    Bytes(*this, array->Data());
    return array;
}

std::u16string Guid::Format(std::u16string_view format) const {
    char16_t letter = format.empty() ? u'D' : format[0];
    if (format.size() > 1 || std::u16string_view(u"DdNnBbPp").find(letter) == std::u16string_view::npos) {
        ScriptThrow<FormatException>(
            "Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\" or \"b\".");
    }
    char key = static_cast<char>(letter | 0x20);
    // Digits in the order of the text: the first three fields big-endian, then the bytes.
    auto a = static_cast<uint32_t>(_a);
    auto b = static_cast<uint16_t>(_b);
    auto c = static_cast<uint16_t>(_c);
    const uint8_t ordered[16] = {static_cast<uint8_t>(a >> 24),
                                 static_cast<uint8_t>(a >> 16),
                                 static_cast<uint8_t>(a >> 8),
                                 static_cast<uint8_t>(a),
                                 static_cast<uint8_t>(b >> 8),
                                 static_cast<uint8_t>(b),
                                 static_cast<uint8_t>(c >> 8),
                                 static_cast<uint8_t>(c),
                                 _d,
                                 _e,
                                 _f,
                                 _g,
                                 _h,
                                 _i,
                                 _j,
                                 _k};
    const char* hex = "0123456789abcdef";
    std::u16string text;
    if (key == 'b') {
        text += u'{';
    } else if (key == 'p') {
        text += u'(';
    }
    for (int i = 0; i < 16; ++i) {
        if (key != 'n' && (i == 4 || i == 6 || i == 8 || i == 10)) {
            text += u'-';
        }
        text += static_cast<char16_t>(hex[ordered[i] >> 4]);
        text += static_cast<char16_t>(hex[ordered[i] & 15]);
    }
    if (key == 'b') {
        text += u'}';
    } else if (key == 'p') {
        text += u')';
    }
    return text;
}

String* Guid::ToString(String* format) const {
    return String::New(Format(format ? format->View() : std::u16string_view()));
}

int32_t Guid::GetHashCode() const {
    return _a ^ ((static_cast<int32_t>(_b) << 16) | static_cast<uint16_t>(_c)) ^
           ((static_cast<int32_t>(_f) << 24) | _k);
}

} // namespace System
