// The worker's life: the real device and its thread, the command loop, display-list replay, the broken
// state and destruction.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/threaded/DeviceCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedStream.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StringUtility.h"

#include <new>

namespace {
std::atomic<int32_t> gLastCommand{0};
} // namespace

int32_t GfxDeviceWorker::GetLastCommand() {
    return gLastCommand.load(std::memory_order_relaxed);
}

GfxDeviceWorker::GfxDeviceWorker(int32_t listRingCount, StreamRing* mainRing)
    : m_CurrentRing(mainRing), m_MainRing(mainRing), m_ListRingCount(listRingCount) {
    m_PresentSemaphore.Create();
    m_FenceSemaphore.Create();
    m_ReplySemaphore.Create();
    m_OwnershipSemaphore.Create();
    void* rings = EngineAllocate(sizeof(StreamRing) * size_t(listRingCount), kMemGfxThread, 64, "", __LINE__);
    m_ListRings = static_cast<StreamRing*>(rings);
    for (int32_t i = 0; i < listRingCount; ++i) {
        new (&m_ListRings[i]) StreamRing();
    }
    m_ListStack = static_cast<ThreadedDisplayList**>(
        EngineAllocate(sizeof(ThreadedDisplayList*) * size_t(listRingCount), kMemGfxThread, 16, "", __LINE__));
    for (int32_t i = 0; i < listRingCount; ++i) {
        m_ListStack[i] = nullptr;
    }
}

GfxDeviceWorker::~GfxDeviceWorker() {
    if (m_Thread != nullptr) {
        m_Thread->WaitForExit(true);
        delete m_Thread;
        m_Thread = nullptr;
    }
    for (uint8_t* block : m_JobRecordBlocks) {
        EngineFree(block, kMemGfxThread);
    }
    if (m_RealDevice != nullptr) {
        // The device may need its context on this thread to give its objects back.
        SetRealGfxDeviceThreadOwnership();
        m_RealDevice->AcquireThreadOwnership();
        if (&GetRealGfxDevice() == m_RealDevice) {
            DestroyRealGfxDevice();
        } else {
            m_RealDevice->DeleteDevice();
        }
        m_RealDevice = nullptr;
    }
    for (int32_t i = 0; i < m_Depth; ++i) {
        ThreadSharedObject::Release(m_ListStack[i]);
    }
    for (int32_t i = 0; i < m_ListRingCount; ++i) {
        m_ListRings[i].~StreamRing();
    }
    EngineFree(m_ListRings, kMemGfxThread);
    EngineFree(m_ListStack, kMemGfxThread);
    m_PresentSemaphore.Destroy();
    m_FenceSemaphore.Destroy();
    m_ReplySemaphore.Destroy();
    m_OwnershipSemaphore.Destroy();
}

GfxDevice* GfxDeviceWorker::StartThread(int32_t renderer, bool ownThread, bool passThrough) {
    GfxDevice* device = CreateApiGfxDevice(renderer, passThrough);
    if (device == nullptr) {
        return nullptr;
    }
    m_RealDevice = device;
    m_Threadable = dynamic_cast<GfxThreadableDevice*>(device);
    SetRealGfxDevice(device);
    if (ownThread && m_MainRing != nullptr) {
        m_Thread = new Thread();
        m_Thread->SetName("DirevGfxDeviceWorker");
        device->ReleaseThreadOwnership();
        m_Thread->Run(&GfxDeviceWorker::ThreadMain, this, 0, ThreadProcessorHint());
        m_Thread->SetPriority(ThreadPriority());
    }
    return device;
}

void* GfxDeviceWorker::ThreadMain(void* self) {
    auto& worker = *static_cast<GfxDeviceWorker*>(self);
    worker.m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    if (worker.m_Threadable != nullptr) {
        worker.m_Threadable->ReservedThreadableHook();
    }
    worker.RunUntilQuit();
    // The context goes back so the device can be destroyed on the client's thread.
    worker.m_RealDevice->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::RunUntilQuit() {
    while (!m_Quit.load(std::memory_order_acquire)) {
        if (IsBroken()) {
            DrainBroken();
        } else {
            RunCommand(*m_CurrentRing);
        }
    }
}

void GfxDeviceWorker::RunCommand(StreamRing& ring) {
    CommandReader reader(ring, m_Depth > 0, m_Scratch);
    const int32_t id = reader.I32();
    const int32_t last = gLastCommand.load(std::memory_order_relaxed);
    if (!IsDeviceCommand(id) || id == kGfxCmd_UpdateComputeResources) {
        ReportUnhandledCommand(id, last, ring);
        if (id < kGfxCmdFirst || id > kGfxCmdLast) {
            // Outside the vocabulary nothing of the stream can be trusted any more.
            MarkBroken();
        }
    } else {
        Execute(id, reader);
    }
    gLastCommand.store(id, std::memory_order_relaxed);
    ring.MarkReadFinished();
}

void GfxDeviceWorker::ReportUnhandledCommand(int32_t id, int32_t lastId, StreamRing&) {
    ReportError(FormatString("Gfx command not handled: %d (Last command: %d)", id, lastId).c_str());
}

void GfxDeviceWorker::MarkBroken() {
    m_Broken.store(true, std::memory_order_release);
    m_ReplySemaphore.Signal();
    m_PresentSemaphore.Signal();
    m_FenceSemaphore.Signal();
}

void GfxDeviceWorker::DrainBroken() {
    if (m_MainRing != nullptr) {
        m_MainRing->DiscardPublished();
    } else {
        m_Quit.store(true, std::memory_order_release);
    }
}

void GfxDeviceWorker::StopBrokenWorker() {
    m_Quit.store(true, std::memory_order_release);
    if (m_MainRing != nullptr && m_Thread != nullptr) {
        // Something to discard wakes the worker, which then sees the quit flag.
        *static_cast<uint32_t*>(m_MainRing->ReserveWrite(4, 4)) = 0;
        m_MainRing->PublishWrite();
    }
}

const void* GfxDeviceWorker::ReadDataBlock(StreamRing& ring, size_t size, bool byReference) {
    CommandReader reader(ring, m_Depth > 0, m_Scratch);
    return reader.DataBlock(size, byReference);
}

void GfxDeviceWorker::WaitForCpuFence(uint32_t fence) {
    while (static_cast<int32_t>(fence - m_CompletedFences.load(std::memory_order_acquire)) > 0 && !IsBroken()) {
        m_FenceSemaphore.WaitForSignal();
    }
}

void GfxDeviceWorker::CopyStatsSnapshot(GfxDeviceStats& destination) {
    Mutex::AutoLock lock(m_StatsLock);
    destination.CopyAllDrawStats(m_StatsSnapshot);
}

// --- Display lists ---

void GfxDeviceWorker::ExecuteDisplayList(CommandReader& reader) {
    auto* list = reader.Ptr<ThreadedDisplayList>();
    if (list == nullptr) {
        return;
    }
    list->ApplyPatchValues(reader);
    // From the main ring the call brings a reference of its own; inside a list the reference belongs to
    // the outer list, and the replay takes one for itself.
    const bool fromList = reader.IsListStream();
    if (m_Depth >= m_ListRingCount) {
        ReportError(FormatString("Display list nested deeper than %d levels is not played", m_ListRingCount).c_str());
        if (!fromList) {
            ThreadSharedObject::Release(list);
        }
        return;
    }
    if (fromList) {
        list->AddRef();
    }
    m_ListStack[m_Depth] = list;
    m_ListRings[m_Depth].InitReadOnlyView(list->GetData(), list->GetSize());
    m_CurrentRing = &m_ListRings[m_Depth];
    ++m_Depth;
}

void GfxDeviceWorker::EndDisplayList() {
    if (m_Depth == 0) {
        return;
    }
    --m_Depth;
    ThreadedDisplayList* list = m_ListStack[m_Depth];
    m_ListStack[m_Depth] = nullptr;
    m_ListRings[m_Depth].Destroy();
    ThreadSharedObject::Release(list);
    m_CurrentRing = m_Depth > 0 ? &m_ListRings[m_Depth - 1] : m_MainRing;
}

void GfxDeviceWorker::PlayDisplayListNow(ThreadedDisplayList* list) {
    if (list == nullptr) {
        return;
    }
    if (m_Depth >= m_ListRingCount) {
        ReportError(FormatString("Display list nested deeper than %d levels is not played", m_ListRingCount).c_str());
        return;
    }
    list->AddRef();
    StreamRing* const returnTo = m_CurrentRing;
    const int32_t startDepth = m_Depth;
    m_ListStack[m_Depth] = list;
    m_ListRings[m_Depth].InitReadOnlyView(list->GetData(), list->GetSize());
    m_CurrentRing = &m_ListRings[m_Depth];
    ++m_Depth;
    while (m_Depth > startDepth && !IsBroken()) {
        RunCommand(*m_CurrentRing);
    }
    m_CurrentRing = returnTo;
}
