// The non-generic collections of the core library (System.Collections), and the generic definitions of
// the ordered collections; the engine creates and walks the non-generic ones by name.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"
#include "Platform/ScriptRuntime/System/Collections/ArrayList.h"
#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"

namespace {

constexpr uint16_t kAbstractMethod =
    ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual | ScriptMethodFlags::kAbstract;
constexpr uint16_t kOverride = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;

class GenericClassDefinition : public System::Object {
    SCRIPT_OBJECT(GenericClassDefinition, System::Object)
};

void Interfaces(ScriptImage* corlib) {
    using namespace System::Collections;
    ScriptClassBuilder<ICollection>(corlib, "System.Collections", "ICollection")
        .Implements(IEnumerable::StaticClass())
        .Method<&ICollection::get_Count>("get_Count", kAbstractMethod)
        .Method<&ICollection::get_IsSynchronized>("get_IsSynchronized", kAbstractMethod)
        .Method<&ICollection::get_SyncRoot>("get_SyncRoot", kAbstractMethod)
        .Method<&ICollection::CopyTo>("CopyTo", kAbstractMethod);
    ScriptClassBuilder<IList>(corlib, "System.Collections", "IList")
        .Implements(ICollection::StaticClass())
        .Method<&IList::get_Item>("get_Item", kAbstractMethod)
        .Method<&IList::set_Item>("set_Item", kAbstractMethod)
        .Method<&IList::Add>("Add", kAbstractMethod)
        .Method<&IList::Clear>("Clear", kAbstractMethod)
        .Method<&IList::Contains>("Contains", kAbstractMethod)
        .Method<&IList::IndexOf>("IndexOf", kAbstractMethod)
        .Method<&IList::Insert>("Insert", kAbstractMethod)
        .Method<&IList::Remove>("Remove", kAbstractMethod)
        .Method<&IList::RemoveAt>("RemoveAt", kAbstractMethod)
        .Method<&IList::get_IsFixedSize>("get_IsFixedSize", kAbstractMethod)
        .Method<&IList::get_IsReadOnly>("get_IsReadOnly", kAbstractMethod);
    ScriptClassBuilder<DictionaryEntry>(corlib, "System.Collections", "DictionaryEntry")
        .Field("_key", SCRIPT_FIELD(DictionaryEntry, _key), ScriptFieldFlags::kPrivate)
        .Field("_value", SCRIPT_FIELD(DictionaryEntry, _value), ScriptFieldFlags::kPrivate)
        .Method<&DictionaryEntry::get_Key>("get_Key")
        .Method<&DictionaryEntry::get_Value>("get_Value");
    ScriptClassBuilder<IDictionaryEnumerator>(corlib, "System.Collections", "IDictionaryEnumerator")
        .Implements(IEnumerator::StaticClass())
        .Method<&IDictionaryEnumerator::get_Key>("get_Key", kAbstractMethod)
        .Method<&IDictionaryEnumerator::get_Value>("get_Value", kAbstractMethod)
        .Method<&IDictionaryEnumerator::get_Entry>("get_Entry", kAbstractMethod);
    ScriptClassBuilder<IDictionary>(corlib, "System.Collections", "IDictionary")
        .Implements(ICollection::StaticClass())
        .Method<&IDictionary::get_Item>("get_Item", kAbstractMethod)
        .Method<&IDictionary::set_Item>("set_Item", kAbstractMethod)
        .Method<&IDictionary::get_Keys>("get_Keys", kAbstractMethod)
        .Method<&IDictionary::get_Values>("get_Values", kAbstractMethod)
        .Method<&IDictionary::Add>("Add", kAbstractMethod)
        .Method<&IDictionary::Clear>("Clear", kAbstractMethod)
        .Method<&IDictionary::Contains>("Contains", kAbstractMethod)
        .Method<&IDictionary::Remove>("Remove", kAbstractMethod)
        .Method<&IDictionary::get_IsFixedSize>("get_IsFixedSize", kAbstractMethod)
        .Method<&IDictionary::get_IsReadOnly>("get_IsReadOnly", kAbstractMethod)
        .Method<&IDictionary::GetEnumerator>("GetEnumerator", kAbstractMethod);
}

void Classes(ScriptImage* corlib) {
    using namespace System::Collections;
    ScriptClassBuilder<ArrayList>(corlib, "System.Collections", "ArrayList")
        .Implements(IList::StaticClass())
        .Method<&ArrayList::Construct>(".ctor", ScriptMethodFlags::kPublic | ScriptMethodFlags::kSpecialName)
        .Method<&ArrayList::get_Count>("get_Count", kOverride)
        .Method<&ArrayList::get_IsSynchronized>("get_IsSynchronized", kOverride)
        .Method<&ArrayList::get_SyncRoot>("get_SyncRoot", kOverride)
        .Method<&ArrayList::CopyTo>("CopyTo", kOverride)
        .Method<&ArrayList::get_Item>("get_Item", kOverride)
        .Method<&ArrayList::set_Item>("set_Item", kOverride)
        .Method<&ArrayList::Add>("Add", kOverride)
        .Method<&ArrayList::Clear>("Clear", kOverride)
        .Method<&ArrayList::Contains>("Contains", kOverride)
        .Method<&ArrayList::IndexOf>("IndexOf", kOverride)
        .Method<&ArrayList::Insert>("Insert", kOverride)
        .Method<&ArrayList::Remove>("Remove", kOverride)
        .Method<&ArrayList::RemoveAt>("RemoveAt", kOverride)
        .Method<&ArrayList::get_IsFixedSize>("get_IsFixedSize", kOverride)
        .Method<&ArrayList::get_IsReadOnly>("get_IsReadOnly", kOverride)
        .Method<&ArrayList::ToArray>("ToArray")
        .Method<&ArrayList::GetEnumerator>("GetEnumerator", kOverride);
    ScriptClass* hashtable =
        ScriptClassBuilder<Hashtable>(corlib, "System.Collections", "Hashtable")
            .Implements(IDictionary::StaticClass())
            .Method<&Hashtable::Construct>(".ctor", ScriptMethodFlags::kPublic | ScriptMethodFlags::kSpecialName)
            .Method<&Hashtable::get_Count>("get_Count", kOverride)
            .Method<&Hashtable::get_IsSynchronized>("get_IsSynchronized", kOverride)
            .Method<&Hashtable::get_SyncRoot>("get_SyncRoot", kOverride)
            .Method<&Hashtable::CopyTo>("CopyTo", kOverride)
            .Method<&Hashtable::get_Item>("get_Item", kOverride)
            .Method<&Hashtable::set_Item>("set_Item", kOverride)
            .Method<&Hashtable::get_Keys>("get_Keys", kOverride)
            .Method<&Hashtable::get_Values>("get_Values", kOverride)
            .Method<&Hashtable::Add>("Add", kOverride)
            .Method<&Hashtable::Clear>("Clear", kOverride)
            .Method<&Hashtable::Contains>("Contains", kOverride)
            .Method<&Hashtable::ContainsKey>("ContainsKey")
            .Method<&Hashtable::ContainsValue>("ContainsValue")
            .Method<&Hashtable::Remove>("Remove", kOverride)
            .Method<&Hashtable::get_IsFixedSize>("get_IsFixedSize", kOverride)
            .Method<&Hashtable::get_IsReadOnly>("get_IsReadOnly", kOverride)
            .Method<&Hashtable::GetEnumerator>("GetEnumerator", kOverride)
            .Get();
    ScriptClassBuilder<HashtableEnumerator>(corlib, "System.Collections", "HashtableEnumerator")
        .DeclaredIn(hashtable)
        .Flags(ScriptClassFlags::kSealed)
        .Implements(IDictionaryEnumerator::StaticClass())
        .Method<&HashtableEnumerator::MoveNext>("MoveNext", kOverride)
        .Method<&HashtableEnumerator::get_Current>("get_Current", kOverride)
        .Method<&HashtableEnumerator::Reset>("Reset", kOverride)
        .Method<&HashtableEnumerator::get_Key>("get_Key", kOverride)
        .Method<&HashtableEnumerator::get_Value>("get_Value", kOverride)
        .Method<&HashtableEnumerator::get_Entry>("get_Entry", kOverride);
}

} // namespace

void ScriptRegisterCorlibCollections(ScriptImage* corlib) {
    Interfaces(corlib);
    Classes(corlib);
    const char* generic = "System.Collections.Generic";
    for (const char* name : {"LinkedList`1", "LinkedListNode`1", "SortedDictionary`2"}) {
        ScriptClassBuilder<GenericClassDefinition>(corlib, generic, name).GenericDefinition();
    }
}
