#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// One compiled sub-program record as shaders store them (little-endian words, strings padded to four
// bytes), for fixtures and for the data tools.
struct SubProgramRecordFields {
    struct Parameter {
        std::string name;
        int32_t baseType = 0; // 0 float, 1 int, 2 bool, 3 half, 4 short
        int32_t rows = 1;
        int32_t columns = 4;
        bool isMatrix = false;
        int32_t index = 0;
    };
    struct ConstantBuffer {
        std::string name;
        int32_t size = 0;
        std::vector<Parameter> parameters;
    };
    struct Resource {
        std::string name;
        int32_t kind = 0; // 0 texture, 1 constant-buffer binding, 2 buffer
        int32_t index = 0;
        uint32_t extra = 0; // textures: dimension in bits 0-7, sampler in bits 8-31
    };

    int32_t type = 4;
    std::vector<std::string> keywords;
    std::string code;
    uint32_t extraSourceMask = 0;
    std::vector<std::pair<int32_t, int32_t>> bindings; // (channel, target)
    // The first block holds the program's own parameters; its name and size are not read.
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<Resource> resources;
};

std::vector<uint8_t> WriteSubProgramRecord(const SubProgramRecordFields& fields);
// The container: count, then (offset, size) per record, then the records in order.
std::vector<uint8_t> WriteSubProgramContainer(const std::vector<std::vector<uint8_t>>& records);
// An LZ4 block of the bytes, as shaders store their container.
std::vector<uint8_t> CompressSubProgramContainer(const std::vector<uint8_t>& container);

// The stored fields of a shader as the stream reader reads them: name, text, path, the container's
// decompressed size, the stored bytes, the dependencies' (file, path) pairs and the baked flag.
struct StoredShaderFields {
    std::string name;
    std::string script;
    std::string pathName;
    uint32_t decompressedSize = 0;
    std::vector<uint8_t> storedBlob;
    std::vector<std::pair<int32_t, int64_t>> dependencies;
    bool baked = false;
};
std::vector<uint8_t> WriteStoredShader(const StoredShaderFields& fields);

} // namespace TestSupport
