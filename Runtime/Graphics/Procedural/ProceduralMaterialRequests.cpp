// The main thread's side of generation: requests with snapshots of the material's state, input changes,
// the "$time" animation, texture reloads and taking a finished snapshot back.
#include "Runtime/Graphics/Procedural/ProceduralMaterial.h"
#include "Runtime/Graphics/Procedural/ProceduralTexture.h"
#include "Runtime/Graphics/Procedural/SubstanceSystem.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

ProceduralMaterialState* TakeSnapshot(const ProceduralMaterial& material) {
    auto* snapshot = NewUnderLabel<ProceduralMaterialState>(kMemSubstance, material.GetState());
    for (ProceduralOutputDesc& output : snapshot->outputs) {
        output.hasPixels = output.textureID != 0 && FindObjectByInstanceID(output.textureID) != nullptr;
    }
    return snapshot;
}

bool QueueHolds(const SubstanceCommandList& queue, uint32_t kind, int32_t materialID) {
    return std::any_of(queue.begin(), queue.end(), [&](const SubstanceCommand& command) {
        return command.kind == kind && command.snapshot != nullptr && command.snapshot->materialID == materialID;
    });
}

bool IsIdleBehavior(int32_t behavior) {
    return behavior == LoadIdle || behavior == LoadIdleCached;
}

// trunc(s + 0.5); -0 becomes 0 so that equal values compare equal byte for byte.
float RoundHalfUp(float value) {
    return std::trunc(value + 0.5f) + 0.0f;
}

float ClampTo(float value, float low, float high) {
    return std::max(low, std::min(high, value));
}

} // namespace

void QueueSubstance(ProceduralMaterial& material, bool relinkAll) {
    if (material.HasFlag(kProceduralBroken) || material.CheckFrozen("QueueSubstance")) {
        return;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr) {
        return;
    }
    ProceduralMaterialState& state = material.GetState();
    if (state.IsLinked()) {
        uint32_t kind = kSubstanceGenerate;
        if (relinkAll) {
            system->ReleaseImageInputs(state.linkedData->handle);
            const bool queued =
                std::any_of(system->GetQueue().begin(), system->GetQueue().end(), [&](const SubstanceCommand& command) {
                    return command.kind == kSubstanceIdleBudget && command.snapshot->linkedData == state.linkedData;
                });
            if (queued) {
                return;
            }
            kind = kSubstanceIdleBudget;
        } else if (QueueHolds(system->GetQueue(), kSubstanceGenerate, state.materialID)) {
            material.AddPendingGenerations(-1);
            return;
        }
        SubstanceCommand command(kind, state.materialID);
        command.snapshot = TakeSnapshot(material);
        system->Queue(command);
        return;
    }
    if (IsPlayModeActive() && IsIdleBehavior(state.loadingBehavior)) {
        state.flags |= kProceduralRequested;
    }
    if (system->QueueLink(material) && (state.loadingBehavior != BakeAndDiscard || !IsPlayModeActive())) {
        material.AddPendingGenerations(-1);
    }
}

bool SubstanceSystem::QueueLink(ProceduralMaterial& material) {
    const ProceduralMaterialState& state = material.GetState();
    if (state.Has(kProceduralBroken) || state.IsLinked()) {
        return false;
    }
    if (QueueHolds(m_Queue, kSubstanceWaitForLink, state.materialID)) {
        return true;
    }
    SubstanceCommand command(kSubstanceWaitForLink, state.materialID);
    command.snapshot = TakeSnapshot(material);
    Queue(command);
    m_LinkRequests.fetch_add(1);
    return false;
}

void ProceduralMaterial::Rebuild() {
    if (HasFlag(kProceduralRecreateTextures)) {
        RecreateTextures();
        return;
    }
    if (IsPlayModeActive() && m_State.loadingBehavior == BakeAndDiscard) {
        return;
    }
    ++m_PendingGenerations;
    QueueSubstance(*this, false);
}

void ProceduralMaterial::RecreateTextures() {
    m_State.flags &= ~kProceduralRecreateTextures;
    if (IsPlayModeActive() && m_State.loadingBehavior == BakeAndDiscard) {
        return;
    }
    for (PPtr<ProceduralTexture>& reference : m_Textures) {
        ProceduralTexture* source = reference.Dereference();
        ProceduralTexture* made = source != nullptr ? ProceduralTexture::CreateFromTexture(*source, *this) : nullptr;
        reference = PPtr<ProceduralTexture>(made != nullptr ? made->GetInstanceID() : 0);
    }
    m_State.MarkAllInputsForPush();
    m_State.flags |= kProceduralRegenerateAll;
    LoadReferences();
    if (IsIdleBehavior(m_State.loadingBehavior)) {
        m_State.flags |= kProceduralRequested;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && !system->QueueLink(*this)) {
        ++m_PendingGenerations;
    }
}

bool ProceduralMaterial::CheckBakeAndDiscard() {
    if (IsPlayModeActive() && m_State.loadingBehavior == BakeAndDiscard) {
        ReportWarning(
            FormatString("ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.", GetName())
                .c_str(),
            GetInstanceID());
        return false;
    }
    return true;
}

void ProceduralMaterial::SetInputValueByName(const char* name, const SubstanceInputValue& value) {
    if (!CheckBakeAndDiscard()) {
        return;
    }
    SubstanceInput* input = FindInput(name);
    if (input != nullptr && !HasFlag(kProceduralBroken)) {
        SetInputValue(*input, value);
    }
}

void ProceduralMaterial::SetInputValue(SubstanceInput& input, const SubstanceInputValue& given) {
    SubstanceInputValue value = given;
    const int32_t components = GetSubstanceComponentCount(input.internalType);
    const bool integer = IsSubstanceIntegerType(input.internalType);
    if (input.type == 7 && !input.enumValues.empty()) {
        const float truncated = std::trunc(value.scalar[0]);
        const bool listed = std::any_of(input.enumValues.begin(), input.enumValues.end(),
                                        [&](const SubstanceEnumItem& item) { return float(item.value) == truncated; });
        if (!listed) {
            value.scalar[0] = static_cast<float>(input.enumValues[0].value);
        }
    } else if ((input.flags & kSubstanceInputClamp) != 0) {
        for (int32_t i = 0; i < components; ++i) {
            value.scalar[i] =
                integer ? ClampTo(RoundHalfUp(value.scalar[i]), std::trunc(input.minimum), std::trunc(input.maximum))
                        : ClampTo(value.scalar[i], input.minimum, input.maximum);
        }
    } else if (integer) {
        for (int32_t i = 0; i < components; ++i) {
            value.scalar[i] = RoundHalfUp(value.scalar[i]);
        }
    }
    bool changed = false;
    if (input.type == 8) {
        input.value.texture = PPtr<Texture2D>(value.textureID);
        changed = true;
    } else if (std::memcmp(value.scalar, input.value.scalar, sizeof(float) * static_cast<size_t>(components)) != 0) {
        std::memcpy(input.value.scalar, value.scalar, sizeof(float) * static_cast<size_t>(components));
        changed = true;
    }
    if (changed) {
        input.flags |= kSubstanceInputChanged;
        if (m_State.loadingBehavior == LoadGenerateCached || m_State.loadingBehavior == LoadIdleCached) {
            m_State.flags |= kProceduralInputsChanged | kProceduralRegenerateAll;
            m_State.MarkAllInputsForPush();
        }
    }
    if (HasFlag(kProceduralLinkedConstants) && IsSubstanceLinkableConstant(input.name.c_str())) {
        m_State.flags &= ~kProceduralLinkedConstants;
        ReleaseLinkedData();
        Object* package = m_SubstancePackage.Dereference();
        m_State.SetPackageData(package != nullptr ? SubstanceArchive::GetPackageData(package->GetInstanceID())
                                                  : nullptr);
        SubstanceSystem* system = GetSubstanceSystem();
        if (!IsIdleBehavior(m_State.loadingBehavior) && system != nullptr) {
            system->QueueLink(*this);
        }
    }
}

void ProceduralMaterial::UpdateAnimation(float t) {
    const int32_t rate = m_AnimationUpdateRate;
    if (rate > 0 && (t < m_LastTime || t > m_LastTime + static_cast<float>(rate) / 1000.0f)) {
        m_LastTime = t;
        SubstanceInputValue value;
        value.scalar[0] = t;
        SetInputValueByName("$time", value);
        Rebuild();
    }
}

void ProceduralMaterial::ReloadAll(bool unload, bool load) {
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindAllInstanceIDsOfClass(kClassID, ids, true);
    if (ids.empty()) {
        return;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr) {
        system->WaitForAll();
    }
    for (int32_t id : ids) {
        auto* material = dynamic_cast<ProceduralMaterial*>(FindObjectByInstanceID(id));
        if (material == nullptr) {
            continue;
        }
        bool ok = load;
        if (unload) {
            for (PPtr<ProceduralTexture>& reference : material->m_Textures) {
                ProceduralTexture* texture = reference.Dereference();
                if (texture == nullptr) {
                    continue;
                }
                const int32_t state = texture->GetOutputDesc().state;
                if (state == kProceduralTextureBaked || state == kProceduralTextureGenerated) {
                    texture->ResetUploadedDescription();
                    texture->UnloadFromDevice(false);
                } else {
                    ok = false;
                }
            }
        }
        material->m_State.flags |= kProceduralReloaded;
        if (!ok || !load) {
            continue;
        }
        if (material->m_State.loadingBehavior == BakeAndDiscard) {
            for (PPtr<ProceduralTexture>& reference : material->m_Textures) {
                if (ProceduralTexture* texture = reference.Dereference()) {
                    texture->UploadToDevice();
                }
            }
        } else {
            material->m_State.MarkAllInputsForPush();
            material->m_State.flags |= kProceduralRegenerateAll;
            material->Rebuild();
        }
    }
    if (system != nullptr) {
        system->WaitForAll();
    }
}

void ProceduralMaterial::ApplyState(const ProceduralMaterialState& snapshot) {
    std::vector<SubstanceValue> values;
    values.reserve(m_State.inputs.size());
    for (const SubstanceInput& input : m_State.inputs) {
        values.push_back(input.value);
    }
    m_State = snapshot;
    for (size_t i = 0; i < values.size() && i < m_State.inputs.size(); ++i) {
        m_State.inputs[i].value = values[i];
    }
    for (ProceduralOutputDesc& output : m_State.outputs) {
        auto* texture = dynamic_cast<ProceduralTexture*>(FindObjectByInstanceID(output.textureID));
        if (texture == nullptr) {
            continue;
        }
        output.hasPixels = texture->HasUploadedSize();
        ProceduralOutputDesc& own = texture->GetOutputDesc();
        const int32_t keptState = own.state;
        const uint32_t keptFlags = own.flags;
        own = output;
        own.state = keptState;
        own.flags = keptFlags;
    }
}
