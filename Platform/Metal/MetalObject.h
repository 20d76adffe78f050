#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The object model of our Metal-shaped layer: reference-counted objects with a label, references that
// hold one retain, descriptor classes looked up by name in a bundle, error objects, and the record of
// every call the CPU form was asked to do.
namespace mtl {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // A new object starts with one retain, owned by whoever asked for it.
    Object* Retain() {
        m_RetainCount.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    // The last release destroys the object.
    void Release() {
        if (m_RetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    int32_t RetainCount() const { return m_RetainCount.load(std::memory_order_relaxed); }

    void SetLabel(const std::string& label) { m_Label = label; }
    const std::string& GetLabel() const { return m_Label; }

protected:
    Object() = default;
    virtual ~Object() = default;

private:
    std::atomic<int32_t> m_RetainCount{1};
    std::string m_Label;
};

// Holds one retain of an object (or nothing).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes over a retain the caller owns (a freshly made object).
    static Ref Adopt(T* object) {
        Ref ref;
        ref.m_Object = object;
        return ref;
    }
    // Adds a retain of its own.
    static Ref Share(T* object) {
        if (object != nullptr) {
            object->Retain();
        }
        return Adopt(object);
    }
    Ref(const Ref& other) : m_Object(other.m_Object) {
        if (m_Object != nullptr) {
            m_Object->Retain();
        }
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(Share(other.Get())) {}
    Ref(Ref&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(m_Object, other.m_Object);
        return *this;
    }
    ~Ref() { Reset(); }

    void Reset() {
        if (m_Object != nullptr) {
            std::exchange(m_Object, nullptr)->Release();
        }
    }
    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.m_Object == b.m_Object; }

private:
    T* m_Object = nullptr;
};

// A class object of the bundle: makes new instances of one descriptor type.
class Class {
public:
    using Factory = Object* (*)();
    Class(std::string name, Factory factory) : m_Name(std::move(name)), m_Factory(factory) {}
    const std::string& Name() const { return m_Name; }
    // A new instance (one retain, the caller's).
    Object* MakeInstance() const { return m_Factory(); }

private:
    std::string m_Name;
    Factory m_Factory;
};

// A new instance of a looked-up class as a T; null for a null class (a class the bundle lacked) or
// one of another type, as a message to a missing class answers nothing.
template <class T>
Ref<T> New(const Class* cls) {
    if (cls == nullptr) {
        return nullptr;
    }
    Object* object = cls->MakeInstance();
    if (auto* typed = dynamic_cast<T*>(object)) {
        return Ref<T>::Adopt(typed);
    }
    if (object != nullptr) {
        object->Release();
    }
    return nullptr;
}

// The loaded framework: its classes by name.
class Bundle : public Object {
public:
    // The bundle of the CPU form, with every descriptor class of the layer.
    static Ref<Bundle> CreateCpuBundle();
    // Null when the bundle has no class of that name.
    const Class* ClassNamed(const char* name) const;
    void AddClass(std::string name, Class::Factory factory);
    // Takes a class out (to stand for an older framework that lacks it).
    void RemoveClass(const char* name);

private:
    std::map<std::string, Class> m_Classes;
};

// An error object: a description and a failure reason, either of which may be missing.
class Error : public Object {
public:
    static Ref<Error> Make(const char* description, const char* failureReason);
    // Null when there is none.
    const char* LocalizedDescription() const { return m_HasDescription ? m_Description.c_str() : nullptr; }
    const char* LocalizedFailureReason() const { return m_HasReason ? m_Reason.c_str() : nullptr; }

private:
    std::string m_Description, m_Reason;
    bool m_HasDescription = false, m_HasReason = false;
};

// One call the CPU form received, with its arguments in order.
struct Call {
    struct Arg {
        enum Kind { kInteger, kReal, kObject, kText } kind = kInteger;
        int64_t integer = 0;
        double real = 0.0;
        const Object* object = nullptr;
        std::string text;
    };
    std::string name;
    const Object* receiver = nullptr;
    std::vector<Arg> args;

    int64_t Int(size_t i) const { return i < args.size() ? args[i].integer : 0; }
    double Real(size_t i) const { return i < args.size() ? args[i].real : 0.0; }
    const Object* Obj(size_t i) const { return i < args.size() ? args[i].object : nullptr; }
    const std::string& Text(size_t i) const;
};

// The calls of one device and everything made from it, in the order they came (any thread).
class CallRecord {
public:
    void Add(Call call);
    std::vector<Call> Calls() const;
    // The calls of one name, in order.
    std::vector<Call> Named(const std::string& name) const;
    size_t Count(const std::string& name) const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<Call> m_Calls;
};

// Builds a call: CallBuilder(record, "setViewport", encoder).Real(0).Real(350)...Done().
class CallBuilder {
public:
    CallBuilder(CallRecord* record, const char* name, const Object* receiver) : m_Record(record) {
        m_Call.name = name;
        m_Call.receiver = receiver;
    }
    CallBuilder& Int(int64_t value);
    CallBuilder& Real(double value);
    CallBuilder& Obj(const Object* value);
    CallBuilder& Text(std::string value);
    void Done();

private:
    CallRecord* m_Record;
    Call m_Call;
};

} // namespace mtl
