#include "Platform/Shell/DeviceServices.h"

#include <map>
#include <mutex>
#include <unistd.h>
#include <variant>

uint32_t GetProcessorCount() {
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 1;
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
