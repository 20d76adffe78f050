// The client's construction, mirrors, frames, fences, thread ownership, statistics and destruction, and
// the operations that carry plain state.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

namespace {

constexpr uint32_t kMainRingSize = 8u * 1024u * 1024u;

Matrix4x4f Identity() {
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

} // namespace

GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t creationFlags)
    : m_CreationFlags(creationFlags), m_Threaded(threaded), m_Serializing(threaded) {
    m_World = m_View = m_Projection = m_DeviceProjection = m_WorldView = Identity();
    if (threaded) {
        m_Queues[0].ring.Create(StreamRing::kModeCrossThread, kMainRingSize);
    }
    m_Queues[1].ring.Create(StreamRing::kModeGrowable, 0);
    if ((creationFlags & (kGfxCreateNoWorker | kGfxCreateDontSetCurrent)) == 0) {
        m_Worker = new GfxDeviceWorker(4, threaded ? &m_Queues[0].ring : nullptr);
    }
    // The back-buffer records only stand for the real device's back buffer (linked when it is attached):
    // they get no real record of their own, which a queued allocation would write over that link.
    m_BackBufferColor = GfxDevice::AllocRenderSurface(true);
    m_BackBufferDepth = GfxDevice::AllocRenderSurface(false);
    m_BackBufferColor->backBuffer = 1;
    m_BackBufferDepth->backBuffer = 1;
}

GfxDeviceClient::~GfxDeviceClient() {
    if (m_OwnershipDepth > 0) {
        m_OwnershipDepth = 1;
        ReleaseThreadOwnership();
    }
    DestroyImmediateResources();
    if (m_Threaded && m_RealDevice != nullptr && m_Worker != nullptr) {
        if (IsWorkerBroken()) {
            m_Worker->StopBrokenWorker();
        } else {
            CommandWriter writer(m_Queues[0].ring, false);
            writer.Id(kGfxCmd_Quit);
            writer.Submit();
            if ((m_CreationFlags & kGfxCreateDontSetCurrent) == 0) {
                WaitForReply();
            }
        }
    }
    m_Declarations.Clear();
    for (auto& entry : m_BlendStates) {
        delete entry.second;
    }
    for (auto& entry : m_DepthStates) {
        delete entry.second;
    }
    for (auto& entry : m_StencilStates) {
        delete entry.second;
    }
    for (auto& entry : m_RasterStates) {
        delete entry.second;
    }
    for (ComputeConstantBufferCell* cell : m_ConstantBufferCells) {
        delete cell;
    }
    // The worker joins its thread and destroys the real device; the rings go after it.
    delete m_Worker;
    m_Worker = nullptr;
    GfxDevice::FreeRenderSurface(m_BackBufferColor);
    GfxDevice::FreeRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    for (ClientQueue& queue : m_Queues) {
        queue.ring.Destroy();
    }
}

void GfxDeviceClient::AttachRealDevice(GfxDevice* realDevice) {
    m_RealDevice = realDevice;
    if (realDevice == nullptr) {
        return;
    }
    SetRenderer(realDevice->GetRenderer());
    m_DeviceValue = realDevice->GetDeviceValue();
    m_IdentifyingValue = realDevice->GetIdentifyingValue();
    m_GpuProfilerTimer = realDevice->ReservedValueA();
    static_cast<ClientRenderSurface*>(m_BackBufferColor)->real = realDevice->GetBackBufferColorSurface();
    static_cast<ClientRenderSurface*>(m_BackBufferDepth)->real = realDevice->GetBackBufferDepthSurface();
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i) {
        m_ActiveColor[i] = nullptr;
    }
    m_ActiveColor[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;
    m_ActiveColorCount = 1;
    AcquireThreadOwnership();
    FillPreCreatedStates();
    ReleaseThreadOwnership();
}

// --- Waiting for the worker ---

bool GfxDeviceClient::IsWorkerBroken() const {
    return m_Worker != nullptr && m_Worker->IsBroken();
}

void GfxDeviceClient::ReportWorkerStoppedOnce() {
    if (!m_ReportedWorkerStop) {
        m_ReportedWorkerStop = true;
        ReportError("The render thread stopped on a damaged command stream; waits for it are skipped");
    }
}

bool GfxDeviceClient::CanWaitForReply() const {
    return m_Threaded && m_CaptureDepth == 0 && m_Worker != nullptr;
}

void GfxDeviceClient::WaitForReply() {
    if (m_Worker == nullptr) {
        return;
    }
    if (IsWorkerBroken()) {
        ReportWorkerStoppedOnce();
        return;
    }
    m_Worker->WaitForReply();
    if (IsWorkerBroken()) {
        ReportWorkerStoppedOnce();
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void GfxDeviceClient::WaitForPresent() {
    if (m_Worker == nullptr) {
        return;
    }
    if (IsWorkerBroken()) {
        ReportWorkerStoppedOnce();
        return;
    }
    m_Worker->WaitForPresent();
}

// --- Mirrored state ---

void GfxDeviceClient::ForgetCachedState() {
    GfxDevice::ForgetCachedState();
    m_World = m_View = m_Projection = m_DeviceProjection = m_WorldView = Identity();
    m_MatrixDirty = 7;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ForgetCachedState);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ForgetCachedState();
    }
}

void GfxDeviceClient::SetDeviceValue(int32_t value) {
    m_DeviceValue = value;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetAuxiliaryValue);
        writer.I32(value);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetDeviceValue(value);
    }
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) {
    if (m_TrackSurfaceContents) {
        if ((clearFlags & kGfxClearColor) != 0) {
            for (int32_t i = 0; i < m_ActiveColorCount; ++i) {
                SetContentState(m_ActiveColor[i], 1);
            }
        }
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0) {
            SetContentState(m_ActiveDepth, 1);
        }
    }
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_Clear);
        struct {
            uint32_t flags;
            float color[4];
            float depth;
            int32_t stencil;
        } payload{clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil};
        static_assert(sizeof(payload) == 28);
        writer.RecordOf(payload);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
    }
}

void GfxDeviceClient::SetProjectionFlipY(bool flip) {
    if (flip == m_ProjectionFlipY) {
        return;
    }
    GfxDevice::SetProjectionFlipY(flip);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetProjectionFlipY);
        writer.B32(flip);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetProjectionFlipY(flip);
    }
}

void GfxDeviceClient::SetStencilRefBits(int32_t bits) {
    GfxDevice::SetStencilRefBits(bits);
    m_CurrentQueue->stencilRefBits = bits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable) {
    m_SRGBWrite = enable;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetSRGBWrite);
        writer.B32(enable);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetSRGBWrite(enable);
    }
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable) {
    m_UserBackfaceMode = enable;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetUserBackfaceMode);
        writer.B32(enable);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetUserBackfaceMode(enable);
    }
}

void GfxDeviceClient::SetForceCullMode(int32_t cullMode) {
    m_ForceCullMode = cullMode;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetForceCullMode);
        writer.I32(cullMode);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetForceCullMode(cullMode);
    }
}

void GfxDeviceClient::SetWireframe(bool wire) {
    m_Wireframe = wire;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetWireframe);
        writer.B32(wire);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetWireframe(wire);
    }
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix) {
    m_World = matrix;
    m_MatrixDirty |= 1u;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetWorldMatrix);
        writer.RecordOf(matrix);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetWorldMatrix(matrix);
    }
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix) {
    m_MatrixDirty |= 3u;
    m_View = matrix;
    m_BuiltinParams.matrices[kBuiltinMatrixView] = matrix;
    MultiplyMatrices4x4(m_DeviceProjection, m_View, m_BuiltinParams.matrices[kBuiltinMatrixViewProjection]);
    m_World = Identity();
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetViewMatrix);
        writer.RecordOf(matrix);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetViewMatrix(matrix);
    }
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix) {
    m_MatrixDirty |= 4u;
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    const GfxDevice& converter = m_RealDevice != nullptr ? *m_RealDevice : static_cast<const GfxDevice&>(*this);
    converter.CalculateDeviceProjectionMatrix(m_DeviceProjection, IsOpenGLFamilyRenderer(converter.GetRenderer()),
                                              m_ProjectionFlipY);
    m_BuiltinParams.matrices[kBuiltinMatrixProjection] = m_DeviceProjection;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetProjectionMatrix);
        writer.RecordOf(matrix);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetProjectionMatrix(matrix);
    }
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() {
    if ((m_MatrixDirty & 3u) != 0) {
        MultiplyMatrices4x4(m_View, m_World, m_WorldView);
        m_MatrixDirty &= ~3u;
    }
    return m_WorldView;
}

void GfxDeviceClient::SetLODFade(float fade) {
    GfxDevice::SetLODFade(fade);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetLODFade);
        writer.F32(fade);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetLODFade(fade);
    }
}

void GfxDeviceClient::SetWorldNegativeScale(bool negative) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetBackfaceMode);
        writer.B8(negative);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetWorldNegativeScale(negative);
    }
}

void GfxDeviceClient::SetViewport(const RectInt& rect) {
    m_Viewport = rect;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetViewport);
        writer.RecordOf(rect);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetViewport(rect);
    }
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect) {
    m_Scissor = rect;
    m_ScissorEnabled = true;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetScissorRect);
        writer.RecordOf(rect);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetScissorRect(rect);
    }
}

void GfxDeviceClient::DisableScissor() {
    m_ScissorEnabled = false;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DisableScissor);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DisableScissor();
    }
}

void GfxDeviceClient::SetGlobalDepthBias(float factor, float units) {
    GfxDevice::SetGlobalDepthBias(factor, units);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetGlobalDepthBias);
        writer.F32(factor);
        writer.F32(units);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetGlobalDepthBias(factor, units);
    }
}

bool GfxDeviceClient::IsShaderActive(int32_t stage) const {
    return stage >= 0 && stage < kShaderStageCount && m_CurrentQueue->stageActive[stage] != 0;
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int32_t index) const {
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr;
}

int32_t GfxDeviceClient::GetCurrentTargetWidth() const {
    const RenderSurfaceBase* surface = m_ActiveColor[0];
    if (surface == nullptr) {
        return 0;
    }
    if (surface->width == 0 || surface->height == 0) {
        const RenderSurfaceBase* real = static_cast<const ClientRenderSurface*>(surface)->real;
        return real != nullptr ? real->width : 0;
    }
    return surface->width;
}

int32_t GfxDeviceClient::GetCurrentTargetHeight() const {
    const RenderSurfaceBase* surface = m_ActiveColor[0];
    if (surface == nullptr) {
        return 0;
    }
    if (surface->width == 0 || surface->height == 0) {
        const RenderSurfaceBase* real = static_cast<const ClientRenderSurface*>(surface)->real;
        return real != nullptr ? real->height : 0;
    }
    return surface->height;
}

bool GfxDeviceClient::HasRandomWriteTargets() const {
    return m_RandomWriteActive && GetGraphicsCaps().gles.hasComputeShader;
}

void GfxDeviceClient::SetContentState(RenderSurfaceBase* surface, uint8_t state) {
    if (surface != nullptr) {
        static_cast<ClientRenderSurface*>(surface)->contentState = state;
    }
}

void GfxDeviceClient::SurfaceHint() {
    for (int32_t i = 0; i < m_ActiveColorCount; ++i) {
        SetContentState(m_ActiveColor[i], 0);
    }
    SetContentState(m_ActiveDepth, 0);
}

void GfxDeviceClient::SurfaceHint2(RenderSurfaceBase* surface) {
    SetContentState(surface, 0);
}

void GfxDeviceClient::CopyBuiltinParamValues(const GfxDevice& other) {
    GfxDevice::CopyBuiltinParamValues(other);
    for (RenderSurfaceBase*& color : m_ActiveColor) {
        color = nullptr;
    }
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
}

void GfxDeviceClient::BeforeDrawCall() {
    if (!m_TrackSurfaceContents) {
        return;
    }
    for (int32_t i = 0; i < m_ActiveColorCount; ++i) {
        SetContentState(m_ActiveColor[i], 2);
    }
    SetContentState(m_ActiveDepth, 2);
}

void GfxDeviceClient::RenderHint() {
    // SetActiveContext: the worker may be asleep on an empty ring; nothing new is published.
    if (m_Threaded) {
        m_Queues[0].ring.WakeReader();
    }
}

// --- Class 5: asked of the real device on the calling thread ---

bool GfxDeviceClient::IsRenderTargetSizeSupported(int32_t width, int32_t height) const {
    return m_RealDevice != nullptr ? m_RealDevice->IsRenderTargetSizeSupported(width, height)
                                   : GfxDevice::IsRenderTargetSizeSupported(width, height);
}

void GfxDeviceClient::ReservedHookA() {
    if (m_RealDevice != nullptr) {
        m_RealDevice->ReservedHookA();
    }
}

int32_t GfxDeviceClient::GetDefaultRenderTextureFormat() const {
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRenderTextureFormat() : 0;
}

int32_t GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const {
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRenderTextureFormat() : 2;
}

bool GfxDeviceClient::ReservedQueryE() const {
    return m_RealDevice != nullptr ? m_RealDevice->ReservedQueryE() : true;
}

bool GfxDeviceClient::PresentsAtFrameEnd() const {
    return m_Threaded || (m_RealDevice != nullptr && m_RealDevice->PresentsAtFrameEnd());
}

// --- Class 6 ---

bool GfxDeviceClient::HandleInvalidState() {
    if (IsValidState()) {
        return true;
    }
    EndGeometryJobFrame();
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame) {
        EndFrame();
    }
    AcquireThreadOwnership();
    const bool recovered = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (wasInsideFrame && recovered) {
        BeginFrame();
    }
    return recovered;
}

void* GfxDeviceClient::GetNativeGfxDevice() {
    if (m_RealDevice == nullptr) {
        return nullptr;
    }
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return native;
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(uint32_t textureID) {
    if (m_RealDevice == nullptr) {
        return 0;
    }
    AcquireThreadOwnership();
    const intptr_t native = m_RealDevice->GetNativeTexturePointer(textureID);
    ReleaseThreadOwnership();
    return native;
}

// --- Frames and presentation ---

void GfxDeviceClient::BeginFrame() {
    m_InsideFrame = true;
    if (m_Serializing) {
        if (m_PresentOutstanding) {
            WaitForPresent();
            m_PresentOutstanding = false;
        }
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_BeginFrame);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->BeginFrame();
    }
    m_GpuProfilerTimer = m_RealDevice != nullptr ? m_RealDevice->ReservedValueA() : 0;
}

void GfxDeviceClient::EndFrame() {
    if (!m_InsideFrame) {
        return;
    }
    m_InsideFrame = false;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_EndFrame);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->EndFrame();
    }
}

void GfxDeviceClient::PresentFrameToSurface(RenderSurfaceBase* surface) {
    SetContentState(m_BackBufferColor, 0);
    SetContentState(m_BackBufferDepth, 0);
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            if (surface != nullptr) {
                m_RealDevice->PresentFrameToSurface(ClientRenderSurface::RealOf(surface));
            } else {
                m_RealDevice->PresentFrame();
            }
        }
        return;
    }
    const bool signal = !m_PresentOutstanding;
    m_PresentOutstanding = true;
    ++m_PresentCount;
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_PresentFrame);
    const uint8_t flags[2] = {uint8_t(signal ? 1 : 0), uint8_t(surface != nullptr ? 1 : 0)};
    uint32_t packed = 0;
    std::memcpy(&packed, flags, 2);
    writer.Pair(packed, m_PresentCount);
    if (surface != nullptr) {
        // The presentation record: the surface record's address and its description head.
        uint8_t* record = static_cast<uint8_t*>(writer.Record(36, false));
        std::memset(record, 0, 36);
        std::memcpy(record, &surface, sizeof(surface));
        std::memcpy(record + 8, surface, 28);
    }
    writer.Submit();
}

void GfxDeviceClient::FinishRendering() {
    if (m_Serializing) {
        if (!CanWaitForReply()) {
            return;
        }
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_FinishRendering);
        writer.Submit();
        WaitForReply();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->FinishRendering();
    }
}

// --- CPU fences ---

uint32_t GfxDeviceClient::PushCpuFence() {
    if (!m_Threaded || m_Worker == nullptr) {
        return 0;
    }
    // Fences always go to the main ring: a fence replayed from a display list would count again.
    CommandWriter writer(m_Queues[0].ring, false);
    writer.Id(kGfxCmd_InsertCpuFence);
    writer.Submit();
    return ++m_CpuFence;
}

uint32_t GfxDeviceClient::PeekNextCpuFence() {
    return m_Threaded && m_Worker != nullptr ? m_CpuFence + 1 : 0;
}

void GfxDeviceClient::WaitForCpuFence(uint32_t fence) {
    if (!m_Threaded || m_Worker == nullptr) {
        return;
    }
    if (static_cast<int32_t>(fence - m_CpuFence) >= 1) {
        ReportError("CPU fence is invalid or very old!");
        return;
    }
    if (m_OwnershipDepth > 0) {
        // The worker ran everything before it gave the device up and waits until it has it back.
        return;
    }
    if (IsWorkerBroken()) {
        ReportWorkerStoppedOnce();
        return;
    }
    m_Worker->WaitForCpuFence(fence);
}

// --- Thread ownership ---

void GfxDeviceClient::SendOwnershipCommand(DeviceCommand command) {
    CommandWriter writer(m_Queues[0].ring, false);
    writer.Id(command);
    writer.Submit();
    if (command == kGfxCmd_AcquireThreadOwnership && m_Worker != nullptr) {
        m_Worker->ReturnOwnership();
    }
    if ((m_CreationFlags & kGfxCreateDontSetCurrent) == 0) {
        WaitForReply();
    }
}

void GfxDeviceClient::AcquireThreadOwnership() {
    if (!m_Threaded || m_RealDevice == nullptr) {
        return;
    }
    if (m_OwnershipDepth++ != 0) {
        return;
    }
    SendOwnershipCommand(kGfxCmd_ReleaseThreadOwnership);
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    m_Serializing = false;
}

void GfxDeviceClient::ReleaseThreadOwnership() {
    if (!m_Threaded || m_RealDevice == nullptr || m_OwnershipDepth == 0) {
        return;
    }
    if (--m_OwnershipDepth != 0) {
        return;
    }
    m_RealDevice->ReleaseThreadOwnership();
    m_Serializing = true;
    SendOwnershipCommand(kGfxCmd_AcquireThreadOwnership);
}

// --- Statistics ---

void GfxDeviceClient::ResetFrameStats() {
    GfxDevice::ResetFrameStats();
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ResetFrameStats);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ResetFrameStats();
    }
}

void GfxDeviceClient::BeginFrameStats() {
    GfxDevice::BeginFrameStats();
    m_Queues[0].ring.ResetWriterBlockedSeconds();
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_BeginFrameStats);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->BeginFrameStats();
    }
}

void GfxDeviceClient::EndFrameStats() {
    GfxDevice::EndFrameStats();
    m_Stats.frameTimeTotal -= static_cast<float>(m_Queues[0].ring.GetWriterBlockedSeconds());
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_EndFrameStats);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->EndFrameStats();
    }
}

void GfxDeviceClient::SaveStats() {
    GfxDevice::SaveStats();
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SaveFrameStats);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SaveStats();
    }
}

void GfxDeviceClient::RestoreStats() {
    GfxDevice::RestoreStats();
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_RestoreFrameStats);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->RestoreStats();
    }
}

void GfxDeviceClient::SynchronizeStats() {
    if (m_Threaded && m_Worker != nullptr) {
        m_Worker->CopyStatsSnapshot(m_Stats);
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SynchronizeStats);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SynchronizeStats();
        m_Stats.CopyAllDrawStats(m_RealDevice->GetFrameStats());
    }
}

// --- Immediate mode ---

void GfxDeviceClient::ImmediateVertex(float x, float y, float z) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ImmediateVertex);
        writer.F32(x);
        writer.F32(y);
        writer.F32(z);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ImmediateVertex(x, y, z);
    }
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ImmediateNormal);
        writer.F32(x);
        writer.F32(y);
        writer.F32(z);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ImmediateNormal(x, y, z);
    }
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ImmediateColor);
        writer.F32(r);
        writer.F32(g);
        writer.F32(b);
        writer.F32(a);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ImmediateColor(r, g, b, a);
    }
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ImmediateTexCoordAll);
        writer.F32(x);
        writer.F32(y);
        writer.F32(z);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
    }
}

void GfxDeviceClient::ImmediateTexCoord(int32_t unit, float x, float y, float z) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ImmediateTexCoord);
        writer.I32(unit);
        writer.F32(x);
        writer.F32(y);
        writer.F32(z);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    }
}

void GfxDeviceClient::ImmediateBegin(int32_t topology, const ChannelAssigns* channels) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ImmediateBegin);
        writer.Pair(static_cast<uint32_t>(topology), channels != nullptr ? 1u : 0u);
        if (channels != nullptr) {
            writer.RecordOf(*channels);
        }
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ImmediateBegin(topology, channels);
    }
}

void GfxDeviceClient::ImmediateEnd() {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ImmediateEnd);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ImmediateEnd();
    }
}

// --- Read-backs and synchronous queries ---

bool GfxDeviceClient::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba) {
    if (!m_Serializing) {
        return m_RealDevice != nullptr && m_RealDevice->CaptureScreenshot(x, y, width, height, rgba);
    }
    if (!CanWaitForReply()) {
        return false;
    }
    uint8_t result = 0;
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_ReadPixelsRGBA32);
    struct {
        int32_t x, y, width, height;
        uint8_t* destination;
        uint8_t* cell;
    } payload{x, y, width, height, rgba, &result};
    static_assert(sizeof(payload) == 32);
    writer.RecordOf(payload, true);
    writer.Submit();
    WaitForReply();
    return result != 0;
}

bool GfxDeviceClient::ReadbackImage(void* image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                                    int32_t destX, int32_t destY) {
    if (!m_Serializing) {
        return m_RealDevice != nullptr && m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    }
    if (!CanWaitForReply()) {
        return false;
    }
    uint8_t result = 0;
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_ReadbackImage);
    struct {
        void* image;
        int32_t arguments[6];
        uint8_t* cell;
    } payload{image, {left, bottom, width, height, destX, destY}, &result};
    static_assert(sizeof(payload) == 40);
    writer.RecordOf(payload, true);
    writer.Submit();
    WaitForReply();
    return result != 0;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                                            int32_t width, int32_t height) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_GrabIntoRenderTexture);
        struct {
            RenderSurfaceBase* color;
            RenderSurfaceBase* depth;
            int32_t x, y, width, height;
        } payload{color, depth, x, y, width, height};
        static_assert(sizeof(payload) == 32);
        writer.RecordOf(payload, true);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->GrabIntoRenderTexture(ClientRenderSurface::RealOf(color), ClientRenderSurface::RealOf(depth), x,
                                            y, width, height);
    }
}

void GfxDeviceClient::ResetDefaultState(bool full) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->ResetDefaultState(full);
        }
        return;
    }
    if (!CanWaitForReply()) {
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_OnContextCreatedOrMadeCurrent);
    writer.U64(full ? 1 : 0);
    writer.Submit();
    WaitForReply();
}

// --- Debug names (never kept in a display list) ---

void GfxDeviceClient::SetTextureName(uint32_t textureID, const char* name) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->SetTextureName(textureID, name);
        }
        return;
    }
    MarkDoNotKeep();
    const uint32_t lengthPlusOne = static_cast<uint32_t>(std::strlen(name)) + 1;
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_SetTextureName);
    writer.Pair(textureID, lengthPlusOne);
    writer.StringBytes(name, lengthPlusOne);
}

namespace {
// The shared head of 10157-10159: an object pointer and the name's length plus one.
void WriteNamedObject(CommandWriter& writer, DeviceCommand id, const void* object, const char* name) {
    const uint32_t lengthPlusOne = static_cast<uint32_t>(std::strlen(name)) + 1;
    writer.Id(id);
    struct {
        const void* object;
        uint32_t lengthPlusOne;
        uint32_t pad;
    } payload{object, lengthPlusOne, 0};
    writer.RecordOf(payload, true);
    writer.StringBytes(name, lengthPlusOne);
}
} // namespace

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->SetRenderSurfaceName(ClientRenderSurface::RealOf(surface), name);
        }
        return;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    WriteNamedObject(writer, kGfxCmd_SetRenderSurfaceName, surface, name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->SetBufferName(ThreadedBuffer::RealOf(buffer), name);
        }
        return;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    WriteNamedObject(writer, kGfxCmd_SetBufferName, buffer, name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->SetGpuProgramName(program, name);
        }
        return;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    WriteNamedObject(writer, kGfxCmd_SetGpuProgramName, program, name);
}

// --- Plug-ins, profiling, displays, uploads ---

void GfxDeviceClient::InvokeDeviceEventForAllPlugins(int32_t event) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_IssuePluginEvent);
        writer.I32(event);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->InvokeDeviceEventForAllPlugins(event);
    }
}

void GfxDeviceClient::InvokePluginCallback(void (*callback)(int32_t eventID), int32_t eventID) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_IssuePluginCallback);
        writer.Ptr(reinterpret_cast<const void*>(callback));
        writer.I32(eventID);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->InvokePluginCallback(callback, eventID);
    }
}

void GfxDeviceClient::SetColorWriteSwitch(bool on) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetStereoTarget);
        writer.B32(on);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetColorWriteSwitch(on);
    }
}

void GfxDeviceClient::NotifyStereoDevice1(intptr_t value) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_BeginProfileEvent);
        writer.U32(static_cast<uint32_t>(value));
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->NotifyStereoDevice1(value);
    }
}

void GfxDeviceClient::NotifyStereoDevice2(intptr_t value) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_EndProfileEvent);
        writer.U32(static_cast<uint32_t>(value));
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->NotifyStereoDevice2(value);
    }
}

void GfxDeviceClient::NotifyStereoDevice3(intptr_t value) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ProfileControl);
        writer.U32(static_cast<uint32_t>(value));
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->NotifyStereoDevice3(value);
    }
}

int64_t GfxDeviceClient::NotifyDisplayRendering(int32_t displayIndex) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SelectDisplay);
        writer.I32(displayIndex);
        writer.Submit();
        return 1;
    }
    return m_RealDevice != nullptr ? m_RealDevice->NotifyDisplayRendering(displayIndex) : 0;
}

void GfxDeviceClient::AsyncUploadTimeSlice(int32_t timeSliceMS, int32_t bufferSizeMB) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_AsyncResourceUpload);
        writer.I32(timeSliceMS);
        writer.I32(bufferSizeMB);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->AsyncUploadTimeSlice(timeSliceMS, bufferSizeMB);
    }
}

bool GfxDeviceClient::SyncAsyncUpload(void* uploadManager, void* request, uint32_t fence) {
    if (!m_Serializing) {
        return m_RealDevice != nullptr && m_RealDevice->SyncAsyncUpload(uploadManager, request, fence);
    }
    if (!CanWaitForReply()) {
        return false;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_SyncAsyncResourceUpload);
    writer.U32(0);
    struct {
        void* uploadManager;
        void* request;
    } payload{uploadManager, request};
    writer.RecordOf(payload, true);
    writer.U32(fence);
    writer.Submit();
    WaitForReply();
    return true;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO() {
    return new ThreadedDynamicVBO(*this);
}

void GfxDeviceClient::NotifyDynamicVBOFrame(uint16_t frameNumber) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetDynamicVBOFrame);
        writer.U32(frameNumber);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->NotifyDynamicVBOFrame(frameNumber);
    }
}
