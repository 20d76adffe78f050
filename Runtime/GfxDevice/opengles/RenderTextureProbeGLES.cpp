// Which render-texture formats the context renders to: partly from the capabilities, partly by attaching a
// small texture of the format to a framebuffer and asking GL whether it is complete.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/Utilities/Argv.h"

bool SupportsRGTextures(const GLApiGLES& api, int32_t level, bool clamped) {
    const bool es3 = level >= kGlLevelES3 && level <= kGlLevelES31AEP;
    if (level >= kGlLevelCore32 && level <= kGlLevelCore45) {
        return true;
    }
    if (es3 || clamped) {
        return es3;
    }
    return api.QueryExtension("GL_EXT_texture_rg") || api.QueryExtension("GL_ARB_texture_rg");
}

bool ProbeRenderTextureFormat(GLApiGLES& api, int32_t renderTextureFormat) {
    const int32_t row = api.GetTables().GetRenderTextureFormatRow(renderTextureFormat, false);
    uint32_t texture = api.CreateTexture(2, row, 1, 16, 16, 1);
    uint32_t framebuffer = api.GenFramebuffer();
    api.BindFramebuffer(0, framebuffer);
    api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = api.CheckFramebuffer(framebuffer);
    api.BindFramebuffer(0, 0);
    api.BindTexture(0, 2);
    api.DeleteTextureGL(texture);
    api.DeleteFramebuffer(framebuffer, 0);
    return complete;
}

void ProbeRenderTextureFormats(GLApiGLES& api, GraphicsCaps& caps) {
    const int32_t level = api.GetLevel();
    const bool clamped = HasCommandLineOption("force-clamped");
    const bool desktop = level >= kGlLevelCore32 && level <= kGlLevelCore45;
    const bool es3 = level >= kGlLevelES3 && level <= kGlLevelES31AEP;
    const bool rg = SupportsRGTextures(api, level, clamped);
    bool floats = desktop;
    bool halves = desktop;
    if (!desktop) {
        if (es3 || clamped) {
            floats = halves = es3;
        } else {
            floats = api.QueryExtension("GL_EXT_color_buffer_float") || api.QueryExtension("GL_ARB_texture_float") ||
                     api.QueryExtension("WEBGL_color_buffer_float");
            halves = api.QueryExtension("GL_EXT_color_buffer_half_float") || api.QueryExtension("GL_ARB_texture_float");
        }
    }
    const bool packed10 = level == kGlLevelES2 ? api.QueryExtension("GL_EXT_texture_type_2_10_10_10_REV") : true;

    bool* table = caps.renderTextureFormatSupported;
    table[0] = true;
    table[1] = caps.gles.hasDepthTextures;
    table[3] = caps.gles.hasShadowSamplers;
    table[10] = false;
    table[16] = rg;
    // In the probe order.
    for (int32_t id : {4, 5, 6}) {
        table[id] = ProbeRenderTextureFormat(api, id);
    }
    table[14] = rg && floats && ProbeRenderTextureFormat(api, 14);
    table[12] = rg && floats && ProbeRenderTextureFormat(api, 12);
    table[11] = floats && ProbeRenderTextureFormat(api, 11);
    table[15] = rg && halves && ProbeRenderTextureFormat(api, 15);
    table[13] = rg && halves && ProbeRenderTextureFormat(api, 13);
    table[2] = halves && ProbeRenderTextureFormat(api, 2);
    table[8] = packed10 && ProbeRenderTextureFormat(api, 8);
    for (int32_t id : {17, 18, 19}) {
        table[id] = level != kGlLevelES2 && ProbeRenderTextureFormat(api, id);
    }
}
