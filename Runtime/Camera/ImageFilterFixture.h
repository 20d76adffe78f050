#pragma once

// Cameras over the recording device with render-texture support, the temporary texture pool, and
// fixture shaders registered by name (the copy shader among them).

#include "Runtime/Camera/Blit.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Tests/Support/CameraFixture.h"
#include "Tests/Support/ManagerFixture.h"

#include <map>
#include <string>
#include <vector>

namespace FilterTesting {

// A behaviour that only owns filters.
class FilterOwner : public Behaviour {
public:
    static constexpr int32_t kFilterOwnerClassID = 33; // a class this engine lists but does not build
    FilterOwner() : Behaviour(kMemBaseObject, kCreateObjectDefault) {}
    int32_t GetClassID() const override { return kFilterOwnerClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// A dynamic buffer that keeps what each chunk was written with.
class ChunkRecorder final : public DynamicVBO {
public:
    struct Chunk {
        uint32_t stride, vertices, indices;
        std::vector<uint8_t> vertexBytes;
        std::vector<uint16_t> indexData;
        int32_t draws = 0;
        std::vector<DynamicVBOSubMesh> ranges; // of every draw, in order
    };
    bool GetChunk(uint32_t stride, uint32_t vertices, uint32_t indices, int32_t, DynamicVBOChunk* out) override {
        Chunk& chunk = chunks[m_Next];
        chunk.stride = stride;
        chunk.vertexBytes.assign(size_t(stride) * vertices, 0);
        chunk.indexData.assign(indices, 0);
        out->id = m_Next++;
        out->vertexData = chunk.vertexBytes.data();
        out->indexData = chunk.indexData.data();
        return true;
    }
    void ReleaseChunk(DynamicVBOChunk& handle, uint32_t vertices, uint32_t indices) override {
        chunks[handle.id].vertices = vertices;
        chunks[handle.id].indices = indices;
    }
    void DrawChunk(const DynamicVBOChunk& handle, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                   const DynamicVBOSubMesh* ranges, int32_t count) override {
        Chunk& chunk = chunks[handle.id];
        ++chunk.draws;
        for (int32_t i = 0; ranges != nullptr && i < count; ++i) {
            chunk.ranges.push_back(ranges[i]);
        }
    }
    void OnNewFrame(uint16_t) override {}
    std::map<int32_t, Chunk> chunks;

private:
    int32_t m_Next = 0;
};

class ChunkDevice : public TestSupport::ClearRecordingDevice {
public:
    DynamicVBO* CreateDynamicVBO() override { return recorder = new ChunkRecorder(); }
    ChunkRecorder* recorder = nullptr;
};

class FilterFixture : public TestSupport::CameraFixture {
protected:
    void SetUp() override {
        TestSupport::CameraFixture::SetUp();
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().npotRT = 2;
        GetGraphicsCaps().maxRenderTargetSize = 4096;
        for (bool& supported : GetGraphicsCaps().renderTextureFormatSupported) {
            supported = true;
        }
        CreateTemporaryTexturePool();
        m_Mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
        Graphics::CleanupBlitCopyMaterial();
    }
    void TearDown() override {
        Graphics::CleanupBlitCopyMaterial();
        RenderTexture::SetActive(nullptr);
        Pool().ReleaseAll();
        DestroyTemporaryTexturePool();
        m_Shaders.clear();
        m_Mapper.reset();
        SetManagerInTable(kScriptMapper, nullptr);
        TestSupport::CameraFixture::TearDown();
    }

    // A shader of `passes` passes with a "_MainTex" property, registered under its name.
    Shader& AddShader(const std::string& name, int32_t passes = 1, bool mainTex = true) {
        std::string text = "shader \"" + name + "\" {\n";
        if (mainTex) {
            text += "properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n";
        }
        text += "subshader {\n";
        for (int32_t i = 0; i < passes; ++i) {
            text += "pass { program \"vp\" { subprogram \"gles3 \" { \"vertex\" } }"
                    " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } }\n";
        }
        text += "}\n}\n";
        m_Shaders.push_back(TestSupport::MakeObject<Shader>(kMemShader));
        Shader& shader = *m_Shaders.back();
        shader.SetScript(text.c_str());
        m_Mapper->m_Shaders.Add(&shader, name.c_str());
        return shader;
    }
    static TemporaryTexturePool& Pool() { return *GetTemporaryTexturePool(); }

    TestSupport::ObjectHandle<ScriptMapper> m_Mapper;
    std::vector<TestSupport::ObjectHandle<Shader>> m_Shaders;
};

} // namespace FilterTesting
