#pragma once

// The records the procedural subsystem shares between the main thread and the Substance worker: the
// inputs and their values, the output descriptors, the package's shared data, the counted link record
// and the material's generation state, which travels to the worker only as copies (snapshots).

#include "Platform/Substance/Substance.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <atomic>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class ImageBuffer;
class Object;
class Texture2D;

// Material flags ("m_Flags").
enum : uint32_t {
    kProceduralLoadingBehaviorBit = 0x1, // older files only: the loading behaviour
    kProceduralAnimated = 0x4,
    kProceduralRecreateTextures = 0x8,
    kProceduralLinkedConstants = 0x20, // "$outputsize" and "$randomseed" are linker constants
    kProceduralRequested = 0x40,
    kProceduralCopy = 0x80,
    kProceduralReloaded = 0x200,
    kProceduralBroken = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralLinkedPending = 0x8000,
    kProceduralCacheWritten = 0x10000,
    kProceduralInputsChanged = 0x20000,
    kProceduralFrozen = 0x40000,
    kProceduralRegenerateAll = 0x80000,
};

enum LoadingBehavior : int32_t {
    LoadIdle = 0,
    LoadGenerate = 1,
    LoadBakedKeep = 2,
    BakeAndDiscard = 3,
    LoadGenerateCached = 4,
    LoadIdleCached = 5,
};

// Input flags.
enum : uint32_t {
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputHint = 0x4,
    kSubstanceInputPush = 0x8,
    kSubstanceInputClamp = 0x10,
};

// Output descriptor flags.
enum : uint32_t {
    kProceduralOutputUploaded = 0x2,
    kProceduralOutputBindToMaterial = 0x4,
    kProceduralOutputFlag8 = 0x8,
};

// What a procedural texture has on the device.
enum : int32_t {
    kProceduralTextureNothing = 0,
    kProceduralTexturePlaceholder = 1,
    kProceduralTextureBaked = 3,
    kProceduralTextureGenerated = 4,
};

// Components of an internal value type (0 for the types without a value of components).
int32_t GetSubstanceComponentCount(int32_t internalType);
bool IsSubstanceIntegerType(int32_t internalType);
// "$outputsize" or "$randomseed".
bool IsSubstanceLinkableConstant(const char* name);

struct SubstanceValue {
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem {
    int32_t value = 0;
    EngineString text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceInput {
    EngineString name;
    EngineString label;
    EngineString group;
    EngineString visibleIf;
    int32_t type = 1; // 7 enumeration, 8 texture, else numeric
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    std::vector<EngineString> componentLabels;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0.0f;
    uint32_t flags = kSubstanceInputPush;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t runtimeIdentifier = 0; // the identifier on the current link; not stored

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An image input's texture and what the engine gets for it. The buffer belongs to the material's own
// state: a copy carries the texture only, with an empty description.
struct ProceduralImageInput {
    int32_t textureID = 0;
    SubstanceImageDesc description{};
    ImageBuffer* buffer = nullptr; // may be null

    ProceduralImageInput() = default;
    ProceduralImageInput(const ProceduralImageInput& other) : textureID(other.textureID) {}
    ProceduralImageInput& operator=(const ProceduralImageInput& other);
    ~ProceduralImageInput() { FreeBuffer(); }
    void FreeBuffer();
};

struct ProceduralOutputDesc {
    int32_t textureID = 0;
    int32_t type = 0;        // "Type"
    uint32_t flags = 0;      // kProceduralOutput...
    int32_t alphaSource = 0; // "AlphaSource": 0 none, else the "Type" of the alpha's output
    uint32_t sourceUID = 0;
    int32_t textureFormat = 0;
    int32_t format = 0; // "Format" 0..3; 1 is RAW
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t substanceTextureUID = 0; // upper 32 bits: package UID; lower: UID on the link
    uint64_t alphaSourceUID = 0;
    int32_t state = kProceduralTextureNothing;
    bool hasPixels = false;
    int32_t usageMode = 0;

    uint32_t PackageUID() const { return static_cast<uint32_t>(substanceTextureUID >> 32); }
    uint32_t LinkUID() const { return static_cast<uint32_t>(substanceTextureUID); }
    void SetLinkUID(uint32_t uid) { substanceTextureUID = (substanceTextureUID & ~0xFFFFFFFFull) | uid; }
    uint32_t AlphaPackageUID() const { return static_cast<uint32_t>(alphaSourceUID >> 32); }
    uint32_t AlphaLinkUID() const { return static_cast<uint32_t>(alphaSourceUID); }
    void SetAlphaLinkUID(uint32_t uid) { alphaSourceUID = (alphaSourceUID & ~0xFFFFFFFFull) | uid; }
};

// A generated output as the worker delivers it; the pixel block comes from OnMalloc and belongs to
// whoever holds the record.
struct SubstanceGeneratedOutput {
    uint8_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = 0; // engine output format
    uint8_t secondByte = 0;
    uint8_t mipCount = 0; // 0 = the full chain
};
// Frees an output's pixel block (null is ignored).
void FreeSubstanceOutputPixels(SubstanceGeneratedOutput& output);

// The shared data of a package: its bytes, what the current link pushed, and the link results stored
// by prototype name for run-time copies. The link state is touched by the worker only.
class SubstancePackageData : public ThreadSharedObject {
public:
    SubstancePackageData(MemoryLabel label, const void* bytes, size_t size);
    ~SubstancePackageData() override;

    const uint8_t* GetBytes() const { return m_Bytes; }
    size_t GetSize() const { return m_Size; }

    bool pushed = false;
    std::set<std::string> pushedPrototypes;
    struct StoredLink {
        void* data;
        size_t size;
    };
    std::map<std::string, StoredLink> store;

private:
    uint8_t* m_Bytes = nullptr;
    size_t m_Size = 0;
};

// One link, shared by every material of the batch that made it.
struct SubstanceLinkedData {
    void* data = nullptr;
    SubstanceHandle* handle = nullptr;
    std::atomic<int32_t> references{0};
    std::atomic<int32_t> users{0};
    bool shared = false; // data belongs to the package's store
    int32_t activeTier = 0;
    int32_t idleTier = 4;

    void AddReference() { references.fetch_add(1, std::memory_order_acq_rel); }
    // Drops a reference; the last one forgets the link, releases the handle and frees the record.
    static void Release(SubstanceLinkedData* linkedData);
};

// The generation state of a material; copies add references to the link and package data.
struct ProceduralMaterialState {
    int32_t materialID = 0;
    SubstanceLinkedData* linkedData = nullptr;   // may be null (unlinked)
    SubstancePackageData* packageData = nullptr; // may be null
    EngineString prototypeName;
    uint32_t flags = 0;
    std::vector<SubstanceInput> inputs;
    std::vector<ProceduralImageInput> imageInputs;
    std::vector<ProceduralOutputDesc> outputs;
    Hash128 hash;
    int32_t loadingBehavior = LoadGenerate;

    ProceduralMaterialState() = default;
    ProceduralMaterialState(const ProceduralMaterialState& other);
    ProceduralMaterialState& operator=(const ProceduralMaterialState& other);
    ~ProceduralMaterialState();

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    bool IsLinked() const { return linkedData != nullptr && linkedData->handle != nullptr; }
    // Each takes a reference to the new one (may be null) and drops the old one.
    void SetLinkedData(SubstanceLinkedData* data);
    void SetPackageData(SubstancePackageData* data);
    // Adds flag 0x8 to every input.
    void MarkAllInputsForPush();
};

// The package store (the package class is known by name only) and its link results.
namespace SubstanceArchive {
// Gives the object the package's bytes as its shared data (replacing what it had); main thread.
void AttachPackage(const Object& holder, const void* bytes, size_t size);
void DetachPackage(int32_t holderInstanceID);
// The shared data of the holder, without a new reference; null when it has none.
SubstancePackageData* GetPackageData(int32_t holderInstanceID);

bool SaveLinkedData(SubstancePackageData& package, const char* prototypeName, const void* data, size_t size);
bool HasLinkedData(const SubstancePackageData& package, const char* prototypeName);
// Null when absent.
void* GetLinkedData(const SubstancePackageData& package, const char* prototypeName);
} // namespace SubstanceArchive
