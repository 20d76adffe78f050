#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ThreadedDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::ThreadedDeviceTest;

class StageProgram : public GpuProgram {
public:
    StageProgram() { m_StageCode = 6; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

Matrix4x4f Filled(float base) {
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i) {
        m.m_Data[i] = base + float(i);
    }
    return m;
}

// A vertex-and-fragment program reading a float, a vector, a matrix, two textures and a buffer.
class ThreadedDisplayListTest : public ThreadedDeviceTest {
protected:
    void SetUp() override {
        ThreadedDeviceTest::SetUp();
        floatName = FastPropertyName("_ListFloat");
        vectorName = FastPropertyName("_ListVector");
        matrixName = FastPropertyName("_ListMatrix");
        textureName = FastPropertyName("_ListTexture");
        lateTextureName = FastPropertyName("_ListLateTexture");
        bufferName = FastPropertyName("_ListBuffer");
        parameters.AddVectorParam("_ListFloat", 0, GpuProgramParameters::kTypeFloat, 1, -1, nullptr);
        parameters.AddVectorParam("_ListVector", 1, GpuProgramParameters::kTypeFloat, 4, -1, nullptr);
        parameters.AddMatrixParam("_ListMatrix", 2, GpuProgramParameters::kTypeFloat, 4, -1, nullptr);
        parameters.AddTextureParam("_ListTexture", 0, 0, 2, nullptr);
        parameters.AddTextureParam("_ListLateTexture", 1, 1, 2, nullptr);
        parameters.AddBufferParam(0, "_ListBuffer", nullptr);
    }

    // A sheet with the pass's values from seed; the late texture only when asked for.
    void Fill(ShaderPropertySheet& sheet, float seed, bool withLateTexture) {
        sheet.SetFloat(floatName, 0, seed);
        sheet.SetVector(vectorName, Vector4f(seed, seed + 1, seed + 2, seed + 3), 0);
        const Matrix4x4f m = Filled(seed);
        sheet.SetMatrix(matrixName, m.m_Data);
        sheet.SetTextureID(textureName, int32_t(seed) + 1000, 2);
        if (withLateTexture) {
            sheet.SetTextureID(lateTextureName, int32_t(seed) + 2000, 2);
        }
        sheet.SetBuffer(bufferName, int32_t(seed) + 3000);
    }

    void SetPass(const ShaderPropertySheet* sheet, const ShaderPropertySheet* globals = nullptr) {
        GpuProgram* programs[kShaderStageCount] = {&program};
        const GpuProgramParameters* stageParameters[kShaderStageCount] = {&parameters};
        client->SetShadersMainThread(programs, stageParameters, sheet, globals);
    }

    ThreadedDisplayList* CapturePass(const ShaderPropertySheet& sheet) {
        EXPECT_TRUE(client->BeginDisplayListCapture());
        SetPass(&sheet);
        ThreadedDisplayList* list = nullptr;
        EXPECT_TRUE(client->EndDisplayListCapture(&list, &sheet));
        return list;
    }

    TestSupport::ThreadRecordingDevice::ShaderValues LastValues() {
        std::lock_guard<std::mutex> lock(real->m_Mutex);
        return real->shaderValues.empty() ? TestSupport::ThreadRecordingDevice::ShaderValues{}
                                          : real->shaderValues.back();
    }

    int32_t PatchedBuffer(const ThreadedDisplayList& list) {
        const auto& patches = list.GetPatches(kPatchInteger);
        EXPECT_EQ(patches.size(), 1u);
        int32_t value = -1;
        if (!patches.empty()) {
            std::memcpy(&value, list.GetData() + patches[0].dataOffset, 4);
        }
        return value;
    }

    void ExpectValues(float seed, uint32_t lateTexture) {
        const auto values = LastValues();
        ASSERT_EQ(values.floats.count(floatName.index), 1u);
        EXPECT_EQ(values.floats.at(floatName.index), seed);
        EXPECT_EQ(values.vectors.at(vectorName.index).w, seed + 3);
        EXPECT_EQ(std::memcmp(values.matrices.at(matrixName.index).m_Data, Filled(seed).m_Data, 64), 0);
        EXPECT_EQ(values.textures.at(textureName.index), uint32_t(seed) + 1000);
        EXPECT_EQ(values.textures.at(lateTextureName.index), lateTexture);
        ASSERT_EQ(values.buffers.count(bufferName.index), 1u);
        EXPECT_EQ(values.buffers.at(bufferName.index), int32_t(seed) + 3000);
    }

    FastPropertyName floatName, vectorName, matrixName, textureName, lateTextureName, bufferName;
    GpuProgramParameters parameters;
    StageProgram program;
};

} // namespace

TEST_F(ThreadedDisplayListTest, APassReplaysWithTheValuesOfAnotherSheetOnTheWorkerAndInPlace) {
    MakeThreaded();
    ShaderPropertySheet captured(kMemShader), second(kMemShader), third(kMemShader);
    Fill(captured, 1, false);
    Fill(second, 10, true);
    Fill(third, 20, true);
    ThreadedDisplayList* list = CapturePass(captured);
    ASSERT_NE(list, nullptr);
    // The late texture took the default at capture, so it has no patch.
    for (int32_t kind = 0; kind < kPatchKindCount; ++kind) {
        EXPECT_EQ(list->GetPatches(kind).size(), 1u) << kind;
    }
    Sync();
    ExpectValues(1, 0);
    EXPECT_EQ(PatchedBuffer(*list), 3001);

    // The late texture stays the empty binding it was at capture.
    list->Play(&second);
    Sync();
    ExpectValues(10, 0);
    EXPECT_EQ(PatchedBuffer(*list), 3010);

    client->AcquireThreadOwnership();
    list->Play(&third);
    EXPECT_EQ(PatchedBuffer(*list), 3020);
    {
        std::lock_guard<std::mutex> lock(real->m_Mutex);
        EXPECT_EQ(real->lastThread, std::this_thread::get_id());
    }
    ExpectValues(20, 0);
    client->ReleaseThreadOwnership();
    ThreadSharedObject::Release(list);
}

TEST_F(ThreadedDisplayListTest, ValuesMissingFromTheSheetPatchZeroAndTheIdentity) {
    MakeThreaded();
    ShaderPropertySheet captured(kMemShader), empty(kMemShader);
    Fill(captured, 5, true);
    ThreadedDisplayList* list = CapturePass(captured);
    ASSERT_NE(list, nullptr);
    list->Play(&empty);
    Sync();
    const auto values = LastValues();
    EXPECT_EQ(values.floats.at(floatName.index), 0.0f);
    EXPECT_EQ(values.vectors.at(vectorName.index).x, 0.0f);
    EXPECT_EQ(values.vectors.at(vectorName.index).w, 0.0f);
    EXPECT_EQ(std::memcmp(values.matrices.at(matrixName.index).m_Data, Matrix4x4f().m_Data, 64), 0);
    EXPECT_EQ(values.textures.at(textureName.index), 0u);
    EXPECT_EQ(PatchedBuffer(*list), 0);
    ThreadSharedObject::Release(list);
}

TEST_F(ThreadedDisplayListTest, AListWithoutPatchesIsItsIdAndPointer) {
    MakeThreaded();
    Sync();
    const size_t before = real->worlds.size();
    ASSERT_TRUE(client->BeginDisplayListCapture());
    // One capture at a time.
    EXPECT_FALSE(client->BeginDisplayListCapture());
    client->SetWorldMatrix(Filled(1));
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndDisplayListCapture(&list, nullptr));
    Sync();
    const StreamRing& ring = client->GetMainRing();
    const uint32_t at = ring.GetWritePosition();
    list->Play(nullptr);
    const uint32_t pointerAt = (at + 4 + 7) & ~7u;
    EXPECT_EQ(ring.GetWritePosition(), pointerAt + 8);
    int32_t id;
    std::memcpy(&id, ring.Data() + at, 4);
    EXPECT_EQ(id, kGfxCmd_DisplayList);
    const void* stored;
    std::memcpy(&stored, ring.Data() + pointerAt, 8);
    EXPECT_EQ(stored, list);
    Sync();
    {
        std::lock_guard<std::mutex> lock(real->m_Mutex);
        EXPECT_EQ(real->worlds.size(), before + 2);
    }
    ThreadSharedObject::Release(list);
}

TEST_F(ThreadedDisplayListTest, ACaptureWithAnUploadRunsOnceInlineAndIsNotKept) {
    MakeThreaded();
    // Larger than half the main ring: outside a capture it would be streamed.
    std::vector<uint8_t> pixels(client->GetMainRing().HalfCapacity() + 1);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint8_t(i * 13 + (i >> 12));
    }
    ASSERT_TRUE(client->BeginDisplayListCapture());
    client->SetWorldMatrix(Filled(2));
    client->UploadTexture2D(9, 2, pixels.data(), pixels.size(), 4, 4, 4, 1, 0, 0, 0);
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    EXPECT_FALSE(client->EndDisplayListCapture(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    Sync();
    std::lock_guard<std::mutex> lock(real->m_Mutex);
    ASSERT_EQ(real->uploads.size(), 1u);
    EXPECT_EQ(real->uploads[0].bytes, pixels);
    EXPECT_EQ(real->worlds.back().m_Data[0], 2.0f);
}

TEST_F(ThreadedDisplayListTest, FourNestedListsReplayAndAFifthIsRefused) {
    MakeThreaded();
    LogCapture log;
    std::vector<ThreadedDisplayList*> lists(5, nullptr);
    ASSERT_TRUE(client->BeginDisplayListCapture());
    client->SetWorldMatrix(Filled(7));
    ASSERT_TRUE(client->EndDisplayListCapture(&lists[0], nullptr));
    for (size_t level = 1; level < lists.size(); ++level) {
        ASSERT_TRUE(client->BeginDisplayListCapture());
        lists[level - 1]->Play(nullptr);
        ASSERT_TRUE(client->EndDisplayListCapture(&lists[level], nullptr));
    }
    Sync();
    // Ending the fifth capture played it once.
    EXPECT_EQ(log.Count("Display list nested deeper than 4 levels is not played"), 1u);
    auto worldCount = [&] {
        std::lock_guard<std::mutex> lock(real->m_Mutex);
        return real->worlds.size();
    };
    const size_t before = worldCount();
    for (int repeat = 0; repeat < 2; ++repeat) {
        lists[3]->Play(nullptr);
        lists[4]->Play(nullptr);
    }
    Sync();
    EXPECT_EQ(worldCount(), before + 2);
    EXPECT_EQ(log.Count("Display list nested deeper than 4 levels is not played"), 3u);
    // Each list gives back its own reference to the one inside it.
    for (size_t level = lists.size(); level-- > 0;) {
        ThreadSharedObject::Release(lists[level]);
    }
}

TEST_F(ThreadedDisplayListTest, APassTakesWhatTheMaterialLacksFromTheGlobalsOnTheWorkerAndInPlace) {
    MakeThreaded();
    ShaderPropertySheet material(kMemShader), globals(kMemShader);
    Fill(material, 1, false);
    Fill(globals, 50, true);
    SetPass(&material, &globals);
    Sync();
    // Every value the material holds wins; only the late texture is the globals'.
    ExpectValues(1, 2050);

    client->AcquireThreadOwnership();
    SetPass(&material, &globals);
    ExpectValues(1, 2050);
    client->ReleaseThreadOwnership();
}
