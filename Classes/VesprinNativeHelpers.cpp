#include "Classes/VesprinNativeHelpers.h"

#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/UserDefaults.h"
#include "Runtime/Logging/LogReporter.h"

#include <openssl/evp.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

char* CopyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

char* CopyInfoString(const char* key) {
    return InfoHasKey(key) ? CopyText(InfoString(key)) : nullptr;
}

bool StatFreeSpace(const char* path, uint64_t* freeBytes, std::string* error) {
    struct statvfs stats {};
    if (statvfs(path, &stats) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    *freeBytes = static_cast<uint64_t>(stats.f_bavail) * static_cast<uint64_t>(stats.f_frsize);
    return true;
}

std::atomic<DiskSpaceChecker::FreeSpaceQuery> g_FreeSpaceQuery{&StatFreeSpace};

std::mutex g_PowerSupplyMutex;
std::string g_PowerSupplyFolder;

std::string PowerSupplyFolder() {
    std::lock_guard<std::mutex> lock(g_PowerSupplyMutex);
    return g_PowerSupplyFolder.empty() ? "/sys/class/power_supply" : g_PowerSupplyFolder;
}

std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The first entry of the preferred languages, split at every "-".
std::vector<std::string> PreferredLanguageParts() {
    std::string first;
    const std::optional<UserDefaultsValue> languages = UserDefaults::ValueForKey("AppleLanguages");
    if (languages && languages->kind == UserDefaultsValue::Kind::kStringArray && !languages->texts.empty()) {
        first = languages->texts.front();
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dash = first.find('-', start);
        parts.push_back(first.substr(start, dash - start));
        if (dash == std::string::npos) {
            break;
        }
        start = dash + 1;
    }
    return parts;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

int RunAES256CBC(bool encrypt, const void* input, int length, const uint8_t* key, const uint8_t* iv, uint8_t* output) {
    if (length < 0 || key == nullptr || iv == nullptr || output == nullptr || (input == nullptr && length > 0)) {
        return -1;
    }
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (context == nullptr ||
        EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) {
        return -1;
    }
    int written = 0;
    int finalWritten = 0;
    static const uint8_t kNothing = 0;
    const auto* bytes = length > 0 ? static_cast<const uint8_t*>(input) : &kNothing;
    if (EVP_CipherUpdate(context.get(), output, &written, bytes, length) != 1 ||
        EVP_CipherFinal_ex(context.get(), output + written, &finalWritten) != 1) {
        return -1;
    }
    return written + finalWritten;
}

} // namespace

float DiskSpaceChecker::GetFreeDiskSpace(const char* path) {
    std::error_code error;
    if (path == nullptr || !std::filesystem::exists(path, error)) {
        LogToConsoleF("DiskSpaceCchecker Error: Path %s was not found\n", path != nullptr ? path : "(null)");
        return -1.0f;
    }
    uint64_t freeBytes = 0;
    std::string reason;
    if (!g_FreeSpaceQuery.load()(path, &freeBytes, &reason)) {
        LogToConsoleF("DiskSpaceCchecker Error: %s\n", reason.c_str());
        return -1.0f;
    }
    return static_cast<float>(freeBytes >> 20);
}

void DiskSpaceChecker::SetFreeSpaceQueryForTests(FreeSpaceQuery query) {
    g_FreeSpaceQuery.store(query != nullptr ? query : &StatFreeSpace);
}

void SetPowerSupplyFolderForTests(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_PowerSupplyMutex);
    g_PowerSupplyFolder = folder;
}

extern "C" {

char* GetBundleShortVersion() {
    return CopyInfoString("CFBundleShortVersionString");
}

char* GetBundleVersion() {
    return CopyInfoString("CFBundleVersion");
}

int GetMemoryInfo(MemoryInfo* info) {
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    const long pages = sysconf(_SC_PHYS_PAGES);
    info->physicalMemory =
        pageSize > 0 && pages > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;

    info->residentSize = 0;
    {
        std::ifstream statm("/proc/self/statm");
        uint64_t size = 0;
        uint64_t resident = 0;
        if (statm >> size >> resident && pageSize > 0) {
            info->residentSize = resident * static_cast<uint64_t>(pageSize);
        } else {
            LogToConsoleF("task_info: %s\n", "/proc/self/statm could not be read");
        }
    }

    info->usedMemory = 0;
    {
        std::ifstream meminfo("/proc/meminfo");
        std::string name;
        uint64_t kilobytes = 0;
        uint64_t total = 0;
        uint64_t free = 0;
        int found = 0;
        std::string unit;
        while (found < 2 && meminfo >> name >> kilobytes) {
            std::getline(meminfo, unit);
            if (name == "MemTotal:") {
                total = kilobytes;
                ++found;
            } else if (name == "MemFree:") {
                free = kilobytes;
                ++found;
            }
        }
        if (found == 2 && total >= free) {
            info->usedMemory = (total - free) * 1024;
        } else {
            LogToConsoleF("host_statistics: %s\n", "/proc/meminfo could not be read");
        }
    }
    return 1;
}

int GetBatteryInfo(BatteryInfo* info) {
    info->level = -1.0;
    info->state = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PowerSupplyFolder(), error)) {
        if (ReadFirstLine(entry.path() / "type") != "Battery") {
            continue;
        }
        const std::string capacity = ReadFirstLine(entry.path() / "capacity");
        char* end = nullptr;
        const long percent = std::strtol(capacity.c_str(), &end, 10);
        if (!capacity.empty() && end != nullptr && *end == '\0' && percent >= 0 && percent <= 100) {
            info->level = static_cast<double>(percent) / 100.0;
        }
        const std::string status = ReadFirstLine(entry.path() / "status");
        info->state = status == "Charging" || status == "Full" ? 1 : status == "Discharging" ? 2 : 0;
        break;
    }
    return 1;
}

char* GetPreferredLanguageCode() {
    return CopyText(PreferredLanguageParts()[0]);
}

char* GetPreferredRegionCode() {
    const std::vector<std::string> parts = PreferredLanguageParts();
    return CopyText(parts.size() >= 2 ? parts[1] : std::string());
}

float GetSystemUptime() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return -1.0f;
    }
    // The boot time in whole seconds: "btime" of /proc/stat has no finer part.
    std::ifstream stat("/proc/stat");
    std::string line;
    long long bootSeconds = 0;
    while (std::getline(stat, line)) {
        if (line.rfind("btime ", 0) == 0) {
            bootSeconds = std::atoll(line.c_str() + 6);
            break;
        }
    }
    if (bootSeconds == 0) {
        return -1.0f;
    }
    const long long bootMicroseconds = 0;
    const double seconds = static_cast<double>(static_cast<long long>(now.tv_sec) - bootSeconds) +
                           static_cast<double>(now.tv_nsec / 1000 - bootMicroseconds) / 1000000.0;
    return static_cast<float>(seconds);
}

float GetFreeDiskSpace(const char* path) {
    return DiskSpaceChecker::GetFreeDiskSpace(path);
}

int ComputeSHA256(const void* data, uint32_t length, uint8_t* digest) {
    unsigned int written = 0;
    static const uint8_t kNothing = 0;
    EVP_Digest(length > 0 ? data : &kNothing, length, digest, &written, EVP_sha256(), nullptr);
    return 0;
}

int EncryptAES256CBC(const void* input, int length, const uint8_t* key, const uint8_t* iv, uint8_t* output) {
    return RunAES256CBC(true, input, length, key, iv, output);
}

int DecryptAES256CBC(const void* input, int length, const uint8_t* key, const uint8_t* iv, uint8_t* output) {
    return RunAES256CBC(false, input, length, key, iv, output);
}

uint8_t* CreateCipherIV(uint64_t number) {
    auto* iv = static_cast<uint8_t*>(std::malloc(16));
    std::memset(iv, 0, 8);
    for (int i = 0; i < 8; ++i) {
        iv[8 + i] = static_cast<uint8_t>(number >> (56 - 8 * i));
    }
    return iv;
}

void FreeCipherIV(uint8_t* iv) {
    std::free(iv);
}

int32_t GetKeyDerivationInput() {
    static const int32_t input = [] {
        const int64_t stored = InfoInteger("VesprinKeyDerivationInput", INT64_MIN);
        if (stored < INT32_MIN || stored > INT32_MAX) {
            LogToConsoleF("The information dictionary has no key derivation input\n");
            return int32_t{0};
        }
        return static_cast<int32_t>(stored);
    }();
    return input;
}

} // extern "C"
