#pragma once

#include "Runtime/Objects/Object.h"

#include <cstdint>

// A reference to an object by instance identifier. Dereferencing loads file objects on demand; the
// identifier of a deleted run-time object answers null.
template <typename T>
class PPtr {
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    // Null also when the object is of another class.
    T* Dereference() const {
        if (m_InstanceID == 0) {
            return nullptr;
        }
        Object* object = FindObjectByInstanceID(m_InstanceID);
        if (object == nullptr) {
            object = FindOrLoadObjectByInstanceID(m_InstanceID);
        }
        return dynamic_cast<T*>(object);
    }
    operator T*() const { return Dereference(); }
    T* operator->() const { return Dereference(); }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    // By identifier, so that ordered containers neither load objects nor merge references to missing ones
    // (the conversion to T* would otherwise be used).
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};
