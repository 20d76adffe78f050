#include "Runtime/Graphics/Procedural/ProceduralMaterialState.h"

#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"

#include <cstring>
#include <mutex>

int32_t GetSubstanceComponentCount(int32_t internalType) {
    switch (internalType) {
        case 0:
        case 4:
            return 1;
        case 1:
        case 8:
            return 2;
        case 2:
        case 9:
            return 3;
        case 3:
        case 10:
            return 4;
        default:
            return 0;
    }
}

bool IsSubstanceIntegerType(int32_t internalType) {
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

bool IsSubstanceLinkableConstant(const char* name) {
    return std::strcmp(name, "$outputsize") == 0 || std::strcmp(name, "$randomseed") == 0;
}

ProceduralImageInput& ProceduralImageInput::operator=(const ProceduralImageInput& other) {
    if (this != &other) {
        FreeBuffer();
        textureID = other.textureID;
    }
    return *this;
}

void ProceduralImageInput::FreeBuffer() {
    DeleteUnderLabel(buffer, kMemSubstance);
    buffer = nullptr;
    description = SubstanceImageDesc{};
}

void FreeSubstanceOutputPixels(SubstanceGeneratedOutput& output) {
    EngineFree(output.pixels, kMemSubstance);
    output.pixels = nullptr;
}

SubstancePackageData::SubstancePackageData(MemoryLabel label, const void* bytes, size_t size)
    : ThreadSharedObject(label), m_Size(size) {
    if (size > 0) {
        m_Bytes = static_cast<uint8_t*>(EngineAllocate(size, kMemSubstance, 16, "", __LINE__));
        std::memcpy(m_Bytes, bytes, size);
    }
}

SubstancePackageData::~SubstancePackageData() {
    EngineFree(m_Bytes, kMemSubstance);
    for (auto& [name, link] : store) {
        EngineFree(link.data, kMemSubstance);
    }
}

ProceduralMaterialState::ProceduralMaterialState(const ProceduralMaterialState& other)
    : materialID(other.materialID), prototypeName(other.prototypeName), flags(other.flags), inputs(other.inputs),
      imageInputs(other.imageInputs), outputs(other.outputs), hash(other.hash), loadingBehavior(other.loadingBehavior) {
    SetLinkedData(other.linkedData);
    SetPackageData(other.packageData);
}

ProceduralMaterialState& ProceduralMaterialState::operator=(const ProceduralMaterialState& other) {
    if (this != &other) {
        materialID = other.materialID;
        SetLinkedData(other.linkedData);
        SetPackageData(other.packageData);
        prototypeName = other.prototypeName;
        flags = other.flags;
        inputs = other.inputs;
        imageInputs = other.imageInputs;
        outputs = other.outputs;
        hash = other.hash;
        loadingBehavior = other.loadingBehavior;
    }
    return *this;
}

ProceduralMaterialState::~ProceduralMaterialState() {
    SetLinkedData(nullptr);
    SetPackageData(nullptr);
}

void ProceduralMaterialState::SetLinkedData(SubstanceLinkedData* data) {
    if (data != nullptr) {
        data->AddReference();
    }
    SubstanceLinkedData* old = linkedData;
    linkedData = data;
    SubstanceLinkedData::Release(old);
}

void ProceduralMaterialState::SetPackageData(SubstancePackageData* data) {
    if (data != nullptr) {
        data->AddRef();
    }
    SubstancePackageData* old = packageData;
    packageData = data;
    ThreadSharedObject::Release(old);
}

void ProceduralMaterialState::MarkAllInputsForPush() {
    for (SubstanceInput& input : inputs) {
        input.flags |= kSubstanceInputPush;
    }
}

namespace SubstanceArchive {

namespace {
std::mutex& PackagesMutex() {
    static std::mutex mutex;
    return mutex;
}
// Holder instance ID -> its package data (one reference each).
std::map<int32_t, SubstancePackageData*>& Packages() {
    static std::map<int32_t, SubstancePackageData*> packages;
    return packages;
}
} // namespace

void AttachPackage(const Object& holder, const void* bytes, size_t size) {
    auto* data = NewShared<SubstancePackageData>(kMemSubstance, bytes, size);
    SubstancePackageData* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(PackagesMutex());
        SubstancePackageData*& slot = Packages()[holder.GetInstanceID()];
        old = slot;
        slot = data;
    }
    ThreadSharedObject::Release(old);
}

void DetachPackage(int32_t holderInstanceID) {
    SubstancePackageData* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(PackagesMutex());
        auto found = Packages().find(holderInstanceID);
        if (found == Packages().end()) {
            return;
        }
        old = found->second;
        Packages().erase(found);
    }
    ThreadSharedObject::Release(old);
}

SubstancePackageData* GetPackageData(int32_t holderInstanceID) {
    std::lock_guard<std::mutex> lock(PackagesMutex());
    auto found = Packages().find(holderInstanceID);
    return found != Packages().end() ? found->second : nullptr;
}

bool SaveLinkedData(SubstancePackageData& package, const char* prototypeName, const void* data, size_t size) {
    if (package.store.count(prototypeName) != 0) {
        ReportWarning("Trying to save linked substance data to a package that already has it");
        return false;
    }
    void* block =
        EngineAllocateWithOptions(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (block == nullptr) {
        ReportWarning("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(block, data, size);
    package.store[prototypeName] = {block, size};
    return true;
}

bool HasLinkedData(const SubstancePackageData& package, const char* prototypeName) {
    return package.store.count(prototypeName) != 0;
}

void* GetLinkedData(const SubstancePackageData& package, const char* prototypeName) {
    auto found = package.store.find(prototypeName);
    return found != package.store.end() ? found->second.data : nullptr;
}

} // namespace SubstanceArchive
