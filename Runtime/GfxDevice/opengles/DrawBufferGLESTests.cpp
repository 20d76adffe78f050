#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"

#include "Tests/Support/GLESFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using TestSupport::GLCapsOverride;
using TestSupport::GLEntryOverride;
using TestSupport::GLESDevice;

namespace {

struct MappedRange {
    GLintptr offset = -1;
    GLsizeiptr length = -1;
    GLbitfield access = 0;
};
MappedRange gLastMap;

} // namespace

TEST(DrawBufferGLES, AWriteOfSizeZeroMapsToTheEnd) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    ASSERT_TRUE(GetGraphicsCaps().gles.hasMapBufferRange);
    using Override = GLEntryOverride<&GLEntryPointsGLES::glMapBufferRange>;
    Override record(device.Api(), [](GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
        gLastMap = {offset, length, access};
        return Override::Real(target, offset, length, access);
    });
    VertexBuffer* buffer = device->CreateVertexBuffer();
    std::vector<uint8_t> zeros(256, 0);
    device->UpdateBuffer(buffer, 1, 0, 256, zeros.data(), 0);
    auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 64, 0));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(gLastMap.offset, 64);
    EXPECT_EQ(gLastMap.length, 192);
    EXPECT_EQ(gLastMap.access, 0x3Au);
    std::memset(bytes, 7, 192);
    device->EndBufferWrite(buffer, 192);
    EXPECT_FALSE(static_cast<VertexBufferGLES*>(buffer)->IsMapped());
    // A static buffer cannot be written so.
    device->UpdateBuffer(buffer, 0, 0, 256, zeros.data(), 0);
    EXPECT_EQ(device->BeginBufferWrite(buffer, 0, 0), nullptr);
    device->DeleteBuffer(buffer);
}

TEST(DrawBufferGLES, WithoutRangeMappingAStaticBufferDropsItsCopyAfterTheWrite) {
    GLCapsOverride caps([](GraphicsCaps& c) { c.gles.hasMapBufferRange = false; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    for (int32_t mode : {0, 1}) {
        VertexBuffer* buffer = device->CreateVertexBuffer();
        device->UpdateBuffer(buffer, mode, 0, 128, nullptr, 0);
        auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 32, 16));
        ASSERT_NE(bytes, nullptr);
        std::memset(bytes, 1, 16);
        device->EndBufferWrite(buffer, 16);
        auto* gles = static_cast<VertexBufferGLES*>(buffer);
        if (mode == 0) {
            EXPECT_EQ(gles->GetCpuCopyCapacity(), 0u);
        } else {
            EXPECT_GE(gles->GetCpuCopyCapacity(), 128u);
        }
        device->DeleteBuffer(buffer);
    }
}

TEST(DrawBufferGLES, ALargerUpdateReplacesTheDataBuffer) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    auto* buffer = static_cast<VertexBufferGLES*>(device->CreateVertexBuffer());
    std::vector<uint8_t> data(128, 3);
    device->UpdateBuffer(buffer, 0, 0, 64, data.data(), 0);
    const DataBufferGLES* first = buffer->GetDataBuffer();
    ASSERT_NE(first, nullptr);
    device->UpdateBuffer(buffer, 0, 0, 48, data.data(), 0);
    EXPECT_EQ(buffer->GetDataBuffer(), first);
    device->UpdateBuffer(buffer, 0, 0, 128, data.data(), 0);
    EXPECT_NE(buffer->GetDataBuffer(), first);
    EXPECT_GE(buffer->GetDataBuffer()->GetSize(), 128u);
    EXPECT_EQ(buffer->GetBufferSize(), 128u);
    device->DeleteBuffer(buffer);
}

TEST(DrawBufferGLES, AModeChangeChangesTheUsageAndDropsTheDataBuffer) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    auto* buffer = static_cast<IndexBufferGLES*>(device->CreateIndexBuffer());
    EXPECT_EQ(buffer->GetUsage(), 4);
    std::vector<uint8_t> data(64, 0);
    device->UpdateBuffer(buffer, 0, 0, 64, data.data(), 0);
    const DataBufferGLES* first = buffer->GetDataBuffer();
    EXPECT_EQ(first->GetUsage(), 4);
    device->UpdateBuffer(buffer, 1, 0, 64, data.data(), 0);
    EXPECT_EQ(buffer->GetUsage(), 5);
    EXPECT_EQ(buffer->GetDataBuffer()->GetUsage(), 5);
    EXPECT_NE(buffer->GetDataBuffer(), first);
    device->DeleteBuffer(buffer);
}

TEST(DrawBufferGLES, UsageMappers) {
    const int32_t index[5] = {4, 5, 6, 5, 5};
    const int32_t vertex[5] = {0, 1, 2, 3, 1};
    for (int32_t mode = 0; mode < 5; ++mode) {
        EXPECT_EQ(IndexBufferUsageMapperGLES::Usage(mode), index[mode]) << mode;
        EXPECT_EQ(VertexBufferUsageMapperGLES::Usage(mode), vertex[mode]) << mode;
    }
}

TEST(DrawBufferGLES, ABufferStillInFlightIsSwappedForAnother) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    auto* buffer = static_cast<VertexBufferGLES*>(device->CreateVertexBuffer());
    std::vector<uint8_t> data(64, 0);
    device->UpdateBuffer(buffer, 1, 0, 64, data.data(), 0);
    const DataBufferGLES* first = buffer->GetDataBuffer();
    buffer->MarkUsed();
    ASSERT_TRUE(first->IsInFlight());
    void* bytes = device->BeginBufferWrite(buffer, 0, 64);
    ASSERT_NE(bytes, nullptr);
    device->EndBufferWrite(buffer, 64);
    EXPECT_NE(buffer->GetDataBuffer(), first);
    device->DeleteBuffer(buffer);
}
