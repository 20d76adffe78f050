#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using TestSupport::MetalDevice;

class MetalBuffers : public ::testing::Test {
protected:
    VertexBufferMetal* NewVertexBuffer() { return static_cast<VertexBufferMetal*>(device->CreateVertexBuffer()); }
    ~MetalBuffers() override {
        for (GfxBuffer* buffer : made) {
            device->DeleteBuffer(buffer);
        }
    }
    template <class T>
    T* Keep(T* buffer) {
        made.push_back(buffer);
        return buffer;
    }
    void NextFrame() {
        device.FinishFrame();
        device.StartFrame();
    }

    MetalDevice device;
    std::vector<GfxBuffer*> made;
};

TEST_F(MetalBuffers, UpdatesOfADynamicBufferFillAllFourSlots) {
    VertexBufferMetal* buffer = Keep(NewVertexBuffer());
    EXPECT_EQ(buffer->GetCurrentBuffer(), nullptr);
    std::vector<uint8_t> bytes(64, 1);
    device->UpdateBuffer(buffer, 1, 7, bytes.size(), bytes.data(), 0);
    mtl::Buffer* first[4];
    for (int32_t i = 0; i < 4; ++i) {
        first[i] = buffer->GetSlot(i).buffer.Get();
        ASSERT_NE(first[i], nullptr);
        EXPECT_EQ(static_cast<const uint8_t*>(first[i]->Contents())[63], 1);
    }
    EXPECT_EQ(buffer->GetBufferSize(), 64u);
    EXPECT_EQ(buffer->GetLabel(), 7);

    // The same size and mode: copied into the buffers there are.
    bytes.assign(64, 2);
    device->UpdateBuffer(buffer, 1, 7, bytes.size(), bytes.data(), 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer->GetSlot(i).buffer.Get(), first[i]);
        EXPECT_EQ(static_cast<const uint8_t*>(first[i]->Contents())[0], 2);
    }
    // A new size: four new buffers.
    bytes.assign(128, 3);
    device->UpdateBuffer(buffer, 1, 7, bytes.size(), bytes.data(), 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer->GetSlot(i).buffer->Length(), 128u);
    }
    EXPECT_EQ(buffer->GetBufferSize(), 128u);

    // Static: one buffer kept, the other three released.
    device->UpdateBuffer(buffer, 0, 7, bytes.size(), bytes.data(), 0);
    EXPECT_NE(buffer->GetSlot(0).buffer.Get(), nullptr);
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(buffer->GetSlot(i).buffer.Get(), nullptr);
    }
    EXPECT_EQ(buffer->GetCurrentSlot(), 0);
    EXPECT_FALSE(buffer->IsMultiBuffered());
}

TEST_F(MetalBuffers, WritesStayInOneSlotPerFrameAndMoveOnInTheNext) {
    VertexBufferMetal* buffer = Keep(NewVertexBuffer());
    device->UpdateBuffer(buffer, 2, 0, 32, nullptr, 0);
    device.StartFrame();
    auto* first = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 8, 4));
    ASSERT_NE(first, nullptr);
    const int32_t slot = buffer->GetCurrentSlot();
    EXPECT_EQ(buffer->GetSlot(slot).mappedOffset, 8);
    EXPECT_EQ(buffer->GetSlot(slot).mappedSize, 4);
    EXPECT_EQ(first, static_cast<uint8_t*>(buffer->GetCurrentBuffer()->Contents()) + 8);
    device->EndBufferWrite(buffer, 4);
    EXPECT_EQ(buffer->GetSlot(slot).mappedOffset, -1);
    device->BeginBufferWrite(buffer, 0, 4);
    device->EndBufferWrite(buffer, 4);
    EXPECT_EQ(buffer->GetCurrentSlot(), slot);
    NextFrame();
    device->BeginBufferWrite(buffer, 0, 4);
    device->EndBufferWrite(buffer, 4);
    EXPECT_EQ(buffer->GetCurrentSlot(), (slot + 1) % 4);

    // A static buffer writes its one buffer every frame.
    VertexBufferMetal* fixed = Keep(NewVertexBuffer());
    device->UpdateBuffer(fixed, 0, 0, 16, nullptr, 0);
    NextFrame();
    device->BeginBufferWrite(fixed, 0, 16);
    device->EndBufferWrite(fixed, 16);
    EXPECT_EQ(fixed->GetCurrentSlot(), 0);
    device.FinishFrame();
}

TEST_F(MetalBuffers, WithTheGpuBehindTheNextSlotIsACopyOfItsOldBuffer) {
    device.Gpu().HoldCompletions(true);
    VertexBufferMetal* buffer = Keep(NewVertexBuffer());
    device->UpdateBuffer(buffer, 1, 0, 16, nullptr, 0);
    mtl::Ref<mtl::Buffer> old[4];
    for (int32_t frame = 0; frame < 4; ++frame) {
        device.StartFrame();
        auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 16));
        std::memset(bytes, frame + 1, 16);
        device->EndBufferWrite(buffer, 16);
        old[buffer->GetCurrentSlot()] = buffer->GetSlot(buffer->GetCurrentSlot()).buffer;
        device.FinishFrame();
    }
    // The slot written four frames ago may still be read: its buffer is replaced by a copy.
    device.StartFrame();
    auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 16));
    const int32_t slot = buffer->GetCurrentSlot();
    EXPECT_NE(buffer->GetSlot(slot).buffer.Get(), old[slot].Get());
    EXPECT_EQ(bytes[0], static_cast<const uint8_t*>(old[slot]->Contents())[0]);
    bytes[0] = 99;
    EXPECT_NE(static_cast<const uint8_t*>(old[slot]->Contents())[0], 99);
    device->EndBufferWrite(buffer, 16);
    device.FinishFrame();

    // Once the GPU caught up, the slot's buffer is reused.
    device.Gpu().CompleteHeldCommandBuffers();
    device.StartFrame();
    device->BeginBufferWrite(buffer, 0, 16);
    const int32_t next = buffer->GetCurrentSlot();
    EXPECT_EQ(buffer->GetSlot(next).buffer.Get(), old[next].Get());
    device->EndBufferWrite(buffer, 16);
    device.FinishFrame();
    device.Gpu().HoldCompletions(false);
    device.Gpu().CompleteHeldCommandBuffers();
}

TEST_F(MetalBuffers, UploadsAndWritesCountInTheStatisticsOfTheirKind) {
    device->ResetFrameStats();
    VertexBufferMetal* vertices = Keep(NewVertexBuffer());
    auto* indices = Keep(static_cast<IndexBufferMetal*>(device->CreateIndexBuffer()));
    const std::vector<uint8_t> bytes(48, 0);
    device->UpdateBuffer(vertices, 0, 0, 48, bytes.data(), 0);
    device->UpdateBuffer(indices, 0, 0, 12, bytes.data(), 0);
    device->UpdateBuffer(indices, 0, 0, 12, nullptr, 0); // no data: nothing uploaded
    device->BeginBufferWrite(indices, 0, 2);
    device->EndBufferWrite(indices, 2);
    const GfxDeviceStats::FrameStats& frame = device->GetFrameStats().frame;
    EXPECT_EQ(frame.vertexBufferUploads.uploads, 1);
    EXPECT_EQ(frame.vertexBufferUploads.bytes, 48);
    EXPECT_EQ(frame.indexBufferUploads.uploads, 2);
    EXPECT_EQ(frame.indexBufferUploads.bytes, 24);
}

TEST_F(MetalBuffers, ABufferWithoutMetalStorageAnswersNoWriteAddress) {
    VertexBufferMetal* buffer = Keep(NewVertexBuffer());
    EXPECT_EQ(device->BeginBufferWrite(buffer, 0, 4), nullptr);
    device->EndBufferWrite(buffer, 0);
    device->UpdateBuffer(buffer, 0, 0, 8, nullptr, 0);
    device->SetBufferName(buffer, "Quad");
    EXPECT_EQ(buffer->GetCurrentBuffer()->GetLabel(), "Quad");
}

TEST_F(MetalBuffers, TheSameChannelLayoutGivesTheSameDeclaration) {
    VertexChannelsLayout layout;
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[2] = {0, 12, 2, 4};
    VertexChannelsLayout other = layout;
    other.channels[2].offset = 16;
    VertexDeclaration* first = device->GetVertexDeclaration(layout);
    ASSERT_NE(dynamic_cast<VertexDeclarationMetal*>(first), nullptr);
    EXPECT_EQ(device->GetVertexDeclaration(VertexChannelsLayout(layout)), first);
    EXPECT_NE(device->GetVertexDeclaration(other), first);
    EXPECT_EQ(first->layout, layout);
    EXPECT_EQ(device->GetVertexDeclarationCount(), 2u);
}

} // namespace
