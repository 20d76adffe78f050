#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <string>

TEST(GraphicsCaps, RequirementsNameTheVersionTheContextNeeds) {
    struct Case {
        int32_t renderer, level, major, minor;
        const char* message;
    };
    const Case cases[] = {
        {11, 2, 3, 0, ""},
        {11, 3, 3, 0, "OpenGL ES 3.1 is required. Your GPU (R) or OpenGL ES drivers only supports OpenGL 3.0"},
        {11, 4, 3, 1, ""},
        {11, 2, 0, 0, "Your GPU (R) or driver doesn't support OpenGL ES 3"},
        {11, 2, 2, 9, "OpenGL ES 3.0 is required. Your GPU (R) or OpenGL ES drivers only supports OpenGL 2.9"},
        {8, 1, 1, 9, "OpenGL ES 2.0 is required. Your GPU (R) or OpenGL ES drivers only supports OpenGL 1.9"},
        {8, 1, 2, 0, ""},
        {17, 6, 3, 1, "OpenGL 3.2 is required. Your GPU (R) or OpenGL drivers only supports OpenGL 3.1"},
        {17, 6, 3, 2, ""},
        {11, 9, 0, 0, ""}, // an unknown level qualifies
        {16, 0, 0, 0, ""},
        {4, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        GraphicsCaps caps;
        caps.rendererName = "R";
        caps.glLevel = c.level;
        caps.driverVersionMajor = c.major;
        caps.driverVersionMinor = c.minor;
        EXPECT_EQ(std::string(CheckGpuRequirements(caps, c.renderer).c_str()), c.message)
            << "renderer " << c.renderer << " level " << c.level << " version " << c.major << "." << c.minor;
    }
}

TEST(GraphicsCaps, ProgramTypesRunOnlyWhereTheirRendererAndLevelAllow) {
    struct Case {
        int32_t type, renderer, level, status;
    };
    const Case cases[] = {
        {4, 16, 0, 1}, {24, 11, 2, 1}, {23, 16, 0, 0},  {24, 16, 0, 0}, {0, 11, 2, 0}, {25, 11, 2, 0},
        {1, 11, 2, 1}, {9, 17, 13, 1}, {22, 17, 13, 1}, {2, 11, 4, 0},  {2, 11, 3, 1}, {3, 11, 3, 0},
        {4, 11, 2, 0}, {4, 11, 1, 1},  {5, 8, 1, 0},    {5, 17, 6, 1},  {6, 17, 6, 0}, {6, 11, 4, 1},
        {7, 17, 8, 1}, {7, 17, 9, 0},  {8, 17, 10, 1},  {8, 17, 11, 0}, {6, 16, 6, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckGpuProgramTypeSupport(c.type, c.renderer, c.level), c.status)
            << "type " << c.type << " renderer " << c.renderer << " level " << c.level;
    }
    for (int32_t type = -1; type <= 30; ++type) {
        EXPECT_EQ(CheckGpuProgramTypeSupport(type, kGfxRendererNull, 0), 0) << type;
    }
}

TEST(GraphicsCaps, DeferredLightingNeedsEnoughMemoryAndTheFeatures) {
    GraphicsCaps caps;
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = true;
    caps.renderTextureFormatSupported[1] = true;
    caps.supportsDeferredShading = true;
    for (uint32_t memory : {449u, 450u, 0u, 4096u}) {
        FinishGraphicsCapsSetup(caps, memory);
        EXPECT_EQ(caps.supportsDeferredLighting, memory != 449u) << memory;
        EXPECT_FALSE(caps.supportsDeferredShading);
    }
    caps.shaderLevel = 20;
    FinishGraphicsCapsSetup(caps, 0);
    EXPECT_FALSE(caps.supportsDeferredLighting);
    caps.shaderLevel = 30;
    caps.renderTextureFormatSupported[1] = false;
    FinishGraphicsCapsSetup(caps, 0);
    EXPECT_FALSE(caps.supportsDeferredLighting);
}

TEST(GraphicsCaps, DefaultsAndTheBackEndsDerivedValues) {
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxRenderTargetSize, 128);
    EXPECT_TRUE(caps.immediateUsesDynamicVBO);
    for (int32_t format = 0; format < kRenderTextureFormatCount; ++format) {
        EXPECT_EQ(caps.renderTextureFormatSupported[format], format == 7 || format == 9) << format;
    }
    EXPECT_EQ(caps.formatWords[kFormatWordCount - 1], -1);

    EXPECT_EQ(VideoMemoryMBForPhysicalMemory(1000), 256.0f);
    EXPECT_EQ(VideoMemoryMBForPhysicalMemory(1024), 256.0f);
    EXPECT_EQ(VideoMemoryMBForPhysicalMemory(1025), 512.0f);
    EXPECT_EQ(VideoMemoryMBForPhysicalMemory(0), 0.0f);

    EXPECT_EQ(GfxRendererForGlLevel(1), 8);
    EXPECT_EQ(GfxRendererForGlLevel(4), 11);
    EXPECT_EQ(GfxRendererForGlLevel(13), 17);
    EXPECT_EQ(ClampDesktopGlLevel(13, 4, 1), 9);
    EXPECT_EQ(ClampDesktopGlLevel(13, 3, 3), 7);
    EXPECT_EQ(ClampDesktopGlLevel(13, 3, 2), 6);
    EXPECT_EQ(ClampDesktopGlLevel(7, 4, 5), 7);
    EXPECT_EQ(ClampDesktopGlLevel(13, 5, 0), 13);
    EXPECT_EQ(ShaderLevelForGlLevel(1), 30);
    EXPECT_EQ(ShaderLevelForGlLevel(3), 50);
    EXPECT_EQ(ShaderLevelForGlLevel(8), 40);
    EXPECT_EQ(ShaderLevelForGlLevel(10), 41);
    EXPECT_EQ(ShaderLevelForGlLevel(11), 50);
}
