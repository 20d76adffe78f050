#pragma once

#include "Runtime/Utilities/LabelAllocator.h"

#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <utility>

// Former names of fields, keyed by (class or structure type name, current field name), compared as
// text. The process-wide registry keeps the literals it is given; other instances may own copies.
class FieldRenameRegistry {
public:
    using NameSet = std::set<std::string_view, std::less<>, LabelAllocator<std::string_view, kMemSerialization>>;

    explicit FieldRenameRegistry(bool ownsNames = false) : m_OwnsNames(ownsNames) {}
    ~FieldRenameRegistry();
    FieldRenameRegistry(const FieldRenameRegistry&) = delete;
    FieldRenameRegistry& operator=(const FieldRenameRegistry&) = delete;

    void Add(const char* typeName, const char* formerName, const char* currentName);
    // Null when nothing is registered.
    const NameSet* Find(std::string_view typeName, std::string_view currentName) const;

private:
    using Key = std::pair<std::string_view, std::string_view>;
    using Map = std::map<Key, NameSet, std::less<>, LabelAllocator<std::pair<const Key, NameSet>, kMemSerialization>>;

    std::string_view Keep(const char* text);

    Map m_Map;
    bool m_OwnsNames;
    std::set<char*, std::less<>, LabelAllocator<char*, kMemSerialization>> m_OwnedNames;
};

// The process-wide registry, made by the static initialisation pass (or on first use before it).
FieldRenameRegistry& GetFieldRenameRegistry();
// Called from class initialisation.
void RegisterFieldRename(const char* typeName, const char* formerName, const char* currentName);
// Enters the renames of the engine's classes.
void RegisterEngineFieldRenames();
