#include "Platform/ScriptRuntime/System/Delegate.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Reflection/MethodInfo.h"
#include "Platform/ScriptRuntime/System/Type.h"

#include <cstdint>

namespace System {

namespace {

// The single parts of a delegate: its own list, or the delegate itself.
struct Parts {
    Delegate** data;
    size_t count;
};

} // namespace

void* ScriptAllocateClosure(size_t size) {
    return Object::operator new(size);
}

void ScriptRaiseNullDelegateTarget() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "ArgumentException",
                         "Delegate to an instance method cannot have null 'this'.");
}

bool Delegate::TypeFits(const ScriptType* from, const ScriptType* to) {
    if (from == nullptr || to == nullptr) {
        return false;
    }
    if (from == to) {
        return true;
    }
    // A reference of a derived class passes where its base is wanted.
    return !from->IsByRef() && !to->IsByRef() && from->IsReference() && to->IsReference() &&
           from->GetClass() != nullptr && to->GetClass() != nullptr && from->GetClass()->IsSubclassOf(to->GetClass());
}

Delegate* Delegate::CreateDelegate(Type* type, Object* target, Reflection::MethodInfo* method) {
    if (type == nullptr) {
        ScriptRaise(ScriptArgumentNullException("type"));
    }
    if (method == nullptr) {
        ScriptRaise(ScriptArgumentNullException("method"));
    }
    ScriptClass* klass = type->GetScriptClass();
    ScriptClass::DelegateBinder binder = klass ? klass->GetDelegateBinder() : nullptr;
    if (binder == nullptr) {
        ScriptThrow<ArgumentException>("Type must derive from Delegate.", "type");
    }
    const ScriptMethod* info = method->GetScriptMethod();
    if (info->IsInstance()) {
        if (target == nullptr) {
            ScriptRaiseNullDelegateTarget();
        }
        if (!target->GetClass()->IsSubclassOf(info->GetDeclaringClass())) {
            ScriptThrow<ArgumentException>("method arguments are incompatible", "target");
        }
    } else if (target != nullptr) {
        ScriptThrow<ArgumentException>("method arguments are incompatible", "target");
    }
    Delegate* made = binder(info, target);
    if (made == nullptr) {
        ScriptThrow<ArgumentException>("method arguments are incompatible", "method");
    }
    return made;
}

Reflection::MethodInfo* Delegate::get_Method() {
    const Delegate* last = m_Parts != nullptr ? m_Parts->Data()[m_Parts->GetLength() - 1] : this;
    return Reflection::MethodInfo::For(last->m_Method);
}

ArrayOf<Delegate*>* Delegate::GetInvocationList() {
    if (m_Parts != nullptr) {
        auto* copy = ArrayOf<Delegate*>::New(static_cast<int64_t>(m_Parts->GetLength()));
        for (size_t i = 0; i < m_Parts->GetLength(); ++i) {
            copy->Data()[i] = m_Parts->Data()[i];
        }
        return copy;
    }
    auto* single = ArrayOf<Delegate*>::New(1);
    single->Data()[0] = this;
    return single;
}

bool Delegate::Equals(Object* other) {
    auto* that = dynamic_cast<Delegate*>(other);
    if (that == nullptr || that->GetClass() != GetClass()) {
        return false;
    }
    if ((m_Parts == nullptr) != (that->m_Parts == nullptr)) {
        return false;
    }
    if (m_Parts == nullptr) {
        return SamePart(that);
    }
    if (m_Parts->GetLength() != that->m_Parts->GetLength()) {
        return false;
    }
    for (size_t i = 0; i < m_Parts->GetLength(); ++i) {
        if (!m_Parts->Data()[i]->SamePart(that->m_Parts->Data()[i])) {
            return false;
        }
    }
    return true;
}

int32_t Delegate::GetHashCode() {
    auto thunk = reinterpret_cast<uintptr_t>(m_Thunk);
    auto target = reinterpret_cast<uintptr_t>(m_Target) ^ reinterpret_cast<uintptr_t>(m_Closure);
    uint64_t mixed = (thunk * 0x9E3779B97F4A7C15ull) ^ target;
    return static_cast<int32_t>(mixed ^ (mixed >> 32));
}

Delegate* Delegate::FromParts(Delegate* prototype, Delegate** parts, size_t count) {
    if (count == 0) {
        return nullptr;
    }
    if (count == 1) {
        return parts[0];
    }
    Delegate* made = prototype->NewEmpty();
    auto* list = ArrayOf<Delegate*>::New(static_cast<int64_t>(count));
    for (size_t i = 0; i < count; ++i) {
        list->Data()[i] = parts[i];
    }
    // A combined delegate reports its last part's target, as the script side expects.
    Delegate* last = parts[count - 1];
    made->m_Target = last->m_Target;
    made->m_Closure = last->m_Closure;
    made->m_Thunk = last->m_Thunk;
    made->m_Parts = list;
    return made;
}

Delegate* Delegate::Combine(Delegate* a, Delegate* b) {
    if (a == nullptr) {
        return b;
    }
    if (b == nullptr) {
        return a;
    }
    if (a->GetClass() != b->GetClass()) {
        ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "ArgumentException",
                             "Delegates must be of the same type.");
    }
    Parts first{a->m_Parts ? a->m_Parts->Data() : &a, a->m_Parts ? a->m_Parts->GetLength() : 1};
    Parts second{b->m_Parts ? b->m_Parts->Data() : &b, b->m_Parts ? b->m_Parts->GetLength() : 1};
    size_t count = first.count + second.count;
    // The parts are gathered in a script array so that they stay visible while the result is made.
    auto* gathered = ArrayOf<Delegate*>::New(static_cast<int64_t>(count));
    for (size_t i = 0; i < first.count; ++i) {
        gathered->Data()[i] = first.data[i];
    }
    for (size_t i = 0; i < second.count; ++i) {
        gathered->Data()[first.count + i] = second.data[i];
    }
    return FromParts(a, gathered->Data(), count);
}

Delegate* Delegate::Remove(Delegate* source, Delegate* value) {
    if (source == nullptr) {
        return nullptr;
    }
    if (value == nullptr || source->GetClass() != value->GetClass()) {
        return source;
    }
    Parts from{source->m_Parts ? source->m_Parts->Data() : &source, source->m_Parts ? source->m_Parts->GetLength() : 1};
    Parts what{value->m_Parts ? value->m_Parts->Data() : &value, value->m_Parts ? value->m_Parts->GetLength() : 1};
    if (what.count > from.count) {
        return source;
    }
    // The last occurrence goes, so that removing undoes the most recent combination.
    for (size_t start = from.count - what.count + 1; start-- > 0;) {
        bool match = true;
        for (size_t i = 0; i < what.count && match; ++i) {
            match = from.data[start + i]->SamePart(what.data[i]);
        }
        if (!match) {
            continue;
        }
        size_t count = from.count - what.count;
        if (count == 0) {
            return nullptr;
        }
        auto* kept = ArrayOf<Delegate*>::New(static_cast<int64_t>(count));
        for (size_t i = 0, out = 0; i < from.count; ++i) {
            if (i < start || i >= start + what.count) {
                kept->Data()[out++] = from.data[i];
            }
        }
        return FromParts(source, kept->Data(), count);
    }
    return source;
}

} // namespace System
