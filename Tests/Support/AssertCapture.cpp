#include "Tests/Support/AssertCapture.h"

namespace TestSupport {

namespace {
std::mutex gActiveMutex;
AssertCapture* gActive = nullptr; // guarded by gActiveMutex
} // namespace

AssertCapture::AssertCapture(Mode mode) : m_Mode(mode) {
    std::lock_guard<std::mutex> lock(gActiveMutex);
    m_Outer = gActive;
    gActive = this;
    m_PreviousHandler = SetAssertHandler(&AssertCapture::OnAssert);
}

AssertCapture::~AssertCapture() {
    std::lock_guard<std::mutex> lock(gActiveMutex);
    gActive = m_Outer;
    SetAssertHandler(m_PreviousHandler);
}

void AssertCapture::OnAssert(const AssertFailure& failure) {
    bool doThrow = false;
    {
        std::lock_guard<std::mutex> lock(gActiveMutex);
        if (gActive == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> own(gActive->m_Mutex);
        gActive->m_Failures.push_back({failure.condition, failure.message, failure.file, failure.line});
        doThrow = gActive->m_Mode == kThrow;
    }
    if (doThrow) {
        throw Thrown(std::string(failure.message) + " (" + failure.condition + ")");
    }
}

std::vector<AssertCapture::Failure> AssertCapture::Failures() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Failures;
}

size_t AssertCapture::Count() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Failures.size();
}

bool AssertCapture::Has(std::string_view part) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const Failure& failure : m_Failures) {
        if (failure.message.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void AssertCapture::Clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Failures.clear();
}

} // namespace TestSupport
