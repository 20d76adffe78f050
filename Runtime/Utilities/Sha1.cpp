#include "Runtime/Utilities/Sha1.h"

#include "Runtime/Logging/Assert.h"

#include <openssl/evp.h>

#include <cstdio>

EngineString Sha1Hex(const void* bytes, size_t length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    // Only an allocation failure inside the library can make this fail.
    [[maybe_unused]] const int done = EVP_Digest(bytes, length, digest, &digestLength, EVP_sha1(), nullptr);
    VESPRIN_ASSERT(done == 1 && digestLength == 20, "SHA-1 digest failed");
    char text[41] = {};
    for (unsigned int i = 0; i < digestLength && i < 20; ++i) {
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    }
    return EngineString(text);
}
