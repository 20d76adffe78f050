#include "Runtime/Graphics/Mesh/MeshFixture.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <gtest/gtest.h>

using MeshTesting::MeshFixture;

namespace {

class MeshVertexFormats : public MeshFixture {
protected:
    void SetUp() override {
        MeshFixture::SetUp();
        GetGraphicsCaps().alwaysAvailableChannels = 0x86; // normal, colour, tangent
    }
    // The layout of the channels, each in the given stream, single-stream order within it.
    static VertexChannelsLayout Layout(uint32_t channels, const StreamsLayout& streams) {
        VertexData data;
        data.UpdateLayout(4, channels, 0, streams, DefaultChannelFormats);
        return data.GetChannelsLayout();
    }
};

} // namespace

TEST_F(MeshVertexFormats, OneFormatPerLayoutNumberedInOrder) {
    Mesh* a = MakeMesh(3);
    Mesh* b = MakeMesh(5);
    MeshBuffers buffers;
    a->GetMeshBuffers(buffers, 0x01);
    b->GetMeshBuffers(buffers, 0x01);
    MeshVertexFormat* format = a->GetRenderingData().vertexFormat;
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format, b->GetRenderingData().vertexFormat);
    EXPECT_EQ(format->GetChannelMask(), 0x01u);

    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    VertexChannelsLayout moved = format->GetLayout();
    moved.channels[0].offset = 4;
    MeshVertexFormat* other = manager.GetFormatForLayout(moved);
    EXPECT_NE(other, format);
    MeshVertexFormat* third = manager.GetFormatForLayout(Layout(0x83, DefaultStreamsLayout));
    if (third->GetFormatID() > other->GetFormatID()) {
        EXPECT_EQ(other->GetFormatID() + 1, third->GetFormatID());
    }
    EXPECT_EQ(manager.GetFormatForLayout(moved), other);
    EXPECT_EQ(manager.GetFormat(0x01), format); // the single-stream default layout
    EXPECT_EQ(manager.GetFormatForLayout(VertexChannelsLayout())->GetStreamCount(), 1u);

    MeshVertexFormatRef ref;
    EXPECT_EQ(ref.Get(0x01), format);
    EXPECT_EQ(ref.Get(0x83), third);
}

TEST_F(MeshVertexFormats, MissingChannelsReadLowerTexCoordsOrDefaultStreams) {
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetFormatForLayout(Layout(0x09, SkinnedStreamsLayout));
    // Texture coordinate 1 reads set 0.
    VertexDeclaration* declaration = format->GetVertexDeclaration(0x19, nullptr);
    ASSERT_NE(declaration, nullptr);
    const VertexChannelsLayout::Channel set0 = format->GetLayout().channels[kShaderChannelTexCoord0];
    const VertexChannelsLayout::Channel set1 = declaration->layout.channels[kShaderChannelTexCoord1];
    EXPECT_EQ(set1.stream, set0.stream);
    EXPECT_EQ(set1.offset, set0.offset);
    EXPECT_EQ(set1.format, set0.format);
    EXPECT_EQ(set1.dimension, set0.dimension);

    // Normals and tangents share the first default stream after the mesh's two; colours take the next.
    VertexChannelsLayout normals = format->GetVertexDeclaration(0x03, nullptr)->layout;
    EXPECT_EQ(normals.channels[kShaderChannelNormal].stream, 2);
    EXPECT_EQ(normals.channels[kShaderChannelNormal].format, kChannelFormatColor);
    VertexChannelsLayout both = format->GetVertexDeclaration(0x83, nullptr)->layout;
    EXPECT_EQ(both.channels[kShaderChannelTangent].stream, 2);
    EXPECT_EQ(both.channels[kShaderChannelTangent].offset, 4);
    VertexChannelsLayout colours = format->GetVertexDeclaration(0x87, nullptr)->layout;
    EXPECT_EQ(colours.channels[kShaderChannelNormal].stream, 2);
    EXPECT_EQ(colours.channels[kShaderChannelColor].stream, 3);
    EXPECT_EQ(colours.channels[kShaderChannelColor].offset, 0);

    MeshBuffers buffers;
    AddDefaultVertexStreams(device, buffers, 4, 0x87, 0x09);
    EXPECT_EQ(buffers.streamCount, 2u);
    EXPECT_EQ(buffers.streams[0].stride, 8u);
    EXPECT_NE(buffers.streams[0].buffer, buffers.streams[1].buffer);
}

TEST_F(MeshVertexFormats, DeclarationsAreCachedByReducedChannelsAndExtraFormat) {
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    MeshVertexFormat* format = manager.GetFormatForLayout(Layout(0x03, DefaultStreamsLayout));
    VertexDeclaration* first = format->GetVertexDeclaration(0x03, nullptr);
    const size_t cached = format->GetCachedDeclarationCount();
    EXPECT_EQ(format->GetVertexDeclaration(0x03, nullptr), first);
    // Position and normal are the format's; 0x100 and above are no channel at all.
    EXPECT_EQ(format->GetVertexDeclaration(0x103, nullptr), first);
    EXPECT_EQ(format->GetCachedDeclarationCount(), cached);

    // An extra format's entries win and follow the mesh's streams.
    MeshVertexFormat* extra = manager.GetFormatForLayout(Layout(0x06, DefaultStreamsLayout));
    VertexChannelsLayout combined = format->GetVertexDeclaration(0x07, extra)->layout;
    EXPECT_EQ(combined.channels[kShaderChannelVertex].stream, 0);
    EXPECT_EQ(combined.channels[kShaderChannelNormal].stream, 1);
    EXPECT_EQ(combined.channels[kShaderChannelNormal].offset, 0);
    EXPECT_EQ(combined.channels[kShaderChannelColor].stream, 1);
    EXPECT_EQ(combined.channels[kShaderChannelColor].offset, 12);
    EXPECT_EQ(format->GetCachedDeclarationCount(), cached + 1);
}
