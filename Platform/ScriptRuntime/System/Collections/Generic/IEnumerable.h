#pragma once

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerable.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IDisposable.h"

#include <iterator>
#include <type_traits>

namespace System::Collections::Generic {

// A value of T as a script object: references as themselves, values boxed (null when T has no class).
template <class T>
Object* ScriptBoxValue(const T& value) {
    if constexpr (ScriptReference<T>) {
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
            return const_cast<Object*>(static_cast<const Object*>(value));
        } else {
            return dynamic_cast<Object*>(value);
        }
    } else {
        ScriptClass* klass = ScriptClassOfValue<T>();
        return klass ? klass->Box(&value) : nullptr;
    }
}

// Steps through a sequence of T; Current() is the typed element, get_Current its boxed form.
template <class T>
class IEnumerator : public virtual Collections::IEnumerator, public virtual IDisposable {
    SCRIPT_GENERIC_INTERFACE(IEnumerator)

public:
    virtual T Current() = 0;
    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<IEnumerator, T>("System.Collections.Generic", "IEnumerator`1")
            .Implements(Collections::IEnumerator::StaticClass())
            .Implements(IDisposable::StaticClass())
            .Get();
    }
};

// C++ range-for over an enumerator: `for (T item : *sequence)`.
template <class T>
class EnumeratorRange {
public:
    explicit EnumeratorRange(IEnumerator<T>* enumerator) : m_Enumerator(enumerator) { Advance(); }
    bool operator!=(std::default_sentinel_t) const { return m_Enumerator != nullptr; }
    void operator++() { Advance(); }
    T operator*() const { return m_Enumerator->Current(); }

private:
    void Advance() {
        if (!m_Enumerator->MoveNext()) {
            m_Enumerator->Dispose();
            m_Enumerator = nullptr;
        }
    }
    IEnumerator<T>* m_Enumerator; // on the stack, where the collector sees it; null at the end
};

// A sequence of T.
template <class T>
class IEnumerable : public virtual Collections::IEnumerable {
    SCRIPT_GENERIC_INTERFACE(IEnumerable)

public:
    IEnumerator<T>* GetEnumerator() override = 0;
    EnumeratorRange<T> begin() { return EnumeratorRange<T>(ScriptNullCheck(GetEnumerator())); }
    std::default_sentinel_t end() { return {}; }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<IEnumerable, T>("System.Collections.Generic", "IEnumerable`1")
            .Implements(Collections::IEnumerable::StaticClass())
            .Get();
    }
};

// Common base of the collections' enumerators: the boxed current element, no restart, nothing to release.
template <class T>
class EnumeratorBase : public Object, public IEnumerator<T> {
public:
    Object* get_Current() override { return ScriptBoxValue<T>(this->Current()); }
    void Reset() override {
        ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "NotSupportedException",
                             "Specified method is not supported.");
    }
    void Dispose() override {}
};

// The message of an enumeration that saw its collection change.
inline constexpr const char* kCollectionModified = "Collection was modified; enumeration operation may not execute.";

[[noreturn]] inline void RaiseCollectionModified() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "InvalidOperationException", "%s", kCollectionModified);
}

} // namespace System::Collections::Generic
