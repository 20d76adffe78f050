#include "Runtime/Camera/LightLayerStencilTable.h"

#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Utilities/dynamic_array.h"

void LightLayerStencilTable::Build(LightLayerStencilTable& table, uint32_t excludedLayers) {
    table.mask = excludedLayers;
    table.count = 0;
    int32_t nextBit = 3;
    for (int32_t layer = 0; layer < 32; ++layer) {
        table.bits[layer] = -1;
        if ((excludedLayers & (1u << layer)) == 0) {
            continue;
        }
        ++table.count;
        if (nextBit >= 0) {
            table.bits[layer] = nextBit--;
        }
    }
}

uint32_t ComputeLightExcludedLayers(std::span<const uint32_t> lightCullingMasks) {
    if (lightCullingMasks.empty()) {
        return 0;
    }
    uint32_t lit = 0xFFFFFFFFu;
    for (uint32_t mask : lightCullingMasks) {
        if (mask != 0) {
            lit &= mask;
        }
    }
    return ~lit;
}

uint32_t ComputeLightExcludedLayers() {
    const LightingServices& lighting = GetLightingServices();
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    masks.resize_uninitialized(lighting.getLightCount());
    for (size_t i = 0; i < masks.size(); ++i) {
        masks[i] = lighting.getLightCullingMask(i);
    }
    return ComputeLightExcludedLayers(std::span<const uint32_t>(masks.data(), masks.size()));
}

int32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LightLayerStencilTable& table) {
    if (cullingMask == 0xFFFFFFFFu) {
        return 0;
    }
    int32_t bits = 0;
    for (int32_t layer = 0; layer < 32; ++layer) {
        if ((cullingMask & (1u << layer)) == 0 && table.bits[layer] >= 0) {
            bits |= 1 << table.bits[layer];
        }
    }
    return bits;
}
