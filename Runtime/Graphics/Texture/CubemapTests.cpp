#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <map>

using TestSupport::TextureFixture;

namespace {

class CubemapTexture : public TextureFixture {};

class TableFunctor : public GenerateIDFunctor {
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override {
        auto found = table.find(oldInstanceID);
        return found != table.end() ? found->second : oldInstanceID;
    }
    std::map<int32_t, int32_t> table;
};

} // namespace

TEST_F(CubemapTexture, FacesMustBeSquarePowersOfTwo) {
    Cubemap* cube = Make<Cubemap>();
    EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatRGBA32));
    EXPECT_TRUE(log.Has("Cubemap faces must be square"));
    EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatRGBA32));
    EXPECT_TRUE(log.Has("Texture has non-power of two size"));
    EXPECT_EQ(cube->GetImageData(), nullptr);
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, kTextureInitMipMaps, 1));
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);
}

TEST_F(CubemapTexture, UploadsSixWholeFacesClamped) {
    Texture::SetMasterTextureLimit(2, false);
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(128, 128, kTexFormatRGBA32, kTextureInitMipMaps, 6, 8));
    cube->GetSettingsForEditing().m_WrapMode = 0;
    cube->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    const auto& upload = device.uploads[0];
    const size_t face = size_t(ComputeMipChainSize(128, 128, kTexFormatRGBA32, 8));
    EXPECT_EQ(upload.dimension, kTexDimCube);
    EXPECT_EQ(upload.faceSize, face);
    EXPECT_EQ(upload.bytes.size(), 6 * face);
    EXPECT_EQ(upload.width, 128);
    EXPECT_EQ(upload.mipCount, 8);
    EXPECT_EQ(upload.uploadFlags, 1u | 2u);
    ASSERT_EQ(device.textureParams.size(), 1u);
    EXPECT_EQ(device.textureParams[0].wrapMode, 1);
    EXPECT_EQ(device.textureParams[0].dimension, kTexDimCube);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    cube->UploadTexture(false);
    EXPECT_EQ(device.uploads.back().uploadFlags, 1u);
}

TEST_F(CubemapTexture, AStoredClampOffCubemapIsAppliedClamped) {
    Cubemap* source = Make<Cubemap>();
    ASSERT_TRUE(source->InitTexture(8, 8, kTexFormatRGBA32));
    source->GetSettingsForEditing().m_WrapMode = 0;
    TestSupport::StoredData stored = TestSupport::StoreObject(*source);
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*cube, stored));
    ASSERT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 0);
    cube->AfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(device.uploads.size(), 1u);
    ASSERT_EQ(device.textureParams.size(), 1u);
    EXPECT_EQ(device.textureParams[0].wrapMode, 1);
}

TEST_F(CubemapTexture, FiveFacesAreReportedAndUploadNothing) {
    Cubemap* five = Make<Cubemap>();
    // Five faces as a damaged file would give them: the base class's creation takes any image count.
    ASSERT_TRUE(five->Texture2D::InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMaps, 5));
    ASSERT_EQ(five->GetImageCount(), 5);
    five->UploadTexture(false);
    EXPECT_TRUE(log.Has("GetGLWidth() != GetGLHeight() || GetImageCount() != 6"));
    EXPECT_TRUE(device.uploads.empty());
    five->RebuildMipMap();
    EXPECT_TRUE(log.Has("Cubemap must have 6 faces"));

    Cubemap* etc = Make<Cubemap>();
    ASSERT_TRUE(etc->InitTexture(8, 8, kTexFormatETC1RGB));
    etc->RebuildMipMap();
    EXPECT_TRUE(log.Has("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(CubemapTexture, StoredCubemapsKeepTheirSourceTexturesAndRemapThem) {
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0));
    Texture2D* a = Make<Texture2D>();
    Texture2D* b = Make<Texture2D>();
    ASSERT_EQ(cube->GetSourceTextures().size(), 6u);
    cube->GetSourceTextures()[0] = a;
    cube->GetSourceTextures()[5] = a;

    TestSupport::StoredData stored = TestSupport::StoreObject(*cube);
    TypeTreeIterator last = stored.tree.Root().FirstChild();
    while (last.NextSibling()) {
        last = last.NextSibling();
    }
    EXPECT_EQ(std::string(last.FieldName()), "m_SourceTextures");
    Cubemap* back = Make<Cubemap>();
    ASSERT_TRUE(TestSupport::CopyThroughStream(*cube, *back));
    EXPECT_EQ(back->GetSourceTextures()[0].GetInstanceID(), a->GetInstanceID());
    EXPECT_EQ(back->GetImageCount(), 6);

    TableFunctor functor;
    functor.table = {{a->GetInstanceID(), b->GetInstanceID()}};
    ReferenceRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    cube->VirtualRedirectTransfer(remapper);
    EXPECT_EQ(cube->GetSourceTextures()[0].GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(cube->GetSourceTextures()[5].GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(cube->GetSourceTextures()[1].GetInstanceID(), 0);
}
