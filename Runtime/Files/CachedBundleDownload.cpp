#include "Runtime/Files/CachedBundleDownload.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <new>

namespace {

std::atomic<BundleStreamOperationFactory> gFactory{nullptr};

// Guards the pending list and every record's reference count.
Mutex& ListMutex() {
    static Mutex mutex;
    return mutex;
}

} // namespace

// The circular pending list around a sentinel record. Made by the static initialisation pass, or on
// first use after a clean-up (a runtime started again in the same process); the caller holds the mutex.
struct PendingBundleDownloads {
    static CachedBundleDownload* head;

    static CachedBundleDownload* Head() {
        if (head == nullptr) {
            void* memory = EngineAllocate(sizeof(CachedBundleDownload), kMemFile, 16, "", __LINE__);
            head = new (memory) CachedBundleDownload();
            head->m_Previous = head->m_Next = head;
        }
        return head;
    }
    static void Append(CachedBundleDownload* record) {
        CachedBundleDownload* sentinel = Head();
        record->m_Previous = sentinel->m_Previous;
        record->m_Next = sentinel;
        sentinel->m_Previous->m_Next = record;
        sentinel->m_Previous = record;
    }
    static void Unlink(CachedBundleDownload* record) {
        if (record->m_Next == nullptr) {
            return;
        }
        record->m_Previous->m_Next = record->m_Next;
        record->m_Next->m_Previous = record->m_Previous;
        record->m_Previous = record->m_Next = nullptr;
    }
    static void FreeHead() {
        if (head != nullptr) {
            head->~CachedBundleDownload();
            EngineFree(head, kMemFile);
            head = nullptr;
        }
    }
};

CachedBundleDownload* PendingBundleDownloads::head = nullptr;

namespace {

// Order 2: its clean-up runs before those of order 0 and 1 (the bundle cache, the bundle manager), which
// the loads it releases still reach.
const StaticInitCallbackRegistrar gPendingList(
    [](void*) {
        Mutex::AutoLock lock(ListMutex());
        PendingBundleDownloads::Head();
    },
    [](void*) { ReleasePendingBundleDownloads(); }, 2);

} // namespace

void SetBundleStreamOperationFactory(BundleStreamOperationFactory factory) {
    gFactory.store(factory);
}

BundleStreamOperationFactory GetBundleStreamOperationFactory() {
    return gFactory.load();
}

CachedBundleDownload* CachedBundleDownload::Create(const char* url, const Hash128& versionHash, uint32_t crc,
                                                   bool caching) {
    void* memory = EngineAllocate(sizeof(CachedBundleDownload), kMemFile, 16, "", __LINE__);
    auto* record = new (memory) CachedBundleDownload();
    BundleStreamOperationFactory factory = gFactory.load();
    VESPRIN_ASSERT(factory != nullptr, "no bundle stream operations: the asset-bundle layer is not linked");
    record->m_Operation = factory != nullptr ? factory(url, versionHash, crc, caching) : nullptr;
    if (record->m_Operation == nullptr) {
        record->Fail(
            EngineString(FormatString("The AssetBundle '%s' can't be loaded because of internal error.", url)));
    }
    Mutex::AutoLock lock(ListMutex());
    PendingBundleDownloads::Append(record);
    return record;
}

void CachedBundleDownload::Retain() {
    Mutex::AutoLock lock(ListMutex());
    ++m_RefCount;
}

void CachedBundleDownload::Release() {
    {
        Mutex::AutoLock lock(ListMutex());
        if (--m_RefCount > 0) {
            return;
        }
        PendingBundleDownloads::Unlink(this);
    }
    if (m_Operation != nullptr) {
        m_Operation->Release();
    }
    if (m_Request != nullptr && m_RequestRelease != nullptr) {
        m_RequestRelease(m_Request);
    }
    this->~CachedBundleDownload();
    EngineFree(this, kMemFile);
}

void CachedBundleDownload::SetRequest(void* request, RequestRelease release) {
    m_Request = request;
    m_RequestRelease = release;
}

void CachedBundleDownload::SetPriority(int32_t priority) {
    if (m_Operation != nullptr) {
        m_Operation->SetPriority(priority);
    }
}

void CachedBundleDownload::Fail(const EngineString& error) {
    {
        Mutex::AutoLock lock(m_ErrorLock);
        m_Error = error;
    }
    m_Failed.store(true, std::memory_order_release);
}

void CachedBundleDownload::Feed(const void* bytes, uint64_t length, bool last) {
    if (m_Operation == nullptr) {
        return;
    }
    m_BytesFed.fetch_add(length, std::memory_order_acq_rel);
    if (!HasFailed() && !m_Operation->Feed(bytes, length)) {
        Fail(m_Operation->GetErrorMessage());
    }
    if (!last) {
        return;
    }
    if (!HasFailed()) {
        if (m_Operation->Finish()) {
            if (m_Operation->HasCacheLocation()) {
                m_Stored.store(true, std::memory_order_release);
            }
        } else {
            Fail(m_Operation->GetErrorMessage());
        }
    }
    m_AllData.store(true, std::memory_order_release);
}

bool CachedBundleDownload::IsDone() const {
    return HasFailed() || (HasAllData() && IsReady());
}

EngineString CachedBundleDownload::GetError() {
    Mutex::AutoLock lock(m_ErrorLock);
    return m_Error;
}

float CachedBundleDownload::GetProgress() {
    return m_Operation != nullptr ? m_Operation->GetProgress() : 0.0f;
}

uint64_t CachedBundleDownload::GetTotalSize() {
    return m_Operation != nullptr ? m_Operation->GetTotalSize() : 0;
}

bool CachedBundleDownload::IsPending() {
    Mutex::AutoLock lock(ListMutex());
    return m_Next != nullptr;
}

bool CachedBundleDownload::CompleteLocked() {
    if (HasFailed() || m_Operation == nullptr || !HasAllData()) {
        return false;
    }
    m_Ready.store(true, std::memory_order_release);
    PendingBundleDownloads::Unlink(this);
    return true;
}

void CachedBundleDownload::WaitUntilFinal() {
    while (!HasAllData()) {
        Thread::Sleep(0.001);
    }
    Mutex::AutoLock lock(ListMutex());
    CompleteLocked();
}

int32_t CachedBundleDownload::TakeBundle() {
    if (HasFailed()) {
        return 0;
    }
    if (m_Bundle != 0 || m_Operation == nullptr) {
        return m_Bundle;
    }
    // Integrating before the feeder is done would race it; a caller that did not wait gets the wait here.
    WaitUntilFinal();
    if (HasFailed()) {
        return 0;
    }
    BundleStreamOperation* operation = m_Operation;
    m_Bundle = operation->IntegrateBundle();
    {
        Mutex::AutoLock lock(ListMutex());
        m_Operation = nullptr;
    }
    operation->Release();
    return m_Bundle;
}

void CompletePendingBundleDownloads() {
    Mutex::AutoLock lock(ListMutex());
    CachedBundleDownload* sentinel = PendingBundleDownloads::Head();
    for (CachedBundleDownload* record = sentinel->m_Next; record != sentinel;) {
        CachedBundleDownload* next = record->m_Next;
        record->CompleteLocked();
        record = next;
    }
}

void ReleasePendingBundleDownloads() {
    Mutex::AutoLock lock(ListMutex());
    if (PendingBundleDownloads::head == nullptr) {
        return;
    }
    CachedBundleDownload* sentinel = PendingBundleDownloads::head;
    for (CachedBundleDownload* record = sentinel->m_Next; record != sentinel;) {
        CachedBundleDownload* next = record->m_Next;
        // A record someone else still holds stays alive, out of the list.
        PendingBundleDownloads::Unlink(record);
        record->Release();
        record = next;
    }
    sentinel->m_Previous = sentinel->m_Next = sentinel;
    PendingBundleDownloads::FreeHead();
}

DownloadTimeEstimate EstimateDownloadTimeLeft(uint64_t bytesDone, uint64_t bytesTotal, double startTime) {
    double elapsed = std::max(GetTimeSinceStartupSeconds() - startTime, 0.1);
    DownloadTimeEstimate estimate;
    estimate.bytesLeft = bytesTotal > bytesDone ? bytesTotal - bytesDone : 0;
    estimate.difference = static_cast<int64_t>(bytesTotal) - static_cast<int64_t>(bytesDone);
    if (bytesDone == 0) {
        estimate.seconds = -1.0;
    } else {
        double rate = static_cast<double>(bytesDone) / elapsed;
        estimate.seconds = static_cast<double>(estimate.bytesLeft) / rate;
    }
    return estimate;
}
