#include "Platform/ScriptRuntime/System/IO/BinaryWriter.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <bit>
#include <cstring>

namespace System::IO {

namespace {

template <class T>
T LittleEndian(T value) {
    if constexpr (std::endian::native == std::endian::big) {
        T swapped;
        auto* from = reinterpret_cast<const unsigned char*>(&value);
        auto* to = reinterpret_cast<unsigned char*>(&swapped);
        for (size_t i = 0; i < sizeof(T); ++i) {
            to[i] = from[sizeof(T) - 1 - i];
        }
        return swapped;
    }
    return value;
}

} // namespace

BinaryWriter::BinaryWriter(Stream* output) : BinaryWriter(output, new Text::UTF8Encoding()) {}

BinaryWriter::BinaryWriter(Stream* output, Text::Encoding* encoding)
    : m_Stream(output), m_Encoding(encoding), m_Scratch(ArrayOf<uint8_t>::New(16)) {
    if (output == nullptr) {
        ScriptRaise(ScriptArgumentNullException("output"));
    }
    if (encoding == nullptr) {
        ScriptRaise(ScriptArgumentNullException("encoding"));
    }
    if (!output->get_CanWrite()) {
        ScriptThrow<ArgumentException>("Stream was not writable.");
    }
}

void BinaryWriter::WriteRaw(const void* bytes, size_t count) {
    std::memcpy(m_Scratch->Data(), bytes, count);
    m_Stream->Write(m_Scratch, 0, static_cast<int32_t>(count));
}

void BinaryWriter::Write(bool value) {
    uint8_t byte = value ? 1 : 0;
    WriteRaw(&byte, 1);
}

void BinaryWriter::Write(uint8_t value) {
    m_Stream->WriteByte(value);
}

void BinaryWriter::Write(int8_t value) {
    m_Stream->WriteByte(static_cast<uint8_t>(value));
}

#define SCRIPT_WRITE_FIXED(Type)                                                                                       \
    void BinaryWriter::Write(Type value) {                                                                             \
        Type little = LittleEndian(value);                                                                             \
        WriteRaw(&little, sizeof(Type));                                                                               \
    }
SCRIPT_WRITE_FIXED(int16_t)
SCRIPT_WRITE_FIXED(uint16_t)
SCRIPT_WRITE_FIXED(int32_t)
SCRIPT_WRITE_FIXED(uint32_t)
SCRIPT_WRITE_FIXED(int64_t)
SCRIPT_WRITE_FIXED(uint64_t)
#undef SCRIPT_WRITE_FIXED

void BinaryWriter::Write(float value) {
    Write(std::bit_cast<uint32_t>(value));
}

void BinaryWriter::Write(double value) {
    Write(std::bit_cast<uint64_t>(value));
}

void BinaryWriter::Write(char16_t value) {
    if (value >= 0xD800 && value <= 0xDFFF) {
        ScriptThrow<ArgumentException>("Surrogates are not allowed as single char.");
    }
    std::string bytes = m_Encoding->Encode(std::u16string_view(&value, 1));
    WriteRaw(bytes.data(), bytes.size());
}

void BinaryWriter::Write(ArrayOf<uint8_t>* buffer) {
    if (buffer == nullptr) {
        ScriptRaise(ScriptArgumentNullException("buffer"));
    }
    m_Stream->Write(buffer, 0, static_cast<int32_t>(buffer->GetLength()));
}

void BinaryWriter::Write(ArrayOf<uint8_t>* buffer, int32_t index, int32_t count) {
    m_Stream->Write(buffer, index, count);
}

void BinaryWriter::Write(String* value) {
    if (value == nullptr) {
        ScriptRaise(ScriptArgumentNullException("value"));
    }
    std::string bytes = m_Encoding->Encode(value->View());
    Write7BitEncodedInt(static_cast<int32_t>(bytes.size()));
    ArrayOf<uint8_t>* array = ArrayOf<uint8_t>::New(static_cast<int64_t>(bytes.size()));
    std::memcpy(array->Data(), bytes.data(), bytes.size());
    m_Stream->Write(array, 0, static_cast<int32_t>(bytes.size()));
}

void BinaryWriter::Write7BitEncodedInt(int32_t value) {
    auto rest = static_cast<uint32_t>(value);
    uint8_t bytes[5];
    size_t count = 0;
    while (rest >= 0x80) {
        bytes[count++] = static_cast<uint8_t>(rest | 0x80);
        rest >>= 7;
    }
    bytes[count++] = static_cast<uint8_t>(rest);
    WriteRaw(bytes, count);
}

} // namespace System::IO
