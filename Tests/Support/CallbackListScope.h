#pragma once

#include "Runtime/Utilities/CallbackArray.h"

#include <cstdint>

namespace TestSupport {

// Takes back, when it ends, whatever was appended to a process-wide callback list during its lifetime
// (hooks a test installs that the engine has no call to remove).
template <typename Signature>
class CallbackListScope {
public:
    explicit CallbackListScope(CallbackArray<Signature>& list) : m_List(list), m_Count(list.count.load()) {}
    CallbackListScope(const CallbackListScope&) = delete;
    CallbackListScope& operator=(const CallbackListScope&) = delete;
    ~CallbackListScope() {
        for (uint32_t i = m_Count; i < m_List.count.load(); ++i) {
            m_List.entries[i].store(nullptr);
        }
        m_List.count.store(m_Count);
    }

private:
    CallbackArray<Signature>& m_List;
    uint32_t m_Count;
};

} // namespace TestSupport
