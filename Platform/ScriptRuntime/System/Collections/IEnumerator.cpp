#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"
#include "Platform/ScriptRuntime/System/Exception.h"

namespace System::Collections {

// The frame holds the body's script references while it is suspended, so it is scanned memory; the
// enumerator's pointer to it keeps it alive.
void* YieldEnumerator::promise_type::operator new(std::size_t size) {
    return Object::operator new(size);
}

void YieldEnumerator::promise_type::operator delete(void* frame) {
    ScriptHeapFree(frame);
}

Iterator YieldEnumerator::promise_type::get_return_object() {
    return Iterator(new YieldEnumerator(std::coroutine_handle<promise_type>::from_promise(*this)));
}

void YieldEnumerator::Reset() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "NotSupportedException",
                         "Specified method is not supported.");
}

void YieldEnumerator::Finalize() {
    EndCoroutine(m_Body, m_Current);
}

} // namespace System::Collections
