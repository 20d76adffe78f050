#include "Runtime/Managers/TagManager.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstdio>
#include <string>

TagManager& GetTagManager() {
    return *static_cast<TagManager*>(GetManagerFromTable(kTagManager));
}

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {
    Reset();
}

void TagManager::Reset() {
    m_TagByName.clear();
    m_NameByTag.clear();
    m_LayerByName.clear();
    for (EngineString& layer : m_Layers) {
        layer.clear();
    }
    m_SortingLayers.clear();
    m_SortingLayers.push_back(SortingLayerEntry{EngineString("Default"), 0});
    m_DefaultSortingLayerIndex = 0;
    const std::pair<int32_t, const char*> tags[] = {{0, "Untagged"},   {1, "Respawn"},    {2, "Finish"},
                                                    {3, "EditorOnly"}, {5, "MainCamera"}, {7, "GameController"},
                                                    {6, "Player"}};
    for (const auto& [number, name] : tags) {
        RegisterTag(number, name);
    }
    const std::pair<int32_t, const char*> layers[] = {
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    for (const auto& [index, name] : layers) {
        RegisterLayer(index, name);
    }
}

void TagManager::RegisterTag(int32_t number, const char* name) {
    if (!m_TagByName.emplace(EngineString(name), number).second && *name != '\0') {
        std::string text = std::string("Default GameObject Tag: ") + name + " already registered";
        ReportLogMessage(text.c_str(), 0, "", 0, kLogModeLog, GetInstanceID(), 0, 0);
    }
    if (!m_NameByTag.emplace(number, EngineString(name)).second) {
        std::string text = std::string("Default GameObject Tag for name: ") + name + " already registered";
        ReportLogMessage(text.c_str(), 0, "", 0, kLogModeLog, 0, 0, 0);
    }
}

void TagManager::RegisterLayer(int32_t index, const char* name) {
    if (index < 0 || index >= kLayerCount) {
        return;
    }
    if (!m_LayerByName.emplace(EngineString(name), index).second && *name != '\0') {
        std::string text = std::string("Default GameObject BitMask: ") + name + " already registered";
        ReportLogMessage(text.c_str(), 0, "", 0, kLogModeLog, 0, 0, 0);
    }
    if (!m_Layers[index].empty()) {
        std::string text = std::string("Default GameObject BitMask for name: ") + name + " already registered";
        ReportLogMessage(text.c_str(), 0, "", 0, kLogModeLog, 0, 0, 0);
        return;
    }
    m_Layers[index] = name;
}

int32_t TagManager::TagToNumber(const char* name) const {
    auto found = m_TagByName.find(std::string_view(name));
    return found != m_TagByName.end() ? found->second : -1;
}

const char* TagManager::NumberToTag(int32_t number) const {
    auto found = m_NameByTag.find(number);
    return found != m_NameByTag.end() ? found->second.c_str() : "";
}

int32_t TagManager::LayerNameToNumber(const char* name) const {
    // Unnamed layers are registered too, under the empty name; they are not a name to look up.
    if (name == nullptr || *name == '\0') {
        return -1;
    }
    auto found = m_LayerByName.find(std::string_view(name));
    return found != m_LayerByName.end() ? found->second : -1;
}

const char* TagManager::LayerNumberToName(int32_t index) const {
    if (index < 0 || index >= kLayerCount) {
        ReportError("Layer index out of bounds");
        return "";
    }
    return m_Layers[index].c_str();
}

const char* TagManager::SortingLayerNameFromUniqueID(uint32_t id) const {
    if (id == 0) {
        return "Default";
    }
    for (const SortingLayerEntry& entry : m_SortingLayers) {
        if (entry.uniqueID == id) {
            return entry.name.c_str();
        }
    }
    return "<unknown layer>";
}

uint32_t TagManager::SortingLayerUniqueIDFromName(const char* name) const {
    if (name == nullptr || *name == '\0') {
        return 0;
    }
    for (const SortingLayerEntry& entry : m_SortingLayers) {
        if (entry.name == std::string_view(name)) {
            return entry.uniqueID;
        }
    }
    return 0;
}

int32_t TagManager::SortingLayerValueFromUniqueID(uint32_t id) const {
    if (id == 0) {
        return 0;
    }
    for (size_t i = 0; i < m_SortingLayers.size(); ++i) {
        if (m_SortingLayers[i].uniqueID == id) {
            return static_cast<int32_t>(i) - m_DefaultSortingLayerIndex;
        }
    }
    return 0;
}

bool TagManager::IsValidSortingLayerID(uint32_t id) const {
    if (id == 0) {
        return true;
    }
    for (const SortingLayerEntry& entry : m_SortingLayers) {
        if (entry.uniqueID == id) {
            return true;
        }
    }
    return false;
}

void TagManager::SetSortingLayers(const std::vector<SortingLayerEntry>& layers) {
    m_SortingLayers = layers;
    EnsureDefaultSortingLayer();
}

void TagManager::EnsureDefaultSortingLayer() {
    bool found = false;
    for (const SortingLayerEntry& entry : m_SortingLayers) {
        found = found || entry.uniqueID == 0;
    }
    if (!found) {
        m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{EngineString("Default"), 0});
    }
    for (size_t i = 0; i < m_SortingLayers.size(); ++i) {
        if (m_SortingLayers[i].uniqueID == 0) {
            m_DefaultSortingLayerIndex = static_cast<int32_t>(i);
            break;
        }
    }
}

template <class K>
void TagManager::ReadLayers(K& transfer) {
    EngineString layers[kLayerCount];
    size_t count = 0;
    if constexpr (std::is_same_v<K, TolerantReader>) {
        if (transfer.IsVersionAtMost(1)) {
            for (int32_t i = 0; i < kLayerCount; ++i) {
                char name[32];
                std::snprintf(name, sizeof(name), i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
                transfer.Transfer(layers[i], name);
            }
            count = kLayerCount;
        }
    }
    if (count == 0) {
        std::vector<EngineString> stored;
        transfer.Transfer(stored, "layers", 0x800);
        count = stored.size() < kLayerCount ? stored.size() : kLayerCount;
        for (size_t i = 0; i < count; ++i) {
            layers[i] = stored[i];
        }
    }
    // The built-in layers keep their names whatever the file says.
    for (size_t i = kFirstUserLayer; i < count; ++i) {
        RegisterLayer(static_cast<int32_t>(i), layers[i].c_str());
    }
}

template <class K>
void TagManager::Transfer(K& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (K::kIsReading) {
        Reset();
        std::vector<EngineString> tags;
        transfer.Transfer(tags, "tags", 0x800);
        int32_t number = kFirstUserTag;
        for (const EngineString& tag : tags) {
            if (!tag.empty()) {
                RegisterTag(number++, tag.c_str());
            }
        }
        ReadLayers(transfer);
        std::vector<SortingLayerEntry> sorting;
        transfer.Transfer(sorting, "m_SortingLayers");
        m_SortingLayers = sorting;
        EnsureDefaultSortingLayer();
    } else {
        std::vector<EngineString> tags;
        for (auto it = m_NameByTag.lower_bound(kFirstUserTag); it != m_NameByTag.end() && it->first <= kLastUserTag;
             ++it) {
            tags.push_back(it->second);
        }
        transfer.Transfer(tags, "tags", 0x800);
        std::vector<EngineString> layers(m_Layers, m_Layers + kLayerCount);
        transfer.Transfer(layers, "layers", 0x800);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
}

IMPLEMENT_OBJECT_TRANSFER(TagManager)
