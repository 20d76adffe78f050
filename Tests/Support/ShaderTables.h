#pragma once

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <gtest/gtest.h>

namespace TestSupport {

// Gives each test fresh shader tables (property names numbered from 0, only the built-in keywords and
// tags) after the static initialisation pass, and the gamma colour space unless the test asks for linear.
class ShaderTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunStaticInitializers();
        ClearReportedOnceMessages();
        ShaderPropertyName::CleanupTable();
        ShaderPropertyName::InitializeTable();
        ShaderKeywordMap::Cleanup();
        ShaderKeywordMap::Initialize();
        CleanupShaderTags();
        RegisterBuiltinShaderTags();
        SetDesiredColorSpaceFunction([] { return int32_t(0); });
    }
    void TearDown() override { SetDesiredColorSpaceFunction(nullptr); }

    static void UseLinearColorSpace() {
        SetDesiredColorSpaceFunction([] { return int32_t(1); });
    }
};

} // namespace TestSupport
