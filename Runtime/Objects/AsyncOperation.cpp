#include "Runtime/Objects/AsyncOperation.h"

#include "Runtime/Objects/PPtr.h"

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::Retain() {
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release() {
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1) {
        delete this;
    }
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData,
                                          CoroutineCleanup cleanup) {
    m_Callback = callback;
    m_Cleanup = cleanup;
    m_UserData = userData;
    m_OwnerInstanceID = owner != nullptr ? owner->GetInstanceID() : 0;
}

void AsyncOperation::InvokeCoroutineCallback() {
    if (m_Callback == nullptr) {
        return;
    }
    if (Object* owner = PPtr<Object>(m_OwnerInstanceID).Dereference()) {
        m_Callback(owner, m_UserData);
    }
    if (m_Cleanup != nullptr) {
        m_Cleanup(m_UserData);
    }
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
}

void AsyncOperation::CancelCoroutineCallback() {
    if (m_Callback == nullptr) {
        return;
    }
    if (m_Cleanup != nullptr) {
        m_Cleanup(m_UserData);
    }
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
}
