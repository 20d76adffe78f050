#include "Runtime/Shaders/ShaderPropertyName.h"

#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstdint>
#include <cstring>
#include <map>

// Bounds of the program's image, from the linker: its static data lies between them.
extern "C" {
extern const char __executable_start __attribute__((weak));
extern const char _end __attribute__((weak));
}

namespace ShaderPropertyName {
namespace {

// A queued request is written when the table is made, so only an object that lives that long may wait:
// one in the program's static storage. A temporary or a local would have its stack slot written after
// it is gone, damaging whatever frame lies there by then.
bool IsStaticStorage(const void* object) {
    if (&__executable_start == nullptr || &_end == nullptr) {
        return true; // no linker bounds to check against
    }
    auto address = reinterpret_cast<uintptr_t>(object);
    return address >= reinterpret_cast<uintptr_t>(&__executable_start) && address < reinterpret_cast<uintptr_t>(&_end);
}

struct NameLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using NameMap =
    std::map<const char*, int32_t, NameLess, LabelAllocator<std::pair<const char* const, int32_t>, kMemShader>>;

NameMap* gNameMap = nullptr;
dynamic_array<const char*>* gNameArray = nullptr;
int32_t gNextIdentifier = 0;

// Requests made before the table exists: a fixed block for the usual start-up, then a growing one, so
// that no request is lost or written past the end.
struct PendingRequest {
    FastPropertyName* out;
    const char* name;
};
constexpr int32_t kFixedPendingCount = 500;
PendingRequest gFixedPending[kFixedPendingCount];
PendingRequest* gExtraPending = nullptr;
int32_t gExtraPendingCapacity = 0;
int32_t gPendingCount = 0;

void QueueRequest(FastPropertyName& out, const char* name) {
    if (gPendingCount < kFixedPendingCount) {
        gFixedPending[gPendingCount++] = {&out, name};
        return;
    }
    int32_t extraIndex = gPendingCount - kFixedPendingCount;
    if (extraIndex == gExtraPendingCapacity) {
        gExtraPendingCapacity = gExtraPendingCapacity == 0 ? kFixedPendingCount : gExtraPendingCapacity * 2;
        gExtraPending = static_cast<PendingRequest*>(ENGINE_REALLOC(
            kMemShader, gExtraPending, sizeof(PendingRequest) * static_cast<size_t>(gExtraPendingCapacity)));
    }
    gExtraPending[extraIndex] = {&out, name};
    ++gPendingCount;
}

PendingRequest& PendingAt(int32_t i) {
    return i < kFixedPendingCount ? gFixedPending[i] : gExtraPending[i - kFixedPendingCount];
}

int32_t ResolveNew(const char* name, const char*& copy) {
    size_t length = std::strlen(name);
    char* text = static_cast<char*>(ENGINE_MALLOC(kMemShader, length + 1));
    std::memcpy(text, name, length + 1);
    copy = text;
    int32_t index = BuiltinShaderParamNames::FindVector(name);
    if (index >= 0) {
        return static_cast<int32_t>(static_cast<uint32_t>(index) | kPropertyKindBuiltinVector);
    }
    index = BuiltinShaderParamNames::FindMatrix(name);
    if (index >= 0) {
        return static_cast<int32_t>(static_cast<uint32_t>(index) | kPropertyKindBuiltinMatrix);
    }
    index = BuiltinShaderParamNames::FindTexture(name);
    if (index >= 0) {
        return static_cast<int32_t>(static_cast<uint32_t>(index) | kPropertyKindBuiltinTexture);
    }
    int32_t id = gNextIdentifier++;
    gNameArray->push_back(text);
    return id;
}

} // namespace

void Resolve(FastPropertyName& out, const char* name) {
    if (gNameMap == nullptr) {
        bool isStatic = IsStaticStorage(&out);
        VESPRIN_ASSERT(isStatic,
                       "property name '%s' resolved into an object that is not static before the table exists",
                       name != nullptr ? name : "");
        if (isStatic) {
            QueueRequest(out, name);
        }
        return;
    }
    out.index = GetID(name);
}

int32_t GetID(const char* name) {
    VESPRIN_ASSERT(gNameMap != nullptr, "property name table used before it exists");
    if (gNameMap == nullptr || name == nullptr) {
        return -1;
    }
    auto found = gNameMap->find(name);
    if (found != gNameMap->end()) {
        return found->second;
    }
    const char* copy = nullptr;
    int32_t id = ResolveNew(name, copy);
    gNameMap->emplace(copy, id);
    return id;
}

const char* GetName(int32_t id) {
    if (id == -1) {
        return "<noninit>";
    }
    const char* name = nullptr;
    auto index = static_cast<int32_t>(static_cast<uint32_t>(id) & kPropertyIndexMask);
    switch (static_cast<uint32_t>(id) & kPropertyKindMask) {
        case kPropertyKindBuiltinMatrix:
            name = BuiltinShaderParamNames::GetMatrixName(index);
            break;
        case kPropertyKindBuiltinTexture:
            name = BuiltinShaderParamNames::GetTextureName(index);
            break;
        case kPropertyKindBuiltinVector:
            name = BuiltinShaderParamNames::GetVectorName(index);
            break;
        default:
            if (gNameArray != nullptr && static_cast<size_t>(id) < gNameArray->size()) {
                name = (*gNameArray)[static_cast<size_t>(id)];
            }
            break;
    }
    return name != nullptr ? name : "<noninit>";
}

uint32_t NameHash(const char* name) {
    return Crc32Finish(Crc32Update(Crc32Init(), name, std::strlen(name))) & 0x0FFFFFFFu;
}

void FindByNameHash(FastPropertyName& out, uint32_t hash) {
    out.index = -1;
    if (gNameMap == nullptr) {
        return;
    }
    for (const auto& [name, id] : *gNameMap) {
        if (NameHash(name) == hash) {
            out.index = id;
        }
    }
}

void InitializeTable() {
    BuiltinShaderParamNames::Build();
    if (gNameMap == nullptr) {
        gNameMap = NewUnderLabel<NameMap>(kMemShader);
        gNameArray = NewUnderLabel<dynamic_array<const char*>>(kMemShader, kMemShader);
        gNextIdentifier = 0;
    }
    // A request may queue further ones only through code that runs now; the count is read each time.
    for (int32_t i = 0; i < gPendingCount; ++i) {
        PendingRequest request = PendingAt(i);
        request.out->index = GetID(request.name);
    }
    gPendingCount = 0;
    ENGINE_FREE(kMemShader, gExtraPending);
    gExtraPending = nullptr;
    gExtraPendingCapacity = 0;
}

void CleanupTable() {
    if (gNameMap != nullptr) {
        for (const auto& entry : *gNameMap) {
            ENGINE_FREE(kMemShader, const_cast<char*>(entry.first));
        }
    }
    DeleteUnderLabel(gNameMap, kMemShader);
    DeleteUnderLabel(gNameArray, kMemShader);
    gNameMap = nullptr;
    gNameArray = nullptr;
    gNextIdentifier = 0;
    BuiltinShaderParamNames::Cleanup();
}

bool IsTableInitialized() {
    return gNameMap != nullptr;
}

int32_t GetPendingRequestCount() {
    return gPendingCount;
}

} // namespace ShaderPropertyName

void FastPropertyName::Init(const char* name) {
    ShaderPropertyName::Resolve(*this, name);
}

const char* FastPropertyName::GetName() const {
    return ShaderPropertyName::GetName(index);
}
