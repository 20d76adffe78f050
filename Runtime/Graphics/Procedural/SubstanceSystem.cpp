#include "Runtime/Graphics/Procedural/SubstanceSystem.h"

#include "Platform/Shell/DeviceServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Procedural/ProceduralMaterial.h"
#include "Runtime/Graphics/Procedural/ProceduralTexture.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::atomic<SubstanceSystem*> gSystem{nullptr};

void FreeForEngine(void* block) {
    EngineFree(block, kMemSubstance);
}

ProceduralMaterial* FindProceduralMaterial(int32_t instanceID) {
    return dynamic_cast<ProceduralMaterial*>(FindObjectByInstanceID(instanceID));
}

// The budget of a tier; 1 byte past the table.
uint64_t BudgetOfTier(int32_t tier) {
    switch (tier) {
        case 0:
            return 67108864ull;
        case 1:
            return 134217728ull;
        case 2:
            return 268435456ull;
        case 3:
            return 0;
        default:
            return 1;
    }
}

} // namespace

SubstanceSystem* GetSubstanceSystem() {
    return gSystem.load(std::memory_order_acquire);
}

SubstanceSystem* CreateSubstanceSystem(bool enable) {
    if (GetSubstanceSystem() != nullptr) {
        return GetSubstanceSystem();
    }
    auto* system = NewUnderLabel<SubstanceSystem>(kMemSubstance);
    gSystem.store(system, std::memory_order_release);
    if (!system->Start(enable)) {
        gSystem.store(nullptr, std::memory_order_release);
        DeleteUnderLabel(system, kMemSubstance);
        return nullptr;
    }
    return system;
}

void DestroySubstanceSystem() {
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr) {
        return;
    }
    system->WaitForAll();
    DeleteUnderLabel(system, kMemSubstance);
    gSystem.store(nullptr, std::memory_order_release);
}

void* OnMalloc(size_t size, size_t alignment) {
    void* block =
        EngineAllocateWithOptions(size, alignment, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (block == nullptr) {
        ReportLogMessageFormatted(kLogModeError, "Could not allocate %d bytes in OnMalloc (SubstanceSystem)",
                                  static_cast<int32_t>(size));
    }
    return block;
}

SubstanceSystem::SubstanceSystem() = default;

bool SubstanceSystem::Start(bool enable) {
    m_WorkerSemaphore.Create();
    m_WaiterSemaphore.Create();
    m_ImageSemaphore.Create();
    if (substanceContextInit(&m_EngineContext, &OnMalloc, &FreeForEngine, &OnOutput, this) != 0) {
        m_EngineContext = nullptr;
        return false;
    }
    m_Worker.SetName("SubstanceWorker");
    m_Worker.Run(&WorkerMain, this);
    if (enable) {
        Queue(SubstanceCommand(kSubstanceEnable));
    }
    return true;
}

SubstanceSystem::~SubstanceSystem() {
    if (m_Worker.IsRunning() || m_EngineContext != nullptr) {
        m_Quit.store(true);
        m_WorkerSemaphore.Signal();
        m_ImageSemaphore.Signal();
        m_Worker.WaitForExit(false);
    }
    for (SubstanceCommandList* list : {&m_Queue, &m_WorkerList, &m_Messages}) {
        for (SubstanceCommand& command : *list) {
            DropCommand(command);
        }
        list->clear();
    }
    for (ProceduralMaterialState* snapshot : m_WaitingForLink) {
        DeleteUnderLabel(snapshot, kMemSubstance);
    }
    m_WaitingForLink.clear();
    for (auto& [textureID, output] : m_Results) {
        FreeSubstanceOutputPixels(output);
    }
    for (auto& [materialID, outputs] : m_Finished) {
        for (auto& [textureID, output] : outputs) {
            FreeSubstanceOutputPixels(output);
        }
    }
    if (m_EngineContext != nullptr) {
        substanceContextRelease(m_EngineContext);
    }
    m_WorkerSemaphore.Destroy();
    m_WaiterSemaphore.Destroy();
    m_ImageSemaphore.Destroy();
}

void* SubstanceSystem::WorkerMain(void* self) {
    auto* system = static_cast<SubstanceSystem*>(self);
    for (;;) {
        system->m_WorkerSemaphore.WaitForSignal();
        if (system->m_Quit.load()) {
            break;
        }
        system->ExecuteCommands(system->m_WorkerList);
        system->m_WorkerBusy.store(0);
    }
    return nullptr;
}

void SubstanceSystem::OnOutput(SubstanceHandle*, uint32_t outputUID, const SubstanceOutput& output, void* userData) {
    auto* system = static_cast<SubstanceSystem*>(userData);
    SubstanceGeneratedOutput generated;
    generated.pixels = static_cast<uint8_t*>(output.pixels);
    generated.width = output.width;
    generated.height = output.height;
    generated.format = output.format;
    generated.secondByte = output.secondByte;
    generated.mipCount = output.mipCount;
    auto found = system->m_OutputsInComputation.find(outputUID);
    if (found == system->m_OutputsInComputation.end()) {
        FreeSubstanceOutputPixels(generated);
        return;
    }
    SubstanceGeneratedOutput& slot = system->m_Results[found->second.textureID];
    FreeSubstanceOutputPixels(slot);
    slot = generated;
}

// ---- Commands ----

void SubstanceSystem::Queue(const SubstanceCommand& command) {
    m_CommandsInFlight.fetch_add(1);
    m_Queue.push_back(command);
}

void SubstanceSystem::PostMessage(const SubstanceCommand& command, bool lock) {
    if (lock) {
        Lock();
    }
    m_CommandsInFlight.fetch_add(1);
    m_Messages.push_back(command);
    if (lock) {
        Unlock();
    }
}

void SubstanceSystem::ReportError(const char* message, int32_t materialID, uint32_t code) {
    SubstanceCommand command(kSubstanceError, materialID);
    const size_t length = std::strlen(message);
    command.error.code = code;
    command.error.message = static_cast<char*>(EngineAllocate(length + 1, kMemSubstance, 16, "", __LINE__));
    std::memcpy(command.error.message, message, length + 1);
    PostMessage(command, true);
}

bool SubstanceSystem::TryLock() {
    int32_t expected = 0;
    return m_Lock.compare_exchange_strong(expected, 1);
}

void SubstanceSystem::Lock() {
    while (!TryLock()) {
        // Counted before the second attempt: an unlock after it sees the waiter and signals. A signal left
        // over from a release in between only makes a later wait loop once more.
        m_LockWaiters.fetch_add(1);
        if (TryLock()) {
            m_LockWaiters.fetch_sub(1);
            return;
        }
        m_WaiterSemaphore.WaitForSignal();
        m_LockWaiters.fetch_sub(1);
    }
}

void SubstanceSystem::Unlock() {
    m_Lock.store(0);
    if (m_LockWaiters.load() > 0) {
        m_WaiterSemaphore.Signal();
    }
}

void SubstanceSystem::DropCommand(SubstanceCommand& command) {
    switch (command.kind) {
        case kSubstanceIdleBudget:
        case kSubstanceGenerate:
        case kSubstanceWaitForLink:
        case kSubstanceApplyAndQueue:
        case kSubstanceApply:
            DeleteUnderLabel(command.snapshot, kMemSubstance);
            break;
        case kSubstanceError:
            EngineFree(command.error.message, kMemSubstance);
            break;
        case kSubstanceOutput:
            FreeSubstanceOutputPixels(command.result.output);
            break;
        default:
            break;
    }
}

void SubstanceSystem::ExecuteCommands(SubstanceCommandList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        SubstanceCommand command = list[i];
        ExecuteCommand(command);
        m_CommandsInFlight.fetch_sub(1);
    }
    if (list.size() > 32) {
        list = SubstanceCommandList(kMemSubstance);
    } else {
        list.clear();
    }
}

void SubstanceSystem::ExecuteCommand(SubstanceCommand& command) {
    switch (command.kind) {
        case kSubstanceRegisterMaterial: {
            std::lock_guard<std::mutex> lock(m_RegistryMutex);
            m_HandleRegistry[command.handle].insert(command.materialID);
            break;
        }
        case kSubstanceIdleBudget:
            SetMemoryBudget(command.snapshot->linkedData, false, false);
            DeleteUnderLabel(command.snapshot, kMemSubstance);
            break;
        case kSubstanceError: {
            ProceduralMaterial* material = FindProceduralMaterial(command.materialID);
            std::string text = FormatString("%s Material(%s) Error Code (%u)", command.error.message,
                                            material != nullptr ? material->GetName() : "INVALID", command.error.code);
            ::ReportError(text.c_str(), command.materialID);
            EngineFree(command.error.message, kMemSubstance);
            break;
        }
        case kSubstanceLink:
            LinkPending();
            break;
        case kSubstanceEnable:
            m_Enabled.store(1);
            break;
        case kSubstanceGenerate:
            Generate(command.snapshot);
            break;
        case kSubstanceRelinkAll:
            if (ProceduralMaterial* material = FindProceduralMaterial(command.materialID)) {
                QueueSubstance(*material, true);
            }
            break;
        case kSubstanceWaitForLink:
            m_WaitingForLink.push_back(command.snapshot);
            m_WaitingForLinkCount.store(static_cast<int32_t>(m_WaitingForLink.size()));
            break;
        case kSubstanceApplyAndQueue:
            ApplySnapshot(command.snapshot);
            if (ProceduralMaterial* material = FindProceduralMaterial(command.materialID)) {
                QueueSubstance(*material, false);
            }
            break;
        case kSubstanceReleaseHandle:
            substanceHandleRelease(command.handle);
            break;
        case kSubstanceApply:
            ApplySnapshot(command.snapshot);
            break;
        case kSubstanceOutput:
            m_Finished[command.materialID].emplace_back(command.result.textureID, command.result.output);
            m_OutputsPending.fetch_add(1);
            break;
        case kSubstanceFence:
            if (IsGfxDeviceCreated()) {
                GetGfxDevice().WaitForCpuFence(command.fence);
            }
            m_FencesPending.fetch_sub(1);
            break;
        case kSubstanceGenerationDone:
            if (ProceduralMaterial* material = FindProceduralMaterial(command.materialID)) {
                material->AddPendingGenerations(-1);
            }
            break;
        default:
            break;
    }
}

void SubstanceSystem::ApplySnapshot(ProceduralMaterialState* snapshot) {
    if (ProceduralMaterial* material = FindProceduralMaterial(snapshot->materialID)) {
        material->ApplyState(*snapshot);
    }
    DeleteUnderLabel(snapshot, kMemSubstance);
}

// ---- The main thread's update and waits ----

void SubstanceSystem::Update(bool skipAnimation) {
    if (m_LinkRequests.exchange(0) > 0) {
        Queue(SubstanceCommand(kSubstanceLink));
    }
    if (TryLock()) {
        ExecuteCommands(m_Messages);
        Unlock();
    }
    int32_t idle = 0;
    if (!m_Queue.empty() && m_WorkerBusy.compare_exchange_strong(idle, 1)) {
        std::swap(m_Queue, m_WorkerList);
        m_WorkerSemaphore.Signal();
    }
    ServiceImageRequest();
    if (!m_Waiting && !skipAnimation && IsPlayModeActive() && GetTimeManagerPtr() != nullptr) {
        const auto t = static_cast<float>(GetTimeManager().GetCurTime());
        for (size_t i = 0; i < m_Animated.size();) {
            if (ProceduralMaterial* material = FindProceduralMaterial(m_Animated[i])) {
                material->UpdateAnimation(t);
                ++i;
            } else {
                m_Animated.erase(m_Animated.begin() + static_cast<ptrdiff_t>(i));
            }
        }
    }
    const size_t uploads = std::min<size_t>(m_Finished.size(), 40);
    for (size_t i = 0; i < uploads; ++i) {
        auto entry = m_Finished.begin();
        UploadFinishedEntry(entry->first, entry->second);
        m_Finished.erase(entry);
    }
    if (uploads > 0 && m_OutputsPending.load() == 0) {
        m_FencesPending.fetch_add(1);
        SubstanceCommand fence(kSubstanceFence);
        fence.fence = IsGfxDeviceCreated() ? GetGfxDevice().PushCpuFence() : 0;
        Queue(fence);
    }
}

void SubstanceSystem::UploadFinishedEntry(int32_t materialID,
                                          std::vector<std::pair<int32_t, SubstanceGeneratedOutput>>& outputs) {
    ProceduralMaterial* material = FindProceduralMaterial(materialID);
    if (material == nullptr) {
        m_OutputsPending.fetch_sub(static_cast<int32_t>(outputs.size()));
        for (auto& [textureID, output] : outputs) {
            FreeSubstanceOutputPixels(output);
        }
        return;
    }
    for (auto& [textureID, output] : outputs) {
        if (auto* texture = dynamic_cast<ProceduralTexture*>(FindObjectByInstanceID(textureID))) {
            texture->ApplyGeneratedOutput(output);
        }
        m_OutputsPending.fetch_sub(1);
    }
    ProceduralMaterialState& state = material->GetState();
    if (state.Has(kProceduralLinkedPending)) {
        state.flags &= ~kProceduralLinkedPending;
        if (state.linkedData != nullptr) {
            state.linkedData->users.fetch_sub(1);
        }
    }
    material->AddPendingGenerations(-1);
    for (auto& [textureID, output] : outputs) {
        FreeSubstanceOutputPixels(output);
    }
}

bool SubstanceSystem::IsBusy() const {
    return m_CommandsInFlight.load() > 0 || m_OutputsPending.load() > 0 || m_FencesPending.load() > 0;
}

void SubstanceSystem::WaitForAll(Progress* progress) {
    m_Waiting = true;
    auto waitingCount = [this] { return m_WaitingForLinkCount.load(); };
    int32_t count = waitingCount();
    if (progress != nullptr) {
        progress->total += count;
    }
    while (IsBusy()) {
        if (CurrentThreadIsMainThread()) {
            Update(false);
        }
        if (progress != nullptr) {
            const int32_t now = waitingCount();
            progress->done = std::min(progress->done + (count - now), progress->total);
            if (progress->value != nullptr) {
                *progress->value = progress->total == 0 ? 1.0f
                                                        : static_cast<float>(progress->done) * progress->weight /
                                                              static_cast<float>(progress->total);
            }
            count = now;
        }
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

// ---- Image requests ----

void SubstanceSystem::RequestImage(int32_t materialID, int32_t textureID, ImageBuffer& image) {
    m_ImageMaterialID = materialID;
    m_ImageTextureID = textureID;
    m_ImageBuffer = &image;
    m_ImageServed.store(0);
    m_ImageRequested.store(1);
    // Only the image's own wake-up ends the wait, and only once its flag says the pixels are there.
    while (m_ImageServed.load() == 0 && !m_Quit.load()) {
        m_ImageSemaphore.WaitForSignal();
    }
}

void SubstanceSystem::ServiceImageRequest() {
    int32_t requested = 1;
    if (!m_ImageRequested.compare_exchange_strong(requested, 0)) {
        return;
    }
    ImageBuffer& image = *m_ImageBuffer;
    auto* texture = dynamic_cast<Texture2D*>(FindObjectByInstanceID(m_ImageTextureID));
    if (texture != nullptr && image.GetImageData() == nullptr && texture->GetDataWidth() > 0 &&
        texture->GetDataHeight() > 0) {
        image.Reformat(texture->GetDataWidth(), texture->GetDataHeight(), kTexFormatRGBA32, true);
    }
    if (texture != nullptr && image.GetImageData() != nullptr && texture->ExtractImage(image, 0, false, 0)) {
        if (texture->GetLightmapFormat() == 3) {
            for (int32_t y = 0; y < image.GetHeight(); ++y) {
                uint8_t* pixel = image.GetRowPtr(y);
                for (int32_t x = 0; x < image.GetWidth(); ++x, pixel += 4) {
                    const float nx = pixel[3] / 255.0f * 2.0f - 1.0f;
                    const float ny = pixel[1] / 255.0f * 2.0f - 1.0f;
                    // Rounding can leave 1 - x^2 - y^2 below zero (x = y = 255): its root counts as 0.
                    const float z = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
                    pixel[0] = pixel[3];
                    pixel[2] = static_cast<uint8_t>(std::min(255.0f, std::trunc(z * 255.0f)));
                    pixel[3] = 255;
                }
            }
        }
        FlipImageY(image);
    } else {
        if (texture != nullptr) {
            ProceduralMaterial* material = FindProceduralMaterial(m_ImageMaterialID);
            const char* name = material != nullptr ? material->GetName() : "";
            const bool inRam = texture->GetImageData() != nullptr && texture->GetImageData()->HasPixels();
            std::string text =
                inRam ? FormatString("ProceduralMaterial(%s): Texture input is compressed in undecompressable format, "
                                     "you should switch it to RAW, then reimport the material",
                                     name)
                      : FormatString("ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a "
                                     "reimport",
                                     name);
            ::ReportError(text.c_str(), texture->GetInstanceID());
        }
        if (image.GetImageData() == nullptr) {
            image.Reformat(1, 1, kTexFormatRGBA32, true);
        }
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        uint8_t bytes[4];
        ColorToColor32(red, bytes);
        ClearImage(image, ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]),
                   kClearColorChannels | kClearAlphaChannel);
    }
    m_ImageServed.store(1);
    m_ImageSemaphore.Signal();
}

// ---- Budget and handles ----

void SubstanceSystem::SetMemoryBudget(SubstanceLinkedData* linkedData, bool active, bool raiseTier) {
    if (linkedData == nullptr || linkedData->handle == nullptr) {
        return;
    }
    uint8_t options[kSubstanceRenderOptionsSize] = {};
    const int32_t cores =
        m_ProcessorCountOverride > 0 ? m_ProcessorCountOverride : static_cast<int32_t>(GetProcessorCount());
    const int32_t half = std::max(cores > 0 ? cores / 2 : 0, 1);
    for (int32_t i = 0; i < 32; ++i) {
        const bool spare = (m_ProcessorUsage == 2 && i >= half) || (m_ProcessorUsage == 1 && i > 0);
        options[4 + i] = spare ? 1 : 9;
    }
    if (raiseTier) {
        ++linkedData->activeTier;
    }
    uint64_t budget = 0;
    if (active) {
        budget = BudgetOfTier(linkedData->activeTier);
        if (budget == 1) {
            budget = 67108864ull;
        }
    } else {
        budget = BudgetOfTier(linkedData->idleTier);
    }
    std::memcpy(options + 72, &budget, sizeof(budget));
    if (substanceHandleSetRenderOptions(linkedData->handle, options) != 0) {
        ::ReportError("Failed to set substance memory budget");
    }
    if (!raiseTier && substanceHandleStart(linkedData->handle, 0) != 0) {
        ::ReportError("Failed to update substance memory budget");
    }
}

void SubstanceSystem::ActivateBudget(SubstanceLinkedData* linkedData) {
    // Under the lock, so that a link cannot be freed between being taken out of the slot and being idled.
    std::lock_guard<std::mutex> lock(m_ActiveLinkMutex);
    SubstanceLinkedData* previous = m_ActiveLink.exchange(nullptr);
    if (previous != nullptr && previous->handle != linkedData->handle) {
        SetMemoryBudget(previous, false, false);
    }
    SetMemoryBudget(linkedData, true, false);
    m_ActiveLink.store(linkedData);
}

void SubstanceSystem::ForgetLinkedData(SubstanceLinkedData* linkedData) {
    {
        std::lock_guard<std::mutex> lock(m_RegistryMutex);
        m_HandleRegistry.erase(linkedData->handle);
    }
    std::lock_guard<std::mutex> lock(m_ActiveLinkMutex);
    SubstanceLinkedData* expected = linkedData;
    m_ActiveLink.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::ReleaseHandle(SubstanceHandle* handle) {
    if (handle == nullptr) {
        return;
    }
    if (CurrentThreadIsMainThread() && m_WorkerBusy.load() > 0) {
        SubstanceCommand command(kSubstanceReleaseHandle);
        command.handle = handle;
        Queue(command);
        return;
    }
    substanceHandleRelease(handle);
}

void SubstanceSystem::AddAnimated(ProceduralMaterial& material) {
    if (!material.HasFlag(kProceduralAnimated) || IsAnimated(material.GetInstanceID())) {
        return;
    }
    m_Animated.push_back(material.GetInstanceID());
}

void SubstanceSystem::RemoveAnimated(int32_t materialID) {
    auto found = std::find(m_Animated.begin(), m_Animated.end(), materialID);
    if (found != m_Animated.end()) {
        m_Animated.erase(found);
    }
}

bool SubstanceSystem::IsAnimated(int32_t materialID) const {
    return std::find(m_Animated.begin(), m_Animated.end(), materialID) != m_Animated.end();
}

void SubstanceSystem::UnregisterMaterial(SubstanceHandle* handle, int32_t materialID) {
    std::lock_guard<std::mutex> lock(m_RegistryMutex);
    auto found = m_HandleRegistry.find(handle);
    if (found != m_HandleRegistry.end()) {
        found->second.erase(materialID);
    }
}

std::set<int32_t> SubstanceSystem::GetRegisteredMaterials(SubstanceHandle* handle) {
    std::lock_guard<std::mutex> lock(m_RegistryMutex);
    auto found = m_HandleRegistry.find(handle);
    return found != m_HandleRegistry.end() ? found->second : std::set<int32_t>();
}

void SubstanceSystem::ReleaseImageInputs(SubstanceHandle* handle) {
    for (int32_t materialID : GetRegisteredMaterials(handle)) {
        if (ProceduralMaterial* material = FindProceduralMaterial(materialID)) {
            for (ProceduralImageInput& image : material->GetState().imageInputs) {
                image.FreeBuffer();
            }
        }
    }
}
