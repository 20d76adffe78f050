// The OpenGL ES device: creation, initialisation, frames, thread ownership, context loss and destruction;
// render states with their caches and modifiers; the transforms, viewport and scissor it hands to GL.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Platform/Shell/EglContext.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ClearGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Player/GraphicsPluginEvents.h"

#include <algorithm>

namespace {

int32_t gDeviceLevel = 0;

bool DefaultQueryContextLost(bool* lost) {
    *lost = false;
    return true;
}

void DefaultPresent(const GfxDeviceStats&) {
    EglSwapMasterBuffers();
}

const GLESContextServices kDefaultServices = {
    &EglCreateMasterContext,  &EglMakeMasterContextCurrent, &EglClearCurrentContext,
    &DefaultQueryContextLost, &EglReleaseMasterContext,     &DefaultPresent,
};
GLESContextServices gServices = kDefaultServices;

bool HasNoStorage(const RenderSurfaceBase* surface) {
    return surface != nullptr && (surface->flags & kSurfaceNoStorage) != 0;
}

// An object that does not blend: one / zero for colour and alpha.
bool Blends(const GfxBlendState& s) {
    return !(s.srcBlend == 1 && s.dstBlend == 0 && s.srcBlendAlpha == 1 && s.dstBlendAlpha == 0);
}

} // namespace

void SetGLESContextServices(const GLESContextServices& services) {
    gServices = services;
}

const GLESContextServices& GetGLESContextServices() {
    return gServices;
}

void ResetGLESContextServices() {
    gServices = kDefaultServices;
}

// --- Creation ---

GfxDevice* CreateGfxDeviceGLES(int32_t renderer) {
    int32_t level = 0;
    if (renderer == kGfxRendererOpenGLES20) {
        level = kGlLevelES2;
    } else if (renderer == kGfxRendererOpenGLCore) {
        level = kGlLevelCore45;
    } else if (renderer == kGfxRendererOpenGLES3x) {
        const int32_t code = GetChosenRenderingInterface();
        level = code >= 2 && code <= 5 ? code - 1 : kGlLevelES31AEP;
    } else {
        return nullptr;
    }
    // Made with the program-wide new: the device is destroyed through DeleteDevice.
    auto* device = new GfxDeviceGLES();
    if (!device->Init(level)) {
        delete device;
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES() = default;

bool GfxDeviceGLES::Init(int32_t level) {
    InitBuiltinGlslNameTable();
    gDeviceLevel = level;
    gServices.createMasterContext(level == kGlLevelES2 ? 2 : 3);
    SetCurrentDeviceStateGLES(&m_State);
    if (level != 0 && level != 5) {
        SetRenderer(GfxRendererForGlLevel(level));
    }
    m_Contexts = std::make_unique<ContextManagerGLES>(this);
    m_Api.Init(level);
    gDeviceLevel = level;
    if (level != 0 && level != 5) {
        SetRenderer(GfxRendererForGlLevel(level));
    }
    m_State.api = &m_Api;
    SetCurrentGLApi(&m_Api);
    OnContextCreatedOrMadeCurrent(ContextManagerGLES::kMasterContextKey);

    const GraphicsCaps& caps = GetGraphicsCaps();
    LogToConsoleF("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n",
                  level >= kGlLevelES2 && level <= kGlLevelES31AEP ? " ES " : " ", caps.gles.majorVersion,
                  caps.gles.minorVersion);

    GfxDepthState noDepth;
    noDepth.depthWrite = 0;
    noDepth.depthFunc = 0;
    m_State.defaultDepth = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(noDepth));
    GfxBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    m_State.noColorWritesBlend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(noColor));
    ResetDeviceTextureUnits();
    m_State.randomWriteHighest = -1;
    for (DeviceStateGLES::RandomWriteTarget& target : m_State.randomWriteTargets) {
        target = {};
    }
    m_State.barrierCounter = 1;
    for (uint64_t& issued : m_State.lastIssuedBarriers) {
        issued = 0;
    }
    m_State.pendingBarriers = 0;
    m_State.barrierIssueMask = kBarrierMaskDraw;

    ForgetCachedState();
    m_Initialized = true;
    SetGlobalDepthBias(0.0f, 0.0f);
    NotifyGraphicsDeviceEvent(this, GetRenderer(), kGfxDeviceEventInitialize);
    return true;
}

GfxDeviceGLES::~GfxDeviceGLES() {
    gServices.makeMasterContextCurrent();
    NotifyGraphicsDeviceEvent(this, GetRenderer(), kGfxDeviceEventShutdown);
    m_Program = nullptr;
    m_ProgramParameters = nullptr;
    if (m_Framebuffers != nullptr) {
        m_Framebuffers->ReleaseBlit();
    }
    DestroyImmediateResources();
    ReleaseSkinningPrograms(true);
    m_VertexDeclarations.Clear();
    // The dynamic vertex buffer deletes its own buffers, so it goes before the rest are deleted.
    ReleaseDynamicVBO();
    DeleteRemainingBuffers();
    ReleaseComputeResources();
    m_ConstantBuffers.ClearEntries();
    DestroyBufferManager();
    if (GetGraphicsCaps().gles.hasSamplerObjects) {
        ReleaseSamplers();
    }
    m_Contexts.reset();
    gServices.releaseMasterContext();
    if (GetCurrentDeviceStateGLES() == &m_State) {
        SetCurrentDeviceStateGLES(nullptr);
    }
    // Programs that outlive the device find no GL to delete their objects in.
    if (GetCurrentGLApi() == &m_Api) {
        SetCurrentGLApi(nullptr);
    }
}

void GfxDeviceGLES::ReleaseSamplers() {
    for (uint32_t& sampler : m_State.samplers) {
        m_Api.DeleteSampler(sampler);
    }
}

// --- Lifecycle ---

void GfxDeviceGLES::OnContextCreatedOrMadeCurrent(uintptr_t contextKey) {
    m_Contexts->MakeContextCurrent(m_Api, contextKey);
    FramebufferStateGLES& framebuffers = m_Contexts->GetCurrentFramebufferState();
    m_Framebuffers = &framebuffers;
    if (framebuffers.GetBackBufferColor()->width == 0 && framebuffers.GetDefaultFramebuffer() == 0) {
        // Without a platform surface record the back buffer is the context's own surface, whose size the
        // first viewport of a new context holds.
        GLint viewport[4] = {0, 0, 0, 0};
        m_Api.glGetIntegerv(GL_VIEWPORT, viewport);
        framebuffers.SetBackBufferSize(viewport[2], viewport[3]);
    }
    if (m_State.defaultDepth != nullptr) {
        ResetDeviceStateRecord();
    }
    GenerateQueuedMips();
    framebuffers.OnMadeCurrent();
    framebuffers.SetViewportGL(m_Viewport);
    framebuffers.SetScissorGL(m_Scissor);
}

void GfxDeviceGLES::ResetDefaultState(bool) {
    OnContextCreatedOrMadeCurrent(m_Contexts->GetCurrentKey() != 0 ? m_Contexts->GetCurrentKey()
                                                                   : ContextManagerGLES::kMasterContextKey);
}

FramebufferStateGLES& GfxDeviceGLES::GetFramebufferState() {
    return *m_Framebuffers;
}

const RenderSurfaceBase* GfxDeviceGLES::PendingColor() const {
    return m_Framebuffers != nullptr ? m_Framebuffers->GetPendingSetup().color[0] : nullptr;
}

const RenderSurfaceBase* GfxDeviceGLES::PendingDepth() const {
    return m_Framebuffers != nullptr ? m_Framebuffers->GetPendingSetup().depth : nullptr;
}

void GfxDeviceGLES::ResetDeviceTextureUnits() {
    for (DeviceStateGLES::TextureUnit& unit : m_State.units) {
        unit = DeviceStateGLES::TextureUnit();
    }
    m_State.unitsInUse = 0;
    m_State.activeUnit = -1;
    m_State.program = 0;
    ResetDeviceStateRecord();
}

void GfxDeviceGLES::ResetDeviceStateRecord() {
    m_Api.ResetGLState(m_Contexts.get());
    m_ScissorEnabled = false; // the reset switched the scissor test off
    m_State.depth = m_State.defaultDepth;
    m_State.blend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(GfxBlendState()));
    GfxStencilState stencil;
    stencil.stencilEnable = 0;
    stencil.readMask = stencil.writeMask = 255;
    stencil.stencilFuncFront = stencil.stencilFuncBack = 8;
    stencil.stencilPassOpFront = stencil.stencilFailOpFront = stencil.stencilZFailOpFront = 0;
    stencil.stencilPassOpBack = stencil.stencilFailOpBack = stencil.stencilZFailOpBack = 0;
    m_State.stencil = static_cast<const DeviceStencilStateGLES*>(CreateStencilState(stencil));
    GfxRasterState raster;
    raster.cullMode = 2;
    raster.depthBias = 0;
    raster.slopeScaledDepthBias = 0.0f;
    m_State.raster = static_cast<const DeviceRasterStateGLES*>(CreateRasterState(raster));
}

void GfxDeviceGLES::ForgetCachedState() {
    GfxDevice::ForgetCachedState();
    m_State.transformDirty = kTransformDirtyWorld | kTransformDirtyView | kTransformDirtyProjection;
    m_WorldViewDirty = true;
    m_State.worldMirrored = false;
    m_State.sRGBWrite = false;
    m_State.stencilRef = -1;
    ResetDeviceTextureUnits();
    ApplyFrontFace();
    GetFramebufferState().MarkBindingDirty();
}

void GfxDeviceGLES::BeginNativeAccess() {
    GetFramebufferState().FlushPendingTarget();
}

void GfxDeviceGLES::EndNativeAccess() {
    ForgetCachedState();
}

int32_t GfxDeviceGLES::GetGlLevel() const {
    return GetGraphicsCaps().glLevel;
}

void GfxDeviceGLES::BeginFrame() {
    m_InsideFrame = true;
    FramebufferStateGLES& framebuffers = GetFramebufferState();
    // The back buffer's contents from the last frame are not needed: the first use discards them.
    framebuffers.GetBackBufferColor()->loadAction = kSurfaceLoadActionDontCare;
    framebuffers.GetBackBufferDepth()->loadAction = kSurfaceLoadActionDontCare;
    for (RenderSurfaceBase* record : {m_BackBufferColor, m_BackBufferDepth}) {
        if (record != nullptr) {
            static_cast<RenderSurfaceGLES*>(record)->loadAction = kSurfaceLoadActionDontCare;
        }
    }
    framebuffers.SetRenderTargetKind(0, false);
}

void GfxDeviceGLES::EndFrame() {
    FramebufferStateGLES& framebuffers = GetFramebufferState();
    if (GetGraphicsCaps().gles.hasInvalidateFramebuffer &&
        framebuffers.GetCurrentFramebuffer() == framebuffers.GetDefaultFramebuffer()) {
        framebuffers.InvalidateBackBufferDepth();
    }
    GetBufferManager().EndFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame() {
    gServices.presentFrame(m_Stats);
}

void GfxDeviceGLES::FinishRendering() {
    m_Api.glFinish();
}

bool GfxDeviceGLES::HandleInvalidState() {
    bool lost = false;
    if (!gServices.queryContextLost(&lost)) {
        return false;
    }
    if (lost) {
        ReloadResources();
    }
    ForgetCachedState();
    return true;
}

void GfxDeviceGLES::ReloadResources() {
    GetBufferManager().ForgetAllBuffers();
    ReleaseSkinningPrograms(false);
    ReleaseDynamicVBO();
    ReloadEngineResources(kReloadTextures | kReloadShaders | kReloadRenderTextures);
    m_Contexts->ForgetAllContexts();
    m_Framebuffers = nullptr;
    OnContextCreatedOrMadeCurrent(ContextManagerGLES::kMasterContextKey);
    ForgetCachedState();
}

void GfxDeviceGLES::AcquireThreadOwnership() {
    gServices.makeMasterContextCurrent();
    SetCurrentGLApi(&m_Api);
    SetCurrentDeviceStateGLES(&m_State);
}

void GfxDeviceGLES::ReleaseThreadOwnership() {
    m_Api.SubmitGLCommands(0);
    gServices.clearCurrentContext();
}

int32_t GfxDeviceGLES::QueryContextValue() const {
    return m_Contexts != nullptr && m_Contexts->GetCurrentRecord() != nullptr
               ? m_Contexts->GetCurrentRecord()->framebuffers->GetActiveRenderTargetMipLevel()
               : 0;
}

void GfxDeviceGLES::SetContextSwitch(bool lineSmoothing) {
    if (GetGraphicsCaps().glLevel >= kGlLevelCore32) {
        if (lineSmoothing) {
            m_Api.EnableCapability(kGLCapLineSmooth);
        } else {
            m_Api.DisableCapability(kGLCapLineSmooth);
        }
    }
}

// --- State objects ---

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state) {
    return m_BlendStates.Get(state, [&](DeviceBlendStateGLES& made) { made.gl = MakeGLBlendState(state); });
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state) {
    return m_DepthStates.Get(state, [&](DeviceDepthStateGLES& made) {
        made.glCompareFunc = static_cast<uint16_t>(GLEnumTablesGLES::GetCompareFunc(state.depthFunc));
    });
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state) {
    return m_StencilStates.Get(state, [&](DeviceStencilStateGLES& made) { made.gl = MakeGLStencilState(state); });
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state) {
    return m_RasterStates.Get(state, [](DeviceRasterStateGLES&) {});
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* requested) {
    const DeviceBlendStateGLES* next =
        requested != nullptr ? static_cast<const DeviceBlendStateGLES*>(requested) : m_State.blend;
    if (next == nullptr) {
        return;
    }
    if (HasNoStorage(PendingColor())) {
        GfxBlendState description = next->sourceState;
        description.renderTargetWriteMask = 0;
        next = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(description));
    } else if (next->sourceState.renderTargetWriteMask == 0 && m_State.noColorWritesBlend != nullptr) {
        next = m_State.noColorWritesBlend;
    }
    const DeviceBlendStateGLES* previous = m_State.blend;
    if (next == previous) {
        return;
    }
    m_State.blend = next;
    const GfxBlendState& n = next->sourceState;
    const uint8_t mask = n.renderTargetWriteMask;
    if (previous == nullptr || previous->sourceState.renderTargetWriteMask != mask) {
        m_Api.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    }
    const bool previousBlends = previous != nullptr && Blends(previous->sourceState);
    if (Blends(n)) {
        if (!previousBlends) {
            m_Api.EnableCapability(kGLCapBlend);
        }
        const GLBlendStateGLES& g = next->gl;
        if (!previousBlends || previous->gl.srcColor != g.srcColor || previous->gl.dstColor != g.dstColor ||
            previous->gl.srcAlpha != g.srcAlpha || previous->gl.dstAlpha != g.dstAlpha) {
            m_Api.glBlendFuncSeparate(g.srcColor, g.dstColor, g.srcAlpha, g.dstAlpha);
        }
        if (!previousBlends || previous->sourceState.blendOp != n.blendOp ||
            previous->sourceState.blendOpAlpha != n.blendOpAlpha) {
            const GraphicsCaps& caps = GetGraphicsCaps();
            const bool minMaxMissing = (g.blendClass & 1) != 0 && !caps.hasBlendMinMax;
            const bool advancedMissing = (g.blendClass & 2) != 0 && !caps.hasAdvancedBlend;
            if (!minMaxMissing && !advancedMissing) {
                if ((g.blendClass & 2) != 0) {
                    m_Api.glBlendEquation(g.colorEquation);
                } else {
                    m_Api.glBlendEquationSeparate(g.colorEquation, g.alphaEquation);
                }
            }
        }
    } else if (previousBlends) {
        m_Api.DisableCapability(kGLCapBlend);
    }
    if (n.alphaToMask != 0) {
        m_Api.EnableCapability(kGLCapSampleAlphaToCoverage);
    } else {
        m_Api.DisableCapability(kGLCapSampleAlphaToCoverage);
    }
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* requested) {
    const DeviceDepthStateGLES* next =
        requested != nullptr ? static_cast<const DeviceDepthStateGLES*>(requested) : m_State.depth;
    if (HasNoStorage(PendingDepth())) {
        next = m_State.defaultDepth;
    }
    const DeviceDepthStateGLES* previous = m_State.depth;
    if (next == nullptr || next == previous) {
        return;
    }
    m_State.depth = next;
    const GfxDepthState& n = next->sourceState;
    if (previous == nullptr || previous->sourceState.depthFunc != n.depthFunc) {
        if (n.depthFunc == 0) {
            m_Api.DisableCapability(kGLCapDepthTest);
        } else {
            m_Api.EnableCapability(kGLCapDepthTest);
            m_Api.glDepthFunc(next->glCompareFunc);
        }
    }
    if (previous == nullptr || previous->sourceState.depthWrite != n.depthWrite) {
        m_Api.glDepthMask(n.depthWrite != 0 ? GL_TRUE : GL_FALSE);
    }
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* requested, int32_t stencilRef) {
    const DeviceStencilStateGLES* next =
        requested != nullptr ? static_cast<const DeviceStencilStateGLES*>(requested) : m_State.stencil;
    if (next == nullptr || (next == m_State.stencil && stencilRef == m_State.stencilRef)) {
        return;
    }
    m_State.stencil = next;
    m_State.stencilRef = stencilRef;
    m_Api.ApplyStencil(&next->gl, stencilRef);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* requested) {
    const DeviceRasterStateGLES* next =
        requested != nullptr ? static_cast<const DeviceRasterStateGLES*>(requested) : m_State.raster;
    if (next == nullptr) {
        return;
    }
    // The global bias: first value onto the depth bias, second onto the slope bias.
    const float bias = m_GlobalDepthBiasFactor;
    const float slope = m_GlobalDepthBiasUnits;
    if (bias != 0.0f || slope != 0.0f) {
        GfxRasterState description = next->sourceState;
        description.depthBias = static_cast<int32_t>(static_cast<float>(description.depthBias) + bias);
        description.slopeScaledDepthBias += slope;
        next = static_cast<const DeviceRasterStateGLES*>(CreateRasterState(description));
    }
    if (m_ForceCullMode != -1) {
        GfxRasterState description = next->sourceState;
        description.cullMode = m_ForceCullMode;
        next = static_cast<const DeviceRasterStateGLES*>(CreateRasterState(description));
    }
    const DeviceRasterStateGLES* previous = m_State.raster;
    if (next == previous) {
        return;
    }
    m_State.raster = next;
    const GfxRasterState& n = next->sourceState;
    if (previous == nullptr || previous->sourceState.cullMode != n.cullMode) {
        m_Api.SetCullFace(n.cullMode);
    }
    if (previous == nullptr || previous->sourceState.depthBias != n.depthBias ||
        previous->sourceState.slopeScaledDepthBias != n.slopeScaledDepthBias) {
        m_Api.glPolygonOffset(n.slopeScaledDepthBias, static_cast<float>(n.depthBias));
        if (n.depthBias != 0 || n.slopeScaledDepthBias != 0.0f) {
            m_Api.EnableCapability(kGLCapPolygonOffsetFill);
        } else {
            m_Api.DisableCapability(kGLCapPolygonOffsetFill);
        }
    }
}

void GfxDeviceGLES::SetForceCullMode(int32_t cullMode) {
    if (cullMode == m_ForceCullMode) {
        return;
    }
    m_ForceCullMode = cullMode;
    SetRasterState(m_State.raster);
}

void GfxDeviceGLES::ApplyFrontFace() {
    m_Api.glFrontFace(m_UserBackfaceMode == m_State.worldMirrored ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable) {
    if (m_UserBackfaceMode == enable) {
        return;
    }
    m_UserBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetWorldNegativeScale(bool negative) {
    if (m_State.worldMirrored == negative) {
        return;
    }
    m_State.worldMirrored = negative;
    ApplyFrontFace();
}

void GfxDeviceGLES::BlendBarrier() {
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasAdvancedBlend && !caps.hasCoherentAdvancedBlend) {
        m_Api.glBlendBarrier();
    }
}

const DeviceDepthStateGLES* GfxDeviceGLES::GetDepthStateWithWrite(const DeviceDepthStateGLES* state, bool write) {
    const DeviceDepthStateGLES* from = state != nullptr ? state : m_State.depth;
    if (from != nullptr && (from->sourceState.depthWrite != 0) == write) {
        return from;
    }
    GfxDepthState description = from != nullptr ? from->sourceState : GfxDepthState();
    description.depthWrite = write ? 1 : 0;
    return static_cast<const DeviceDepthStateGLES*>(CreateDepthState(description));
}

const DeviceStencilStateGLES* GfxDeviceGLES::GetStencilStateWithWriteMask(const DeviceStencilStateGLES* state,
                                                                          uint8_t mask) {
    const DeviceStencilStateGLES* from = state != nullptr ? state : m_State.stencil;
    if (from != nullptr && from->sourceState.writeMask == mask) {
        return from;
    }
    GfxStencilState description = from != nullptr ? from->sourceState : GfxStencilState();
    description.writeMask = mask;
    return static_cast<const DeviceStencilStateGLES*>(CreateStencilState(description));
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) {
    GetFramebufferState().ClearTarget(clearFlags, color, depth, stencil);
}

// --- Transforms, viewport and scissor ---

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix) {
    m_World = matrix;
    m_WorldViewDirty = true;
    m_State.transformDirty |= kTransformDirtyWorld;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix) {
    m_BuiltinParams.matrices[kBuiltinMatrixView] = matrix;
    m_World.SetIdentity();
    MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixProjection], matrix,
                        m_BuiltinParams.matrices[kBuiltinMatrixViewProjection]);
    m_WorldViewDirty = true;
    m_State.transformDirty |= kTransformDirtyWorld | kTransformDirtyView;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix) {
    // The view-projection product follows with the next SetViewMatrix.
    m_BuiltinParams.matrices[kBuiltinMatrixProjection] = matrix;
    m_State.transformDirty |= kTransformDirtyProjection;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() {
    if (m_WorldViewDirty) {
        MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixView], m_World, m_WorldView);
        m_WorldViewDirty = false;
    }
    return m_WorldView;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect) {
    m_Viewport = rect;
    GetFramebufferState().SetViewportGL(rect);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect) {
    if (!m_ScissorEnabled) {
        m_Api.EnableCapability(kGLCapScissorTest);
        m_ScissorEnabled = true;
    }
    m_Scissor = rect;
    GetFramebufferState().SetScissorGL(rect);
}

void GfxDeviceGLES::DisableScissor() {
    if (m_ScissorEnabled) {
        m_Api.DisableCapability(kGLCapScissorTest);
        m_ScissorEnabled = false;
    }
}

// --- Textures, programs and surfaces ---

void GfxDeviceGLES::BufferHint(int32_t constantBufferName, int32_t size) {
    m_ConstantBuffers.Add(constantBufferName, size);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase*& surface) {
    if (surface != nullptr) {
        GetFramebufferState().DiscardSurfaceContents(static_cast<RenderSurfaceGLES*>(surface));
    }
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const {
    if (m_Framebuffers == nullptr || index < 0 || index >= kMaxSupportedRenderTargets) {
        return nullptr;
    }
    return m_Framebuffers->GetPendingSetup().color[index];
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface() const {
    return m_Framebuffers != nullptr ? m_Framebuffers->GetPendingSetup().depth : nullptr;
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount() const {
    return m_Framebuffers != nullptr ? m_Framebuffers->GetPendingSetup().colorCount : 0;
}

// The back buffer is the current context's framebuffer records, the ones a setup is compared with to
// bind the default framebuffer; callers that bind "the back buffer" must get those, not an empty record.
RenderSurfaceBase* GfxDeviceGLES::GetBackBufferColorSurface() {
    return m_Framebuffers != nullptr ? m_Framebuffers->GetBackBufferColor() : GfxDevice::GetBackBufferColorSurface();
}

RenderSurfaceBase* GfxDeviceGLES::GetBackBufferDepthSurface() {
    return m_Framebuffers != nullptr ? m_Framebuffers->GetBackBufferDepth() : GfxDevice::GetBackBufferDepthSurface();
}

void GfxDeviceGLES::NotifyDynamicVBOFrame(uint16_t frameNumber) {
    if (m_DynamicVBO != nullptr) {
        GfxDevice::NotifyDynamicVBOFrame(frameNumber);
    }
}

void GfxDeviceGLES::QueueAutomaticMips(RenderSurfaceGLES* surface) {
    if (std::find(m_MipQueue.begin(), m_MipQueue.end(), surface) == m_MipQueue.end()) {
        m_MipQueue.push_back(surface);
    }
}

void GfxDeviceGLES::GenerateQueuedMips() {
    if (m_MipQueue.empty()) {
        return;
    }
    // Surfaces still bound wait for the next target change.
    const RenderTargetSetup& current = GetFramebufferState().GetCurrentSetup();
    dynamic_array<RenderSurfaceGLES*> still(kMemGfxDevice);
    for (RenderSurfaceGLES* surface : m_MipQueue) {
        bool bound = false;
        for (int32_t i = 0; i < current.colorCount && i < kMaxSupportedRenderTargets; ++i) {
            bound = bound || current.color[i] == surface;
        }
        const NativeTextureRecord* record = TextureIdMap::Query(surface->textureID);
        if (bound) {
            still.push_back(surface);
        } else if (record != nullptr) {
            m_Api.GenerateMipmaps(static_cast<uint32_t>(record->name), surface->dim);
        }
    }
    m_MipQueue = still;
}

void GfxDeviceGLES::ForgetQueuedMips(RenderSurfaceGLES* surface) {
    RenderSurfaceGLES** kept = std::remove(m_MipQueue.begin(), m_MipQueue.end(), surface);
    m_MipQueue.resize_uninitialized(static_cast<size_t>(kept - m_MipQueue.begin()));
}
