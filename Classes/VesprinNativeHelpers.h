#pragma once

#include <cstdint>
#include <string>

// The game's native helpers its scripts call as C functions: bundle versions, memory, battery, uptime
// and free-disk figures, the preferred language and region, and a SHA-256 digest with an AES-256-CBC
// pair. Texts are returned as malloc'ed UTF-8 copies the caller frees; null means none. None keeps state;
// any thread.

// Byte counts.
struct MemoryInfo {
    uint64_t physicalMemory;
    uint64_t residentSize; // 0 when the process's figures cannot be read
    uint64_t usedMemory;   // the whole machine's, free pages not counted; 0 when unreadable
};

struct BatteryInfo {
    double level;  // 0.0 to 1.0, -1.0 when unknown
    int32_t state; // 1 charging or full, 2 on battery, 0 unknown
};

class DiskSpaceChecker {
public:
    // Free space of the file system holding `path` in whole MiB; -1.0 (logged) when the path does not
    // exist or the file system cannot be asked.
    static float GetFreeDiskSpace(const char* path);

    // The free-bytes query, replaceable for tests: false with *error set on failure. Null restores statvfs.
    using FreeSpaceQuery = bool (*)(const char* path, uint64_t* freeBytes, std::string* error);
    static void SetFreeSpaceQueryForTests(FreeSpaceQuery query);
};

// Where batteries are looked for (tests); empty restores /sys/class/power_supply.
void SetPowerSupplyFolderForTests(const std::string& folder);

extern "C" {
char* GetBundleShortVersion();
char* GetBundleVersion();
int GetMemoryInfo(MemoryInfo* info);
int GetBatteryInfo(BatteryInfo* info);
char* GetPreferredLanguageCode();
char* GetPreferredRegionCode();
float GetSystemUptime();
float GetFreeDiskSpace(const char* path);
int ComputeSHA256(const void* data, uint32_t length, uint8_t* digest);
// The output holds at least length + 16 bytes; answers the bytes written, or -1.
int EncryptAES256CBC(const void* input, int length, const uint8_t* key, const uint8_t* iv, uint8_t* output);
// The output holds at least length bytes; answers the plain bytes written, or -1 (bad length, key or padding).
int DecryptAES256CBC(const void* input, int length, const uint8_t* key, const uint8_t* iv, uint8_t* output);
// 16 malloc'ed bytes: eight zeros, then `number` big-endian.
uint8_t* CreateCipherIV(uint64_t number);
void FreeCipherIV(uint8_t* iv);
// The fixed input of the game's key derivation: the information dictionary's
// "VesprinKeyDerivationInput" (0, reported once, when it is missing).
int32_t GetKeyDerivationInput();
}
