#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct CStringLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using RecordMap = std::map<int32_t, ClassRecord, std::less<int32_t>,
                           LabelAllocator<std::pair<const int32_t, ClassRecord>, kMemBaseObject>>;
using NameMap =
    std::map<const char*, int32_t, CStringLess, LabelAllocator<std::pair<const char* const, int32_t>, kMemBaseObject>>;

constexpr size_t kMatrixBits = static_cast<size_t>(kClassCount) * kClassCount;

// Written at start-up and shutdown on the main thread only; read without locking.
struct ClassRegistry {
    RecordMap records;
    NameMap names;
    int32_t classCount = 0;
    uint32_t registered[(kClassCount + 31) / 32] = {};
    uint32_t derivation[(kMatrixBits + 31) / 32] = {};
    dynamic_array<ClassCallbacks> callbacks{kMemBaseObject};
    std::span<const ClassDescription> descriptions;
};

ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

bool TestBit(const uint32_t* bits, size_t index) {
    return (bits[index >> 5] >> (index & 31)) & 1u;
}
void WriteBit(uint32_t* bits, size_t index, bool value) {
    if (value) {
        bits[index >> 5] |= 1u << (index & 31);
    } else {
        bits[index >> 5] &= ~(1u << (index & 31));
    }
}

bool InTable(int32_t classID) {
    return classID >= 0 && classID < Registry().classCount;
}

} // namespace

const ClassRecord* RegisterObjectClass(int32_t classID, int32_t baseClassID, const char* name, size_t size,
                                       ObjectFactory factory, bool isAbstract) {
    ClassRegistry& registry = Registry();
    auto found = registry.records.find(classID);
    if (found != registry.records.end()) {
        return &found->second;
    }
    ClassRecord record{FindClassRecord(baseClassID), factory, classID, name, size, isAbstract};
    auto inserted = registry.records.emplace(classID, record).first;
    registry.names[name] = classID;
    return &inserted->second;
}

bool SetClassFactoryForTests(int32_t classID, ObjectFactory factory) {
    auto found = Registry().records.find(classID);
    if (found == Registry().records.end() || found->second.factory != nullptr || found->second.isAbstract) {
        return false;
    }
    found->second.factory = factory;
    return true;
}

void RemoveClassFactoryForTests(int32_t classID, ObjectFactory factory) {
    auto found = Registry().records.find(classID);
    if (found != Registry().records.end() && factory != nullptr && found->second.factory == factory) {
        found->second.factory = nullptr;
    }
}

void RegisterClassCallbacks(int32_t classID, ClassCallback registerClass, ClassCallback initClass,
                            ClassPostInitCallback postInitClass, ClassCallback cleanupClass) {
    auto& callbacks = Registry().callbacks;
    if (callbacks.size() < static_cast<size_t>(classID) + 1) {
        callbacks.resize_initialized(static_cast<size_t>(classID) + 1, ClassCallbacks{});
    }
    ClassCallbacks& entry = callbacks[static_cast<size_t>(classID)];
    if (entry.registerClass != nullptr || entry.initClass != nullptr || entry.postInitClass != nullptr ||
        entry.cleanupClass != nullptr) {
        char text[512];
        std::snprintf(text, sizeof(text), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        ReportError(text);
    }
    entry = ClassCallbacks{registerClass, initClass, postInitClass, cleanupClass};
}

void SetClassDescriptions(std::span<const ClassDescription> descriptions) {
    Registry().descriptions = descriptions;
}

void RegisterDescribedClass(int32_t classID) {
    for (const ClassDescription& description : Registry().descriptions) {
        if (description.classID != classID) {
            continue;
        }
        if (description.baseClassID >= 0 && FindClassRecord(description.baseClassID) == nullptr) {
            RegisterDescribedClass(description.baseClassID);
        }
        RegisterObjectClass(classID, description.baseClassID, description.name, description.size, description.factory,
                            description.isAbstract);
        return;
    }
}

void InitializeAllClasses() {
    ClassRegistry& registry = Registry();
    for (size_t i = 0; i < registry.callbacks.size(); ++i) {
        if (registry.callbacks[i].registerClass != nullptr) {
            registry.callbacks[i].registerClass();
        }
    }
    registry.classCount = kClassCount;
    for (int32_t i = 0; i < kClassCount; ++i) {
        const ClassRecord* derived = FindClassRecord(i);
        WriteBit(registry.registered, static_cast<size_t>(i), derived != nullptr);
        for (int32_t j = 0; j < kClassCount; ++j) {
            bool reaches = false;
            if (derived != nullptr) {
                for (const ClassRecord* walk = derived; walk != nullptr; walk = walk->base) {
                    if (walk->classID == j) {
                        reaches = true;
                        break;
                    }
                }
            }
            WriteBit(registry.derivation, static_cast<size_t>(i) * kClassCount + static_cast<size_t>(j), reaches);
        }
    }
}

void CallInitializeClass() {
    auto& callbacks = Registry().callbacks;
    for (size_t i = 0; i < callbacks.size(); ++i) {
        if (callbacks[i].initClass != nullptr) {
            callbacks[i].initClass();
        }
    }
}

void CallPostInitializeClass(void* argument) {
    auto& callbacks = Registry().callbacks;
    for (size_t i = 0; i < callbacks.size(); ++i) {
        if (callbacks[i].postInitClass != nullptr) {
            callbacks[i].postInitClass(argument);
        }
    }
}

void CleanupAllClasses() {
    auto& callbacks = Registry().callbacks;
    for (size_t i = 0; i < callbacks.size(); ++i) {
        if (callbacks[i].cleanupClass != nullptr) {
            callbacks[i].cleanupClass();
        }
    }
    callbacks = dynamic_array<ClassCallbacks>(kMemBaseObject);
}

void ResetClassRegistryForTests() {
    ClassRegistry& registry = Registry();
    registry.records.clear();
    registry.names.clear();
    registry.classCount = 0;
    std::memset(registry.registered, 0, sizeof(registry.registered));
    std::memset(registry.derivation, 0, sizeof(registry.derivation));
    registry.callbacks = dynamic_array<ClassCallbacks>(kMemBaseObject);
}

const ClassRecord* FindClassRecord(int32_t classID) {
    auto& records = Registry().records;
    auto found = records.find(classID);
    return found != records.end() ? &found->second : nullptr;
}

int32_t ClassIDFromName(const char* name) {
    auto& names = Registry().names;
    auto found = names.find(name);
    return found != names.end() ? found->second : -1;
}

int32_t ClassIDFromName(const EngineString& name) {
    return ClassIDFromName(name.c_str());
}

const char* ClassNameOf(int32_t classID) {
    const ClassRecord* record = FindClassRecord(classID);
    return record != nullptr ? record->name : "";
}

const char* ClassNameOfObject(const Object& object) {
    return ClassNameOf(object.GetCachedClassID());
}

int32_t BaseClassID(int32_t classID) {
    const ClassRecord* record = FindClassRecord(classID);
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

bool IsDerivedFrom(int32_t classID, int32_t baseClassID) {
    // Identifiers from files or -1 must not index past the matrix.
    if (!InTable(classID) || !InTable(baseClassID)) {
        return false;
    }
    return TestBit(Registry().derivation,
                   static_cast<size_t>(classID) * kClassCount + static_cast<size_t>(baseClassID));
}

void FindAllDerivedClasses(int32_t baseClassID, dynamic_array<int32_t>& out, bool onlyConcrete) {
    for (const auto& [id, record] : Registry().records) {
        if (IsDerivedFrom(id, baseClassID) && !(onlyConcrete && record.isAbstract)) {
            out.push_back(id);
        }
    }
}
