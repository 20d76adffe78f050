#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

GraphicsSettings* NewSettings() {
    TestSupport::EnsureObjectModel();
    return static_cast<GraphicsSettings*>(
        ProduceObject(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// "name:type(children)" depth first, children of the root only.
std::string Describe(const TypeTreeIterator& node) {
    std::string text = std::string(node.FieldName()) + ":" + node.TypeName();
    if (TypeTreeIterator child = node.FirstChild()) {
        text += "(";
        for (; child; child = child.NextSibling()) {
            text += Describe(child) + (child.NextSibling() ? " " : "");
        }
        text += ")";
    }
    return text;
}

TEST(GraphicsSettings, ResetRestoresModesAndTheSwitchButKeepsShadersAndLists) {
    GraphicsSettings* settings = NewSettings();
    for (int32_t kind : {0, 1, 2}) {
        EXPECT_EQ(settings->GetBuiltinShaderSettings(kind).m_Mode, 1);
        EXPECT_EQ(settings->GetBuiltinShaderSettings(kind).m_Shader.GetInstanceID(), 0);
    }
    EXPECT_EQ(&settings->GetBuiltinShaderSettings(1), &settings->m_DeferredReflections);
    EXPECT_EQ(&settings->GetBuiltinShaderSettings(2), &settings->m_LegacyDeferred);
    EXPECT_EQ(&settings->GetBuiltinShaderSettings(5), &settings->m_Deferred);
    EXPECT_TRUE(settings->m_AlwaysIncludedShaders.empty());
    EXPECT_FALSE(settings->m_ShaderSettings.useScreenSpaceShadows);

    settings->m_DeferredReflections.m_Mode = 0;
    settings->m_LegacyDeferred.m_Mode = 7;
    settings->m_Deferred.m_Shader = ShaderReference(42);
    settings->m_AlwaysIncludedShaders.push_back(ShaderReference(43));
    settings->m_ShaderSettings.useScreenSpaceShadows = true;
    settings->Reset();
    EXPECT_EQ(settings->m_DeferredReflections.m_Mode, 1);
    EXPECT_EQ(settings->m_LegacyDeferred.m_Mode, 1);
    EXPECT_FALSE(settings->m_ShaderSettings.useScreenSpaceShadows);
    EXPECT_EQ(settings->m_Deferred.m_Shader.GetInstanceID(), 42);
    ASSERT_EQ(settings->m_AlwaysIncludedShaders.size(), 1u);
    DestroySingleObject(settings);
}

TEST(GraphicsSettings, StoredFormKeepsEveryFieldInItsOrder) {
    GraphicsSettings* settings = NewSettings();
    TestSupport::StoredData stored = TestSupport::StoreObject(*settings);
    EXPECT_EQ(stored.tree.Root().Node().version, 5);
    std::string fields;
    for (TypeTreeIterator child = stored.tree.Root().FirstChild(); child; child = child.NextSibling()) {
        fields += Describe(child) + "\n";
    }
    const char* pptr = "(m_FileID:int m_PathID:SInt64)";
    const std::string builtin = std::string(":BuiltinShaderSettings(m_Mode:int m_Shader:PPtr<Shader>") + pptr + ")\n";
    EXPECT_EQ(fields, "m_Deferred" + builtin + "m_DeferredReflections" + builtin + "m_LegacyDeferred" + builtin +
                          "m_AlwaysIncludedShaders:vector(Array:Array(size:int data:PPtr<Shader>" + pptr + "))\n" +
                          "m_PreloadedShaders:vector(Array:Array(size:int data:PPtr<ShaderVariantCollection>" + pptr +
                          "))\n" + "m_ShaderSettings:PlatformShaderSettings(useScreenSpaceShadows:bool)\n");
    // Three (mode, reference), two empty counts, the switch and its padding.
    EXPECT_EQ(stored.bytes.size(), 3u * 16u + 4u + 4u + 4u);

    settings->m_DeferredReflections.m_Mode = 0;
    settings->m_PreloadedShaders.push_back(ShaderVariantCollectionReference(0));
    settings->m_ShaderSettings.useScreenSpaceShadows = true;
    GraphicsSettings* copy = NewSettings();
    ASSERT_TRUE(TestSupport::CopyThroughStream(*settings, *copy));
    EXPECT_EQ(copy->m_DeferredReflections.m_Mode, 0);
    EXPECT_EQ(copy->m_PreloadedShaders.size(), 1u);
    EXPECT_TRUE(copy->m_ShaderSettings.useScreenSpaceShadows);
    DestroySingleObject(settings);
    DestroySingleObject(copy);
}

} // namespace
