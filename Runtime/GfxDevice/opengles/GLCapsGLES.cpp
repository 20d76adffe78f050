// Capability detection of the OpenGL ES device: version and level, strings, vendor flags, limits, and the
// features a level guarantees or an extension advertises. With "-force-clamped" extensions count for
// nothing (a few rules say otherwise).
#include "Platform/Shell/DeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Detector {
    GLApiGLES& api;
    bool clamped;
    bool noExtensions; // the extension list was empty: every extension rule reads false

    bool Has(const char* name) const { return !noExtensions && api.QueryExtension(name); }
    bool Any(std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            if (Has(name)) {
                return true;
            }
        }
        return false;
    }
    // The extension counts only outside clamped mode.
    bool Unclamped(std::initializer_list<const char*> names) const { return !clamped && Any(names); }
};

bool Contains(const EngineString& text, const char* part) {
    return std::strstr(text.c_str(), part) != nullptr;
}

// Rule A: multisampled render-to-texture.
bool RuleA(const Detector& d) {
    return d.Unclamped({"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"});
}
// Rule B: S3TC.
bool RuleB(const Detector& d) {
    return d.Unclamped(
        {"GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc", "WEBKIT_WEBGL_compressed_texture_s3tc"});
}
// Rule C: immutable storage.
bool RuleC(const Detector& d, int32_t level, int32_t esMajor) {
    if (level >= 10 && level <= 13) {
        return true;
    }
    if (level >= kGlLevelES3 && level <= kGlLevelES31AEP) {
        return true;
    }
    if (d.clamped) {
        return false;
    }
    if (d.Has("GL_ARB_texture_storage")) {
        return true;
    }
    if (!d.Has("GL_EXT_texture_storage")) {
        return false;
    }
    if (level == kGlLevelES2 && !d.Has("GL_APPLE_texture_max_level")) {
        return esMajor > 2;
    }
    return true;
}
// Rule D: multiple render targets.
bool RuleD(const Detector& d, int32_t level) {
    if (level == kGlLevelES2) {
        return d.Has("WEBGL_draw_buffers") || (d.Has("GL_NV_draw_buffers") && d.Has("GL_NV_fbo_color_attachments"));
    }
    return level >= 2 && level <= 13 && level != 5;
}

} // namespace

void DetectGLCapabilities(GLApiGLES& api, GraphicsCaps& caps, int32_t& level) {
    caps.gles = GraphicsCapsGLES();
    GraphicsCapsGLES& gl = caps.gles;
    const bool clamped = HasCommandLineOption("force-clamped");
    const EngineString extensions = api.GetExtensionString();
    bool allSpaces = true;
    for (char c : std::string_view(extensions.c_str())) {
        allSpaces = allSpaces && c == ' ';
    }
    Detector d{api, clamped, allSpaces};

    // 1. Version and level.
    if (level == kGlLevelES2) {
        gl.majorVersion = 2;
        gl.minorVersion = 0;
    } else {
        gl.majorVersion = api.GetInteger(GL_MAJOR_VERSION);
        gl.minorVersion = api.GetInteger(GL_MINOR_VERSION);
        if (level >= kGlLevelCore32) {
            int32_t allowed = 13;
            if (gl.majorVersion == 4) {
                allowed = 8 + gl.minorVersion;
            } else if (gl.majorVersion == 3) {
                allowed = gl.minorVersion > 2 ? 7 : 6;
            }
            level = std::min(level, allowed);
        }
    }
    caps.glLevel = level;
    // The start-up GPU check compares the context's version with what the level needs.
    caps.driverVersionMajor = gl.majorVersion;
    caps.driverVersionMinor = gl.minorVersion;
    const bool es2 = level == kGlLevelES2;
    const bool es3 = level >= kGlLevelES3 && level <= kGlLevelES31AEP;
    const bool es31 = level == kGlLevelES31 || level == kGlLevelES31AEP;
    const bool desktop = level >= kGlLevelCore32 && level <= kGlLevelCore45;
    const bool esLevel = level >= kGlLevelES2 && level <= kGlLevelES31AEP;

    // 2. Shader level.
    if (level >= 11 && level <= 13) {
        caps.shaderLevel = 50;
    } else if (level == 9 || level == 10) {
        caps.shaderLevel = 41;
    } else if (level >= 6 && level <= 8) {
        caps.shaderLevel = 40;
    } else if (es31) {
        caps.shaderLevel = 50;
    } else if (level == kGlLevelES3) {
        caps.shaderLevel = 40;
    } else {
        caps.shaderLevel = 30;
    }
    gl.shaderCapabilityWord = 134;

    // 3. Strings.
    caps.vendorName = api.GetDriverString(0);
    caps.rendererName = api.GetDriverString(1);
    caps.versionText = api.GetDriverString(2);
    caps.driverVersionText = "n/a";
    const std::vector<std::string> words = Split(caps.versionText.c_str(), ' ', 4);
    if (words.size() >= 3 && words[0] == "OpenGL" && words[1] == "ES") {
        gl.esMajorVersion = std::atoi(words[2].c_str());
        if (words.size() >= 4) {
            caps.driverVersionText = words[3].c_str();
        }
    }
    if (std::strncmp(caps.versionText.c_str(), "OpenGL", 6) == 0) {
        gl.displayVersion = caps.versionText;
    } else {
        gl.displayVersion = "OpenGL ";
        gl.displayVersion += caps.versionText.c_str();
    }

    // 4. Default render-texture format.
    auto defaultRenderTextureFormat = [&]() {
        int32_t bits[10];
        api.GetFramebufferBits(bits);
        return !desktop && bits[0] == 5 && bits[1] == 6 && bits[2] == 5 ? 4 : 0;
    };

    // 5. Vendor flags.
    gl.isPowerVR = Contains(caps.rendererName, "PowerVR");
    gl.isMali = Contains(caps.rendererName, "Mali");
    gl.isAdreno = Contains(caps.rendererName, "Adreno");
    gl.isTegra = Contains(caps.rendererName, "Tegra");
    gl.isIntel = Contains(caps.rendererName, "Intel");
    gl.isAMD = Contains(caps.rendererName, "AMD") || Contains(caps.rendererName, "ATI");
    gl.isVivante = Contains(caps.vendorName, "Vivante");
    gl.isNVIDIA = Contains(caps.vendorName, "NVIDIA");
    // Every GPU of this platform is treated as PowerVR (so its fast clears of unneeded loads run).
    gl.isPowerVR = true;

    // 6. Fixed values.
    gl.hasDiscardContents = true;
    gl.hasRenderToMipLevels = true;
    gl.isAdrenoCopy = gl.isAdreno;
    gl.isPowerVROrMali = gl.isPowerVR || gl.isMali;
    caps.videoMemoryMB = VideoMemoryMBForPhysicalMemory(GetPhysicalMemoryMB());

    // 7-8.
    if (desktop) {
        gl.hasStereo = api.GetInteger(GL_STEREO) == 1;
    }
    gl.hasDebugOutput = false;
    gl.hasDebugLabel = d.Has("GL_EXT_debug_label");
    gl.hasDepthNonlinear = d.Unclamped({"GL_NV_depth_nonlinear"});
    gl.hasCoverageSample = d.Unclamped({"GL_NV_coverage_sample"});

    // 9. Compute.
    if (level >= 11 && level <= 13) {
        gl.hasComputeShader = true;
    } else if (es31) {
        gl.hasComputeShader = true;
    } else {
        gl.hasComputeShader = !clamped && d.Has("GL_ARB_compute_shader") && d.Has("GL_ARB_shader_image_load_store") &&
                              d.Has("GL_ARB_shader_storage_buffer_object");
    }
    if (gl.hasComputeShader) {
        gl.maxShaderStorageBufferBindings = std::min(api.GetInteger(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        gl.maxAtomicCounterBufferBindings = std::min(api.GetInteger(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
    }

    // 10. Draw kinds.
    gl.hasIndirectDraw = (level >= 8 && level <= 13) || es31 || d.Unclamped({"GL_ARB_draw_indirect"});
    gl.hasBaseVertex = desktop || d.Unclamped({"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex",
                                               "GL_ARB_draw_elements_base_vertex"});
    gl.hasMultiDrawIndirect =
        (level >= 11 && level <= 13) || d.Unclamped({"GL_EXT_multi_draw_indirect", "GL_ARB_multi_draw_indirect"});
    gl.hasInstancing =
        desktop || es3 || d.Unclamped({"GL_NV_draw_instanced", "GL_EXT_draw_instanced", "GL_ARB_draw_instanced"});

    // 11. The console lines.
    LogToConsoleF("Renderer: %s\n", caps.rendererName.c_str());
    LogToConsoleF("Vendor:   %s\n", caps.vendorName.c_str());
    LogToConsoleF("Version:  %s\n", caps.versionText.c_str());
    LogToConsoleF("GLES:     %d\n", gl.esMajorVersion);
    if (d.noExtensions) {
        LogToConsoleF("glGetString(GL_EXTENSIONS) - failure");
    } else {
        LogLongTextToConsole(extensions.c_str());
    }

    // 12-13.
    gl.hasDirectStateAccess = level == 13 || d.Unclamped({"GL_ARB_direct_state_access"});
    gl.isAMDDriver45 = gl.majorVersion * 10 + gl.minorVersion >= 45 && gl.isAMD;
    gl.bufferCopyMode = desktop || es3 || d.Unclamped({"GL_ARB_copy_buffer"}) ? 2 : 1;

    // 14. Multisampling.
    gl.hasMultisampledRenderToTexture = RuleA(d);
    gl.hasMultisample = (level >= 2 && level <= 13 && level != 5) || gl.hasMultisampledRenderToTexture ||
                        d.Unclamped({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}) ||
                        (!clamped && d.Has("GL_NV_framebuffer_multisample") && d.Has("GL_NV_framebuffer_blit"));
    gl.maxSamples = 1;
    if (gl.hasMultisample || gl.hasMultisampledRenderToTexture) {
        const int32_t samples = d.Has("GL_IMG_multisampled_render_to_texture") ? api.GetInteger(GL_MAX_SAMPLES_IMG)
                                                                               : api.GetInteger(GL_MAX_SAMPLES);
        if (samples == 0) {
            gl.hasMultisample = gl.hasMultisampledRenderToTexture = false;
            gl.maxSamples = 1;
        } else {
            gl.maxSamples = samples;
        }
    }

    // 15. sRGB.
    gl.hasSRGBTextures = desktop || es3 || d.Unclamped({"GL_EXT_sRGB", "GL_EXT_texture_sRGB"});
    gl.hasSRGBDecode = d.Unclamped({"GL_EXT_texture_sRGB_decode"});
    gl.hasSRGBCompressedDXT = desktop ? RuleB(d) : d.Unclamped({"GL_NV_sRGB_formats"});
    gl.hasSRGBPVRTC = esLevel && d.Unclamped({"GL_EXT_pvrtc_sRGB"});

    // 16-17.
    gl.hasTextureMaxLevel = es2 ? d.Unclamped({"GL_APPLE_texture_max_level"}) : true;
    caps.npot = desktop || es3 || d.Unclamped({"GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"}) ? 2 : 1;

    // 18. Storage.
    gl.hasImmutableStorage = RuleC(d, level, gl.esMajorVersion);
    gl.hasMultisampledTextures = desktop || es31 || d.Unclamped({"GL_ARB_texture_multisample"});
    gl.hasSparseTextures = d.Unclamped({"GL_ARB_sparse_texture", "GL_EXT_sparse_texture"});
    gl.hasImmutableStorageES2 = es2 && RuleC(d, kGlLevelES2, gl.esMajorVersion);

    // 19. Swizzle and BGRA.
    if (Contains(caps.rendererName, "Radeon HD 2") || Contains(caps.rendererName, "Radeon HD 3") ||
        Contains(caps.rendererName, "Radeon HD 4")) {
        gl.swizzleLevel = 0;
    } else if (es3 || (level >= 7 && level <= 13)) {
        gl.swizzleLevel = 2;
    } else if (level == 6) {
        gl.swizzleLevel = 1;
    } else if (d.Unclamped({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"})) {
        gl.swizzleLevel = 2;
    } else if (d.Unclamped({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                            "GL_IMG_texture_format_BGRA8888"})) {
        gl.swizzleLevel = 1;
    } else {
        gl.swizzleLevel = 0;
    }

    // 20-22.
    gl.has3DTextures = es2 ? d.Unclamped({"GL_OES_texture_3D"}) : true;
    caps.has3DTexture = gl.has3DTextures;
    gl.hasHalfFloatLinear = es2 ? d.Unclamped({"GL_OES_texture_half_float_linear", "GL_ARB_texture_float"}) : true;
    gl.hasFloatLinear = desktop || d.Unclamped({"GL_OES_texture_float_linear", "GL_ARB_texture_float"});
    gl.forceDesktopContext = desktop || HasCommandLineOption("force-desktop-glcontext");
    gl.hasStencilTexturing = (level >= 11 && level <= 13) || es31 || d.Unclamped({"GL_ARB_stencil_texturing"});
    gl.hasSamplerObjects = (level >= 7 && level <= 13) || es3 || d.Unclamped({"GL_ARB_sampler_objects"});
    gl.hasFormatQuery = (level >= 11 && level <= 13) || d.Unclamped({"GL_ARB_internalformat_query2"});

    // 23. Limits.
    const int32_t units = std::min(api.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    caps.maxTextureImageUnits = units;
    caps.maxTextureUnits = units;
    caps.maxTextureCoords = units;
    gl.hasVertexTextureFetch = api.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    caps.maxTextureSize = api.GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubemapSize = api.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxAnisotropy = d.Unclamped({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"})
                             ? api.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
                             : 1;
    caps.hasAnisotropicFiltering = caps.maxAnisotropy > 1;

    // 24.
    caps.defaultRenderTextureFormat = defaultRenderTextureFormat();
    caps.hasRenderToTexture = true;

    // 25. Depth.
    gl.hasDepthTextures = !es2 || d.Unclamped({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture", "WEBGL_depth_texture",
                                               "GL_WEBGL_depth_texture", "GL_ARB_depth_texture"});
    if (es3 || desktop) {
        gl.hasDepthTextureStencil = true;
    } else if (es2) {
        gl.hasDepthTextureStencil = !gl.isAdreno || d.Unclamped({"GL_OES_depth_texture_cube_map"});
    }
    gl.hasPackedDepthStencil =
        es3 || desktop || (es2 && d.Unclamped({"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"}));
    gl.hasDepthStencilTextures = gl.hasDepthTextures && gl.hasDepthTextureStencil && gl.hasPackedDepthStencil;
    caps.hasNativeShadowMap = gl.hasDepthTextures;
    caps.hasHiddenSurfaceRemovalGPU = true;

    // 26-27. Stencil, invalidation, blits.
    gl.hasTwoSidedStencil = true;
    gl.hasInvalidateFramebuffer =
        (level >= 11 && level <= 13) || es3 || d.Unclamped({"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"});
    gl.hasFramebufferBlit = desktop || es3 ||
                            (!clamped && d.Has("GL_NV_framebuffer_blit") && d.Has("GL_NV_read_buffer")) ||
                            d.Unclamped({"GL_ARB_framebuffer_blit"});
    gl.hasMultisampleResolve = gl.hasFramebufferBlit || d.Unclamped({"GL_APPLE_framebuffer_multisample"});
    gl.hasMultisampleBlitScaled = d.Unclamped({"GL_EXT_framebuffer_multisample_blit_scaled"});
    gl.hasSeparateReadDrawFramebuffers = desktop || es3;
    gl.attachToDrawFramebuffer = gl.hasSeparateReadDrawFramebuffers && gl.isVivante;

    // 28. Render targets.
    gl.noES2CompatibilityOrIntelAMD = desktop && (!d.Has("GL_ARB_ES2_compatibility") || gl.isIntel || gl.isAMD);
    gl.hasMRT = RuleD(d, level);
    gl.hasDrawBuffers = gl.hasMRT;
    gl.drawBufferNoneWithoutColor = desktop;
    gl.hasDepth24 = es2 ? d.Unclamped({"GL_OES_depth24"}) : true;
    caps.maxRenderTargets = gl.hasMRT ? std::min(api.GetInteger(GL_MAX_COLOR_ATTACHMENTS), 8) : 1;
    caps.npotRT = caps.npot;

    // 29-32.
    gl.readsPreferredFormat =
        esLevel || (((level >= 9 && level <= 13) || d.Has("GL_ARB_ES2_compatibility")) && !gl.isIntel);
    gl.hasSRGBWriteControl =
        desktop || (!clamped && (d.Has("GL_EXT_sRGB_write_control") || d.Has("GL_ARB_framebuffer_sRGB")));
    gl.blitReadFramebufferTarget = gl.hasMultisampleResolve && gl.isVivante ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    caps.hasES2Compatibility = (level >= 9 && level <= 13) || es3 || d.Unclamped({"GL_ARB_ES2_compatibility"});
    gl.maxRenderbufferSize = api.GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.maxRenderTargetSize = gl.maxRenderbufferSize;

    // 33-35. Samplers and buffers.
    gl.hasShadowSamplers = es2 ? d.Unclamped({"GL_EXT_shadow_samplers"}) : true;
    gl.hasMapBuffer = desktop || d.Unclamped({"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"});
    gl.hasMapBufferRange = desktop || es3 || d.Unclamped({"GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range"});
    gl.hasCopyBuffer = desktop || es3 || d.Unclamped({"GL_ARB_copy_buffer"});
    gl.hasHalfVertex = desktop || es3 || d.Unclamped({"GL_OES_vertex_half_float"});
    caps.hasHalfVertexFormat = gl.hasHalfVertex; // meshes widen half-float channels the device cannot read
    gl.hasIndirectParameters = d.Unclamped({"GL_ARB_indirect_parameters"});
    gl.hasQueryBuffer =
        level == 12 || level == 13 || d.Unclamped({"GL_ARB_query_buffer_object", "GL_AMD_query_buffer_object"});
    gl.hasClearBuffer = level == 12 || level == 13 || d.Unclamped({"GL_ARB_clear_buffer_object"});
    gl.dynamicVBOUsesRing = false;
    caps.hasES3Compatibility = desktop && d.Has("GL_ARB_ES3_compatibility");
    caps.hasES31Compatibility = desktop && d.Has("GL_ARB_ES3_1_compatibility");

    // 36-37.
    if (es2) {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        api.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gl.hasHighPrecisionFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    } else {
        gl.hasHighPrecisionFragment = true;
    }
    gl.hasShaderTextureLod = es2 ? d.Unclamped({"GL_EXT_shader_texture_lod"}) : true;
    gl.hasFences = desktop || es3;

    // 38. Shader keyword prefix.
    gl.shaderKeywordPrefix = desktop ? "glcore " : es2 ? "gles " : "gles3 ";
    // The same text is the one shader platform whose sub-programs this device runs.
    caps.shaderPlatformNames = {gl.shaderKeywordPrefix};

    // 39-41.
    const bool extensionShaders = level == kGlLevelES31AEP || !clamped;
    gl.hasGeometryShader =
        desktop ||
        (extensionShaders && d.Any({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"}));
    gl.hasProgramPointSize = desktop || es3;
    gl.hasTessellation = (level >= 8 && level <= 13) ||
                         (extensionShaders && d.Any({"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader",
                                                     "GL_EXT_tessellation_shader"}));
    if (es2) {
        caps.transformFeedbackBuffers = 0;
    } else if (level >= 8 && level <= 13) {
        caps.transformFeedbackBuffers = std::min(api.GetInteger(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    } else if (desktop || es3) {
        caps.transformFeedbackBuffers = 1;
    }
    caps.hasTransformFeedbackSkinning = caps.transformFeedbackBuffers > 0;
    caps.maxUniformComponents =
        es2 ? api.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : api.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);

    // 42-44.
    gl.hasBufferStorage = level == 12 || level == 13 || d.Unclamped({"GL_ARB_buffer_storage", "GL_EXT_buffer_storage"});
    gl.hasUniformBuffers = desktop || es3 || d.Unclamped({"GL_ARB_uniform_buffer_object"});
    if (gl.hasUniformBuffers) {
        gl.maxUniformBlockSize = api.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
        gl.maxUniformBufferBindings = std::min(api.GetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
    }
    gl.useUniformBuffers = gl.hasUniformBuffers && !gl.isAdreno;
    gl.maxVertexAttributes = std::min(api.GetInteger(GL_MAX_VERTEX_ATTRIBS), 11);

    // 45-46. Blending, timers.
    caps.hasBlendMinMax = es2 ? d.Unclamped({"GL_EXT_blend_minmax"}) : true;
    caps.hasAdvancedBlend = (!clamped || level == kGlLevelES31AEP) &&
                            d.Any({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    caps.hasCoherentAdvancedBlend =
        d.Unclamped({"GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent"});
    gl.hasLineSmoothing = desktop;
    gl.hasTimerQuery =
        (level >= 7 && level <= 13) ||
        d.Unclamped({"GL_ARB_timer_query", "GL_NV_timer_query", "GL_EXT_disjoint_timer_query", "GL_INTEL_timer_query"});
    gl.hasDisjointTimerQuery = d.Unclamped({"GL_EXT_disjoint_timer_query"});

    // 47. Texture formats the device samples.
    bool* formats = caps.textureFormatSupported;
    const bool pvrtc = d.Unclamped({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    for (int32_t id = 30; id <= 33; ++id) {
        formats[id] = pvrtc;
    }
    const bool atc = d.Unclamped(
        {"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc", "WEBGL_compressed_texture_atc"});
    formats[35] = formats[36] = atc;
    const bool astc = (!clamped || level == kGlLevelES31AEP) &&
                      d.Any({"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    for (int32_t id = 48; id <= 59; ++id) {
        formats[id] = astc;
    }
    const bool etc2 = !gl.isAMD && ((level >= 11 && level <= 13) || es3 ||
                                    d.Unclamped({"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"}));
    for (int32_t id = 41; id <= 47; ++id) {
        formats[id] = etc2;
    }
    formats[34] = d.Unclamped({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"}) || etc2;
    gl.hasS3TC = RuleB(d);
    formats[10] = gl.hasS3TC || d.Unclamped({"GL_EXT_texture_compression_dxt1", "GL_ANGLE_texture_compression_dxt1"});
    formats[11] =
        gl.hasS3TC || d.Unclamped({"GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"});
    formats[12] =
        gl.hasS3TC || d.Unclamped({"GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"});
    const bool rg = SupportsRGTextures(api, level, clamped);
    const bool halfTextures = es3 || desktop || d.Unclamped({"GL_OES_texture_half_float", "GL_ARB_texture_float"});
    const bool floatTextures = es3 || desktop || d.Unclamped({"GL_OES_texture_float", "GL_ARB_texture_float"});
    formats[15] = formats[16] = rg && halfTextures;
    formats[17] = halfTextures;
    formats[18] = formats[19] = rg && floatTextures;
    formats[20] = floatTextures;
    formats[9] = gl.swizzleLevel == 2 && (!esLevel || d.Unclamped({"GL_EXT_texture_norm16"}));
    formats[14] = gl.swizzleLevel != 0;
    formats[2] = formats[5] = formats[6] = false;
    formats[7] = true;
    formats[8] = desktop;

    // 48. Random-write formats (render-texture support itself is probed afterwards).
    for (bool& format : gl.randomWriteFormats) {
        format = false;
    }
    if (gl.hasComputeShader) {
        for (int32_t id : {0, 2, 11, 14, 17, 19}) {
            gl.randomWriteFormats[id] = true;
        }
        if (desktop) {
            for (int32_t id : {8, 12, 13, 15, 16, 18}) {
                gl.randomWriteFormats[id] = true;
            }
        }
    }

    // Cached for the GL layer's choices that the detection rules above leave implicit.
    gl.hasPolygonMode = desktop;
    gl.depthClearAsFloat = esLevel || d.Has("GL_ARB_ES2_compatibility");
    gl.hasSeamlessCubemap = desktop;
    gl.useVertexArrayObjects = desktop || es31;
    gl.hasTextureLodBias = desktop;

    // A feature whose entry points did not load is off, so no null entry point is ever called.
    if (api.glBlendBarrier == nullptr) {
        caps.hasAdvancedBlend = false;
        caps.hasCoherentAdvancedBlend = false;
    }
    if (api.glLabelObjectEXT == nullptr || api.glGetObjectLabelEXT == nullptr) {
        gl.hasDebugLabel = false;
    }
    if (api.glTexPageCommitment == nullptr) {
        gl.hasSparseTextures = false;
    }
    if (api.glBufferStorage == nullptr) {
        gl.hasBufferStorage = false;
    }
    if (api.glFramebufferTexture2DMultisample == nullptr) {
        gl.hasMultisampledRenderToTexture = false;
    }
    if (api.glInvalidateFramebuffer == nullptr) {
        gl.hasInvalidateFramebuffer = false;
    }
    if (api.glBlitFramebuffer == nullptr) {
        gl.hasFramebufferBlit = false;
    }
    if (api.glDrawBuffers == nullptr) {
        gl.hasDrawBuffers = false;
    }
    if (api.glDrawElementsBaseVertex == nullptr) {
        gl.hasBaseVertex = false;
    }
    if (api.glDrawArraysInstanced == nullptr || api.glDrawElementsInstanced == nullptr) {
        gl.hasInstancing = false;
    }
    if (api.glDispatchCompute == nullptr) {
        gl.hasComputeShader = false;
    }
    if (api.glClearBufferData == nullptr || api.glClearBufferSubData == nullptr) {
        gl.hasClearBuffer = false;
    }
    if (api.glGenSamplers == nullptr) {
        gl.hasSamplerObjects = false;
    }
    if (api.glMapBufferRange == nullptr) {
        gl.hasMapBufferRange = false;
    }
    if (api.glCopyBufferSubData == nullptr) {
        gl.hasCopyBuffer = false;
    }
    if (api.glFenceSync == nullptr) {
        gl.hasFences = false;
    }
    if (api.glTexStorage2D == nullptr) {
        gl.hasImmutableStorage = false;
    }
    if (api.glGenVertexArrays == nullptr) {
        gl.useVertexArrayObjects = false;
    }
    if (api.glPolygonMode == nullptr) {
        gl.hasPolygonMode = false;
    }

    if (GLCapsDetectionHook hook = GetGLCapsDetectionHook()) {
        hook(caps);
    }
}
