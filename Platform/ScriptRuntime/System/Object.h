#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class ScriptClass;
struct ScriptMonitorAccess;

// Storage of the metadata of each registered C++ type (script class, value type or interface).
template <class T>
struct ScriptClassSlot {
    static inline ScriptClass* klass = nullptr;
};

// Registers the core library's classes once; every lookup of a core class may come before start-up.
void ScriptCorlibEnsureRegistered();

// T registers itself: it declares RegisterScriptClass and does not merely inherit it from its script
// base (a class derived from a template instance is registered by a builder like any other class).
template <class T>
constexpr bool ScriptRegistersItself() {
    if constexpr (!requires { T::RegisterScriptClass(); }) {
        return false;
    } else if constexpr (requires { T::ScriptBase::RegisterScriptClass(); }) {
        return &T::RegisterScriptClass != &T::ScriptBase::RegisterScriptClass;
    } else {
        return true;
    }
}

// Metadata of a registered C++ type; null when the type was never registered.
template <class T>
ScriptClass* ScriptClassOf() {
    if constexpr (ScriptRegistersItself<T>()) {
        // Class templates register each of their instances on first use.
        static ScriptClass* const registered = T::RegisterScriptClass();
        return registered;
    }
    ScriptClass* klass = ScriptClassSlot<T>::klass;
    if (klass == nullptr) {
        ScriptCorlibEnsureRegistered();
        klass = ScriptClassSlot<T>::klass;
    }
    return klass;
}

// A C++ type with metadata of its own: a script class or interface.
template <class T>
concept ScriptClassType = std::is_class_v<T> && requires {
    { T::StaticClass() } -> std::same_as<ScriptClass*>;
};

// A pointer to a script object or interface: passed as the reference itself.
template <class T>
concept ScriptReference = std::is_pointer_v<T> && ScriptClassType<std::remove_cv_t<std::remove_pointer_t<T>>>;

// The class of a value of C++ type T as a field, element or generic argument: a script reference's own
// class, otherwise the registered value type; null when T was never registered.
template <class T>
ScriptClass* ScriptClassOfValue() {
    if constexpr (ScriptReference<T>) {
        return std::remove_cv_t<std::remove_pointer_t<T>>::StaticClass();
    } else {
        return ScriptClassOf<std::remove_cv_t<T>>();
    }
}

// First line of every script class: names its script base class and maps the class word to metadata.
#define SCRIPT_OBJECT(Name, Base)                                                                                      \
public:                                                                                                                \
    using ScriptBase = Base;                                                                                           \
    static ScriptClass* StaticClass() {                                                                                \
        return ::ScriptClassOf<Name>();                                                                                \
    }                                                                                                                  \
    ScriptClass* GetClass() const override {                                                                           \
        return StaticClass();                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:

// First line of every script interface (a C++ class of pure virtual operations).
#define SCRIPT_INTERFACE(Name)                                                                                         \
public:                                                                                                                \
    static ScriptClass* StaticClass() {                                                                                \
        return ::ScriptClassOf<Name>();                                                                                \
    }                                                                                                                  \
                                                                                                                       \
private:

// Marks a class (and its subclasses) as having a finaliser: `Finalize` runs on the runtime's finaliser
// thread once the object is unreachable.
#define SCRIPT_FINALIZABLE                                                                                             \
public:                                                                                                                \
    static constexpr bool kScriptFinalizable = true;                                                                   \
    static void* operator new(std::size_t size) {                                                                      \
        return ::System::Object::AllocateFinalizable(size);                                                            \
    }                                                                                                                  \
    static void operator delete(void* pointer) {                                                                       \
        ::System::Object::ForgetUnconstructed(pointer);                                                                \
    }                                                                                                                  \
                                                                                                                       \
private:

namespace System {

class String;

// Root of every script object. The 16-byte header is the vtable pointer (the class word) and the monitor
// word; script fields follow at byte 16. Objects live on the collector's heap: `new` allocates there and
// nothing is ever deleted, so script classes hold only scalars, value structs and script references.
class Object {
public:
    using ScriptBase = void;
    static constexpr bool kScriptFinalizable = false;
    static ScriptClass* StaticClass() { return ::ScriptClassOf<Object>(); }
    virtual ScriptClass* GetClass() const { return StaticClass(); }

    virtual String* ToString();
    virtual bool Equals(Object* other) { return other == this; }
    virtual int32_t GetHashCode();

    // Releases native resources of a finalisable class; runs on the finaliser thread, never twice.
    virtual void Finalize() {}

    // Scanned, zero-filled memory on the collector's heap; throws std::bad_alloc when exhausted.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    // Only reached when a constructor throws; the collector reclaims the memory.
    static void operator delete(void* pointer);
    static void operator delete(void*, void*) noexcept {}

    static void* AllocateFinalizable(std::size_t size);
    static void ForgetUnconstructed(void* pointer);

protected:
    Object() = default;

private:
    friend struct ::ScriptMonitorAccess;
    uintptr_t m_Monitor = 0; // lock word of the object; 0 when never locked
};

static_assert(sizeof(Object) == 16, "script fields start 16 bytes into the object");

// Bases of value types and enums in the metadata; no C++ object of them is ever made.
class ValueType : public Object {
    SCRIPT_OBJECT(ValueType, Object)
};
class Enum : public ValueType {
    SCRIPT_OBJECT(Enum, ValueType)
};

// Memory of `size` bytes that the collector does not scan (no script references inside), zero-filled.
void* ScriptAllocateAtomic(std::size_t size);

// The text of a boxed number, boolean, character, date, time span or GUID; the name of an enumeration
// value (its number when it has none); else that of the value type's own registered ToString; the class
// name otherwise.
String* ScriptBoxToString(Object* box);
// FNV-1a over the bytes of a value, for hashes of plain values.
inline int32_t ScriptHashBytes(const void* value, std::size_t size) {
    uint32_t hash = 2166136261u;
    const auto* bytes = static_cast<const unsigned char*>(value);
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return static_cast<int32_t>(hash);
}

// A boxed copy of a value of a registered value type; the value lies 16 bytes into the box.
template <class T>
class Box final : public Object {
public:
    static Box* New(const T& value) {
        Box* box = new Box();
        std::memcpy(static_cast<void*>(&box->m_Value), &value, sizeof(T));
        return box;
    }
    static void* operator new(std::size_t size) {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            return ScriptAllocateAtomic(size);
        } else {
            return Object::operator new(size);
        }
    }
    static void operator delete(void*) {}

    ScriptClass* GetClass() const override { return ScriptClassOf<T>(); }
    String* ToString() override { return ScriptBoxToString(this); }
    T& Value() { return m_Value; }

    // Boxes are equal by value, so that boxed keys find each other in hashed collections: the same
    // value type holding the same bytes (floats by their bits, so that the hash agrees).
    bool Equals(Object* other) override {
        auto* that = dynamic_cast<Box*>(other);
        return that != nullptr && std::memcmp(&that->m_Value, &m_Value, sizeof(T)) == 0;
    }
    int32_t GetHashCode() override { return ScriptHashBytes(&m_Value, sizeof(T)); }

    T m_Value{};

private:
    Box() = default;
};

// Address of the value inside a box (no class check).
inline void* Unbox(Object* boxed) {
    return reinterpret_cast<char*>(boxed) + sizeof(Object);
}

} // namespace System
