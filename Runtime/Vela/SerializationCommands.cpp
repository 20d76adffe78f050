#include "Runtime/Vela/SerializationCommands.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptFieldValues.h"
#include "Runtime/Vela/ScriptObjectTransfer.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Vela/VelaScriptCache.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <vector>

// ---- list storage

SerializationCommand& AppendSerializationCommand(SerializationCommandList& list) {
    SerializationCommand& command = list.commands.emplace_back_uninitialized();
    command = SerializationCommand{};
    return command;
}

void FillSerializationCommandData(SerializationCommandData& data, const ScriptFieldInfo& field) {
    data.field = field.field;
    data.fieldName = field.name;
    data.typeName = field.fieldClass != nullptr ? field.fieldClass->GetName().c_str() : "";
    data.fieldClass = field.fieldClass;
    data.typeCode = field.typeCode;
    data.fieldOffset = field.field != nullptr ? field.field->GetOffset() : 0;
}

void AssignSerializationCommands(SerializationCommandList& list, const SerializationCommand* first,
                                 const SerializationCommand* end) {
    list.commands.assign(first, end);
}

void FreeSerializationCommands(SerializationCommandList& list) {
    list.commands = dynamic_array<SerializationCommand>(list.commands.label());
}

// ---- the field filter

namespace {

constexpr const char* kDepthLimitMessage = "Serialization depth limit exceeded at '%s'. There may be an object "
                                           "composition cycle in one or more of your serialized classes.";

ScriptClass* MulticastDelegateClass() {
    if (VelaManager* manager = GetVelaManagerPtr()) {
        if (ScriptClass* klass = manager->GetCoreClasses().multicastDelegate) {
            return klass;
        }
    }
    return ScriptImage::GetCorlib()->FindClass("System", "MulticastDelegate");
}

ScriptClass* CommonClass(const CommonScriptingClasses* common, CommonScriptingEntry entry) {
    return common != nullptr ? common->Class(entry) : nullptr;
}

bool IsArrayOrListField(const ScriptFieldInfo& field) {
    return IsScriptArrayOrList(field.typeCode, field.fieldClass);
}

void ReportDepthLimit(ScriptClass* klass) {
    std::string name = klass->GetNamespace().empty()
                           ? klass->GetName()
                           : FormatString("%s::%s", klass->GetNamespace().c_str(), klass->GetName().c_str());
    int32_t instanceID = 0;
    if (CurrentThreadIsMainThread()) {
        if (VelaScript* script = FindScriptByClass(klass)) {
            instanceID = script->GetInstanceID();
        }
    }
    ReportError(FormatString(kDepthLimitMessage, name.c_str()).c_str(), instanceID);
}

} // namespace

bool IsSerializableScriptField(SerializationCommandList& list, ScriptClass* klass, int32_t depth,
                               ScriptFieldInfo& field, const CommonScriptingClasses* commonClasses) {
    field.metaFlags = kScriptFieldMetaFlags;
    if ((field.attributeFlags &
         (ScriptFieldFlags::kStatic | ScriptFieldFlags::kInitOnly | ScriptFieldFlags::kNotSerialized)) != 0) {
        return false;
    }
    if (field.typeCode == static_cast<int32_t>(ScriptTypeCode::Class) && field.fieldClass != nullptr) {
        ScriptClass* multicast = MulticastDelegateClass();
        if (multicast != nullptr && field.fieldClass->HasParent(multicast)) {
            return false;
        }
        ScriptClass* engineObject = CommonClass(commonClasses, kCommonObject);
        if (field.field != nullptr && field.fieldClass == field.field->GetDeclaringClass() &&
            (engineObject == nullptr || !field.fieldClass->HasParent(engineObject))) {
            return false;
        }
    }
    if (depth >= kMaxSerializationDepth &&
        (field.typeCode == static_cast<int32_t>(ScriptTypeCode::Class) || IsArrayOrListField(field))) {
        if (list.depthReported == 0) {
            ReportDepthLimit(klass);
            list.depthReported = 1;
        }
        return false;
    }
    if (std::string_view(field.name).find('.') != std::string_view::npos) {
        return false;
    }
    if (IsPublicFieldAccess(field.attributeFlags)) {
        return true;
    }
    ScriptClass* privateVariables = CommonClass(commonClasses, kCommonSerializePrivateVariables);
    ScriptClass* declaring = field.field != nullptr ? field.field->GetDeclaringClass() : klass;
    if (privateVariables != nullptr && declaring != nullptr && declaring->HasAttribute(privateVariables)) {
        return true;
    }
    ScriptClass* serializeField = CommonClass(commonClasses, kCommonSerializeField);
    return serializeField != nullptr && field.field != nullptr && field.field->HasAttribute(serializeField);
}

bool PrepareScriptFieldInfo(SerializationCommandList& list, const SerializationBuilderState& state, ScriptField* field,
                            ScriptFieldInfo& info) {
    info = ScriptFieldInfo{};
    info.field = field;
    info.fieldType = field->GetType();
    info.fieldClass = info.fieldType != nullptr ? info.fieldType->GetClass() : nullptr;
    info.typeCode = info.fieldType != nullptr ? static_cast<int32_t>(info.fieldType->GetCode()) : 0;
    info.attributeFlags = field->GetFlags();
    info.name = field->GetName().c_str();
    info.key = state.key;
    info.depth = state.depth;
    info.commonClasses = state.commonClasses;
    if (info.fieldType == nullptr) {
        return false; // a type the runtime cannot resolve is not stored
    }
    return IsSerializableScriptField(list, state.klass, state.depth, info, state.commonClasses);
}

bool IsSerializableNestedClass(const ScriptClass* klass) {
    if (klass == nullptr || (klass->GetFlags() & ScriptClassFlags::kSerializable) == 0 || klass->IsGeneric() ||
        klass->IsConstructedGeneric() || klass->IsInterface() || klass->GetImage() == ScriptImage::GetCorlib()) {
        return false;
    }
    VelaManager* manager = GetVelaManagerPtr();
    if (manager == nullptr) {
        return false;
    }
    const std::vector<ScriptImage*>& images = manager->GetAssemblyImages();
    return std::find(images.begin(), images.end(), klass->GetImage()) != images.end();
}

// ---- building

void AddSerializationCallbackCommand(const SerializationBuilderState& state, SerializationCommandList& list,
                                     bool before) {
    const CommonScriptingClasses* common = state.commonClasses;
    ScriptClass* receiver = CommonClass(common, kCommonISerializationCallbackReceiver);
    if (receiver == nullptr || !state.klass->IsSubclassOf(receiver)) {
        return;
    }
    ScriptMethod* declared = common->Method(before ? kCommonISerializationCallbackReceiver_OnBeforeSerialize
                                                   : kCommonISerializationCallbackReceiver_OnAfterDeserialize);
    if (declared == nullptr) {
        declared = receiver->FindMethod(before ? "OnBeforeSerialize" : "OnAfterDeserialize", 0);
    }
    if (declared == nullptr) {
        return;
    }
    // The class's own implementation; the interface's declaration means there is none.
    ScriptMethod* method = state.klass->GetVirtualMethod(declared);
    if (method == nullptr || method->GetDeclaringClass() == receiver) {
        return;
    }
    SerializationCommandHandler handler = GetScriptFieldKindHandlers(state.key.kind).callback;
    if (handler == nullptr) {
        return;
    }
    SerializationCommand& command = AppendSerializationCommand(list);
    command.handler = handler;
    command.data.callbackMethod = method;
    command.data.isBeforeSerialize = before ? 1 : 0;
    command.data.isAfterDeserialize = before ? 0 : 1;
}

bool BuildNestedClassCommands(const ScriptFieldInfo& field, ScriptClass* nestedClass,
                              SerializationCommandList& scratch) {
    SerializationBuilderState nested{nestedClass, nestedClass, field.commonClasses, field.depth + 1, field.key};
    BuildSerializationCommands(nested, scratch, false);
    return field.key.referencesOnly == 0 || scratch.Size() != 0;
}

void AppendNestedCommand(SerializationCommandList& list, SerializationCommand& command,
                         const SerializationCommandList& scratch) {
    command.data.subCommandCount = static_cast<int32_t>(scratch.Size());
    list.commands.push_back(command);
    for (const SerializationCommand& sub : scratch) {
        list.commands.push_back(sub);
    }
}

namespace {

void AddNestedClassCommand(const ScriptFieldInfo& field, SerializationCommand& command,
                           SerializationCommandList& list) {
    SerializationCommandHandler handler = GetScriptFieldKindHandlers(field.key.kind).nestedClass;
    if (handler == nullptr) {
        return;
    }
    SerializationCommandList scratch;
    scratch.depthReported = list.depthReported;
    if (!BuildNestedClassCommands(field, field.fieldClass, scratch)) {
        return;
    }
    command.handler = handler;
    AppendNestedCommand(list, command, scratch);
    list.depthReported = scratch.depthReported;
}

} // namespace

void AddScriptFieldCommand(const ScriptFieldInfo& field, SerializationCommandList& list) {
    if (IsArrayOrListField(field)) {
        AddScriptArrayFieldCommand(field, list);
        return;
    }
    SerializationCommand command;
    FillSerializationCommandData(command.data, field);
    command.data.metaFlags = field.metaFlags;
    command.data.elementClass = field.fieldClass;
    command.data.elementTypeCode = field.typeCode;
    bool handlesReferences = false;
    ScriptValueCategory category = kScriptValueNone;
    command.handler = SelectValueHandler(field.key.kind, command.data, handlesReferences, &category);
    if (category != kScriptValueNone) {
        // A value this kind has no handler for gets no command.
        if (command.handler != nullptr && (field.key.referencesOnly == 0 || handlesReferences)) {
            list.commands.push_back(command);
        }
        return;
    }
    if ((field.typeCode == static_cast<int32_t>(ScriptTypeCode::ValueType) ||
         field.typeCode == static_cast<int32_t>(ScriptTypeCode::Class)) &&
        field.fieldClass != nullptr && !field.fieldClass->IsEnum() && IsSerializableNestedClass(field.fieldClass)) {
        AddNestedClassCommand(field, command, list);
    }
}

void BuildSerializationCommands(const SerializationBuilderState& state, SerializationCommandList& list,
                                bool isBaseClassPass) {
    if (state.klass == nullptr) {
        return;
    }
    if (!isBaseClassPass) {
        AddSerializationCallbackCommand(state, list, true);
    }
    ScriptClass* parent = state.klass->GetParent();
    const CommonScriptingClasses* common = state.commonClasses;
    if (parent != nullptr && parent != CommonClass(common, kCommonVelaBehaviour) &&
        parent != CommonClass(common, kCommonScriptableObject) && parent != CommonClass(common, kCommonObject)) {
        SerializationBuilderState base = state;
        base.klass = parent;
        BuildSerializationCommands(base, list, true);
    }
    for (ScriptField* field : state.klass->GetFields()) {
        ScriptFieldInfo info;
        if (PrepareScriptFieldInfo(list, state, field, info)) {
            AddScriptFieldCommand(info, list);
        }
    }
    if (!isBaseClassPass) {
        AddSerializationCallbackCommand(state, list, false);
    }
}

// ---- tables

namespace {

constexpr SerializationCommandKey kTableKeys[] = {
    {kSerializeBinaryRead, 0}, {kSerializeBinaryWrite, 0},  {kSerializeTypeTree, 0},
    {kSerializeRemap, 1},      {kSerializeTolerantRead, 0},
};

// Ordered by address; changed only at module start-up and shut-down.
std::vector<SerializationCommandBuilder>* gExtensionBuilders = nullptr;

bool BuilderBefore(SerializationCommandBuilder a, SerializationCommandBuilder b) {
    return std::less<>()(reinterpret_cast<void*>(a), reinterpret_cast<void*>(b));
}

} // namespace

SerializationCommandTable* BuildSerializationCommandTable(ScriptClass* klass, uint8_t& depthReported) {
    void* storage = EngineAllocate(sizeof(SerializationCommandTable), kMemVela, 16, __FILE__, __LINE__);
    auto* table = new (storage) SerializationCommandTable();
    const CommonScriptingClasses* common = &GetCommonScriptingClasses();
    for (SerializationCommandKey key : kTableKeys) {
        SerializationCommandTable::Entry& entry = table->entries[table->count++];
        entry.key = key;
        entry.list.depthReported = depthReported;
        SerializationBuilderState state{klass, klass, common, 0, key};
        BuildSerializationCommands(state, entry.list, false);
        depthReported |= entry.list.depthReported;
    }
    if (gExtensionBuilders != nullptr) {
        for (SerializationCommandBuilder builder : *gExtensionBuilders) {
            builder(klass, *table, depthReported);
        }
    }
    return table;
}

void FreeSerializationCommandTable(SerializationCommandTable* table) {
    if (table == nullptr) {
        return;
    }
    for (int32_t i = 0; i < table->count; ++i) {
        FreeSerializationCommands(table->entries[i].list);
    }
    table->~SerializationCommandTable();
    EngineFree(table, kMemVela);
}

const SerializationCommandList* FindSerializationCommandList(const SerializationCommandTable* table,
                                                             SerializationCommandKey key) {
    if (table == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < table->count; ++i) {
        if (table->entries[i].key == key) {
            return &table->entries[i].list;
        }
    }
    return nullptr;
}

const SerializationCommandList* GetSerializationCommands(VelaScriptCache* cache, SerializationCommandKey key,
                                                         uint8_t& depthReported) {
    if (cache == nullptr || cache->scriptClass == nullptr) {
        return nullptr;
    }
    std::atomic_ref<void*> slot(cache->serializationCommands);
    void* table = slot.load(std::memory_order_acquire);
    while (table == nullptr) {
        SerializationCommandTable* built = BuildSerializationCommandTable(cache->scriptClass, depthReported);
        void* expected = nullptr;
        if (slot.compare_exchange_strong(expected, built, std::memory_order_acq_rel, std::memory_order_acquire)) {
            table = built;
        } else {
            FreeSerializationCommandTable(built); // another thread installed its table first
            table = expected;
        }
    }
    return FindSerializationCommandList(static_cast<const SerializationCommandTable*>(table), key);
}

void RegisterSerializationCommandBuilder(SerializationCommandBuilder builder) {
    if (gExtensionBuilders == nullptr) {
        gExtensionBuilders = new std::vector<SerializationCommandBuilder>();
    }
    auto at = std::lower_bound(gExtensionBuilders->begin(), gExtensionBuilders->end(), builder, BuilderBefore);
    if (at == gExtensionBuilders->end() || *at != builder) {
        gExtensionBuilders->insert(at, builder);
    }
}

void UnregisterSerializationCommandBuilder(SerializationCommandBuilder builder) {
    if (gExtensionBuilders == nullptr) {
        return;
    }
    auto at = std::find(gExtensionBuilders->begin(), gExtensionBuilders->end(), builder);
    if (at != gExtensionBuilders->end()) {
        gExtensionBuilders->erase(at);
    }
}

size_t GetSerializationCommandBuilderCount() {
    return gExtensionBuilders != nullptr ? gExtensionBuilders->size() : 0;
}

// ---- execution

void RunSerializationCommands(const SerializationCommand* first, size_t count, void* transfer,
                              const FieldHolder& holder, ArraySlot* slot) {
    CommandCursor cursor{first, first, first + count, count};
    CommandExecutionContext context{holder.isObject, holder.address, holder.klass, &cursor, transfer, slot};
    while (cursor.current != cursor.end) {
        const SerializationCommand& command = *cursor.current;
        ++cursor.current;
        cursor.remaining = static_cast<size_t>(cursor.end - cursor.current);
        command.handler(command.data, context);
    }
}

void ExecuteSerializationCommands(const SerializationCommandList& list, void* transfer, const FieldHolder& holder) {
    RunSerializationCommands(list.begin(), list.Size(), transfer, holder);
}

const SerializationCommand* TakeSubCommands(const SerializationCommandData& data, CommandExecutionContext& context) {
    CommandCursor& cursor = *context.cursor;
    const SerializationCommand* first = cursor.current;
    cursor.current += data.subCommandCount;
    cursor.remaining = static_cast<size_t>(cursor.end - cursor.current);
    return first;
}

System::Object* NewConstructedScriptObject(ScriptClass* klass) {
    System::Object* object = klass->NewObject();
    RunScriptDefaultConstructorLogged(object); // an exception is logged; the object is used as it is
    return object;
}

FieldHolder GetOrCreateNestedFieldObject(const SerializationCommandData& data, const CommandExecutionContext& context,
                                         bool store) {
    if (context.holderAddress == nullptr) {
        return {1, nullptr, nullptr};
    }
    auto** slot = static_cast<System::Object**>(ScriptFieldAddress(context, data));
    System::Object* object = *slot;
    if (object == nullptr) {
        object = NewConstructedScriptObject(data.fieldClass);
        if (store) {
            *slot = object;
        }
    }
    return {1, object, data.fieldClass};
}

FieldHolder ResolveNestedFieldHolder(const SerializationCommandData& data, const CommandExecutionContext& context) {
    bool classTyped = data.typeCode == static_cast<int32_t>(ScriptTypeCode::Class);
    if (context.holderAddress != nullptr) {
        if (classTyped) {
            return GetOrCreateNestedFieldObject(data, context, true);
        }
        return {0, ScriptFieldAddress(context, data), data.fieldClass};
    }
    if (classTyped) {
        return {1, data.fieldClass->NewObject(), data.fieldClass};
    }
    return {1, nullptr, data.fieldClass};
}

// ---- the transfer kinds' entries

template <class TransferFunction>
void TransferScriptObjectFields(TransferFunction& transfer, System::Object* instance, ScriptClass* klass,
                                VelaScriptCache* cache) {
    if (instance == nullptr || klass == nullptr) {
        return;
    }
    constexpr SerializationCommandKey key = SerializationKeyFor<TransferFunction>();
    FieldHolder holder{1, instance, klass};
    uint8_t depthReported = 0;
    if (const SerializationCommandList* list = GetSerializationCommands(cache, key, depthReported)) {
        ExecuteSerializationCommands(*list, &transfer, holder);
        return;
    }
    SerializationCommandList temporary;
    SerializationBuilderState state{klass, klass, &GetCommonScriptingClasses(), 0, key};
    BuildSerializationCommands(state, temporary, false);
    ExecuteSerializationCommands(temporary, &transfer, holder);
    FreeSerializationCommands(temporary);
}

template void TransferScriptObjectFields(BinaryStreamWriter&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObjectFields(BinaryStreamReader&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObjectFields(ReferenceRemapper&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObjectFields(TypeTreeBuilder&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObjectFields(SwappedBinaryStreamReader&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObjectFields(TolerantReader&, System::Object*, ScriptClass*, VelaScriptCache*);

void InstallScriptFieldSerialization() {
    InstallBuiltinScriptFieldHandlers();
    SetSerializationCommandTableRelease(
        [](void* table) { FreeSerializationCommandTable(static_cast<SerializationCommandTable*>(table)); });
    ScriptObjectTransferFunctions functions{};
    functions.binaryWriter = &TransferScriptObjectFields<BinaryStreamWriter>;
    functions.binaryReader = &TransferScriptObjectFields<BinaryStreamReader>;
    functions.remapper = &TransferScriptObjectFields<ReferenceRemapper>;
    functions.typeTreeBuilder = &TransferScriptObjectFields<TypeTreeBuilder>;
    functions.swappedReader = &TransferScriptObjectFields<SwappedBinaryStreamReader>;
    functions.tolerantReader = &TransferScriptObjectFields<TolerantReader>;
    SetScriptObjectTransferFunctions(functions);
}
