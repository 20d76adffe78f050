#include "Tests/Support/LzmaTestEncoder.h"

#include <cstdlib>
#include <stdexcept>

extern "C" {
#include <lzma/LzmaEnc.h>
}

namespace TestSupport {

namespace {
void* Allocate(void*, size_t size) {
    return std::malloc(size);
}
void Free(void*, void* address) {
    std::free(address);
}
ISzAlloc g_Allocator = {Allocate, Free};
} // namespace

std::vector<uint8_t> LzmaEncode(std::span<const uint8_t> input, bool endMark) {
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1 << 20;
    props.numThreads = 1;
    std::vector<uint8_t> out(input.size() + input.size() / 2 + 1024);
    SizeT propsSize = LZMA_PROPS_SIZE;
    SizeT streamSize = out.size() - LZMA_PROPS_SIZE;
    SRes result = ::LzmaEncode(out.data() + LZMA_PROPS_SIZE, &streamSize, input.data(), input.size(), &props,
                               out.data(), &propsSize, endMark ? 1 : 0, nullptr, &g_Allocator, &g_Allocator);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE) {
        throw std::runtime_error("LzmaEncode failed");
    }
    out.resize(LZMA_PROPS_SIZE + streamSize);
    return out;
}

} // namespace TestSupport
