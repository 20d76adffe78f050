#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"

namespace System::Collections::Generic {

// One entry of a keyed collection, by value.
template <class K, class V>
struct KeyValuePair {
    K key{};
    V value{};

    K get_Key() const { return key; }
    V get_Value() const { return value; }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<KeyValuePair, K, V>("System.Collections.Generic", "KeyValuePair`2")
            .Field("key", SCRIPT_FIELD(KeyValuePair, key), ScriptFieldFlags::kPrivate)
            .Field("value", SCRIPT_FIELD(KeyValuePair, value), ScriptFieldFlags::kPrivate)
            .Get();
    }
};

} // namespace System::Collections::Generic
