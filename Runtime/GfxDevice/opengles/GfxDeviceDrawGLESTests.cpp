#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using TestSupport::GLCallCounter;
using TestSupport::GLCapsOverride;
using TestSupport::GLESDevice;
using TestSupport::GLSLTestProgram;

namespace {

// Every built-in matrix, so that each is active.
const char* const kAllMatricesProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "uniform highp mat4 glstate_matrix_mvp, glstate_matrix_modelview0, _Object2World, _World2Object;\n"
    "uniform highp mat4 glstate_matrix_transpose_modelview0, glstate_matrix_invtrans_modelview0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * glstate_matrix_modelview0 * _Object2World * _World2Object *"
    " glstate_matrix_transpose_modelview0 * glstate_matrix_invtrans_modelview0 * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";

const char* const kPlainProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
    "#endif\n#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";

struct ColorVertex {
    float x, y, z;
    uint8_t rgba[4];
};

VertexChannelsLayout ColorLayout() {
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = {0, 12, 2, 4};
    return layout;
}

void Bind(GfxDeviceGLES& device, const GLSLTestProgram& made) {
    GpuProgram* programs[kShaderStageCount] = {made.program};
    const GpuProgramParameters* parameters[kShaderStageCount] = {&made.Parameters()};
    device.SetShadersThreadable(programs, parameters, nullptr, nullptr);
}

// One vertex buffer of `count` vertices of 12 bytes (positions only) and an index buffer of 0, 1, 2 ...
struct Geometry {
    Geometry(GfxDeviceGLES& device, uint32_t count, uint32_t indexCount) : device(device) {
        std::vector<float> positions(size_t(count) * 3, 0.0f);
        vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(vertices, 0, 0, positions.size() * 4, positions.data(), 0);
        std::vector<uint16_t> list(indexCount);
        for (uint32_t i = 0; i < indexCount; ++i) {
            list[i] = static_cast<uint16_t>(i % 3);
        }
        indices = device.CreateIndexBuffer();
        device.UpdateBuffer(indices, 0, 0, list.size() * 2, list.data(), 0);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(layout);
        stream = {vertices, 12};
        channels.Bind(kShaderChannelVertex, 0);
    }
    ~Geometry() {
        device.DeleteBuffer(vertices);
        device.DeleteBuffer(indices);
    }
    void Draw(const std::vector<DrawBuffersRange>& ranges) {
        device.DrawBuffers(indices, &stream, 1, ranges.data(), static_cast<int32_t>(ranges.size()), declaration,
                           channels);
    }
    GfxDeviceGLES& device;
    VertexBuffer* vertices;
    IndexBuffer* indices;
    VertexDeclaration* declaration;
    VertexStreamSource stream;
    ChannelAssigns channels;
};

DrawBuffersRange Range(int32_t topology, uint32_t indexCount, uint32_t baseVertex = 0) {
    DrawBuffersRange range;
    range.topology = topology;
    range.indexCount = indexCount;
    range.vertexCount = 3;
    range.baseVertex = baseVertex;
    return range;
}

} // namespace

TEST(GfxDeviceDrawGLES, ATriangleIsDrawnIntoTheBackBuffer) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(TestSupport::kVertexColorProgram);
    ASSERT_TRUE(made.program->IsSupported());
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    TestSupport::BeginClipSpaceDraw(*device, made, blue);

    // The lower left half of the target.
    const ColorVertex triangle[3] = {
        {-1.0f, -1.0f, 0.0f, {255, 0, 0, 255}},
        {1.0f, -1.0f, 0.0f, {255, 0, 0, 255}},
        {-1.0f, 1.0f, 0.0f, {255, 0, 0, 255}},
    };
    static_assert(sizeof(ColorVertex) == 16);
    VertexBuffer* vertices = device->CreateVertexBuffer();
    device->UpdateBuffer(vertices, 0, 0, sizeof(triangle), triangle, 0);
    const uint16_t list[3] = {0, 1, 2};
    IndexBuffer* indices = device->CreateIndexBuffer();
    device->UpdateBuffer(indices, 0, 0, sizeof(list), list, 0);
    VertexDeclaration* declaration = device->GetVertexDeclaration(ColorLayout());
    const VertexStreamSource stream{vertices, sizeof(ColorVertex)};
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, *made.output.channelAssigns);

    std::vector<uint8_t> pixels(64 * 64 * 4);
    device.Api().glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = &pixels[size_t(y * 64 + x) * 4];
        return std::vector<uint8_t>{p[0], p[1], p[2], p[3]};
    };
    const std::vector<uint8_t> red{255, 0, 0, 255}, background{0, 0, 255, 255};
    EXPECT_EQ(at(8, 8), red);
    EXPECT_EQ(at(40, 16), red);
    EXPECT_EQ(at(16, 40), red);
    EXPECT_EQ(at(56, 56), background);
    EXPECT_EQ(at(40, 40), background);
    device->DeleteBuffer(vertices);
    device->DeleteBuffer(indices);
    device->EndFrame();
}

TEST(GfxDeviceDrawGLES, StatisticsCountCallsDrawsAndPrimitives) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(kPlainProgram);
    Bind(*device, made);
    Geometry geometry(*device, 3, 10);
    device->ResetFrameStats();
    geometry.Draw({Range(kPrimitiveTriangles, 6), Range(kPrimitiveTriangles, 9), Range(kPrimitiveTriangles, 10)});
    const GfxDeviceStats::FrameStats& frame = device->GetFrameStats().frame;
    EXPECT_EQ(frame.draws.calls, 1);
    EXPECT_EQ(frame.draws.objects, 3);
    EXPECT_EQ(frame.draws.primitives, 8);
    EXPECT_EQ(frame.batches.primitives, 8);
    EXPECT_EQ(frame.draws.vertices, 9);
    geometry.Draw({Range(kPrimitiveTriangleStrip, 2), Range(kPrimitiveLineStrip, 1)});
    EXPECT_EQ(frame.draws.calls, 2);
    EXPECT_EQ(frame.draws.objects, 5);
    EXPECT_EQ(frame.draws.primitives, 8);
}

TEST(GfxDeviceDrawGLES, WithoutBaseVertexDrawsEachNewBaseVertexSetsTheAttributesUp) {
    GLCapsOverride caps([](GraphicsCaps& c) { c.gles.hasBaseVertex = false; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(kPlainProgram);
    Bind(*device, made);
    Geometry geometry(*device, 200, 3);
    GLCallCounter<&GLEntryPointsGLES::glVertexAttribPointer> pointer(device.Api());
    GLCallCounter<&GLEntryPointsGLES::glDrawElementsBaseVertex> baseVertex(device.Api());
    geometry.Draw({Range(kPrimitiveTriangles, 3, 0), Range(kPrimitiveTriangles, 3, 100)});
    EXPECT_EQ(pointer.Count(), 2);
    EXPECT_EQ(baseVertex.Count(), 0);
    pointer.Reset();
    geometry.Draw({Range(kPrimitiveTriangles, 3, 50), Range(kPrimitiveTriangles, 3, 50)});
    EXPECT_EQ(pointer.Count(), 1);
}

TEST(GfxDeviceDrawGLES, OneInstanceUsesThePlainDrawCall) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(kPlainProgram);
    Bind(*device, made);
    Geometry geometry(*device, 3, 3);
    GLCallCounter<&GLEntryPointsGLES::glDrawElements> plain(device.Api());
    GLCallCounter<&GLEntryPointsGLES::glDrawElementsInstanced> instanced(device.Api());
    DrawBuffersRange range = Range(kPrimitiveTriangles, 3);
    geometry.Draw({range});
    EXPECT_EQ(plain.Count(), 1);
    EXPECT_EQ(instanced.Count(), 0);
    range.instanceCount = 4;
    geometry.Draw({range});
    EXPECT_EQ(plain.Count(), 1);
    EXPECT_EQ(instanced.Count(), GetGraphicsCaps().gles.hasInstancing ? 1 : 0);
}

TEST(GfxDeviceDrawGLES, WithoutADeclarationNothingIsDrawn) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    Geometry geometry(*device, 3, 3);
    GLCallCounter<&GLEntryPointsGLES::glDrawElements> draws(device.Api());
    const DrawBuffersRange range = Range(kPrimitiveTriangles, 3);
    device->DrawBuffers(geometry.indices, &geometry.stream, 1, &range, 1, nullptr, geometry.channels);
    EXPECT_EQ(draws.Count(), 0);
}

TEST(GfxDeviceDrawGLES, ADestroyedCurrentProgramTakesNoMoreProperties) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    auto* made = new GLSLTestProgram(kPlainProgram);
    Bind(*device, *made);
    EXPECT_EQ(device->GetCurrentProgram(), made->program);
    EXPECT_TRUE(device->IsShaderActive(kShaderStageVertex));
    EXPECT_FALSE(device->IsShaderActive(kShaderStageGeometry));
    delete made; // destroys the program through the device
    EXPECT_EQ(device->GetCurrentProgram(), nullptr);
    EXPECT_FALSE(device->IsShaderActive(kShaderStageVertex));
    GLCallCounter<&GLEntryPointsGLES::glUseProgram> use(device.Api());
    ShaderPropertySheet sheet(kMemShader);
    device->SetShaderPropertiesCopied(sheet);
    EXPECT_EQ(use.Count(), 0);
}

// --- Transforms ---

TEST(GfxDeviceDrawGLES, SetViewMatrixResetsTheWorldMatrix) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram all(kAllMatricesProgram);
    ASSERT_TRUE(all.program->IsSupported());
    Geometry geometry(*device, 3, 3);
    Bind(*device, all);
    Matrix4x4f world;
    world.m_Data[12] = 5.0f;
    device->SetWorldMatrix(world);
    Matrix4x4f view;
    view.m_Data[13] = 2.0f;
    device->SetViewMatrix(view);
    geometry.Draw({Range(kPrimitiveTriangles, 3)});
    GLfloat objectToWorld[16] = {}, modelView[16] = {};
    const uint32_t program = all.program->GetProgramName();
    device.Api().glGetUniformfv(program, all.Parameters().GetBuiltinMatrixParam(2).index, objectToWorld);
    device.Api().glGetUniformfv(program, all.Parameters().GetBuiltinMatrixParam(1).index, modelView);
    const Matrix4x4f identity;
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(objectToWorld[i], identity.m_Data[i]) << i;
        EXPECT_EQ(modelView[i], view.m_Data[i]) << i;
    }
    const Matrix4x4f& worldView = device->GetWorldViewMatrix();
    EXPECT_EQ(worldView.m_Data[13], 2.0f);
    EXPECT_EQ(&device->GetWorldViewMatrix(), &worldView);
}

TEST(GfxDeviceDrawGLES, ABoundProgramReceivesItsBuiltinMatricesAtTheNextDraw) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram all(kAllMatricesProgram);
    GLSLTestProgram plain(kPlainProgram);
    ASSERT_TRUE(all.program->IsSupported());
    Geometry geometry(*device, 3, 3);
    GLCallCounter<&GLEntryPointsGLES::glUniformMatrix4fv> matrices(device.Api());
    Bind(*device, all);
    geometry.Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(matrices.Count(), 6);
    // The first draw's new index buffer binding asks for them all once more.
    geometry.Draw({Range(kPrimitiveTriangles, 3)});
    // Nothing changed: only the projection product, whose bit stays set.
    matrices.Reset();
    geometry.Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(matrices.Count(), 1);
    // The world matrix, even when the product was asked for in between.
    matrices.Reset();
    device->SetWorldMatrix(Matrix4x4f());
    device->GetWorldViewMatrix();
    geometry.Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(matrices.Count(), 6);
    // Another program, then this one again: all six once more.
    Bind(*device, plain);
    matrices.Reset();
    geometry.Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(matrices.Count(), 0);
    Bind(*device, all);
    geometry.Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(matrices.Count(), 6);
}

TEST(GfxDeviceDrawGLES, BuiltinMatricesInABlockAreWrittenAtTheirOffsets) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in highp vec4 _glesVertex;\n"
        "layout(std140) uniform PerDraw { highp mat4 glstate_matrix_mvp; highp mat4 _Object2World; };\n"
        "void main() { gl_Position = glstate_matrix_mvp * _Object2World * _glesVertex; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(made.program->IsSupported());
    ASSERT_EQ(made.Parameters().GetConstantBuffers().size(), 1u);
    EXPECT_EQ(made.Parameters().GetBuiltinMatrixParam(2).index, 64);
    Geometry geometry(*device, 3, 3);
    Matrix4x4f projection;
    projection.m_Data[0] = 2.0f;
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f());
    Matrix4x4f world;
    world.m_Data[12] = 3.0f;
    device->SetWorldMatrix(world);
    GLCallCounter<&GLEntryPointsGLES::glUniformMatrix4fv> uniformCalls(device.Api());
    Bind(*device, made);
    geometry.Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(uniformCalls.Count(), 0);
    // The block's GL buffer now holds the product at 0 and the world matrix at 64.
    GLApiGLES& api = device.Api();
    GLint name = 0;
    api.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &name);
    ASSERT_NE(name, 0);
    api.glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(name));
    const auto* data = static_cast<const float*>(api.glMapBufferRange(GL_UNIFORM_BUFFER, 0, 128, GL_MAP_READ_BIT));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 2.0f);
    EXPECT_EQ(data[12], 6.0f);
    EXPECT_EQ(data[16 + 12], 3.0f);
    EXPECT_EQ(data[16 + 0], 1.0f);
    api.glUnmapBuffer(GL_UNIFORM_BUFFER);
    api.glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

TEST(GfxDeviceDrawGLES, ScissorChangesOnlyWhatIsNeeded) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLCallCounter<&GLEntryPointsGLES::glDisable> disable(device.Api());
    GLCallCounter<&GLEntryPointsGLES::glEnable> enable(device.Api());
    device->DisableScissor();
    EXPECT_EQ(disable.Count(), 0);
    device->SetScissorRect({1, 2, 3, 4});
    device->SetScissorRect({1, 2, 5, 6});
    EXPECT_EQ(enable.Count(), 1);
    EXPECT_TRUE(device->IsScissorEnabled());
    device->DisableScissor();
    device->DisableScissor();
    EXPECT_EQ(disable.Count(), 1);
    // Forgetting the cached state switches the test off in GL and in the record.
    device->SetScissorRect({0, 0, 8, 8});
    device->ForgetCachedState();
    EXPECT_FALSE(device->IsScissorEnabled());
}
