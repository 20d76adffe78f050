#pragma once

// Script field serialization: for every script class and transfer kind a flat list of commands, one
// (with its inline sub-commands) per serialised field, built once and cached in the class's script
// cache; transferring an object walks that list with the object as the holder.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class BinaryStreamReader;
class BinaryStreamWriter;
class ReferenceRemapper;
class SwappedBinaryStreamReader;
class TolerantReader;
class TypeTreeBuilder;
class CommonScriptingClasses;
struct VelaScriptCache;
namespace System {
class Array;
class Object;
} // namespace System

// Transfer kind codes (no kind uses 4).
enum SerializationKindCode : uint8_t {
    kSerializeBinaryRead = 1,
    kSerializeSwappedRead = 2,
    kSerializeBinaryWrite = 3,
    kSerializeTolerantRead = 5,
    kSerializeTypeTree = 6,
    kSerializeRemap = 7,
    kSerializeJsonWrite = 8,
    kSerializeJsonRead = 9,
    kSerializeKindCodeCount = 10,
};

// A kind and its references-only flag; read as one 16-bit value the remapper's key is 0x107.
struct SerializationCommandKey {
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;

    constexpr uint16_t Value() const { return static_cast<uint16_t>(kind | referencesOnly << 8); }
    friend constexpr bool operator==(SerializationCommandKey, SerializationCommandKey) = default;
};

constexpr int32_t kMaxSerializationDepth = 8;
// Meta flags of every script field node.
constexpr uint32_t kScriptFieldMetaFlags = 0x800;

struct CommandExecutionContext;
struct SerializationCommandData;
using SerializationCommandHandler = void (*)(const SerializationCommandData& data, CommandExecutionContext& context);

// Filled for every field while a class's commands are built, then copied into the field's command.
struct ScriptFieldInfo {
    ScriptField* field = nullptr;
    ScriptClass* fieldClass = nullptr;
    const ScriptType* fieldType = nullptr;
    int32_t typeCode = 0;
    uint32_t attributeFlags = 0;
    const char* name = "";
    SerializationCommandKey key;
    uint32_t metaFlags = kScriptFieldMetaFlags;
    int32_t depth = 0;
    const CommonScriptingClasses* commonClasses = nullptr;
};

// The data of a command; field commands and callback commands use their own members.
struct SerializationCommandData {
    ScriptField* field = nullptr;
    const char* fieldName = "";
    const char* typeName = ""; // script class name of the field's type
    ScriptClass* fieldClass = nullptr;
    int32_t typeCode = 0;
    int32_t fieldOffset = 0;
    uint32_t metaFlags = 0;
    // The class and type code again; the element's for array commands.
    ScriptClass* elementClass = nullptr;
    int32_t elementTypeCode = 0;
    const char* elementClassName = "";                    // array commands
    SerializationCommandHandler elementHandler = nullptr; // array commands
    int32_t subCommandCount = 0;                          // nested classes and arrays of nested classes
    // Callback commands.
    ScriptMethod* callbackMethod = nullptr;
    uint8_t isBeforeSerialize = 0;
    uint8_t isAfterDeserialize = 0;
};

struct SerializationCommand {
    SerializationCommandHandler handler = nullptr;
    SerializationCommandData data;
};
static_assert(std::is_trivially_copyable_v<SerializationCommand>);

struct SerializationCommandList {
    dynamic_array<SerializationCommand> commands{kMemDynamicArray};
    uint8_t depthReported = 0;

    size_t Size() const { return commands.size(); }
    const SerializationCommand* begin() const { return commands.begin(); }
    const SerializationCommand* end() const { return commands.end(); }
};

// At most nine lists per class, one per key.
struct SerializationCommandTable {
    static constexpr int32_t kMaxEntries = 9;
    struct Entry {
        SerializationCommandKey key;
        SerializationCommandList list;
    };
    int32_t count = 0;
    Entry entries[kMaxEntries];
};

// What a command list runs against: a script object (isObject 1) or the storage of an embedded struct
// inside an object or an array (isObject 0).
struct FieldHolder {
    uint8_t isObject = 1;
    void* address = nullptr;
    ScriptClass* klass = nullptr;
};

struct CommandCursor {
    const SerializationCommand* begin = nullptr;
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;
    size_t remaining = 0;
};

// An array handler's array and its length; -1 while the field holds no array or list.
struct ArraySlot {
    System::Array* array = nullptr;
    int32_t length = -1;
};

struct CommandExecutionContext {
    uint8_t isObject = 1;
    void* holderAddress = nullptr;
    ScriptClass* holderClass = nullptr;
    CommandCursor* cursor = nullptr;
    void* transfer = nullptr;
    ArraySlot* slot = nullptr;

    FieldHolder Holder() const { return {isObject, holderAddress, holderClass}; }
    template <class TransferFunction>
    TransferFunction& Transfer() const {
        return *static_cast<TransferFunction*>(transfer);
    }
};

// A field's address in its holder. The runtime counts the offsets of an object's fields from the object
// start (header included) and those of a value type's fields from the value start, so the offset
// applies to either holder as it is.
inline void* ScriptFieldAddress(const FieldHolder& holder, int32_t offset) {
    return static_cast<char*>(holder.address) + offset;
}
inline void* ScriptFieldAddress(const CommandExecutionContext& context, const SerializationCommandData& data) {
    return ScriptFieldAddress(context.Holder(), data.fieldOffset);
}

// ---- list storage

// A new last command; the capacity doubles from 1.
SerializationCommand& AppendSerializationCommand(SerializationCommandList& list);
// Field handle, name, type's class name, class, type code and offset.
void FillSerializationCommandData(SerializationCommandData& data, const ScriptFieldInfo& field);
// Replaces the list's commands with a copy of [first, end).
void AssignSerializationCommands(SerializationCommandList& list, const SerializationCommand* first,
                                 const SerializationCommand* end);
// Frees the list's storage unless it is borrowed.
void FreeSerializationCommands(SerializationCommandList& list);

// ---- building

struct SerializationBuilderState {
    ScriptClass* klass = nullptr;
    ScriptClass* rootClass = nullptr;
    const CommonScriptingClasses* commonClasses = nullptr;
    int32_t depth = 0;
    SerializationCommandKey key;
};

// Appends the class's commands for the state's key (base classes first, callbacks around unless this
// is a base-class pass).
void BuildSerializationCommands(const SerializationBuilderState& state, SerializationCommandList& list,
                                bool isBaseClassPass);
// Sets the field's meta flags and applies the field filter; reports the depth limit once per list.
bool IsSerializableScriptField(SerializationCommandList& list, ScriptClass* klass, int32_t depth,
                               ScriptFieldInfo& field, const CommonScriptingClasses* commonClasses);
// Fills the info of a field of klass and applies the filter.
bool PrepareScriptFieldInfo(SerializationCommandList& list, const SerializationBuilderState& state, ScriptField* field,
                            ScriptFieldInfo& info);
// The field adder: an array command, a value command or a nested-class command (or nothing).
void AddScriptFieldCommand(const ScriptFieldInfo& field, SerializationCommandList& list);
// The callback command of the class's OnBeforeSerialize (before) or OnAfterDeserialize implementation.
void AddSerializationCallbackCommand(const SerializationBuilderState& state, SerializationCommandList& list,
                                     bool before);
// The commands of a nested class (or an array's element class) at the field's depth + 1, into scratch
// (whose depth-reported flag the caller sets); false when a references-only list keeps nothing of it.
bool BuildNestedClassCommands(const ScriptFieldInfo& field, ScriptClass* nestedClass,
                              SerializationCommandList& scratch);
// Appends the command with the scratch list's count, then the scratch commands inline.
void AppendNestedCommand(SerializationCommandList& list, SerializationCommand& command,
                         const SerializationCommandList& scratch);
// Marked serialisable, not generic, not an interface, not from the core library, from a loaded assembly.
bool IsSerializableNestedClass(const ScriptClass* klass);

// ---- tables and the class cache

SerializationCommandTable* BuildSerializationCommandTable(ScriptClass* klass, uint8_t& depthReported);
void FreeSerializationCommandTable(SerializationCommandTable* table);
const SerializationCommandList* FindSerializationCommandList(const SerializationCommandTable* table,
                                                             SerializationCommandKey key);
// The cached list of the key; the table is built and installed on first use. Null for a null cache
// and for keys the table has no list for (the swapped reader's).
const SerializationCommandList* GetSerializationCommands(VelaScriptCache* cache, SerializationCommandKey key,
                                                         uint8_t& depthReported);

// Extension builders append their own entries to every table built after their registration.
using SerializationCommandBuilder = void (*)(ScriptClass* klass, SerializationCommandTable& table,
                                             uint8_t& depthReported);
void RegisterSerializationCommandBuilder(SerializationCommandBuilder builder);
void UnregisterSerializationCommandBuilder(SerializationCommandBuilder builder);
size_t GetSerializationCommandBuilderCount();

// ---- execution

void ExecuteSerializationCommands(const SerializationCommandList& list, void* transfer, const FieldHolder& holder);
// Runs [first, first + count) against a holder with a cursor of its own.
void RunSerializationCommands(const SerializationCommand* first, size_t count, void* transfer,
                              const FieldHolder& holder, ArraySlot* slot = nullptr);
// Takes the nested-class command's inline sub-commands off the outer cursor: their start.
const SerializationCommand* TakeSubCommands(const SerializationCommandData& data, CommandExecutionContext& context);

// A new object of the class whose default constructor has run (an exception there is logged and the
// object used as it is).
System::Object* NewConstructedScriptObject(ScriptClass* klass);
// (1, object, class) of a class-typed field: the object in it, else a new one whose default constructor
// has run, stored when `store` is set; (1, null, null) without a holder.
FieldHolder GetOrCreateNestedFieldObject(const SerializationCommandData& data, const CommandExecutionContext& context,
                                         bool store);
FieldHolder ResolveNestedFieldHolder(const SerializationCommandData& data, const CommandExecutionContext& context);

// The six transfer kinds' entries, installed as the script component's transfer routines.
template <class TransferFunction>
void TransferScriptObjectFields(TransferFunction& transfer, System::Object* instance, ScriptClass* klass,
                                VelaScriptCache* cache);
// Installs the six routines and the class cache's table release.
void InstallScriptFieldSerialization();

// The key of a transfer class's cached list.
template <class TransferFunction>
constexpr SerializationCommandKey SerializationKeyFor() {
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamReader>) {
        return {kSerializeBinaryRead, 0};
    } else if constexpr (std::is_same_v<TransferFunction, SwappedBinaryStreamReader>) {
        return {kSerializeSwappedRead, 0};
    } else if constexpr (std::is_same_v<TransferFunction, BinaryStreamWriter>) {
        return {kSerializeBinaryWrite, 0};
    } else if constexpr (std::is_same_v<TransferFunction, TolerantReader>) {
        return {kSerializeTolerantRead, 0};
    } else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>) {
        return {kSerializeTypeTree, 0};
    } else {
        static_assert(std::is_same_v<TransferFunction, ReferenceRemapper>);
        return {kSerializeRemap, 1};
    }
}
