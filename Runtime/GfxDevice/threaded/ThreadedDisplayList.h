#pragma once

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

class CommandReader;
class ShaderPropertySheet;

// A display list of the device: reference-counted, replayed with a property sheet.
class GfxDisplayList : public ThreadSharedObject {
public:
    explicit GfxDisplayList(MemoryLabel label) : ThreadSharedObject(label) {}
    virtual void Play(const ShaderPropertySheet* properties) = 0;
};

// A captured piece of command stream, ending with the end-of-list command. Values that came from shader
// properties are patched into the bytes at each replay, so one capture serves every sheet that fills the
// same pass.
class ThreadedDisplayList final : public GfxDisplayList {
public:
    ThreadedDisplayList(MemoryLabel label, GfxDeviceClient& client, const uint8_t* data, uint32_t size,
                        const ClientQueue& queue);
    ~ThreadedDisplayList() override;

    void Play(const ShaderPropertySheet* properties) override;

    const uint8_t* GetData() const { return m_Data.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_Data.size()); }
    const dynamic_array<DisplayListPatch>& GetPatches(int32_t kind) const { return m_Patches[kind]; }

    // The worker's side of a replay: the values that follow the list's pointer go into its bytes.
    void ApplyPatchValues(CommandReader& reader);

private:
    // The value one patch takes from the sheet (or the client's built-in values) into destination.
    void ComputePatchValue(int32_t kind, const DisplayListPatch& patch, const ShaderPropertySheet* properties,
                           uint8_t* destination) const;

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Data{kMemGfxDevice};
    dynamic_array<DisplayListPatch> m_Patches[kPatchKindCount] = {
        dynamic_array<DisplayListPatch>(kMemGfxDevice), dynamic_array<DisplayListPatch>(kMemGfxDevice),
        dynamic_array<DisplayListPatch>(kMemGfxDevice), dynamic_array<DisplayListPatch>(kMemGfxDevice),
        dynamic_array<DisplayListPatch>(kMemGfxDevice)};
    dynamic_array<ThreadSharedObject*> m_Held{kMemGfxDevice};
    bool m_StageInfoValid = false;
    uint8_t m_StageActive[kShaderStageCount] = {};
    int32_t m_StencilRefBits = 0;
};
