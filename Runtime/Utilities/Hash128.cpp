#include "Runtime/Utilities/Hash128.h"

std::string Hash128ToString(const Hash128& hash) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kDigits[hash.bytes[i] >> 4];
        text[2 * i + 1] = kDigits[hash.bytes[i] & 0xF];
    }
    return text;
}

std::string Hash128ToStringFromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    Hash128 hash;
    hash.words[0] = w0;
    hash.words[1] = w1;
    hash.words[2] = w2;
    hash.words[3] = w3;
    return Hash128ToString(hash);
}
