#include "Runtime/Graphics/Texture/AsyncUploadManagerImpl.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Image/TextureUtilities.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/Threads/AtomicNodePool.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <algorithm>
#include <cstring>
#include <new>

struct AsyncUploadManagerImpl::Record : AsyncUploadRequest {
    uint8_t* raw = nullptr;       // inside the ring buffer
    uint8_t* temporary = nullptr; // owned separately, freed after the upload; may be null
    uint32_t allocationSize = 0;  // ring bytes
    JobFence fence;               // the processing job
    bool started = false;
    bool failed = false;
    std::atomic<uint32_t> counter{0};
    std::atomic<uint32_t> failedAt{0}; // counter value after the last failed completion
};

namespace {

constexpr uint32_t kDimension2D = 2;
constexpr uint32_t kDimensionSecondKind = 4;
constexpr uint32_t kLayoutAlternative = 6;

uint32_t Dimension(uint32_t flags) {
    return (flags >> kAsyncUploadDimensionShift) & 0xF;
}
uint32_t Layout(uint32_t flags) {
    return (flags >> kAsyncUploadUsageShift) & 0xF;
}
int32_t MipCount(uint32_t flags) {
    return std::max<int32_t>(int32_t(flags & kAsyncUploadMipCountMask), 1);
}
int32_t ColorSpace(uint32_t flags) {
    return int32_t((flags >> kAsyncUploadColorSpaceShift) & 3);
}

uint32_t RoundUp4(uint64_t bytes) {
    return uint32_t((bytes + 3) & ~uint64_t(3));
}

AsyncUploadManagerImpl* gManager = nullptr;

// A block-compressed copy in the source's format: the source's block rows top-left, the last block of
// each row and the last block row repeated into the rest. False for a larger source.
bool CopyBlockRows(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                   int32_t width, int32_t height, int32_t format, size_t destinationBytes) {
    if (sourceWidth > width || sourceHeight > height) {
        return false;
    }
    const size_t blockBytes = size_t(ComputeImageDataSize(4, 4, format));
    const int32_t sourceColumns = (sourceWidth + 3) / 4, sourceRows = (sourceHeight + 3) / 4;
    const int32_t columns = (width + 3) / 4, rows = (height + 3) / 4;
    if (blockBytes == 0 || size_t(columns) * size_t(rows) * blockBytes > destinationBytes) {
        return false;
    }
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* from = source + size_t(std::min(row, sourceRows - 1)) * size_t(sourceColumns) * blockBytes;
        uint8_t* to = destination + size_t(row) * size_t(columns) * blockBytes;
        for (int32_t column = 0; column < columns; ++column) {
            std::memcpy(to + size_t(column) * blockBytes,
                        from + size_t(std::min(column, sourceColumns - 1)) * blockBytes, blockBytes);
        }
    }
    return true;
}

} // namespace

// --- Ring buffer

void AsyncUploadRingBuffer::Create(uint32_t capacity) {
    Free();
    m_Data = static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(kMemGfxDevice, capacity, 16));
    m_Capacity = capacity;
}

void AsyncUploadRingBuffer::Free() {
    if (m_Data != nullptr) {
        ENGINE_FREE(kMemGfxDevice, m_Data);
    }
    m_Data = nullptr;
    m_Capacity = 0;
    m_Read = 0;
    m_Write = 0;
    m_WrapPoint = 0;
    m_Wrapped = false;
}

uint8_t* AsyncUploadRingBuffer::Allocate(uint32_t size) {
    if (m_Data == nullptr || size == 0) {
        return nullptr;
    }
    const uint32_t read = m_Read.load(std::memory_order_acquire);
    const uint32_t write = m_Write.load(std::memory_order_relaxed);
    if (m_Wrapped.load(std::memory_order_acquire)) {
        const uint32_t space = read > write ? read - write - 1 : 0;
        if (space < size) {
            return nullptr;
        }
    } else if (m_Capacity - write < size) {
        // The tail is too short: start over at 0 when the space before the read position holds it.
        const uint32_t before = read == write ? m_Capacity : read;
        if (before < size) {
            return nullptr;
        }
        m_WrapPoint.store(write, std::memory_order_relaxed);
        m_Write.store(0, std::memory_order_relaxed);
        m_Wrapped.store(true, std::memory_order_release);
        m_Write.store(size, std::memory_order_release);
        return m_Data;
    }
    m_Write.store(write + size, std::memory_order_release);
    return m_Data + write;
}

void AsyncUploadRingBuffer::Release(uint32_t size) {
    uint32_t read = m_Read.load(std::memory_order_relaxed);
    const uint32_t write = m_Write.load(std::memory_order_acquire);
    uint32_t consumable;
    if (m_Wrapped.load(std::memory_order_acquire)) {
        const uint32_t wrapPoint = m_WrapPoint.load(std::memory_order_relaxed);
        if (read >= wrapPoint) {
            read = 0;
            m_Wrapped.store(false, std::memory_order_release);
            consumable = write;
        } else {
            consumable = wrapPoint - read;
        }
    } else {
        consumable = write - read;
    }
    m_Read.store(read + std::min(size, consumable), std::memory_order_release);
}

// --- Manager

AsyncUploadManagerImpl::AsyncUploadManagerImpl()
    : m_FreeRecords(AtomicStack::Create()),
      m_RecordNodes(new (ENGINE_MALLOC(kMemGfxDevice, sizeof(AtomicNodePool))) AtomicNodePool(kMemGfxDevice, 32)),
      m_QueueNodes(new (ENGINE_MALLOC(kMemGfxDevice, sizeof(AtomicNodePool))) AtomicNodePool(kMemGfxDevice, 32)),
      m_ReadyNodes(new (ENGINE_MALLOC(kMemGfxDevice, sizeof(AtomicNodePool))) AtomicNodePool(kMemGfxDevice, 32)),
      m_Pending(AtomicQueue::Create()), m_Ready(AtomicQueue::Create()) {
    for (int32_t i = 0; i < 32; ++i) {
        AtomicNode* node = m_RecordNodes->Take();
        node->SetData(0, new (ENGINE_MALLOC(kMemGfxDevice, sizeof(Record))) Record());
        m_FreeRecords->Push(node);
    }
}

AsyncUploadManagerImpl::~AsyncUploadManagerImpl() {
    // Reads still in flight write into the ring buffer: let them end first.
    if (AsyncReadManager* reads = GetAsyncReadManager()) {
        for (ReadSlot& slot : m_Slots) {
            if (slot.busy) {
                reads->Wait(slot.read);
            }
        }
    }
    auto drain = [](AtomicQueue* queue, AtomicNodePool* pool, void (*each)(Record*)) {
        while (AtomicNode* node = queue->Dequeue()) {
            each(static_cast<Record*>(node->Data(0)));
            pool->GiveBack(node);
        }
    };
    auto destroy = [](Record* record) {
        if (!record->fence.IsEmpty()) {
            SyncFence(record->fence);
        }
        if (record->temporary != nullptr) {
            ENGINE_FREE(kMemGfxDevice, record->temporary);
        }
        record->~Record();
        ENGINE_FREE(kMemGfxDevice, record);
    };
    drain(m_Pending, m_QueueNodes, destroy);
    drain(m_Ready, m_ReadyNodes, destroy);
    for (ReadSlot& slot : m_Slots) {
        if (slot.busy) {
            destroy(slot.request);
        }
    }
    if (m_Held != nullptr) {
        destroy(m_Held);
    }
    while (AtomicNode* node = m_FreeRecords->Pop()) {
        destroy(static_cast<Record*>(node->Data(0)));
        m_RecordNodes->GiveBack(node);
    }
    AtomicQueue::Destroy(m_Pending);
    AtomicQueue::Destroy(m_Ready);
    AtomicStack::Destroy(m_FreeRecords);
    for (AtomicNodePool* pool : {m_RecordNodes, m_QueueNodes, m_ReadyNodes}) {
        pool->~AtomicNodePool();
        ENGINE_FREE(kMemGfxDevice, pool);
    }
    m_Ring.Free();
}

AsyncUploadManagerImpl::Record& AsyncUploadManagerImpl::RecordOf(AsyncUploadRequest& request) {
    return static_cast<Record&>(request);
}

AsyncUploadRequest* AsyncUploadManagerImpl::AcquireRequest() {
    Record* record;
    if (AtomicNode* node = m_FreeRecords->Pop()) {
        record = static_cast<Record*>(node->Data(0));
        m_RecordNodes->GiveBack(node);
    } else {
        record = new (ENGINE_MALLOC(kMemGfxDevice, sizeof(Record))) Record();
    }
    static_cast<AsyncUploadRequest&>(*record) = AsyncUploadRequest();
    record->raw = nullptr;
    record->temporary = nullptr;
    record->allocationSize = 0;
    record->fence = JobFence();
    record->started = false;
    record->failed = false;
    return record;
}

AsyncUploadFence AsyncUploadManagerImpl::QueueRequest(AsyncUploadRequest* request) {
    Record& record = RecordOf(*request);
    const AsyncUploadFence fence{request, record.counter.load(std::memory_order_acquire)};
    AtomicNode* node = m_QueueNodes->Take();
    node->SetData(0, &record);
    m_Queued.fetch_add(1, std::memory_order_acq_rel);
    m_Pending->Enqueue(node);
    return fence;
}

bool AsyncUploadManagerImpl::IsRequestDone(const AsyncUploadFence& fence) const {
    return fence.request == nullptr ||
           RecordOf(*fence.request).counter.load(std::memory_order_acquire) != fence.counter;
}

bool AsyncUploadManagerImpl::DidRequestFail(const AsyncUploadFence& fence) const {
    return fence.request != nullptr &&
           RecordOf(*fence.request).failedAt.load(std::memory_order_acquire) == fence.counter + 1;
}

void AsyncUploadManagerImpl::Complete(Record& record, bool failed) {
    if (record.temporary != nullptr) {
        ENGINE_FREE(kMemGfxDevice, record.temporary);
        record.temporary = nullptr;
    }
    if (record.allocationSize != 0) {
        m_Ring.Release(record.allocationSize);
        record.allocationSize = 0;
    }
    ++m_Completed;
    const uint32_t next = record.counter.load(std::memory_order_relaxed) + 1;
    if (failed) {
        record.failedAt.store(next, std::memory_order_relaxed);
    }
    record.counter.store(next, std::memory_order_release);
    AtomicNode* node = m_RecordNodes->Take();
    node->SetData(0, &record);
    m_FreeRecords->Push(node);
}

void AsyncUploadManagerImpl::ProcessFrame(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB) {
    const uint64_t start = GetTicks();
    const double budget = double(std::max(timeSliceMS, 0)) / 1000.0;
    PollReads();
    while (double(MachTicksToNanoseconds(GetTicks() - start)) * 1e-9 < budget) {
        AtomicNode* node = m_Ready->Dequeue();
        if (node == nullptr) {
            break;
        }
        Record* record = static_cast<Record*>(node->Data(0));
        m_ReadyNodes->GiveBack(node);
        Upload(device, *record);
    }
    ResizeBuffer(bufferSizeMB);
    ScheduleReads();
}

void AsyncUploadManagerImpl::Upload(GfxDevice& device, Record& record) {
    if (!record.fence.IsEmpty()) {
        SyncFence(record.fence);
    }
    const uint32_t flags = record.flags;
    const uint32_t dimension = Dimension(flags);
    const bool second = (flags & kAsyncUploadSecondTexture) != 0;
    const int32_t mips = MipCount(flags);
    const int32_t colorSpace = ColorSpace(flags);
    const int32_t layout = int32_t(Layout(flags));
    const uint8_t* raw = record.temporary != nullptr ? record.temporary : record.raw;
    const size_t rawBytes = size_t(record.imageSize) * size_t(std::max(record.imageCount, 1));
    bool failed = false;

    // An image upload fails when its bytes cannot hold what its description says.
    auto upload2D = [&](uint32_t textureID, const uint8_t* pixels, size_t bytes, int32_t width, int32_t height,
                        int32_t format) {
        if (pixels == nullptr || width <= 0 || height <= 0 ||
            bytes < size_t(ComputeImageDataSize(width, height, format))) {
            failed = true;
            return;
        }
        Texture2D::UploadImageToDevice(textureID, pixels, bytes, width, height, mips, format, record.uploadFlags,
                                       layout, colorSpace, Texture::GetMasterTextureLimit());
        device.SetTextureParams(int32_t(textureID), int32_t(dimension), int32_t((flags >> kAsyncUploadFilterShift) & 7),
                                int32_t((flags >> kAsyncUploadWrapShift) & 3),
                                int32_t((flags >> kAsyncUploadAnisoShift) & 0x3F), record.mipBias,
                                (flags & kAsyncUploadMoreThanOneMip) != 0, colorSpace != 0, 0);
    };
    auto uploadImage = [&](uint32_t textureID, const AsyncUploadImage& image) {
        upload2D(textureID, image.data, image.size, image.width, image.height, image.format);
    };

    if (dimension == kDimension2D) {
        if ((flags & kAsyncUploadNeedsConversion) == 0) {
            upload2D(record.textureID, raw, rawBytes, record.width, record.height, record.format);
            if (second) {
                upload2D(record.secondTextureID, raw, rawBytes, record.width, record.height, record.format);
            }
        } else if (layout == int32_t(kLayoutAlternative)) {
            uploadImage(record.textureID, record.images[1]);
        } else {
            uploadImage(record.textureID, record.images[0]);
            if (second) {
                uploadImage(record.secondTextureID, record.images[1]);
            }
        }
    } else if (dimension == kDimensionSecondKind) {
        const size_t face = size_t(record.imageSize);
        if (raw == nullptr || record.imageCount != 6 ||
            face < size_t(ComputeMipChainSize(record.width, record.width, record.format, mips))) {
            failed = true;
        } else {
            device.UploadTextureCube(record.textureID, raw, face, face * 6, record.width, record.format, mips,
                                     record.uploadFlags, colorSpace);
            device.SetTextureParams(
                int32_t(record.textureID), int32_t(dimension), int32_t((flags >> kAsyncUploadFilterShift) & 7),
                int32_t((flags >> kAsyncUploadWrapShift) & 3), int32_t((flags >> kAsyncUploadAnisoShift) & 0x3F),
                record.mipBias, (flags & kAsyncUploadMoreThanOneMip) != 0, colorSpace != 0, 0);
        }
    } else {
        failed = true;
    }
    failed = failed || record.failed;
    if (failed) {
        ReportError("AsyncResourceUpload failed.");
    }
    if (!record.name.empty()) {
        device.SetTextureName(record.textureID, record.name.c_str());
    }
    Complete(record, failed);
}

void AsyncUploadManagerImpl::PollReads() {
    AsyncReadManager* reads = GetAsyncReadManager();
    for (int32_t visited = 0; visited < kReadSlots; ++visited) {
        ReadSlot& slot = m_Slots[m_NextPoll];
        if (!slot.busy || (reads != nullptr && reads->IsPending(slot.read))) {
            return;
        }
        Record& record = *slot.request;
        if (slot.read.status == AsyncReadRequest::kCompleted) {
            if ((record.flags & kAsyncUploadNeedsConversion) != 0) {
                if (!record.started) {
                    record.started = true;
                    if (GetJobQueue() != nullptr && GetWorkerThreadCount() > 0) {
                        ScheduleJobAlone(record.fence, &AsyncUploadManagerImpl::ProcessRequestJob, &record);
                    } else {
                        ProcessRequestJob(&record);
                    }
                }
                if (!FenceIsDone(record.fence)) {
                    return; // uploads keep their issue order
                }
            }
            AtomicNode* node = m_ReadyNodes->Take();
            node->SetData(0, &record);
            m_Ready->Enqueue(node);
        } else {
            if (!record.fence.IsEmpty()) {
                SyncFence(record.fence);
            }
            LogToConsoleF("async texture load: failed to load %s from %s\n", record.name.c_str(), record.path.c_str());
            Complete(record, true);
        }
        slot.busy = false;
        slot.request = nullptr;
        slot.read.status = AsyncReadRequest::kNotQueued;
        m_NextPoll = (m_NextPoll + 1) % kReadSlots;
    }
}

void AsyncUploadManagerImpl::ProcessRequestJob(void* userData) {
    Record& record = *static_cast<Record*>(userData);
    const int32_t images = std::max(record.imageCount, 1);
    const int32_t sourceMips = MipCount(record.flags);
    const int32_t format = record.sourceFormat;
    const bool alternative = Layout(record.flags) == kLayoutAlternative;

    // The source mip of each image whose size matches the destination mip, never past the last one.
    struct Mip {
        uint8_t* data = nullptr;
        int32_t width = 0, height = 0;
    };
    auto sourceMip = [&](int32_t image, int32_t width, int32_t height, Mip& out) {
        const uint8_t* base = record.raw + size_t(image) * record.imageSize;
        int32_t w = record.width, h = record.height;
        size_t offset = 0;
        for (int32_t m = 0; m < sourceMips - 1 && (w > width || h > height); ++m) {
            offset += size_t(ComputeImageDataSize(w, h, format));
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
        if (offset + size_t(ComputeImageDataSize(w, h, format)) > record.imageSize) {
            return false;
        }
        out = {const_cast<uint8_t*>(base + offset), w, h};
        return true;
    };
    auto fill = [&](AsyncUploadImage& image, bool scaled) {
        if (image.data == nullptr || image.width <= 0 || image.height <= 0) {
            return;
        }
        const int32_t mips = std::max(1, std::min(sourceMips, 32));
        const uint32_t perImage = image.size / uint32_t(images);
        for (int32_t i = 0; i < images; ++i) {
            int32_t w = image.width, h = image.height;
            size_t offset = size_t(i) * perImage;
            for (int32_t m = 0; m < mips; ++m) {
                const size_t bytes = size_t(ComputeImageDataSize(w, h, image.format));
                if (offset + bytes > image.size) {
                    record.failed = true;
                    return;
                }
                Mip mip;
                if (!sourceMip(i, w, h, mip)) {
                    record.failed = true;
                    return;
                }
                uint8_t* at = image.data + offset;
                if (IsBlockCompressedFormat(image.format)) {
                    if (image.format != format ||
                        !CopyBlockRows(mip.data, mip.width, mip.height, at, w, h, format, bytes)) {
                        record.failed = true;
                    }
                    offset += bytes;
                    w = std::max(w / 2, 1);
                    h = std::max(h / 2, 1);
                    continue;
                }
                const ImageView destination(w, h, ComputeImageDataSize(w, 1, image.format), image.format, at);
                ImageBuffer decoded;
                ImageView source(mip.width, mip.height, ComputeImageDataSize(mip.width, 1, format), format, mip.data);
                if (IsBlockCompressedFormat(format)) {
                    // Decoded first; the copies then come from the decoded pixels.
                    decoded.Reformat(mip.width, mip.height, kTexFormatRGBA32, false);
                    auto* pixels = reinterpret_cast<uint32_t*>(decoded.GetImageData());
                    if (!DecompressNativeTextureFormat(format, mip.width, mip.height, mip.data, mip.width, mip.height,
                                                       pixels,
                                                       size_t(ComputeImageDataSize(mip.width, mip.height, format)))) {
                        // No decoder: the flat colour the texture code shows for such images.
                        FillUndecodedTextureImage(mip.width, mip.height, pixels);
                    }
                    source = decoded;
                }
                if (scaled) {
                    BlitImage(destination, source, false, BlitBilinear);
                } else {
                    BlitImage(destination, source, false, BlitNoScale);
                    PadImageEdges(destination, std::min(source.GetWidth(), w), std::min(source.GetHeight(), h));
                }
                offset += bytes;
                w = std::max(w / 2, 1);
                h = std::max(h / 2, 1);
            }
        }
    };
    if (!alternative) {
        fill(record.images[0], true);
    }
    fill(record.images[1], false);
}

void AsyncUploadManagerImpl::ScheduleReads() {
    if (!m_Ring.Exists()) {
        return;
    }
    for (;;) {
        Record* record = m_Held;
        m_Held = nullptr;
        if (record == nullptr) {
            AtomicNode* node = m_Pending->Dequeue();
            if (node == nullptr) {
                return;
            }
            record = static_cast<Record*>(node->Data(0));
            m_QueueNodes->GiveBack(node);
        }
        if (m_Slots[m_NextIssue].busy || !TryStartRead(*record)) {
            m_Held = record;
            return;
        }
    }
}

bool AsyncUploadManagerImpl::TryStartRead(AsyncUploadRequest& request) {
    Record& record = RecordOf(request);
    const uint64_t raw = uint64_t(record.imageSize) * uint64_t(std::max(record.imageCount, 1));
    uint64_t total = raw;
    const bool process = (record.flags & kAsyncUploadNeedsConversion) != 0;
    if (process) {
        total += uint64_t(record.images[0].size) + uint64_t(record.images[1].size);
    }
    const uint32_t rounded = RoundUp4(total);
    if (rounded >= m_BufferSize) {
        m_NeededSize = std::max(m_NeededSize, rounded);
    }
    uint8_t* block = m_Ring.Allocate(rounded);
    if (block == nullptr) {
        return false;
    }
    record.raw = block;
    record.allocationSize = rounded;
    if (process) {
        record.images[0].data = record.images[0].size != 0 ? block + raw : nullptr;
        record.images[1].data = record.images[1].size != 0 ? block + raw + record.images[0].size : nullptr;
    }
    ReadSlot& slot = m_Slots[m_NextIssue];
    slot.request = &record;
    slot.busy = true;
    slot.read.path = record.path;
    slot.read.buffer = block;
    slot.read.size = raw;
    slot.read.offset = record.offset;
    slot.read.kind = AsyncReadRequest::kRead;
    slot.read.status = AsyncReadRequest::kNotQueued;
    ++m_Issued;
    m_NextIssue = (m_NextIssue + 1) % kReadSlots;
    if (AsyncReadManager* reads = GetAsyncReadManager()) {
        reads->Queue(slot.read);
    } else {
        slot.read.status = AsyncReadRequest::kFailed;
    }
    return true;
}

void AsyncUploadManagerImpl::ResizeBuffer(int32_t bufferSizeMB) {
    if (m_Issued != m_Completed) {
        return;
    }
    if (m_Queued.load(std::memory_order_acquire) == m_Completed) {
        m_Queued.fetch_sub(m_Completed, std::memory_order_acq_rel);
        m_Ring.Free();
        m_Issued = m_Completed = 0;
        m_BufferSize = m_NeededSize = m_PeakSize = 0;
        return;
    }
    const uint64_t wanted = std::max<uint64_t>(uint64_t(std::max(bufferSizeMB, 0)) << 20, m_NeededSize);
    if (m_BufferSize < wanted || !m_Ring.Exists()) {
        uint64_t capacity = 1;
        while (capacity < wanted) {
            capacity <<= 1;
        }
        m_Ring.Create(uint32_t(capacity));
        m_BufferSize = uint32_t(capacity);
        m_PeakSize = std::max(m_PeakSize, m_BufferSize);
    }
}

AsyncUploadManagerImpl* GetAsyncUploadManagerImpl() {
    return gManager;
}

AsyncUploadFence BeginAsyncUploadForObject(Object& object) {
    if (!object.IsDerivedFromClassID(kTexture2DClassID)) {
        return {};
    }
    auto& texture = static_cast<Texture2D&>(object);
    if (texture.GetStreamFence().request == nullptr) {
        texture.QueueAsyncUpload();
    }
    return texture.GetStreamFence();
}

namespace {

void TimeSlice(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB) {
    if (gManager != nullptr) {
        gManager->ProcessFrame(device, timeSliceMS, bufferSizeMB);
    }
}

// The device hands back whichever manager the texture code holds (tests install their own).
bool HasReachedFence(void* manager, void* request, uint32_t counter) {
    auto* face = static_cast<AsyncUploadManager*>(manager);
    return face == nullptr || face->IsRequestDone({static_cast<AsyncUploadRequest*>(request), counter});
}

// The loading thread's step for each object it read: a streamed 2D texture waits for its upload before
// the main thread integrates it, so integration never blocks on the read.
bool PendingUpload(Object& object, void** fence, int64_t* fenceValue) {
    const AsyncUploadFence pending = BeginAsyncUploadForObject(object);
    if (pending.request == nullptr) {
        return false;
    }
    *fence = pending.request;
    *fenceValue = int64_t(pending.counter);
    return true;
}

bool IsUploadFenceDone(void* fence, int64_t fenceValue) {
    AsyncUploadManager* manager = GetAsyncUploadManager();
    return manager == nullptr ||
           manager->IsRequestDone({static_cast<AsyncUploadRequest*>(fence), static_cast<uint32_t>(fenceValue)});
}

void SetLoadingUploadHooks(bool installed) {
    LoadingHooks hooks = GetLoadingHooks();
    hooks.pendingUpload = installed ? &PendingUpload : nullptr;
    hooks.isUploadFenceDone = installed ? &IsUploadFenceDone : nullptr;
    SetLoadingHooks(hooks);
}

void CreateManager(void*) {
    if (gManager == nullptr) {
        gManager = new (ENGINE_MALLOC(kMemGfxDevice, sizeof(AsyncUploadManagerImpl))) AsyncUploadManagerImpl();
        SetAsyncUploadManager(gManager);
        SetAsyncUploadHooks({&TimeSlice, &HasReachedFence});
        SetLoadingUploadHooks(true);
    }
}

void DestroyManager(void*) {
    if (gManager != nullptr) {
        SetLoadingUploadHooks(false);
        SetAsyncUploadHooks({nullptr, nullptr});
        SetAsyncUploadManager(nullptr);
        gManager->~AsyncUploadManagerImpl();
        ENGINE_FREE(kMemGfxDevice, gManager);
        gManager = nullptr;
    }
}

const StaticInitCallbackRegistrar gManagerRegistrar(&CreateManager, &DestroyManager);

} // namespace

extern "C" const int VesprinAsyncUploadRegistration = 0;
