#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedStream.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

ThreadedDisplayList::ThreadedDisplayList(MemoryLabel label, GfxDeviceClient& client, const uint8_t* data, uint32_t size,
                                         const ClientQueue& queue)
    : GfxDisplayList(label), m_Client(client) {
    m_Data.assign(data, data + size);
    for (int32_t kind = 0; kind < kPatchKindCount; ++kind) {
        m_Patches[kind].assign(queue.patches[kind].begin(), queue.patches[kind].end());
    }
    m_Held.assign(queue.held.begin(), queue.held.end());
    m_StageInfoValid = queue.stageInfoValid;
    std::memcpy(m_StageActive, queue.stageActive, sizeof(m_StageActive));
    m_StencilRefBits = queue.stencilRefBits;
}

ThreadedDisplayList::~ThreadedDisplayList() {
    for (ThreadSharedObject* object : m_Held) {
        ThreadSharedObject::Release(object);
    }
}

namespace {

// The value offset of a patch's property in the sheet: at its recorded index when that still names the
// property (another sheet may order its values differently), else by name; -1 when absent.
int32_t FindSheetValue(const ShaderPropertySheet& sheet, int32_t kind, const DisplayListPatch& patch) {
    const FastPropertyName name(patch.name);
    if (patch.sheetIndex >= sheet.GetKindBound(kind) && patch.sheetIndex < sheet.GetKindBound(kind + 1) &&
        sheet.GetName(patch.sheetIndex) == name) {
        return static_cast<int32_t>(sheet.GetOffset(patch.sheetIndex));
    }
    switch (kind) {
        case kPatchFloat:
            return sheet.FindFloat(name);
        case kPatchVector:
            return sheet.FindVector(name);
        case kPatchMatrix:
            return sheet.FindMatrix(name);
        case kPatchTexture:
            return sheet.FindTexture(name);
        default:
            return sheet.FindBuffer(name);
    }
}

bool IsBuiltinName(int32_t name) {
    return name != -1 && static_cast<uint32_t>(name) >= (1u << 30);
}

} // namespace

void ThreadedDisplayList::ComputePatchValue(int32_t kind, const DisplayListPatch& patch,
                                            const ShaderPropertySheet* properties, uint8_t* destination) const {
    const uint32_t size = kPatchValueSize[kind];
    std::memset(destination, 0, size);
    if (kind == kPatchMatrix) {
        Matrix4x4f identity;
        identity.SetIdentity();
        std::memcpy(destination, &identity, 64);
    }
    if (kind == kPatchTexture) {
        const GfxTextureBinding empty{patch.textureIndex, patch.samplerIndex, 0};
        std::memcpy(destination, &empty, sizeof(empty));
    }
    if (IsBuiltinName(patch.name) && kind != kPatchInteger) {
        const BuiltinShaderParamValues& builtins = m_Client.GetBuiltinParamValues();
        const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(patch.name) & kPropertyIndexMask);
        switch (kind) {
            case kPatchFloat:
                if (index < BuiltinShaderParamNames::kVectorCount) {
                    std::memcpy(destination, &builtins.vectors[index].x, 4);
                }
                break;
            case kPatchVector:
                if (index < BuiltinShaderParamNames::kVectorCount) {
                    std::memcpy(destination, &builtins.vectors[index], 16);
                }
                break;
            case kPatchMatrix:
                if (index < BuiltinShaderParamNames::kMatrixCount) {
                    std::memcpy(destination, &builtins.matrices[index], 64);
                }
                break;
            default:
                if (index < BuiltinShaderParamNames::kTextureCount) {
                    const GfxTextureBinding binding{patch.textureIndex, patch.samplerIndex,
                                                    static_cast<uint32_t>(builtins.textures[index].textureID)};
                    std::memcpy(destination, &binding, sizeof(binding));
                }
                break;
        }
        return;
    }
    if (properties == nullptr || (kind == kPatchTexture && patch.sheetIndex < 0)) {
        return;
    }
    const int32_t offset = FindSheetValue(*properties, kind, patch);
    if (offset < 0) {
        return;
    }
    if (kind == kPatchTexture) {
        const ShaderTextureEntry& entry = properties->GetTextureEntryAt(offset);
        const GfxTextureBinding binding{patch.textureIndex, patch.samplerIndex, static_cast<uint32_t>(entry.textureID)};
        std::memcpy(destination, &binding, sizeof(binding));
        return;
    }
    std::memcpy(destination, properties->GetValueAt(offset), size);
}

void ThreadedDisplayList::Play(const ShaderPropertySheet* properties) {
    GfxDeviceClient& client = m_Client;
    if (client.IsSerializing()) {
        AddRef();
        if (client.m_CaptureDepth > 0) {
            client.m_CurrentQueue->held.push_back(this);
        }
        CommandWriter writer = client.Writer();
        writer.Id(kGfxCmd_DisplayList);
        writer.Ptr(this);
        for (int32_t kind = 0; kind < kPatchKindCount; ++kind) {
            const dynamic_array<DisplayListPatch>& patches = m_Patches[kind];
            if (patches.empty()) {
                continue;
            }
            // Each value is computed straight into its place in the one reservation.
            uint8_t* values = static_cast<uint8_t*>(writer.Record(patches.size() * kPatchValueSize[kind], false));
            for (size_t i = 0; i < patches.size(); ++i) {
                ComputePatchValue(kind, patches[i], properties, values + i * kPatchValueSize[kind]);
            }
        }
    } else {
        for (int32_t kind = 0; kind < kPatchKindCount; ++kind) {
            for (const DisplayListPatch& patch : m_Patches[kind]) {
                ComputePatchValue(kind, patch, properties, m_Data.data() + patch.dataOffset);
            }
        }
        if (GfxDeviceWorker* worker = client.GetWorker()) {
            worker->PlayDisplayListNow(this);
        }
    }
    if (m_StageInfoValid) {
        std::memcpy(client.m_CurrentQueue->stageActive, m_StageActive, sizeof(m_StageActive));
    }
    client.SetStencilRefBits(m_StencilRefBits);
}

void ThreadedDisplayList::ApplyPatchValues(CommandReader& reader) {
    for (int32_t kind = 0; kind < kPatchKindCount; ++kind) {
        const dynamic_array<DisplayListPatch>& patches = m_Patches[kind];
        if (patches.empty()) {
            continue;
        }
        const uint32_t size = kPatchValueSize[kind];
        const uint8_t* values = static_cast<const uint8_t*>(reader.Record(patches.size() * size, false));
        for (size_t i = 0; i < patches.size(); ++i) {
            std::memcpy(m_Data.data() + patches[i].dataOffset, values + i * size, size);
        }
    }
}

// --- Capture (the client's side) ---

bool GfxDeviceClient::BeginDisplayListCapture() {
    if (m_CaptureDepth > 0) {
        // One capture queue: a capture inside a capture would write over the outer one.
        return false;
    }
    ClientQueue& capture = m_Queues[1];
    std::memcpy(capture.stageActive, m_CurrentQueue->stageActive, sizeof(capture.stageActive));
    capture.stageInfoValid = false;
    capture.stencilRefBits = 0;
    ++m_CaptureDepth;
    m_Capturing = true;
    m_CurrentQueue = &capture;
    m_CurrentRing = &capture.ring;
    m_Serializing = true;
    return true;
}

bool GfxDeviceClient::EndDisplayListCapture(ThreadedDisplayList** outList, const ShaderPropertySheet* properties) {
    if (outList != nullptr) {
        *outList = nullptr;
    }
    if (m_CaptureDepth == 0) {
        return false;
    }
    ClientQueue& capture = m_Queues[1];
    {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DisplayListEnd);
    }
    const bool keep = !capture.doNotKeep;
    auto* list =
        NewShared<ThreadedDisplayList>(kMemGfxDevice, *this, capture.ring.Data(), capture.ring.BytesHeld(), capture);
    capture.ring.Reset();
    capture.held.clear();
    for (dynamic_array<DisplayListPatch>& patches : capture.patches) {
        patches.clear();
    }
    capture.doNotKeep = false;
    capture.stageInfoValid = false;
    std::memset(capture.stageActive, 0, sizeof(capture.stageActive));
    capture.stencilRefBits = 0;
    --m_CaptureDepth;
    m_Capturing = m_CaptureDepth != 0;
    m_Serializing = m_CaptureDepth != 0 || (m_Threaded && m_OwnershipDepth == 0);
    m_CurrentQueue = &m_Queues[0];
    m_CurrentRing = &m_Queues[0].ring;

    list->Play(properties);
    if (!keep) {
        ThreadSharedObject::Release(list);
        return false;
    }
    if (outList != nullptr) {
        *outList = list;
    } else {
        ThreadSharedObject::Release(list);
    }
    return true;
}
