#pragma once

// Archives of the legacy forms, built byte by byte for the tests of their readers and converters.
#include "Tests/Support/LzmaTestEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(uint8_t(value >> shift));
    }
}

inline void PutText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

struct LegacyNode {
    std::string path;
    std::vector<uint8_t> bytes;
};

// The decoded range of a legacy archive: its directory, then the nodes' bytes.
inline std::vector<uint8_t> LegacyContent(const std::vector<LegacyNode>& nodes) {
    uint32_t directorySize = 4;
    for (const LegacyNode& node : nodes) {
        directorySize += uint32_t(node.path.size()) + 1 + 8;
    }
    std::vector<uint8_t> content;
    PutU32(content, uint32_t(nodes.size()));
    uint32_t offset = directorySize;
    for (const LegacyNode& node : nodes) {
        PutText(content, node.path);
        PutU32(content, offset);
        PutU32(content, uint32_t(node.bytes.size()));
        offset += uint32_t(node.bytes.size());
    }
    for (const LegacyNode& node : nodes) {
        content.insert(content.end(), node.bytes.begin(), node.bytes.end());
    }
    return content;
}

// A legacy "DirevWeb" (LZMA, with the 8-byte size after the properties) or "DirevRaw" archive.
inline std::vector<uint8_t> LegacyArchive(const char* signature, uint32_t version,
                                          const std::vector<uint8_t>& content) {
    std::vector<uint8_t> data;
    if (std::string(signature) == "DirevWeb") {
        std::vector<uint8_t> encoded = LzmaEncode(content, true);
        data.assign(encoded.begin(), encoded.begin() + 5);
        uint64_t size = content.size();
        for (int i = 0; i < 8; ++i) {
            data.push_back(uint8_t(size >> (8 * i)));
        }
        data.insert(data.end(), encoded.begin() + 5, encoded.end());
    } else {
        data = content;
    }
    auto build = [&](uint32_t headerSize) {
        std::vector<uint8_t> out;
        PutText(out, signature);
        PutU32(out, version);
        PutText(out, "2.x.x");
        PutText(out, "2.6.1f1");
        if (version >= 4) {
            out.insert(out.end(), 20, 0);
        }
        PutU32(out, 1);
        PutU32(out, headerSize);
        PutU32(out, 1);
        PutU32(out, 1);
        PutU32(out, uint32_t(data.size()));
        PutU32(out, uint32_t(content.size()));
        if (version >= 2) {
            PutU32(out, headerSize + uint32_t(data.size()));
        }
        if (version >= 3) {
            PutU32(out, 0);
        }
        return out;
    };
    std::vector<uint8_t> archive = build(0);
    archive = build(uint32_t(archive.size()));
    archive.insert(archive.end(), data.begin(), data.end());
    return archive;
}

} // namespace TestSupport
