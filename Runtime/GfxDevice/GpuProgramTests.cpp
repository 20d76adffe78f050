#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TestProgram : public GpuProgram {
public:
    explicit TestProgram(int32_t type) : type(type) { m_StageCode = type >= 23 ? type - 22 : 6; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    int32_t type;
};

// A back end of a given renderer whose programs are test programs.
class ProgramDevice : public GfxDeviceNull {
public:
    explicit ProgramDevice(int32_t renderer) {
        SetRenderer(renderer);
        SetGfxDevice(this);
    }
    ~ProgramDevice() override { SetGfxDevice(nullptr); }

protected:
    GpuProgram* CreateApiGpuProgram(int32_t type, const char*, CreateGpuProgramOutput&) override {
        return new TestProgram(type);
    }
};

struct CapsScope {
    CapsScope(int32_t level, bool es3) {
        GetGraphicsCaps().glLevel = level;
        GetGraphicsCaps().hasES3Compatibility = es3;
    }
    ~CapsScope() {
        GetGraphicsCaps().glLevel = 0;
        GetGraphicsCaps().hasES3Compatibility = false;
    }
};

bool Creates(GfxDevice& device, int32_t type) {
    CreateGpuProgramOutput output;
    GpuProgram* program = device.CreateGpuProgram(type, "", output);
    const bool made = program != nullptr;
    device.DestroyGpuProgram(program);
    return made;
}

} // namespace

TEST(GpuProgram, CreationFollowsTheTypeRulesOfTheCurrentRenderer) {
    TestSupport::LogCapture log;
    {
        ProgramDevice desktop(kGfxRendererOpenGLCore);
        CapsScope caps(kGlLevelCore32, false);
        EXPECT_FALSE(Creates(desktop, kGpuProgramGLES3));
        EXPECT_TRUE(Creates(desktop, kGpuProgramGLCore32));
        EXPECT_FALSE(Creates(desktop, kGpuProgramGLCore41));
        EXPECT_FALSE(Creates(desktop, kGpuProgramMetalVS));
        EXPECT_FALSE(Creates(desktop, 12));
        EXPECT_TRUE(log.Messages().empty());
        GetGraphicsCaps().hasES3Compatibility = true;
        EXPECT_TRUE(Creates(desktop, kGpuProgramGLES3));
        EXPECT_FALSE(Creates(desktop, kGpuProgramGLES31));
    }
    {
        ProgramDevice es(kGfxRendererOpenGLES3x);
        CapsScope caps(kGlLevelES31, false);
        EXPECT_TRUE(Creates(es, kGpuProgramGLES31));
        EXPECT_TRUE(Creates(es, kGpuProgramGLES));
        EXPECT_FALSE(Creates(es, kGpuProgramGLES31AEP));
    }
    {
        ProgramDevice metal(kGfxRendererMetal);
        EXPECT_TRUE(Creates(metal, kGpuProgramMetalFS));
        EXPECT_FALSE(Creates(metal, kGpuProgramGLES));
    }
    {
        GfxDeviceNull none;
        SetGfxDevice(&none);
        for (int32_t type = 1; type <= 24; ++type) {
            EXPECT_FALSE(Creates(none, type)) << type;
        }
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_FALSE(Creates(none, 30));
        EXPECT_FALSE(Creates(none, 0));
        SetGfxDevice(nullptr);
    }
    EXPECT_EQ(log.Count("GpuProgram creation error: shader program type is unrecognised. You might have a "
                        "precompiled shader asset from an old Direv version."),
              2u);
}

TEST(GpuProgram, SupportFollowsTheNotSupportedMarkAndOutputIsReleased) {
    TestProgram program(kGpuProgramGLES3);
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(program.GetStageCode(), 6);
    program.SetNotSupported(true);
    EXPECT_FALSE(program.IsSupported());

    CreateGpuProgramOutput output;
    output.parameters = NewUnderLabel<GpuProgramParameters>(kMemGfxDevice);
    output.channelAssigns = NewUnderLabel<ChannelAssigns>(kMemGfxDevice);
    ReleaseGpuProgramOutput(output);
    EXPECT_EQ(output.parameters, nullptr);
    EXPECT_EQ(output.channelAssigns, nullptr);
}

TEST(GpuProgram, ShaderSectionsAreCutOutWithTheirNestedConditionals) {
    struct Case {
        const char* source;
        const char* section;
        const char* rest;
    };
    const Case cases[] = {
        {"void main(){}", "", "void main(){}"},
        {"#ifdef VERTEXLIT\nA\n#endif\n", "", "#ifdef VERTEXLIT\nA\n#endif\n"},
        {"head\n#ifdef VERTEX\nA\n#endif\ntail", "\nA\n", "head\ntail"},
        {"#ifdef VERTEX\n#if X\nB\n#endif\nC\n#endif\nD", "\n#if X\nB\n#endif\nC\n", "D"},
        {"#ifdef VERTEX\n#ifdef Y\nB\n#endif\n", "", "#ifdef VERTEX\n#ifdef Y\nB\n#endif\n"},
        {"#ifdef VERTEXLIT x\n#ifdef VERTEX\tA\n#endif\n", "\tA\n", "#ifdef VERTEXLIT x\n"},
        {"a\n#ifdef VERTEX\n1\n#endif\nb\n#ifdef VERTEX\n2\n#endif\nc", "\n1\n\n2\n", "a\nb\nc"},
    };
    for (const Case& c : cases) {
        EngineString rest;
        const EngineString section = ExtractShaderSection("VERTEX", c.source, &rest);
        EXPECT_EQ(std::string(section.c_str()), c.section) << c.source;
        EXPECT_EQ(std::string(rest.c_str()), c.rest) << c.source;
    }
    EXPECT_EQ(std::string(ExtractShaderSection("FRAGMENT", "#ifdef FRAGMENT\nF\n#endif", nullptr).c_str()), "\nF\n");
}

TEST(GpuProgram, ArrayUniformsEndInTheirFirstElementOrHoldMoreThanOne) {
    struct Case {
        const char* name;
        int32_t size;
        bool result, isArray;
    };
    const Case cases[] = {
        {"lights[0]", 1, true, true}, {"[0]", 1, false, false},    {"a[0]", 1, true, true},
        {"lights", 4, true, false},   {"lights", 1, false, false}, {"lights[1]", 1, false, false},
    };
    for (const Case& c : cases) {
        bool isArray = !c.isArray;
        EXPECT_EQ(IsArrayUniformName(c.name, int32_t(std::string(c.name).size()), c.size, &isArray), c.result)
            << c.name;
        EXPECT_EQ(isArray, c.isArray) << c.name;
    }
}

namespace {
std::string* gReloads = nullptr;
} // namespace

TEST(GpuProgram, ReloadingEngineResourcesRunsTheTextureStepsAndRefusesShaders) {
    std::string reloads;
    gReloads = &reloads;
    GfxTextureHooks hooks = {};
    hooks.reloadAllTextures = [] { *gReloads += "textures "; };
    hooks.recreateAllRenderTextures = [] { *gReloads += "render textures "; };
    SetGfxTextureHooks(hooks);
    TestSupport::LogCapture log;
    ReloadEngineResources(kReloadTextures | kReloadShaders | kReloadRenderTextures);
    EXPECT_EQ(reloads, "textures render textures ");
    EXPECT_EQ(log.Count("Cannot reload shaders on this platform"), 1u);
    ReloadEngineResources(kReloadRenderTextures);
    EXPECT_EQ(reloads, "textures render textures render textures ");
    EXPECT_EQ(log.Count("Cannot reload shaders on this platform"), 1u);
    SetGfxTextureHooks({});
    ReloadEngineResources(kReloadTextures);
    gReloads = nullptr;
}
