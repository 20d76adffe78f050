#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace TestSupport {

// What `body` printed to standard output (printf included: the stream is flushed before it is read).
template <class F>
std::string PrintedBy(F body) {
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace TestSupport
