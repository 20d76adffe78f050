#pragma once

// The base of script objects that mirror an engine record which is no engine object: only the record's
// native pointer, which defines equality and the truth value (an emptied pointer counts as null).

#include "Platform/ScriptRuntime/System/Object.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

class TrackedReference : public System::Object {
    SCRIPT_OBJECT(TrackedReference, System::Object)

public:
    // Both null; one null and the other's pointer empty; or the same pointer.
    static bool op_Equality(TrackedReference* x, TrackedReference* y) {
        if (x == nullptr && y == nullptr) {
            return true;
        }
        if (x == nullptr) {
            return y->m_Ptr == nullptr;
        }
        if (y == nullptr) {
            return x->m_Ptr == nullptr;
        }
        return x->m_Ptr == y->m_Ptr;
    }
    static bool op_Inequality(TrackedReference* x, TrackedReference* y) { return !op_Equality(x, y); }
    static bool op_Implicit(TrackedReference* x) { return !op_Equality(x, nullptr); }

    // An object of another class counts as null.
    bool Equals(System::Object* other) override { return op_Equality(this, dynamic_cast<TrackedReference*>(other)); }
    int32_t GetHashCode() override { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_Ptr)); }

    void* m_Ptr = nullptr; // the engine record; null once it is gone

protected:
    TrackedReference() = default;
};

// TrackedReference, the declarative attributes and TypeLookup, in the engine assembly.
void RegisterTrackedReferenceClasses(ScriptImage* engine);

} // namespace RododOzavud
