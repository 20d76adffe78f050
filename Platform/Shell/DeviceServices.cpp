#include "Platform/Shell/DeviceServices.h"

#include <atomic>
#include <cstdlib>
#include <ifaddrs.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <variant>

namespace {
std::atomic<uint32_t> g_ProcessorCount{0};
std::atomic<int32_t> g_Reachability{-1};
} // namespace

uint32_t GetProcessorCount() {
    uint32_t count = g_ProcessorCount.load(std::memory_order_relaxed);
    if (count == 0) {
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? static_cast<uint32_t>(online) : 1;
        g_ProcessorCount.store(count, std::memory_order_relaxed);
    }
    return count;
}

void SetProcessorCountForTests(uint32_t count) {
    g_ProcessorCount.store(count, std::memory_order_relaxed);
}

std::string GetMachineName() {
    utsname name{};
    return uname(&name) == 0 ? std::string(name.machine) : std::string();
}

std::string GetHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::string GetPreferredLanguage() {
    std::string value;
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LANG"}) {
        const char* text = std::getenv(variable);
        if (text != nullptr && *text != '\0') {
            value = text;
            break;
        }
    }
    value = value.substr(0, value.find(':'));
    value = value.substr(0, value.find_first_of(".@"));
    if (value == "C" || value == "POSIX") {
        return {};
    }
    for (char& c : value) {
        c = c == '_' ? '-' : c;
    }
    return value;
}

int32_t GetNetworkReachability() {
    const int32_t forced = g_Reachability.load(std::memory_order_relaxed);
    if (forced >= 0) {
        return forced;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return 0;
    }
    int32_t reachability = 0;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if ((entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0 && entry->ifa_addr != nullptr) {
            reachability = 2;
            break;
        }
    }
    freeifaddrs(list);
    return reachability;
}

void SetNetworkReachabilityForTests(int32_t reachability) {
    g_Reachability.store(reachability, std::memory_order_relaxed);
}

uint32_t DirevPhysicalMemoryMB() {
    static const uint32_t megabytes = [] {
        long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0) {
            // Without the total, what the system has free now is the best it tells.
            pages = sysconf(_SC_AVPHYS_PAGES);
        }
        if (pages <= 0 || pageSize <= 0) {
            return 0u;
        }
        return static_cast<uint32_t>((static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)) >> 20);
    }();
    return megabytes;
}

uint32_t GetPhysicalMemoryMB() {
    return DirevPhysicalMemoryMB();
}

const char* GetAdvertisingIdentifier() {
    return "00000000-0000-0000-0000-000000000000";
}

bool IsAdvertisingTrackingEnabled() {
    return false;
}

namespace {
struct PreferenceStore {
    std::mutex mutex;
    std::map<std::string, std::variant<std::string, int64_t>, std::less<>> values;
};
PreferenceStore& Store() {
    static PreferenceStore store;
    return store;
}
} // namespace

std::string ReadPreferenceString(const char* key, const char* defaultValue) {
    PreferenceStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    auto it = store.values.find(key);
    if (it == store.values.end() || !std::holds_alternative<std::string>(it->second)) {
        return defaultValue != nullptr ? defaultValue : "";
    }
    return std::get<std::string>(it->second);
}

void WritePreferenceString(const char* key, const char* value) {
    PreferenceStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values[key] = std::string(value != nullptr ? value : "");
}

int64_t ReadPreferenceInteger(const char* key, int64_t defaultValue) {
    PreferenceStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    auto it = store.values.find(key);
    if (it == store.values.end() || !std::holds_alternative<int64_t>(it->second)) {
        return defaultValue;
    }
    return std::get<int64_t>(it->second);
}

void WritePreferenceInteger(const char* key, int64_t value) {
    PreferenceStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values[key] = value;
}

void DeletePreference(const char* key) {
    PreferenceStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values.erase(std::string(key));
}
