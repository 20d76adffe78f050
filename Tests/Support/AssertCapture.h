#pragma once

#include "Runtime/Logging/Assert.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

// While alive, failed checks of every thread come here instead of to the previous handler, which is
// restored when it goes; captures nest like LogCapture. kRecord lets the failing code go on to its
// fallback; kThrow also throws Thrown out of the check, so nothing past it runs (use it where the code
// after the check would read out of range or stop the process).
class AssertCapture {
public:
    enum Mode { kRecord, kThrow };

    struct Failure {
        std::string condition;
        std::string message;
        std::string file;
        int32_t line;
    };
    struct Thrown : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    explicit AssertCapture(Mode mode = kRecord);
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    std::vector<Failure> Failures() const;
    size_t Count() const;
    // Failures whose message contains `part`.
    bool Has(std::string_view part) const;
    void Clear();

private:
    static void OnAssert(const AssertFailure& failure);

    mutable std::mutex m_Mutex;
    std::vector<Failure> m_Failures;
    Mode m_Mode;
    AssertCapture* m_Outer;
    AssertHandler m_PreviousHandler;
};

} // namespace TestSupport
