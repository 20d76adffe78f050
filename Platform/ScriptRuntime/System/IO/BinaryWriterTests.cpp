#include "Platform/ScriptRuntime/System/IO/BinaryWriter.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IO/BinaryReader.h"
#include "Platform/ScriptRuntime/System/IO/MemoryStream.h"

#include <gtest/gtest.h>

namespace {

using namespace System;
using namespace System::IO;

using ScriptRuntimeTestSupport::RaisedBy;

using ScriptRuntimeTestSupport::Hex;

TEST(ScriptBinaryWriter, WritesLittleEndianValuesThatTheReaderReadsBack) {
    auto* stream = new MemoryStream();
    auto* writer = new BinaryWriter(stream);
    writer->Write(static_cast<int32_t>(0x01020304));
    writer->Write(static_cast<int16_t>(-2));
    writer->Write(true);
    writer->Write(1.0f);
    writer->Write(static_cast<int64_t>(-1));
    writer->Write(0.5);
    writer->Write(String::New(u"ab\u00E9"));
    writer->Write7BitEncodedInt(300);
    EXPECT_EQ(Hex(stream->ToArray()), "04030201"
                                      "FEFF"
                                      "01"
                                      "0000803F"
                                      "FFFFFFFFFFFFFFFF"
                                      "000000000000E03F"
                                      "046162C3A9"
                                      "AC02");

    stream->set_Position(0);
    auto* reader = new BinaryReader(stream);
    EXPECT_EQ(reader->ReadInt32(), 0x01020304);
    EXPECT_EQ(reader->ReadInt16(), -2);
    EXPECT_TRUE(reader->ReadBoolean());
    EXPECT_EQ(reader->ReadSingle(), 1.0f);
    EXPECT_EQ(reader->ReadInt64(), -1);
    EXPECT_EQ(reader->ReadDouble(), 0.5);
    EXPECT_EQ(std::u16string(reader->ReadString()->View()), u"ab\u00E9");
    EXPECT_EQ(reader->Read7BitEncodedInt(), 300);
    EXPECT_EQ(reader->ReadBytes(4)->GetLength(), 0u);
    EXPECT_EQ(RaisedBy([&] { reader->ReadByte(); }), "System.IO.EndOfStreamException");

    // A long string needs a two-byte length.
    stream->SetLength(0);
    writer->Write(String::New(std::u16string(200, u'x')));
    EXPECT_EQ(stream->get_Length(), 202);
    stream->set_Position(0);
    EXPECT_EQ(reader->ReadString()->GetLength(), 200);
}

TEST(ScriptBinaryReader, RaisesForValuesCutShort) {
    auto* bytes = ArrayOf<uint8_t>::New(6);
    const uint8_t data[] = {0x06, 'a', 0x80, 0x80, 0x80, 0x80}; // six bytes announced, five follow
    std::copy(std::begin(data), std::end(data), bytes->begin());
    auto* stream = new MemoryStream(bytes, false);
    auto* reader = new BinaryReader(stream);
    EXPECT_EQ(RaisedBy([&] { reader->ReadString(); }), "System.IO.EndOfStreamException");
    stream->set_Position(3);
    EXPECT_EQ(RaisedBy([&] { reader->ReadInt32(); }), "System.IO.EndOfStreamException");
    auto* endless = new BinaryReader(new MemoryStream(ArrayOf<uint8_t>::New(0)));
    EXPECT_EQ(RaisedBy([&] { endless->Read7BitEncodedInt(); }), "System.IO.EndOfStreamException");
    auto* tooLong = ArrayOf<uint8_t>::New(5);
    std::fill(tooLong->begin(), tooLong->end(), 0xFF);
    EXPECT_EQ(RaisedBy([&] { (new BinaryReader(new MemoryStream(tooLong)))->Read7BitEncodedInt(); }),
              "System.FormatException");
    EXPECT_EQ(RaisedBy([&] { new BinaryWriter(stream); }), "System.ArgumentException"); // read-only stream
}

TEST(ScriptMemoryStream, GrowsSeeksAndGuardsItsBuffer) {
    auto* stream = new MemoryStream();
    stream->Seek(3, SeekOrigin::Begin);
    stream->WriteByte(7); // the gap before reads as zeros
    EXPECT_EQ(Hex(stream->ToArray()), "00000007");
    EXPECT_EQ(stream->Seek(-1, SeekOrigin::End), 3);
    EXPECT_EQ(stream->ReadByte(), 7);
    EXPECT_EQ(stream->ReadByte(), -1);
    EXPECT_GE(stream->GetBuffer()->GetLength(), 4u);
    EXPECT_EQ(RaisedBy([&] { stream->Seek(-5, SeekOrigin::Current); }), "System.IO.IOException");
    stream->SetLength(2);
    EXPECT_EQ(stream->get_Position(), 2);
    stream->Close();
    EXPECT_EQ(RaisedBy([&] { stream->ReadByte(); }), "System.ObjectDisposedException");
    EXPECT_EQ(Hex(stream->ToArray()), "0000");

    auto* fixed = new MemoryStream(ArrayOf<uint8_t>::New(2));
    fixed->WriteByte(1);
    fixed->WriteByte(2);
    EXPECT_EQ(RaisedBy([&] { fixed->WriteByte(3); }), "System.NotSupportedException");
    EXPECT_EQ(RaisedBy([&] { fixed->GetBuffer(); }), "System.UnauthorizedAccessException");
    auto* buffer = ArrayOf<uint8_t>::New(4);
    EXPECT_EQ(RaisedBy([&] { fixed->Read(buffer, 2, 3); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { fixed->Read(nullptr, 0, 1); }), "System.ArgumentNullException");
}

} // namespace
