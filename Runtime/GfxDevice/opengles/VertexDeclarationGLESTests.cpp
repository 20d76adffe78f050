#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Tests/Support/GLESFixture.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::GLESDevice;

namespace {

struct AttributeState {
    GLint enabled = 0, size = 0, type = 0, normalized = 0, integer = 0, stride = 0, buffer = 0;
    uintptr_t offset = 0;
};

AttributeState Query(GLApiGLES& api, GLuint location) {
    AttributeState s;
    api.glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.enabled);
    api.glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.size);
    api.glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &s.type);
    api.glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &s.normalized);
    api.glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &s.integer);
    api.glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &s.stride);
    api.glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &s.buffer);
    void* pointer = nullptr;
    api.glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    s.offset = reinterpret_cast<uintptr_t>(pointer);
    return s;
}

// A vertex buffer of `bytes` bytes on the device.
VertexBufferGLES* MakeBuffer(GfxDeviceGLES& device, size_t bytes) {
    std::vector<uint8_t> data(bytes, 0x40);
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateBuffer(buffer, 0, 0, bytes, data.data(), 0);
    return static_cast<VertexBufferGLES*>(buffer);
}

} // namespace

TEST(VertexDeclarationGLES, ChannelFormatsPickTheAttributeKind) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    VertexBufferGLES* buffer = MakeBuffer(*device, 32 * 64);
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = {0, 12, 2, 4};
    layout.channels[kShaderChannelTexCoord0] = {0, 16, 4, 4};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelColor, 1);
    channels.Bind(kShaderChannelTexCoord0, 4);
    const VertexStreamSource stream{buffer, 32};
    SetupVertexAttributesGLES(channels, layout, &stream, 10, 1, 0);
    GLApiGLES& api = device.Api();
    const AttributeState color = Query(api, 1);
    EXPECT_EQ(color.enabled, 1);
    EXPECT_EQ(color.normalized, 1);
    EXPECT_EQ(color.size, 4);
    EXPECT_EQ(color.type, GL_UNSIGNED_BYTE);
    EXPECT_EQ(color.integer, 0);
    // Base vertex 10 at stride 32: offset 12 starts at byte 332.
    EXPECT_EQ(color.offset, 332u);
    EXPECT_EQ(color.buffer, static_cast<GLint>(buffer->GetGLName()));
    const AttributeState texcoord = Query(api, 3);
    EXPECT_EQ(texcoord.enabled, 1);
    EXPECT_EQ(texcoord.integer, 1);
    EXPECT_EQ(texcoord.type, GL_UNSIGNED_INT);
    const AttributeState position = Query(api, 0);
    EXPECT_EQ(position.size, 3);
    EXPECT_EQ(position.type, GL_FLOAT);
    EXPECT_EQ(position.offset, 320u);
    EXPECT_EQ(Query(api, 2).enabled, 0);
    device->DeleteBuffer(buffer);
}

TEST(VertexDeclarationGLES, AChannelOnePastTheStreamsReadsTheDefaultData) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    VertexBufferGLES* buffer = MakeBuffer(*device, 12 * 100);
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    layout.channels[kShaderChannelNormal] = {1, 0, 2, 4};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelNormal, 2);
    const VertexStreamSource stream{buffer, 12};
    GLApiGLES& api = device.Api();
    SetupVertexAttributesGLES(channels, layout, &stream, 0, 1, 0);
    EXPECT_EQ(Query(api, 2).enabled, 0);
    SetupVertexAttributesGLES(channels, layout, &stream, 0, 1, 100);
    const AttributeState normal = Query(api, 2);
    EXPECT_EQ(normal.enabled, 1);
    EXPECT_EQ(normal.stride, 8);
    uint32_t stride = 0;
    auto* defaults = static_cast<VertexBufferGLES*>(device->GetDefaultVertexStream(1, 100, &stride));
    EXPECT_EQ(normal.buffer, static_cast<GLint>(defaults->GetGLName()));
    // Without default data nothing feeds it.
    SetupVertexAttributesGLES(channels, layout, &stream, 0, 1, 0);
    EXPECT_EQ(Query(api, 2).enabled, 0);
    device->DeleteBuffer(buffer);
}

TEST(VertexDeclarationGLES, OneDeclarationPerLayout) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    VertexChannelsLayout a;
    a.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    VertexChannelsLayout b = a;
    b.channels[kShaderChannelColor] = {0, 12, 2, 4};
    VertexDeclaration* first = device->GetVertexDeclaration(a);
    EXPECT_EQ(device->GetVertexDeclaration(a), first);
    EXPECT_NE(device->GetVertexDeclaration(b), first);
    EXPECT_EQ(device->GetVertexDeclarationCount(), 2u);
    EXPECT_TRUE(first->layout == a);
}
