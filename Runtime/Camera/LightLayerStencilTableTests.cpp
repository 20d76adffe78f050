#include "Runtime/Camera/LightLayerStencilTable.h"
#include "Runtime/Camera/LightingServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LightLayerStencilTable, TheFirstFourExcludedLayersGetBitsThreeToZero) {
    LightLayerStencilTable table;
    // Layers 2, 5, 9, 10, 20 and 31 excluded.
    LightLayerStencilTable::Build(table, (1u << 2) | (1u << 5) | (1u << 9) | (1u << 10) | (1u << 20) | (1u << 31));
    EXPECT_EQ(table.count, 6);
    EXPECT_EQ(table.bits[2], 3);
    EXPECT_EQ(table.bits[5], 2);
    EXPECT_EQ(table.bits[9], 1);
    EXPECT_EQ(table.bits[10], 0);
    EXPECT_EQ(table.bits[20], -1);
    EXPECT_EQ(table.bits[31], -1);
    EXPECT_EQ(table.bits[0], -1);

    struct Case {
        uint32_t cullingMask;
        int32_t bits;
    };
    for (const Case& c : {Case{0xFFFFFFFFu, 0}, Case{~(1u << 5), 1 << 2},
                          Case{~((1u << 2) | (1u << 10) | (1u << 20)), (1 << 3) | (1 << 0)},
                          Case{~(1u << 31), 0}, // a layer without a bit
                          Case{0u, 15}}) {
        EXPECT_EQ(GetLightStencilExcludeBits(c.cullingMask, table), c.bits) << std::hex << c.cullingMask;
    }
}

TEST(LightLayerStencilTable, ExcludedLayersAreTheLayersSomeLightLeavesOut) {
    EXPECT_EQ(ComputeLightExcludedLayers({}), 0u);
    const std::vector<uint32_t> masks = {~(1u << 3), 0u, ~(1u << 7), 0xFFFFFFFFu};
    EXPECT_EQ(ComputeLightExcludedLayers(masks), (1u << 3) | (1u << 7)); // a zero mask is ignored

    // Through the lighting services: none by default, else the scene's lights.
    EXPECT_EQ(ComputeLightExcludedLayers(), 0u);
    LightingServices services = GetLightingServices();
    services.getLightCount = []() -> size_t { return 2; };
    services.getLightCullingMask = [](size_t index) { return index == 0 ? ~(1u << 4) : ~(1u << 6); };
    SetLightingServices(services);
    EXPECT_EQ(ComputeLightExcludedLayers(), (1u << 4) | (1u << 6));
    SetLightingServices(LightingServices{});
}

} // namespace
