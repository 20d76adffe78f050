#pragma once

#include "Runtime/Serialize/BinaryStreamReader.h"

// Reads data stored in the other byte order: every 2-, 4- and 8-byte value (counts included) is
// reversed; single bytes and byte runs are copied as they are.
class SwappedBinaryStreamReader : public BasicBinaryStreamReader<SwappedBinaryStreamReader, true> {
public:
    using BasicBinaryStreamReader::BasicBinaryStreamReader;
};
