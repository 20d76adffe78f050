// Linking: every state waiting at a link command is pushed into one linker handle (its package, output
// copies in the wanted formats, constants), the outputs to keep are selected, and the link result
// becomes one engine handle shared by the batch. Worker thread.
#include "Runtime/Graphics/Procedural/SubstanceSystem.h"
#include "Runtime/Math/FloatConversion.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The state PackSubstances is working on; the collision callback edits it. Worker only.
ProceduralMaterialState* gBeingLinked = nullptr;

void MarkBroken(ProceduralMaterialState& state) {
    state.flags |= kProceduralBroken;
}

void ReportLinkError(const std::string& text, int32_t materialID = 0) {
    ReportError(text.c_str(), materialID);
}

bool IsLinkedConstant(const ProceduralMaterialState& state, const SubstanceInput& input) {
    return state.Has(kProceduralLinkedConstants) && IsSubstanceLinkableConstant(input.name.c_str());
}

// The identifiers of data written before they were stored: a link of the package alone, read back.
bool ReadInputIdentifiers(ProceduralMaterialState& state, SubstanceContext* engine) {
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    bool ok = substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerPlatform) == 0;
    ok = ok && substanceLinkerHandleInit(&linker, context) == 0;
    ok = ok && state.packageData != nullptr &&
         substanceLinkerHandlePushAssemblyMemory(linker, state.packageData->GetBytes(), state.packageData->GetSize()) ==
             0;
    ok = ok && substanceLinkerHandleLink(linker, &data, &size) == 0;
    SubstanceHandle* handle = nullptr;
    if (ok && substanceHandleInit(&handle, engine, data, size) == 0) {
        for (SubstanceInput& input : state.inputs) {
            uint32_t uid = 0;
            if (substanceHandleGetInputDesc(handle, input.internalIndex, &uid, nullptr) == 0) {
                input.internalIdentifier = uid;
            }
        }
        substanceHandleRelease(handle);
    }
    if (linker != nullptr) {
        substanceLinkerHandleRelease(linker);
    }
    if (context != nullptr) {
        substanceLinkerContextRelease(context);
    }
    return ok;
}

uint32_t LinkerFormatOf(int32_t textureFormat) {
    switch (textureFormat) {
        case 10:
            return 1;
        case 12:
            return 17;
        case 32:
        case 33:
            return 7;
        case 34:
            return 11;
        default:
            return 0;
    }
}

} // namespace

void SubstanceLinkedData::Release(SubstanceLinkedData* linkedData) {
    if (linkedData == nullptr || linkedData->references.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0) {
        return;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr) {
        system->ForgetLinkedData(linkedData);
        system->ReleaseHandle(linkedData->handle);
    } else if (linkedData->handle != nullptr) {
        substanceHandleRelease(linkedData->handle);
    }
    if (!linkedData->shared) {
        EngineFree(linkedData->data, kMemSubstance);
    }
    DeleteUnderLabel(linkedData, kMemSubstance);
}

void OnUIDCollision(uint32_t kind, uint32_t oldUID, uint32_t newUID) {
    ProceduralMaterialState* state = gBeingLinked;
    if (state == nullptr) {
        return;
    }
    if (kind == 0) {
        for (ProceduralOutputDesc& output : state->outputs) {
            if (output.PackageUID() == oldUID) {
                output.SetLinkUID(newUID);
            }
            if (output.AlphaPackageUID() == oldUID) {
                output.SetAlphaLinkUID(newUID);
            }
        }
    } else if (kind == 1) {
        for (SubstanceInput& input : state->inputs) {
            if (input.internalIdentifier == oldUID) {
                input.runtimeIdentifier = newUID;
                break;
            }
        }
    }
}

uint32_t ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralOutputDesc>& outputs,
                        std::vector<SubstanceInput>& inputs) {
    for (ProceduralOutputDesc& d : outputs) {
        d.sourceUID = d.LinkUID();
        const uint32_t u = d.sourceUID;
        SubstanceChannelEntry red{u, 0, 0.0f, 1.0f}, green{u, 1, 0.0f, 1.0f}, blue{u, 2, 0.0f, 1.0f};
        SubstanceChannelEntry alpha{u, 3, 0.0f, 1.0f};
        uint32_t levelsUsed = 0;
        if (d.usageMode == 3) {
            levelsUsed = 1;
            red = green = blue = {u, 1, 1.0f, 0.0f};
            alpha = {u, 0, 0.0f, 1.0f};
        } else if (d.usageMode == 4) {
            levelsUsed = 1;
            red = {u, 0, 0.0f, 1.0f};
            green = {u, 1, 1.0f, 0.0f};
            blue = {u, 2, 0.0f, 1.0f};
            alpha = {u, 3, 0.0f, 1.0f};
        } else {
            const uint32_t source = d.alphaSource != 0 && d.AlphaLinkUID() != 0 ? d.AlphaLinkUID() : u;
            alpha = {source, d.alphaSourceIsGrayscale ? 0u : 3u, 0.0f, 1.0f};
            if (d.alphaSourceIsInverted) {
                levelsUsed = 1;
                alpha.levelLow = 1.0f;
                alpha.levelHigh = 0.0f;
            }
        }
        SubstanceChannelTable table{};
        if (d.textureFormat == kTexFormatARGB32) {
            table.entries[0] = alpha;
            table.entries[1] = red;
            table.entries[2] = green;
            table.entries[3] = blue;
        } else {
            table.entries[0] = red;
            table.entries[1] = green;
            table.entries[2] = blue;
            table.entries[3] = alpha;
        }
        table.levelsUsed = levelsUsed;
        uint32_t copy = 0;
        const uint32_t error = substanceLinkerHandleCreateOutputCopy(linker, &copy, LinkerFormatOf(d.textureFormat),
                                                                     static_cast<uint32_t>(d.mipmaps), 2, &table);
        if (error != 0) {
            return error;
        }
        d.SetLinkUID(copy);
        if (d.alphaSource != 0) {
            for (SubstanceInput& input : inputs) {
                if (input.alteredTexturesUID.count(d.AlphaPackageUID()) != 0) {
                    input.alteredTexturesUID.insert(d.PackageUID());
                }
            }
        }
    }
    return 0;
}

void PackSubstances(std::vector<ProceduralMaterialState*>& states) {
    if (states.empty()) {
        return;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    if (substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerPlatform) != 0 ||
        substanceLinkerContextSetCallback(context, kSubstanceCallbackUIDCollision,
                                          reinterpret_cast<void*>(&OnUIDCollision)) != 0 ||
        substanceLinkerHandleInit(&linker, context) != 0) {
        ReportLinkError("Failed to initialize substance linker");
        if (context != nullptr) {
            substanceLinkerContextRelease(context);
        }
        for (ProceduralMaterialState* state : states) {
            MarkBroken(*state);
        }
        return;
    }
    auto cleanUp = [&] {
        gBeingLinked = nullptr;
        for (ProceduralMaterialState* state : states) {
            if (state->packageData != nullptr) {
                state->packageData->pushed = false;
                state->packageData->pushedPrototypes.clear();
            }
        }
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
    };
    auto breakAll = [](std::vector<ProceduralMaterialState*>& list) {
        for (ProceduralMaterialState* state : list) {
            MarkBroken(*state);
        }
    };

    std::vector<ProceduralMaterialState*> accepted;
    for (ProceduralMaterialState* state : states) {
        if (state->Has(kProceduralBroken) || state->loadingBehavior == BakeAndDiscard) {
            continue;
        }
        gBeingLinked = state;
        for (ProceduralOutputDesc& output : state->outputs) {
            output.SetLinkUID(output.PackageUID());
        }
        if (!state->inputs.empty() && state->inputs[0].internalIdentifier == 0 &&
            !ReadInputIdentifiers(*state, system->GetEngineContext())) {
            ReportLinkError("Failed to initialize substance linker", state->materialID);
            MarkBroken(*state);
            continue;
        }
        for (SubstanceInput& input : state->inputs) {
            input.runtimeIdentifier = input.internalIdentifier;
        }
        for (ProceduralOutputDesc& output : state->outputs) {
            output.SetAlphaLinkUID(output.AlphaPackageUID());
        }
        SubstancePackageData* package = state->packageData;
        const std::string prototype(state->prototypeName.c_str());
        if (package == nullptr || !package->pushed || package->pushedPrototypes.count(prototype) != 0) {
            if (package == nullptr ||
                substanceLinkerHandlePushAssemblyMemory(linker, package->GetBytes(), package->GetSize()) != 0) {
                ReportLinkError("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                state->materialID);
                MarkBroken(*state);
                continue;
            }
            package->pushed = true;
        }
        package->pushedPrototypes.insert(prototype);
        const uint32_t shuffled = ShuffleOutputs(linker, state->outputs, state->inputs);
        if (shuffled != 0) {
            ReportLinkError(
                FormatString("Failed to pack substance (ShuffleOutputs, %d)", static_cast<int32_t>(shuffled)),
                state->materialID);
            MarkBroken(*state);
            continue;
        }
        if (state->Has(kProceduralLinkedConstants)) {
            for (const SubstanceInput& input : state->inputs) {
                if (!IsSubstanceLinkableConstant(input.name.c_str())) {
                    continue;
                }
                const int32_t values[4] = {
                    SaturatingFloatToInt32(input.value.scalar[0]), SaturatingFloatToInt32(input.value.scalar[1]),
                    SaturatingFloatToInt32(input.value.scalar[2]), SaturatingFloatToInt32(input.value.scalar[3])};
                if (substanceLinkerHandleSetConstant(linker, input.runtimeIdentifier, values) != 0) {
                    break;
                }
            }
        }
        accepted.push_back(state);
    }
    gBeingLinked = nullptr;

    if (accepted.empty()) {
        cleanUp();
        return;
    }
    if (substanceLinkerHandleSelectOutputs(linker, 2, 0) != 0) {
        ReportLinkError("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        breakAll(accepted);
        cleanUp();
        return;
    }
    for (size_t i = accepted.size(); i-- > 0;) {
        for (const ProceduralOutputDesc& output : accepted[i]->outputs) {
            const uint32_t error = substanceLinkerHandleSelectOutputs(linker, 1, output.sourceUID);
            if (error != 0) {
                ReportLinkError(FormatString("Failed to pack substance (Substance_Linker_Select_Select, %d)",
                                             static_cast<int32_t>(error)),
                                accepted[i]->materialID);
                MarkBroken(*accepted[i]);
                accepted.erase(accepted.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        }
    }
    if (accepted.empty()) {
        cleanUp();
        return;
    }
    void* block = EngineAllocateWithOptions(sizeof(SubstanceLinkedData), alignof(SubstanceLinkedData), kMemSubstance,
                                            kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (block == nullptr) {
        ReportLinkError("Could not allocate memory for Substance data (PackSubstances)");
        breakAll(accepted);
        cleanUp();
        return;
    }
    auto* record = new (block) SubstanceLinkedData();
    record->AddReference();

    ProceduralMaterialState& first = *accepted[0];
    SubstancePackageData* package = first.packageData;
    const std::string prototype(first.prototypeName.c_str());
    const bool copyAlone = accepted.size() == 1 && first.Has(kProceduralCopy) && package != nullptr;
    const bool stored = copyAlone && SubstanceArchive::HasLinkedData(*package, prototype.c_str());
    const void* result = nullptr;
    size_t resultSize = 0;
    if (!stored && substanceLinkerHandleLink(linker, &result, &resultSize) != 0) {
        ReportLinkError("Failed to pack substances (substanceLinkerHandleLink)", first.materialID);
        breakAll(accepted);
        SubstanceLinkedData::Release(record);
        cleanUp();
        return;
    }
    if (copyAlone && (stored || SubstanceArchive::SaveLinkedData(*package, prototype.c_str(), result, resultSize))) {
        record->data = SubstanceArchive::GetLinkedData(*package, prototype.c_str());
        // The store keeps the block whether or not a state takes the link below.
        record->shared = true;
    } else {
        if (copyAlone) {
            ReportWarning(FormatString("Failed to save SBSBIN data for material %s", prototype.c_str()).c_str());
        }
        record->data = EngineAllocateWithOptions(resultSize, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory,
                                                 "", __LINE__);
        if (record->data == nullptr) {
            ReportLinkError("Could not allocate memory for Substance linked data");
            breakAll(accepted);
            SubstanceLinkedData::Release(record);
            cleanUp();
            return;
        }
        std::memcpy(record->data, result, resultSize);
    }
    cleanUp();

    if (substanceHandleInit(&record->handle, system->GetEngineContext(), record->data, stored ? 0 : resultSize) != 0) {
        record->handle = nullptr;
        ReportLinkError("Failed to pack substances (substanceHandleInit)", first.materialID);
        breakAll(accepted);
        SubstanceLinkedData::Release(record);
        return;
    }
    std::vector<uint32_t> handleInputs;
    for (uint32_t index = 0;; ++index) {
        uint32_t uid = 0;
        if (substanceHandleGetInputDesc(record->handle, index, &uid, nullptr) != 0) {
            break;
        }
        handleInputs.push_back(uid);
    }
    for (ProceduralMaterialState* state : accepted) {
        bool failed = false;
        for (SubstanceInput& input : state->inputs) {
            auto found = std::find(handleInputs.begin(), handleInputs.end(), input.runtimeIdentifier);
            input.internalIndex =
                found != handleInputs.end() ? static_cast<uint32_t>(found - handleInputs.begin()) : 0xFFFFFFFFu;
            if (found == handleInputs.end() && !IsLinkedConstant(*state, input)) {
                ReportLinkError("Failed to pack substances (SubstanceInputDesc)", state->materialID);
                MarkBroken(*state);
                failed = true;
                break;
            }
        }
        if (failed) {
            continue;
        }
        record->users.fetch_add(1);
        state->flags |= kProceduralLinkedPending;
        state->SetLinkedData(record);
    }
    SubstanceLinkedData::Release(record);
}

void SubstanceSystem::LinkPending() {
    if (m_WaitingForLink.empty()) {
        return;
    }
    PackSubstances(m_WaitingForLink);
    // Once posted, a snapshot belongs to the main thread: nothing of it is read afterwards.
    const int32_t lastMaterialID = m_WaitingForLink.back()->materialID;
    bool renew = false;
    for (ProceduralMaterialState* state : m_WaitingForLink) {
        const int32_t behavior = state->loadingBehavior;
        const bool idle = behavior == LoadIdle || behavior == LoadIdleCached;
        if (state->IsLinked()) {
            SubstanceCommand registration(kSubstanceRegisterMaterial, state->materialID);
            registration.handle = state->linkedData->handle;
            PostMessage(registration, true);
        }
        const bool applyOnly =
            state->Has(kProceduralBroken) || (!state->Has(kProceduralRequested) && IsPlayModeActive() && idle);
        renew = renew || (!applyOnly && !idle);
        SubstanceCommand command(applyOnly ? kSubstanceApply : kSubstanceApplyAndQueue, state->materialID);
        command.snapshot = state;
        PostMessage(command, true);
    }
    if (renew) {
        PostMessage(SubstanceCommand(kSubstanceRelinkAll, lastMaterialID), true);
    }
    m_WaitingForLink.clear();
    m_WaitingForLinkCount.store(0);
}
