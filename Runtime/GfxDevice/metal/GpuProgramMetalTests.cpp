#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using TestSupport::LogCapture;
using TestSupport::MetalDevice;

const char* const kVertexSource = "#include <metal_stdlib>\n"
                                  "using namespace metal;\n"
                                  "vertex float4 xlatMtlMain(uint id [[vertex_id]]) { return float4(0); }\n";
const char* const kFragmentSource = "fragment half4 xlatMtlMain() { return half4(1); }\n";

std::unique_ptr<GpuProgramMetal> Make(int32_t type, const char* source) {
    return std::unique_ptr<GpuProgramMetal>(CreateGpuProgramMetal(type, source, std::strlen(source)));
}

TEST(GpuProgramMetal, TheProgramTypeGivesTheStageAndTheEntryFunction) {
    MetalDevice device;
    for (const auto& [type, source, stage, kind] :
         {std::tuple{kGpuProgramMetalVS, kVertexSource, 1, mtl::kFunctionTypeVertex},
          std::tuple{kGpuProgramMetalFS, kFragmentSource, 2, mtl::kFunctionTypeFragment}}) {
        std::unique_ptr<GpuProgramMetal> program = Make(type, source);
        EXPECT_EQ(program->GetStage(), stage);
        EXPECT_EQ(program->GetStageCode(), stage);
        EXPECT_EQ(program->GetImplementationValue(), 2);
        EXPECT_TRUE(program->IsSupported());
        ASSERT_NE(program->GetFunction(), nullptr);
        EXPECT_EQ(program->GetFunction()->Name(), "xlatMtlMain");
        EXPECT_EQ(program->GetFunction()->GetFunctionType(), kind);
    }
}

TEST(GpuProgramMetal, TheDeviceCreatesMetalProgramsAndNamesThem) {
    MetalDevice device;
    CreateGpuProgramOutput output;
    GpuProgram* program = device->CreateGpuProgram(kGpuProgramMetalFS, kFragmentSource, output);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->GetStageCode(), 2);
    device->SetGpuProgramName(program, "Hidden/Blit");
    ASSERT_NE(static_cast<GpuProgramMetal*>(program)->GetLabel(), nullptr);
    EXPECT_STREQ(static_cast<GpuProgramMetal*>(program)->GetLabel()->UTF8String(), "Hidden/Blit");
    device->DestroyGpuProgram(program);
    ReleaseGpuProgramOutput(output);
    // Programs of the OpenGL ES types do not run here.
    EXPECT_EQ(device->CreateGpuProgram(kGpuProgramGLES3, "void main() {}", output), nullptr);
}

TEST(GpuProgramMetal, AWarningIsLoggedWithTheSourceAndTheProgramStillWorks) {
    MetalDevice device;
    LogCapture log;
    const char* source = "#warning \"deprecated\"\n"
                         "vertex float4 xlatMtlMain() { return float4(0); }\n";
    std::unique_ptr<GpuProgramMetal> program = Make(kGpuProgramMetalVS, source);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_NE(program->GetFunction(), nullptr);
    EXPECT_TRUE(log.HasConsole("program_source:1: warning: #warning \"deprecated\"\n"
                               "Compilation succeeded with warnings\n\n"));
    EXPECT_TRUE(log.HasConsole("vertex float4 xlatMtlMain() { return float4(0); }\n"));
}

TEST(GpuProgramMetal, AMissingEntryPointOrAFailedCompileLeavesAnUnusableProgram) {
    MetalDevice device;
    LogCapture log;
    std::unique_ptr<GpuProgramMetal> missing = Make(kGpuProgramMetalFS, "fragment half4 shade() { return 1; }\n");
    EXPECT_TRUE(log.HasConsole("Metal: Failed to get shader entry point 'xlatMtlMain'\n"));
    EXPECT_FALSE(missing->IsSupported());
    EXPECT_EQ(missing->GetFunction(), nullptr);

    log.Clear();
    std::unique_ptr<GpuProgramMetal> broken = Make(kGpuProgramMetalVS, "vertex float4 xlatMtlMain() {}\n#error no\n");
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(broken->GetFunction(), nullptr);
    EXPECT_TRUE(log.HasConsole("Compilation failed\n\n"));
    // The entry point is not looked for in a library that did not compile.
    EXPECT_FALSE(log.HasConsole("Failed to get shader entry point"));
}

TEST(GpuProgramMetal, ALengthCountingTheTerminatingZeroCompilesTheSameText) {
    MetalDevice device;
    LogCapture log;
    // The length may count the terminating zero.
    const char source[] = "vertex float4 xlatMtlMain() {}\n";
    mtl::Ref<mtl::Library> library = MetalNewLibraryFromSource(source, sizeof source);
    ASSERT_TRUE(library);
    EXPECT_TRUE(log.Console().empty());
    EXPECT_TRUE(library->NewFunctionWithName("xlatMtlMain"));
}

} // namespace
