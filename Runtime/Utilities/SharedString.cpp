#include "Runtime/Utilities/SharedString.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/CommonStrings.h"

#include <atomic>
#include <cstring>

namespace {

constexpr uint32_t kCountMask = 0xFFFF;

std::atomic_ref<uint32_t> Header(const char* text) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(const_cast<char*>(text) - 4));
}

const char* AllocateCopy(const char* text, MemoryLabel label) {
    size_t length = std::strlen(text);
    auto* block = static_cast<char*>(ENGINE_MALLOC(label, length + 5));
    *reinterpret_cast<uint32_t*>(block) = 1u | (static_cast<uint32_t>(label) << 16);
    std::memcpy(block + 4, text, length + 1);
    return block + 4;
}

} // namespace

SharedString::SharedString() : m_Text(CommonString::Get(CommonString::kEmpty)) {}

bool SharedString::IsCommon() const {
    return CommonStrings::Contains(m_Text);
}

uint32_t SharedString::GetRefCount() const {
    if (m_Text == nullptr || IsCommon()) {
        return 0;
    }
    return Header(m_Text).load() & kCountMask;
}

void SharedString::Assign(const char* text, MemoryLabel label) {
    Release();
    if (text == nullptr) {
        text = "";
    }
    const char* common = GetCommonStrings().Find(text);
    m_Text = common != nullptr ? common : AllocateCopy(text, label);
}

void SharedString::CopyAssign(const SharedString& other) {
    const char* text = other.m_Text;
    if (text == nullptr || CommonStrings::Contains(text)) {
        Release();
        m_Text = text;
        return;
    }
    auto header = Header(text);
    uint32_t value = header.load();
    for (;;) {
        if ((value & kCountMask) == kCountMask) {
            // A full count would spill into the label bits: give this copy a block of its own.
            const char* copy = AllocateCopy(text, static_cast<MemoryLabel>(value >> 16));
            Release();
            m_Text = copy;
            return;
        }
        if (header.compare_exchange_weak(value, value + 1)) {
            break;
        }
    }
    Release();
    m_Text = text;
}

void SharedString::Reset() {
    Release();
    m_Text = CommonString::Get(CommonString::kEmpty);
}

void SharedString::Release() {
    const char* text = m_Text;
    m_Text = nullptr;
    if (text == nullptr || CommonStrings::Contains(text)) {
        return;
    }
    uint32_t after = Header(text).fetch_sub(1) - 1;
    if ((after & kCountMask) == 0) {
        ENGINE_FREE(static_cast<MemoryLabel>(after >> 16), const_cast<char*>(text) - 4);
    }
}
