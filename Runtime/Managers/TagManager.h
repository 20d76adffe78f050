#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <map>
#include <vector>

struct SortingLayerEntry {
    EngineString name;
    uint32_t uniqueID = 0; // 0 is the default sorting layer

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class K>
    void Transfer(K& transfer) {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

// Names of game-object tags, of the 32 layers and of the sorting layers, and the lookups between names
// and numbers. User tags loaded from the file are numbered from 20000.
class TagManager : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kTagManagerClassID;
    static constexpr const char* kClassName = "TagManager";
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kFirstUserLayer = 8;
    static constexpr int32_t kFirstUserTag = 20000;
    static constexpr int32_t kLastUserTag = 30000;

    TagManager(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    void Reset() override;
    bool IsAssetExcludedFromDependencyWalk() const override { return true; }

    // The first registration of a name or number stays; a duplicate is reported.
    void RegisterTag(int32_t number, const char* name);
    // index < 32.
    void RegisterLayer(int32_t index, const char* name);
    // -1 when unknown.
    int32_t TagToNumber(const char* name) const;
    // "" when unknown.
    const char* NumberToTag(int32_t number) const;
    // -1 when no layer has the name; also for the empty name.
    int32_t LayerNameToNumber(const char* name) const;
    // "" (with a report) outside 0-31.
    const char* LayerNumberToName(int32_t index) const;

    const char* SortingLayerNameFromUniqueID(uint32_t id) const;
    uint32_t SortingLayerUniqueIDFromName(const char* name) const;
    int32_t SortingLayerValueFromUniqueID(uint32_t id) const;
    bool IsValidSortingLayerID(uint32_t id) const;
    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    void SetSortingLayers(const std::vector<SortingLayerEntry>& layers);

    DECLARE_OBJECT_TRANSFER()

private:
    template <class K>
    void ReadLayers(K& transfer);
    void EnsureDefaultSortingLayer();

    std::map<EngineString, int32_t, std::less<>> m_TagByName;
    std::map<int32_t, EngineString> m_NameByTag;
    EngineString m_Layers[kLayerCount];
    std::map<EngineString, int32_t, std::less<>> m_LayerByName;
    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

// The manager of table slot 2.
TagManager& GetTagManager();
