#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Utilities/PathHelpers.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>

namespace {

// The form the build stores container paths in.
EngineString ContainerKey(const char* name) {
    std::string key(name);
    ConvertBackslashes(key);
    for (char& c : key) {
        c = ToLowerAscii(c);
    }
    return EngineString(key);
}

bool FitsTable(const AssetBundle::AssetInfo& info, size_t tableSize) {
    return info.preloadIndex >= 0 && info.preloadSize >= 0 &&
           static_cast<uint64_t>(info.preloadIndex) + static_cast<uint64_t>(info.preloadSize) <= tableSize;
}

} // namespace

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {
    SetHideFlags(kHideFlagHiddenHelper);
}

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsVersionAtMost(1)) {
        // The first form mapped paths straight to assets and had nothing to preload.
        using OldContainer = std::multimap<EngineString, PPtr<Object>, std::less<>,
                                           LabelAllocator<std::pair<const EngineString, PPtr<Object>>, kMemTempAlloc>>;
        OldContainer container;
        PPtr<Object> mainAsset;
        transfer.TransferWithTypeString(container, "m_Container", "map");
        transfer.Transfer(mainAsset, "m_MainAsset");
        m_Container.clear();
        for (const auto& [path, asset] : container) {
            m_Container.emplace(path, AssetInfo{0, 0, asset});
        }
        m_MainAsset = AssetInfo{0, 0, mainAsset};
        m_PreloadTable.clear();
        m_RuntimeCompatibility = 0;
    } else {
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.TransferWithTypeString(m_Container, "m_Container", "map");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        if (transfer.IsVersionAtMost(2)) {
            m_RuntimeCompatibility = 0;
        } else {
            transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
        }
        TransferSharedString(transfer, m_AssetBundleName, "m_AssetBundleName", GetMemoryLabel());
        TransferSharedStringArray(transfer, m_Dependencies, "m_Dependencies", GetMemoryLabel());
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
    }
    if constexpr (TransferFunction::kIsReading) {
        ValidatePreloadRanges();
    }
    RebuildIndices();
}
IMPLEMENT_OBJECT_TRANSFER(AssetBundle)

void AssetBundle::ValidatePreloadRanges() {
    // Bundles are downloaded: a range past the table would make preloading read beyond it.
    m_IsValid = FitsTable(m_MainAsset, m_PreloadTable.size());
    for (const auto& [path, info] : m_Container) {
        if (!m_IsValid) {
            break;
        }
        m_IsValid = FitsTable(info, m_PreloadTable.size());
    }
    if (m_IsValid) {
        return;
    }
    ReportError(
        FormatString("The AssetBundle '%s' can't be loaded: its preload table is damaged.", m_AssetBundleName.c_str())
            .c_str(),
        GetInstanceID());
    m_Container.clear();
    m_MainAsset = AssetInfo();
    m_PreloadTable.clear();
}

void AssetBundle::RebuildIndices() {
    m_NameIndex.clear();
    m_InstanceIndex.clear();
    for (const auto& [path, info] : m_Container) {
        std::string name = DeletePathNameExtension(GetLastPathNameComponent(path.view()));
        m_NameIndex.emplace(EngineString(name), info);
        m_InstanceIndex.reserve(m_InstanceIndex.size() + 1);
        m_InstanceIndex.emplace(info.asset.GetInstanceID(), info);
    }
}

AssetBundle::Range AssetBundle::FindContainerEntries(const char* name) const {
    EngineString key = ContainerKey(name);
    Range found = m_Container.equal_range(key);
    if (found.first != found.second || key.view().find('/') != std::string_view::npos) {
        return found;
    }
    if (GetPathNameExtension(key.view()).empty()) {
        return m_NameIndex.equal_range(key);
    }
    for (const auto& [path, info] : m_Container) {
        std::string_view last = path.view();
        size_t slash = last.rfind('/');
        if (slash != std::string_view::npos) {
            last.remove_prefix(slash + 1);
        }
        if (last == key.view()) {
            return m_Container.equal_range(path);
        }
    }
    return Range(m_Container.end(), m_Container.end());
}

AssetBundle::Range AssetBundle::GetAllContainerEntries() const {
    return Range(m_Container.begin(), m_Container.end());
}

bool AssetBundle::GetAssetPreloadRange(int32_t assetInstanceID, dynamic_array<int32_t>& out) const {
    auto it = m_InstanceIndex.find(assetInstanceID);
    if (it == m_InstanceIndex.end() || !FitsTable(it->second, m_PreloadTable.size())) {
        return false;
    }
    const AssetInfo& info = it->second;
    for (int32_t i = 0; i < info.preloadSize; ++i) {
        out.push_back(m_PreloadTable[static_cast<size_t>(info.preloadIndex + i)].GetInstanceID());
    }
    return true;
}
