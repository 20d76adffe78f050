#include "Platform/Reactive/Disposable.h"

#include "Platform/ScriptRuntime/ScriptImage.h"

namespace Reactive {

namespace Internal {

void RaiseInvalidOperation(const char* message) {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "InvalidOperationException", "%s", message);
}

System::Exception* NewInvalidOperation(const char* message) {
    return ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "InvalidOperationException", message);
}

ObjectArray* ArrayWith(ObjectArray* items, System::Object* item) {
    const int64_t count = static_cast<int64_t>(System::Array::GetLength(items));
    ObjectArray* result = ObjectArray::New(count + 1);
    for (int64_t i = 0; i < count; ++i) {
        (*result)[i] = (*items)[i];
    }
    (*result)[count] = item;
    return result;
}

int64_t IndexOf(ObjectArray* items, System::Object* item) {
    const int64_t count = static_cast<int64_t>(System::Array::GetLength(items));
    for (int64_t i = 0; i < count; ++i) {
        if ((*items)[i] == item) {
            return i;
        }
    }
    return -1;
}

ObjectArray* ArrayWithout(ObjectArray* items, System::Object* item) {
    const int64_t count = static_cast<int64_t>(System::Array::GetLength(items));
    const int64_t found = IndexOf(items, item);
    if (found < 0) {
        return items;
    }
    if (count == 1) {
        return nullptr;
    }
    ObjectArray* result = ObjectArray::New(count - 1);
    for (int64_t i = 0, j = 0; i < count; ++i) {
        if (i != found) {
            (*result)[j++] = (*items)[i];
        }
    }
    return result;
}

} // namespace Internal

namespace {

class EmptyDisposable final : public System::Object, public IDisposable {
    SCRIPT_OBJECT(EmptyDisposable, System::Object)

public:
    void Dispose() override {}
};

IDisposable* DisposableAt(Internal::ObjectArray* items, int64_t index) {
    return dynamic_cast<IDisposable*>((*items)[index]);
}

void DisposeAll(Internal::ObjectArray* items) {
    const int64_t count = static_cast<int64_t>(System::Array::GetLength(items));
    for (int64_t i = 0; i < count; ++i) {
        DisposableAt(items, i)->Dispose();
    }
}

} // namespace

IDisposable* Disposable::Empty() {
    static EmptyDisposable* const instance = new EmptyDisposable();
    return instance;
}

void Internal::DisposableSlot::Dispose() {
    IDisposable* held = nullptr;
    {
        std::lock_guard lock(gate);
        if (disposed) {
            return;
        }
        disposed = true;
        held = current;
        current = nullptr;
    }
    if (held != nullptr) {
        held->Dispose();
    }
}

bool Internal::DisposableSlot::IsDisposed() const {
    std::lock_guard lock(gate);
    return disposed;
}

IDisposable* Internal::DisposableSlot::Get() const {
    std::lock_guard lock(gate);
    return current;
}

void SingleAssignmentDisposable::Dispose() {
    m_Slot.Dispose();
}

bool SingleAssignmentDisposable::get_IsDisposed() const {
    return m_Slot.IsDisposed();
}

IDisposable* SingleAssignmentDisposable::get_Disposable() const {
    return m_Slot.Get();
}

void SingleAssignmentDisposable::set_Disposable(IDisposable* value) {
    bool disposed = false;
    {
        std::lock_guard lock(m_Slot.gate);
        if (m_Assigned) {
            Internal::RaiseInvalidOperation("Disposable is already assigned.");
        }
        m_Assigned = true;
        disposed = m_Slot.disposed;
        if (!disposed) {
            m_Slot.current = value;
        }
    }
    if (disposed && value != nullptr) {
        value->Dispose();
    }
}

void SerialDisposable::Dispose() {
    m_Slot.Dispose();
}

bool SerialDisposable::get_IsDisposed() const {
    return m_Slot.IsDisposed();
}

IDisposable* SerialDisposable::get_Disposable() const {
    return m_Slot.Get();
}

void SerialDisposable::set_Disposable(IDisposable* value) {
    IDisposable* previous = nullptr;
    bool disposed = false;
    {
        std::lock_guard lock(m_Slot.gate);
        disposed = m_Slot.disposed;
        if (!disposed) {
            previous = m_Slot.current;
            m_Slot.current = value;
        }
    }
    if (previous != nullptr) {
        previous->Dispose();
    }
    if (disposed && value != nullptr) {
        value->Dispose();
    }
}

void CompositeDisposable::Add(IDisposable* item) {
    Internal::RequireArgument(item, "item");
    bool disposed = false;
    {
        std::lock_guard lock(m_Gate);
        disposed = m_Disposed;
        if (!disposed) {
            m_Items = Internal::ArrayWith(m_Items, Internal::AsObject(item));
        }
    }
    if (disposed) {
        item->Dispose();
    }
}

bool CompositeDisposable::Remove(IDisposable* item) {
    if (item == nullptr) {
        return false;
    }
    {
        std::lock_guard lock(m_Gate);
        Internal::ObjectArray* remaining = Internal::ArrayWithout(m_Items, Internal::AsObject(item));
        if (remaining == m_Items) {
            return false;
        }
        m_Items = remaining;
    }
    item->Dispose();
    return true;
}

bool CompositeDisposable::Contains(IDisposable* item) const {
    std::lock_guard lock(m_Gate);
    return item != nullptr && Internal::IndexOf(m_Items, Internal::AsObject(item)) >= 0;
}

void CompositeDisposable::Clear() {
    Internal::ObjectArray* items = nullptr;
    {
        std::lock_guard lock(m_Gate);
        items = m_Items;
        m_Items = nullptr;
    }
    DisposeAll(items);
}

void CompositeDisposable::Dispose() {
    Internal::ObjectArray* items = nullptr;
    {
        std::lock_guard lock(m_Gate);
        if (m_Disposed) {
            return;
        }
        m_Disposed = true;
        items = m_Items;
        m_Items = nullptr;
    }
    DisposeAll(items);
}

int32_t CompositeDisposable::get_Count() const {
    std::lock_guard lock(m_Gate);
    return static_cast<int32_t>(System::Array::GetLength(m_Items));
}

bool CompositeDisposable::get_IsDisposed() const {
    std::lock_guard lock(m_Gate);
    return m_Disposed;
}

} // namespace Reactive
