#pragma once

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;

// The engine's built-in assets by (name, class): filled when graphics start, each entry naming an
// object of the built-in resource file; objects load on first request.
class BuiltinResources {
public:
    static constexpr const char* kResourcePath = "Library/direv default resources";

    struct Entry {
        const char* name;
        int32_t classID;
        int64_t localFileID;
        int32_t instanceID;
    };

    // Registers every row's identifier (loads nothing), sorts, and sets the filled flag.
    void FillTable();
    int32_t GetResourceInstanceID(int32_t classID, const char* name) const;
    // Null (with a message) when missing or of another class; before filling, null without a
    // message for all but the few names needed before graphics start.
    Object* GetResource(int32_t classID, const char* name);
    // Destroys every loaded built-in object and empties the entries; the filled flag stays.
    void UnloadAll();

    bool IsFilled() const { return m_Filled; }
    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }

private:
    EngineString m_Path{kResourcePath};
    dynamic_array<Entry> m_Entries{kMemResource};
    bool m_Filled = false;
};

BuiltinResources& GetBuiltinResources();
// Test support: an empty, unfilled table.
void ResetBuiltinResourcesForTests();
