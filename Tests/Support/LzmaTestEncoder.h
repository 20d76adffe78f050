#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace TestSupport {

// Encodes `input` as the archive format stores LZMA data: the 5 property bytes, then the raw stream
// (with an end mark when asked). Tests use it to build LZMA blocks and legacy web archives.
std::vector<uint8_t> LzmaEncode(std::span<const uint8_t> input, bool endMark = false);

} // namespace TestSupport
