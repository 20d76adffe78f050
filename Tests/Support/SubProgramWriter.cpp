#include "Tests/Support/SubProgramWriter.h"

#include "Runtime/VirtualFileSystem/Compression.h"

namespace TestSupport {

namespace {

class ByteWriter {
public:
    void Word(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    void Signed(int32_t value) { Word(static_cast<uint32_t>(value)); }
    void Long(int64_t value) {
        Word(static_cast<uint32_t>(static_cast<uint64_t>(value)));
        Word(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
    }
    void Align() {
        while (bytes.size() % 4 != 0) {
            bytes.push_back(0);
        }
    }
    void Raw(const void* data, size_t size) {
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    }
    void String(const std::string& text) {
        Word(static_cast<uint32_t>(text.size()));
        Raw(text.data(), text.size());
        Align();
    }

    std::vector<uint8_t> bytes;
};

} // namespace

std::vector<uint8_t> WriteSubProgramRecord(const SubProgramRecordFields& fields) {
    ByteWriter out;
    out.Word(0x0C02C8A6u);
    out.Signed(fields.type);
    out.Word(0);
    out.Word(0);
    out.Word(0);
    out.Word(static_cast<uint32_t>(fields.keywords.size()));
    for (const std::string& keyword : fields.keywords) {
        out.String(keyword);
    }
    out.String(fields.code);
    out.Word(fields.extraSourceMask);
    out.Word(static_cast<uint32_t>(fields.bindings.size()));
    for (const auto& [channel, target] : fields.bindings) {
        out.Signed(channel);
        out.Signed(target);
    }
    out.Word(static_cast<uint32_t>(fields.constantBuffers.size()));
    for (const SubProgramRecordFields::ConstantBuffer& buffer : fields.constantBuffers) {
        out.String(buffer.name);
        out.Signed(buffer.size);
        out.Word(static_cast<uint32_t>(buffer.parameters.size()));
        for (const SubProgramRecordFields::Parameter& parameter : buffer.parameters) {
            out.String(parameter.name);
            out.Signed(parameter.baseType);
            out.Signed(parameter.rows);
            out.Signed(parameter.columns);
            out.Signed(parameter.isMatrix ? 1 : 0);
            out.Signed(0);
            out.Signed(parameter.index);
        }
    }
    out.Word(static_cast<uint32_t>(fields.resources.size()));
    for (const SubProgramRecordFields::Resource& resource : fields.resources) {
        out.String(resource.name);
        out.Signed(resource.kind);
        out.Signed(resource.index);
        out.Word(resource.extra);
    }
    return out.bytes;
}

std::vector<uint8_t> WriteSubProgramContainer(const std::vector<std::vector<uint8_t>>& records) {
    ByteWriter out;
    out.Word(static_cast<uint32_t>(records.size()));
    uint32_t offset = static_cast<uint32_t>(4 + 8 * records.size());
    for (const std::vector<uint8_t>& record : records) {
        out.Word(offset);
        out.Word(static_cast<uint32_t>(record.size()));
        offset += static_cast<uint32_t>(record.size());
    }
    for (const std::vector<uint8_t>& record : records) {
        out.Raw(record.data(), record.size());
    }
    return out.bytes;
}

std::vector<uint8_t> CompressSubProgramContainer(const std::vector<uint8_t>& container) {
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    std::vector<uint8_t> compressed(compressor->GetMaxCompressedSize(container.size()));
    size_t size = compressed.size();
    if (!compressor->Compress(container.data(), container.size(), compressed.data(), size, 1)) {
        size = 0;
    }
    DestroyCompressor(compressor, kMemTempAlloc);
    compressed.resize(size);
    return compressed;
}

std::vector<uint8_t> WriteStoredShader(const StoredShaderFields& fields) {
    ByteWriter out;
    out.String(fields.name);
    out.String(fields.script);
    out.String(fields.pathName);
    out.Word(fields.decompressedSize);
    out.Word(static_cast<uint32_t>(fields.storedBlob.size()));
    out.Raw(fields.storedBlob.data(), fields.storedBlob.size());
    out.Align();
    out.Word(static_cast<uint32_t>(fields.dependencies.size()));
    for (const auto& [file, path] : fields.dependencies) {
        out.Signed(file);
        out.Long(path);
    }
    out.bytes.push_back(fields.baked ? 1 : 0);
    out.Align();
    return out.bytes;
}

} // namespace TestSupport
