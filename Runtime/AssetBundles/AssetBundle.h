#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/SharedString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

// The description every asset bundle carries: what to preload for each asset, the container of asset
// paths, the main asset, the bundle's name and the bundles it depends on.
class ArchiveStorageReader;

class AssetBundle : public NamedObject {
public:
    static constexpr int32_t kClassID = kAssetBundleClassID;
    static constexpr const char* kClassName = "AssetBundle";

    struct AssetInfo {
        int32_t preloadIndex = 0; // first entry in the preload table
        int32_t preloadSize = 0;  // number of entries
        PPtr<Object> asset;

        static const char* GetTypeString() { return "AssetInfo"; }
        // In the header: the container's transfer runs it for every kind, in other files too.
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer) {
            transfer.Transfer(preloadIndex, "preloadIndex");
            transfer.Transfer(preloadSize, "preloadSize");
            transfer.Transfer(asset, "asset");
        }
    };
    // Paths compared byte-wise; several entries may share one path.
    using Container = std::multimap<EngineString, AssetInfo, std::less<>,
                                    LabelAllocator<std::pair<const EngineString, AssetInfo>, kMemDefault>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    // The unused-asset collection does not follow a bundle's references.
    bool IsAssetExcludedFromDependencyWalk() const override { return true; }
    DECLARE_OBJECT_TRANSFER()

    // Entries for an asset name: the path in any letter case and with either separator, or a file name
    // with or without its extension. Empty when none.
    Range FindContainerEntries(const char* name) const;
    // Every container entry, in path order.
    Range GetAllContainerEntries() const;
    // Appends the asset's preload entries (instance identifiers, table order); false for an unknown asset.
    bool GetAssetPreloadRange(int32_t assetInstanceID, dynamic_array<int32_t>& out) const;
    // Rebuilds the name and instance indices from the container.
    void RebuildIndices();
    // False when the stored preload ranges did not fit the preload table: such a bundle is refused
    // and answers no lookups.
    bool IsValid() const { return m_IsValid; }

    // Run-time state handed over by the load that opened the bundle: the archive that serves its files
    // (one reference, released at unload), the folder of a converted or cached copy (empty when read in
    // place) and whether that folder belongs to the downloaded-bundle cache.
    ArchiveStorageReader* m_Storage = nullptr;
    EngineString m_FolderPath;
    bool m_FolderIsCache = false;

    uint32_t m_RuntimeCompatibility = 0;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable{kMemDynamicArray};
    Container m_Container;
    SharedString m_AssetBundleName;
    std::vector<SharedString, LabelAllocator<SharedString, kMemDefault>> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

private:
    // Checks what was read; a damaged bundle is emptied and reported.
    void ValidatePreloadRanges();

    Container m_NameIndex; // file name without extension -> entries
    std::unordered_map<int32_t, AssetInfo, std::hash<int32_t>, std::equal_to<>,
                       LabelAllocator<std::pair<const int32_t, AssetInfo>, kMemDefault>>
        m_InstanceIndex;
    bool m_IsValid = true;
};
