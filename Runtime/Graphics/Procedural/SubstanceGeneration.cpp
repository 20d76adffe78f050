// One generation on the worker: the disk cache first, then the changed inputs and the outputs to
// compute pushed to the engine handle in two passes (values, then hints), the start, the cache write,
// and the results posted back under the system lock.
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Procedural/ProceduralCache.h"
#include "Runtime/Graphics/Procedural/SubstanceSystem.h"
#include "Runtime/Math/FloatConversion.h"

namespace {

// The pixels of an image input's texture, asked of the main thread the first time they are needed.
void FillImageDescription(SubstanceSystem& system, const ProceduralMaterialState& state, ProceduralImageInput& image) {
    if (image.textureID == 0 || image.buffer != nullptr) {
        return;
    }
    image.buffer = NewUnderLabel<ImageBuffer>(kMemSubstance);
    system.RequestImage(state.materialID, image.textureID, *image.buffer);
    image.description.width = static_cast<uint32_t>(image.buffer->GetWidth());
    image.description.height = static_cast<uint32_t>(image.buffer->GetHeight());
    image.description.format = static_cast<uint32_t>(image.buffer->GetFormat());
    image.description.pixels = image.buffer->GetImageData();
    image.description.size = static_cast<size_t>(image.buffer->GetRowBytes()) * image.buffer->GetHeight();
}

} // namespace

void SubstanceSystem::Generate(ProceduralMaterialState* snapshot) {
    if (!IsEnabled()) {
        PostMessage(SubstanceCommand(kSubstanceGenerationDone, snapshot->materialID), true);
        DeleteUnderLabel(snapshot, kMemSubstance);
        return;
    }
    m_CurrentSnapshot = snapshot;
    for (auto& [textureID, output] : m_Results) {
        FreeSubstanceOutputPixels(output);
    }
    m_Results.clear();
    const bool computed = StartComputation(*snapshot, m_Results);
    const int32_t materialID = snapshot->materialID;
    Lock();
    SubstanceCommand apply(kSubstanceApply, materialID);
    apply.snapshot = snapshot;
    PostMessage(apply, false);
    if (computed) {
        for (auto& [textureID, output] : m_Results) {
            SubstanceCommand result(kSubstanceOutput, materialID);
            result.result.textureID = textureID;
            result.result.output = output;
            PostMessage(result, false);
        }
    }
    // A generation that produced nothing (a broken state) still ends its request.
    if (!computed || m_Results.empty()) {
        PostMessage(SubstanceCommand(kSubstanceGenerationDone, materialID), false);
    }
    m_Results.clear();
    Unlock();
    m_CurrentSnapshot = nullptr;
}

bool StartComputation(ProceduralMaterialState& state, std::map<int32_t, SubstanceGeneratedOutput>& results) {
    if (state.Has(kProceduralBroken)) {
        return true;
    }
    SubstanceSystem& system = *GetSubstanceSystem();
    std::set<uint32_t> cachedSet;
    if (ProceduralCache::ReadAll(state, cachedSet, results)) {
        for (SubstanceInput& input : state.inputs) {
            input.flags &= ~kSubstanceInputPush;
        }
        state.flags &= ~kProceduralRegenerateAll;
        return true;
    }
    if (!state.IsLinked()) {
        return false;
    }
    SubstanceHandle* handle = state.linkedData->handle;
    system.ActivateBudget(state.linkedData);
    const bool all = state.Has(kProceduralRegenerateAll);
    state.flags &= ~kProceduralRegenerateAll;
    const bool readable = state.Has(kProceduralReadable);
    bool changed = false;
    std::set<uint32_t> renderSet;
    ApplyInputs(state, changed, 0, renderSet);
    if (all || readable) {
        for (const ProceduralOutputDesc& output : state.outputs) {
            renderSet.insert(output.PackageUID());
        }
    }
    ApplyOutputs(state, changed, 0, renderSet, cachedSet);
    ApplyInputs(state, changed, 1, renderSet);
    ApplyOutputs(state, changed, 1, renderSet, cachedSet);
    const bool idle = !all && !readable && !changed;
    if (readable || !idle) {
        const uint32_t error = substanceHandleStart(handle, 0);
        if (error != 0) {
            system.ReportError("Failed to start substance computation", state.materialID, error);
        }
        substanceHandleFlush(handle);
        ProceduralCache::WriteAll(state, results, cachedSet);
        return true;
    }
    substanceHandleFlush(handle);
    return false;
}

void ApplyInputs(ProceduralMaterialState& state, bool& changed, int32_t pass, std::set<uint32_t>& renderSet) {
    SubstanceSystem& system = *GetSubstanceSystem();
    SubstanceHandle* handle = state.linkedData->handle;
    size_t imageIndex = 0;
    for (SubstanceInput& input : state.inputs) {
        const bool isImage = input.internalType == 5;
        const bool skip = state.Has(kProceduralLinkedConstants) && IsSubstanceLinkableConstant(input.name.c_str());
        const bool push = (input.flags & kSubstanceInputPush) != 0;
        if (push) {
            changed = true;
        } else if (skip) {
            imageIndex += isImage ? 1 : 0;
            continue;
        }
        if (pass == 1) {
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputHint)) != 0) {
                if ((input.flags & kSubstanceInputNoHint) == 0) {
                    const uint32_t error =
                        substanceHandlePushSetInput(handle, kSubstancePushHint, input.internalIndex,
                                                    static_cast<uint32_t>(input.internalType), nullptr);
                    if (error != 0) {
                        system.ReportError("Failed to apply substance input as hint", state.materialID, error);
                    }
                }
                changed = true;
                input.flags &= ~kSubstanceInputChanged;
            }
            if (push) {
                changed = true;
                input.flags &= ~kSubstanceInputPush;
            }
        } else if (push || (input.flags & kSubstanceInputChanged) != 0 || isImage) {
            if (!skip) {
                const char* failure = nullptr;
                uint32_t error = 0;
                const auto type = static_cast<uint32_t>(input.internalType);
                if (input.internalType >= 0 && input.internalType <= 3) {
                    error = substanceHandlePushSetInput(handle, kSubstancePushValue, input.internalIndex, type,
                                                        input.value.scalar);
                } else if (IsSubstanceIntegerType(input.internalType)) {
                    const int32_t values[4] = {
                        SaturatingFloatToInt32(input.value.scalar[0]), SaturatingFloatToInt32(input.value.scalar[1]),
                        SaturatingFloatToInt32(input.value.scalar[2]), SaturatingFloatToInt32(input.value.scalar[3])};
                    error = substanceHandlePushSetInput(handle, kSubstancePushValue, input.internalIndex, type, values);
                } else if (isImage) {
                    if (state.imageInputs.size() <= imageIndex) {
                        failure = "Failed to apply substance input image";
                    } else {
                        ProceduralImageInput& image = state.imageInputs[imageIndex];
                        FillImageDescription(system, state, image);
                        error = substanceHandlePushSetInput(handle, kSubstancePushValue, input.internalIndex, type,
                                                            &image.description);
                    }
                } else {
                    failure = "Unsupported substance input type";
                }
                if (failure == nullptr && error != 0) {
                    failure = "Failed to apply substance input";
                }
                if (failure != nullptr) {
                    system.ReportError(failure, state.materialID, 0);
                }
            }
            renderSet.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
        }
        imageIndex += isImage ? 1 : 0;
    }
}

void ApplyOutputs(ProceduralMaterialState& state, bool& changed, int32_t pass, std::set<uint32_t>& renderSet,
                  const std::set<uint32_t>& cachedSet) {
    SubstanceSystem& system = *GetSubstanceSystem();
    if (pass == 0) {
        for (const ProceduralOutputDesc& output : state.outputs) {
            if (output.textureID != 0 && !output.hasPixels) {
                renderSet.insert(output.PackageUID());
                changed = true;
            }
        }
    }
    std::map<uint32_t, ProceduralOutputDesc>& computing = system.GetOutputsInComputation();
    computing.clear();
    std::vector<uint32_t> pushList;
    for (const ProceduralOutputDesc& output : state.outputs) {
        if (output.textureID != 0 && renderSet.count(output.PackageUID()) != 0 &&
            cachedSet.count(output.PackageUID()) == 0) {
            computing[output.LinkUID()] = output;
            pushList.push_back(output.LinkUID());
        }
    }
    if (pushList.empty()) {
        renderSet.clear();
        changed = false;
        return;
    }
    const uint32_t error = substanceHandlePushOutputs(state.linkedData->handle,
                                                      pass == 0 ? kSubstancePushOutputs : kSubstancePushOutputHints,
                                                      pushList.data(), static_cast<uint32_t>(pushList.size()));
    if (error != 0) {
        system.ReportError("Failed to apply substance texture outputs", state.materialID, error);
    }
}
