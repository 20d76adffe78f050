#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/ShaderTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using ShaderPropertyNames = TestSupport::ShaderTablesTest;

TEST_F(ShaderPropertyNames, OrdinaryNamesAreNumberedInOrderOfFirstResolution) {
    EXPECT_EQ(ShaderPropertyName::GetID("_MainTex"), 0);
    EXPECT_EQ(ShaderPropertyName::GetID("_Color"), 1);
    EXPECT_EQ(ShaderPropertyName::GetID("_MainTex"), 0);
    EXPECT_STREQ(ShaderPropertyName::GetName(1), "_Color");
    FastPropertyName name("_Color");
    EXPECT_EQ(name.index, 1);
}

TEST_F(ShaderPropertyNames, BuiltinNamesCarryTheirKindAndAliasesShareTheirSlot) {
    struct Case {
        const char* name;
        uint32_t id;
        const char* nameOfId;
    };
    const Case cases[] = {
        {"direv_World2Shadow0", 0x80000005u, "_World2Shadow"},
        {"direv_World2Shadow", 0x80000005u, "_World2Shadow"},
        {"direv_World2Shadow3", 0x80000008u, "_World2Shadow3"},
        {"glstate_light2_position", 0x4000000Au, "direv_LightPosition2"},
        {"direv_LightPosition2", 0x4000000Au, "direv_LightPosition2"},
        {"glstate_light3_attenuation", 0x4000001Bu, "direv_LightAtten3"},
        {"direv_LightColor0", 0x40000000u, "direv_LightColor0"},
        {"direv_FogColor", 0x40000052u, "direv_FogColor"},
        {"direv_BillboardCameraParams", 0x40000075u, "direv_BillboardCameraParams"},
        {"direv_MatrixV", 0x80000000u, "direv_MatrixV"},
        {"direv_CameraInvProjection", 0x80000010u, "direv_CameraInvProjection"},
        {"white", 0xC0000000u, "white"},
        {"bump", 0xC0000007u, "bump"},
        {"_PlanarReflectionTex2", 0xC0000017u, "_PlanarReflectionTex2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t id = ShaderPropertyName::GetID(c.name);
        EXPECT_EQ(static_cast<uint32_t>(id), c.id);
        EXPECT_STREQ(ShaderPropertyName::GetName(id), c.nameOfId);
    }
    // Case-sensitive, and instance matrices carry no kind.
    EXPECT_EQ(ShaderPropertyName::GetID("White"), 0);
    EXPECT_EQ(ShaderPropertyName::GetID("glstate_matrix_mvp"), 1);
    EXPECT_EQ(BuiltinShaderParamNames::FindInstanceMatrix("glstate_matrix_mvp"), 0);
    EXPECT_EQ(BuiltinShaderParamNames::FindInstanceMatrix("glstate_matrix_invtrans_modelview0"), 5);
}

TEST_F(ShaderPropertyNames, TheNameTableSeparatesEachKindByOneEmptyName) {
    const char* const* table = BuiltinShaderParamNames::GetNameTable();
    for (int32_t separator : {6, 24, 143, 168}) {
        EXPECT_STREQ(table[separator], "") << separator;
    }
    for (int32_t i = 0; i < BuiltinShaderParamNames::kTableSize; ++i) {
        if (i != 6 && i != 24 && i != 143 && i != 168) {
            ASSERT_NE(table[i], nullptr) << i;
            EXPECT_STRNE(table[i], "") << i;
        }
    }
}

TEST_F(ShaderPropertyNames, UnknownIdentifiersHaveNoName) {
    ShaderPropertyName::GetID("_A");
    for (int32_t id : {-1, 0x3FFFFFFF, 1, 0x40000076, static_cast<int32_t>(0x80000011u)}) {
        EXPECT_STREQ(ShaderPropertyName::GetName(id), "<noninit>") << id;
    }
}

TEST_F(ShaderPropertyNames, RequestsBeforeTheTableAreAnsweredInQueueOrder) {
    ShaderPropertyName::CleanupTable();
    // More than the 500 the start-up block holds: the rest must neither be lost nor overrun it. Only
    // static objects may wait for the table.
    static FastPropertyName ids[700];
    static FastPropertyName white;
    std::fill(std::begin(ids), std::end(ids), FastPropertyName());
    white = FastPropertyName();
    std::vector<std::string> names;
    names.reserve(std::size(ids));
    for (size_t i = 0; i < std::size(ids); ++i) {
        names.push_back("_Queued" + std::to_string(i));
    }
    for (size_t i = 0; i < std::size(ids); ++i) {
        ShaderPropertyName::Resolve(ids[i], names[i].c_str());
        if (i == 3) {
            ShaderPropertyName::Resolve(white, "white");
        }
    }
    EXPECT_EQ(ids[0].index, -1);
    EXPECT_EQ(ShaderPropertyName::GetPendingRequestCount(), 701);
    ShaderPropertyName::InitializeTable();
    EXPECT_EQ(ShaderPropertyName::GetPendingRequestCount(), 0);
    for (size_t i = 0; i < std::size(ids); ++i) {
        ASSERT_EQ(ids[i].index, static_cast<int32_t>(i));
    }
    EXPECT_EQ(static_cast<uint32_t>(white.index), 0xC0000000u);
}

TEST_F(ShaderPropertyNames, NamesOutsideStaticStorageNeverWaitForTheTable) {
    ShaderPropertyName::CleanupTable();
    static FastPropertyName kept;
    kept = FastPropertyName();
    {
        TestSupport::AssertCapture asserts;
        // A temporary, a local and a heap object would each be written after they are gone.
        FastPropertyName temporary = FastPropertyName("_Temporary");
        FastPropertyName local;
        ShaderPropertyName::Resolve(local, "_Local");
        auto heap = std::make_unique<FastPropertyName>();
        ShaderPropertyName::Resolve(*heap, "_Heap");
        EXPECT_EQ(asserts.Count(), kAssertsEnabled ? 3u : 0u);
        EXPECT_EQ(asserts.Has("'_Temporary'"), kAssertsEnabled);
        EXPECT_EQ(temporary.index, -1);
    }
    ShaderPropertyName::Resolve(kept, "_Kept");
    EXPECT_EQ(ShaderPropertyName::GetPendingRequestCount(), 1);
    ShaderPropertyName::InitializeTable();
    EXPECT_EQ(kept.index, 0);
}

TEST_F(ShaderPropertyNames, HashesAreTheLow28BitsOfCrc32AndFindOnlyResolvedNames) {
    EXPECT_EQ(ShaderPropertyName::NameHash("123456789"), 0x0BF43926u);
    FastPropertyName found(5);
    ShaderPropertyName::FindByNameHash(found, ShaderPropertyName::NameHash("_Glow"));
    EXPECT_EQ(found.index, -1);
    int32_t glow = ShaderPropertyName::GetID("_Glow");
    ShaderPropertyName::GetID("_Other");
    ShaderPropertyName::FindByNameHash(found, ShaderPropertyName::NameHash("_Glow"));
    EXPECT_EQ(found.index, glow);
}

} // namespace
