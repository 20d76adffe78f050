// The sample data set as the build makes it: the tool runs as a child process on the checked-in sources
// (or an edited copy of them), and what it writes is read back through the engine.
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Drawing/SplashScreen.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/PassProgram.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SizedScreen.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

struct ToolRun {
    int status = -1;
    std::string output; // standard output and standard error together
};

class SampleDataTest : public testing::Test {
protected:
    std::string Data() const { return (m_Folder / "Data").string(); }
    std::string Archive() const { return Data() + "/data.direv3d"; }

    // The tool on `sources` (the checked-in set by default), run from the checkout as the build runs it.
    ToolRun Build(const std::string& sources = "Data/Sample", const std::string& shaders = "",
                  const std::string& pictures = "") {
        std::string command = "cd '" VESPRIN_SOURCE_DIR "' && '" VESPRIN_DATA_TOOL_PATH "' '" + sources + "' '" +
                              Data() + "'" + (shaders.empty() ? "" : " '" + shaders + "'") +
                              (pictures.empty() ? "" : " '" + pictures + "'") + " 2>&1";
        return Run(command);
    }
    ToolRun Run(const std::string& command) {
        ToolRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run " << command;
            return run;
        }
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            run.output.append(buffer, got);
        }
        int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    TestSupport::TempFolder m_Folder{"sample-data"};
};

TEST_F(SampleDataTest, TheArchiveHoldsTheFourSerializedFilesAndTwoBuildsAreIdentical) {
    ToolRun first = Build();
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output, "");
    std::string bytes = m_Folder.ReadFile("Data/data.direv3d");
    EXPECT_EQ(std::filesystem::directory_iterator(Data())->path().filename(), "data.direv3d")
        << "nothing else is left in the data folder";

    RuntimeInitialize();
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(Archive().c_str(), 0), kArchiveParseDone);
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    EXPECT_EQ(reader->GetBlocks()[0].flags & 0x3fu, uint32_t(kCompressionLz4));
    const char* names[] = {"globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets"};
    const ArchiveDirectory& nodes = reader->GetNodes();
    ASSERT_EQ(nodes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(nodes[i].path.view(), names[i]);
        EXPECT_EQ(nodes[i].flags, 4u) << names[i];
    }
    reader->Close();
    ThreadSharedObject::Release(reader);
    RuntimeCleanup();

    ToolRun second = Build();
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(m_Folder.ReadFile("Data/data.direv3d") == bytes) << "the second build differs";
}

TEST_F(SampleDataTest, TheSamplePicturesAreTheDrawingProgramsOutput) {
    const std::string folder = (m_Folder / "Textures").string();
    std::filesystem::create_directories(folder);
    std::string first[3];
    const char* names[] = {"ground.png", "player.png", "goal.png"};
    for (int pass = 0; pass < 2; ++pass) {
        ToolRun drawn = Run("'" VESPRIN_TEXTURE_TOOL_PATH "' '" + folder + "' 2>&1");
        ASSERT_EQ(drawn.status, 0) << drawn.output;
        for (int i = 0; i < 3; ++i) {
            std::string bytes = m_Folder.ReadFile(std::string("Textures/") + names[i]);
            if (pass == 0) {
                first[i] = bytes;
                TestSupport::TempFolder committed{"committed"};
                std::filesystem::copy_file(std::string(VESPRIN_SOURCE_DIR "/Data/Sample/Textures/") + names[i],
                                           committed / names[i]);
                EXPECT_TRUE(committed.ReadFile(names[i]) == bytes) << names[i] << " differs from the committed copy";
            } else {
                EXPECT_TRUE(bytes == first[i]) << names[i] << " is drawn differently the second time";
            }
        }
    }
}

GameObject* FindGameObject(const char* name) {
    GameObject* found = nullptr;
    GetInstanceIDMap().ForEach([&](int32_t, Object* object) {
        if (object != nullptr && object->GetClassID() == GameObject::kClassID &&
            std::string(object->GetName()) == name) {
            found = static_cast<GameObject*>(object);
        }
    });
    return found;
}

TEST_F(SampleDataTest, TheEngineReadsTheManagersAndTheFirstSceneBack) {
    ToolRun built = Build();
    ASSERT_EQ(built.status, 0) << built.output;

    RuntimeInitialize();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data().c_str(), m_Folder.Path().string().c_str()));
    EXPECT_EQ(LoadGameManagerAssets(kGlobalGameManagersName, kGlobalGameManagersAssetsName, ~0u), "");
    BuildSettings* build = GetBuildSettings();
    ASSERT_NE(build, nullptr);
    ASSERT_EQ(build->scenes.size(), 1u);
    EXPECT_STREQ(build->scenes[0].c_str(), "Assets/Scenes/Start.direv");
    {
        // Engine containers go before the engine does.
        EngineString path, levelFile, sharedAssets;
        int32_t buildIndex = -1;
        EXPECT_TRUE(GetRuntimeSceneManager().ResolveSceneFiles("Start", -1, path, levelFile, sharedAssets, buildIndex));
        EXPECT_STREQ(levelFile.c_str(), "level0");
        EXPECT_STREQ(sharedAssets.c_str(), "sharedassets0.assets");
        ASSERT_NE(GetTimeManagerPtr(), nullptr);
        EXPECT_FLOAT_EQ(GetTimeManagerPtr()->GetFixedDeltaTime(), 0.02f);
        dynamic_array<int64_t> localIDs;
        dynamic_array<int32_t> classIDs;
        GetPersistentManager()->ListLoadableObjects("level0", localIDs, classIDs);
        // Five game objects with their transforms, three sprite renderers and the camera.
        EXPECT_EQ(localIDs.size(), 14u);
    }

    // Textures take their identifiers from a device, which goes before the engine does.
    auto device = std::make_unique<GfxDeviceNull>();
    SetGfxDevice(device.get());
    ResetAndLoadFirstScene();
    RuntimeScene* scene = GetRuntimeSceneManager().GetActiveScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->GetName().c_str(), "Start");
    size_t gameObjects = 0;
    GetInstanceIDMap().ForEach([&](int32_t, Object* object) {
        gameObjects += object != nullptr && object->GetClassID() == GameObject::kClassID ? 1 : 0;
    });
    EXPECT_EQ(gameObjects, 5u);

    // The shared assets: the preload data lists the three textures and the three sprites.
    auto* preload =
        PPtr<PreloadData>(GetPersistentManager()->InstanceIDForLocalID("sharedassets0.assets", 1)).Dereference();
    ASSERT_NE(preload, nullptr);
    ASSERT_EQ(preload->m_Assets.size(), 6u);
    struct Picture {
        const char* name;
        int32_t width, height;
        ColorRGBA32 inside;
        float pixelsPerUnit;
    };
    const Picture pictures[] = {{"ground", 64, 16, {102, 204, 51, 255}, 16.0f},
                                {"player", 32, 32, {255, 0, 0, 255}, 32.0f},
                                {"goal", 32, 32, {255, 221, 0, 255}, 32.0f}};
    for (size_t i = 0; i < 3; ++i) {
        const Picture& picture = pictures[i];
        auto* texture = dynamic_cast<Texture2D*>(preload->m_Assets[i].Dereference());
        ASSERT_NE(texture, nullptr) << picture.name;
        EXPECT_STREQ(texture->GetName(), picture.name);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32) << picture.name;
        EXPECT_FALSE(texture->HasMipMap()) << picture.name;
        EXPECT_EQ(texture->GetSettings().m_FilterMode, 0) << picture.name;
        EXPECT_EQ(texture->GetSettings().m_WrapMode, 1) << picture.name;
        ASSERT_EQ(texture->GetDataWidth(), picture.width);
        ASSERT_EQ(texture->GetDataHeight(), picture.height);
        std::vector<ColorRGBA32> texels(size_t(picture.width * picture.height));
        ASSERT_TRUE(texture->GetPixels32(0, texels.data(), int32_t(texels.size())));
        auto at = [&](int32_t x, int32_t y) { return texels[size_t(y * picture.width + x)]; };
        const ColorRGBA32 centre = at(picture.width / 2, picture.height / 2);
        EXPECT_EQ(std::vector<int>({centre.r, centre.g, centre.b, centre.a}),
                  std::vector<int>({picture.inside.r, picture.inside.g, picture.inside.b, picture.inside.a}))
            << picture.name;
        // Only the player has a transparent border, 4 pixels wide.
        const bool bordered = i == 1;
        EXPECT_EQ(at(0, 0).a, bordered ? 0 : 255) << picture.name;
        EXPECT_EQ(at(3, picture.height / 2).a, bordered ? 0 : 255) << picture.name;
        EXPECT_EQ(at(4, picture.height / 2).a, 255) << picture.name;

        auto* sprite = dynamic_cast<Sprite*>(preload->m_Assets[3 + i].Dereference());
        ASSERT_NE(sprite, nullptr) << picture.name;
        EXPECT_STREQ(sprite->GetName(), picture.name);
        EXPECT_EQ(sprite->GetRenderData().texture.Dereference(), texture);
        EXPECT_EQ(sprite->GetRect().width, float(picture.width));
        EXPECT_EQ(sprite->GetRect().height, float(picture.height));
        EXPECT_EQ(sprite->GetPixelsToUnits(), picture.pixelsPerUnit);
        EXPECT_EQ(sprite->GetOffset().x, 0.0f);
        EXPECT_EQ(sprite->GetOffset().y, 0.0f);
    }

    GameObject* camera = FindGameObject("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetTag(), 5u) << "MainCamera";
    auto* component = static_cast<Camera*>(camera->QueryComponentByClassID(kCameraClassID));
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->GetOrthographic());
    EXPECT_EQ(component->GetOrthographicSize(), 5.0f);
    EXPECT_EQ(component->GetClearFlags(), 2u);
    const SavedColor& background = component->GetBackgroundColor();
    EXPECT_EQ(std::vector<float>({background.r, background.g, background.b, background.a}),
              std::vector<float>({0.2f, 0.4f, 0.6f, 1.0f}));
    EXPECT_FALSE(GetPlayerSettings()->m_ShowDirevSplashScreen);
    struct Drawn {
        const char* object;
        size_t sprite; // index into the preload list
        int16_t order;
    };
    for (const Drawn& drawn : {Drawn{"Ground", 3, 0}, Drawn{"Player", 4, 1}, Drawn{"Goal", 5, 0}}) {
        GameObject* object = FindGameObject(drawn.object);
        ASSERT_NE(object, nullptr) << drawn.object;
        auto* renderer = static_cast<SpriteRenderer*>(object->QueryComponentByClassID(kSpriteRendererClassID));
        ASSERT_NE(renderer, nullptr) << drawn.object;
        EXPECT_EQ(renderer->GetSprite(), preload->m_Assets[drawn.sprite].Dereference()) << drawn.object;
        EXPECT_EQ(renderer->GetSortingOrder(), drawn.order) << drawn.object;
        // The built-in default sprite material, named in the built-in resources file.
        EXPECT_EQ(renderer->GetMaterialID(0),
                  GetPersistentManager()->InstanceIDForLocalID(BuiltinResources::kResourcePath, 10754))
            << drawn.object;
    }

    GameObject* world = FindGameObject("World");
    ASSERT_NE(world, nullptr);
    auto& worldTransform = *static_cast<Transform*>(world->QueryComponentByClassID(kTransformClassID));
    EXPECT_EQ(worldTransform.GetParent(), nullptr);
    ASSERT_EQ(worldTransform.GetChildrenCount(), 2u);
    EXPECT_STREQ(worldTransform.GetChild(0).GetGameObject().GetName(), "Ground");
    EXPECT_STREQ(worldTransform.GetChild(1).GetGameObject().GetName(), "Player");
    GameObject* goal = FindGameObject("Goal");
    ASSERT_NE(goal, nullptr);
    EXPECT_FALSE(goal->IsSelfActive());
    EXPECT_TRUE(world->IsSelfActive());
    PlayerCleanup(true);
    SetGfxDevice(nullptr);
    device.reset();
    RuntimeCleanup();
}

TEST_F(SampleDataTest, TheBuiltinResourcesHoldTheErrorAndClearShaders) {
    ToolRun built = Build("Data/Sample", "Data/BuiltinShaders");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(built.output, "");
    EXPECT_TRUE(std::filesystem::is_regular_file(Data() + "/direv default resources"));

    RuntimeInitialize();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data().c_str(), m_Folder.Path().string().c_str()));
    GetBuiltinResources().FillTable();
    Shader* error = Shader::GetErrorShader();
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->GetName(), "Hidden/InternalErrorShader");
    EXPECT_TRUE(error->IsBaked());
    ASSERT_NE(error->GetRuntimeShader(), nullptr);
    EXPECT_EQ(error->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
    EXPECT_EQ(error->GetRuntimeShader()->subShaders.size(), 1u);
    Shader* clear = Shader::GetClearShader();
    ASSERT_NE(clear, nullptr);
    EXPECT_STREQ(clear->GetName(), "Hidden/InternalClear");
    EXPECT_FALSE(clear->UsesDefaultRuntimeShader());
    ASSERT_EQ(clear->GetRuntimeShader()->subShaders.size(), 1u);
    EXPECT_EQ(clear->GetRuntimeShader()->subShaders[0]->passes.size(), 8u);
    EXPECT_EQ(Shader::GetErrorShader(), error);
    PlayerCleanup(true);
    Shader::ReleaseDefaultShader();
    RuntimeCleanup();
}

TEST_F(SampleDataTest, TheBuiltinLightVolumesEncloseTheShapesTheyStandFor) {
    ToolRun built = Build("Data/Sample", "Data/BuiltinShaders");
    ASSERT_EQ(built.status, 0) << built.output;
    // Meshes upload to a device when they load.
    auto device = std::make_unique<GfxDeviceNull>();
    SetGfxDevice(device.get());
    RuntimeInitialize();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data().c_str(), m_Folder.Path().string().c_str()));
    GetBuiltinResources().FillTable();
    struct Case {
        const char* name;
        Vector3f inside; // a point that must lie inside every face
        float minimumFaceDistance;
        Vector3f boundsCenter, boundsExtent;
    };
    const Case cases[] = {
        {"Cube.fbx", Vector3f(0.0f, 0.0f, 0.0f), 0.5f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f)},
        {"icosahedron.fbx", Vector3f(0.0f, 0.0f, 0.0f), 1.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0, 0, 0)},
        {"icosphere.fbx", Vector3f(0.0f, 0.0f, 0.0f), 1.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0, 0, 0)},
        {"pyramid.fbx", Vector3f(0.0f, 0.0f, 0.5f), 0.0f, Vector3f(0.0f, 0.0f, 0.5f), Vector3f(1.0f, 1.0f, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* mesh = dynamic_cast<Mesh*>(GetBuiltinResources().GetResource(kMeshClassID, c.name));
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetSubMeshCount(), 1);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        mesh->GetIndices(0, indices);
        ASSERT_FALSE(indices.empty());
        auto at = [&](uint32_t i) {
            const float* p = reinterpret_cast<const float*>(mesh->GetVertexData().GetStridedChannel(0, i).pointer);
            return Vector3f(p[0], p[1], p[2]);
        };
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const Vector3f a = at(indices[t]), b = at(indices[t + 1]), n = Cross(b - a, at(indices[t + 2]) - a);
            // Outward facing, and no nearer to the centre than the volume promises.
            const float distance = Dot(Normalize(n), a - c.inside);
            EXPECT_GT(distance, 0.0f) << "triangle " << t / 3;
            if (c.minimumFaceDistance > 0.0f) {
                EXPECT_GE(distance, c.minimumFaceDistance - 1e-4f) << "triangle " << t / 3;
            }
        }
        if (c.boundsExtent.x > 0.0f) {
            EXPECT_NEAR(mesh->GetLocalAABB().m_Center.z, c.boundsCenter.z, 1e-5f);
            EXPECT_NEAR(mesh->GetLocalAABB().m_Extent.x, c.boundsExtent.x, 1e-5f);
            EXPECT_NEAR(mesh->GetLocalAABB().m_Extent.z, c.boundsExtent.z, 1e-5f);
        }
    }
    PlayerCleanup(true);
    Shader::ReleaseDefaultShader();
    SetGfxDevice(nullptr);
    device.reset();
    RuntimeCleanup();
}

TEST_F(SampleDataTest, TheBuiltinShadersCompileAndDrawOnTheOpenGLESDevice) {
    ToolRun built = Build("Data/Sample", "Data/BuiltinShaders");
    ASSERT_EQ(built.status, 0) << built.output;
    RuntimeInitialize();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data().c_str(), m_Folder.Path().string().c_str()));
    // A process's static initialisers run once; a start-up after an earlier clean-up finds no name table.
    if (!ShaderPropertyName::IsTableInitialized()) {
        ShaderPropertyName::InitializeTable();
    }
    {
        TestSupport::GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        TestSupport::LogCapture capture;
        GetBuiltinResources().FillTable();
        size_t passes = 0;
        auto* depthNormals = dynamic_cast<Shader*>(
            GetBuiltinResources().GetResource(kShaderClassID, "Camera-DepthNormalTexture.shader"));
        ASSERT_NE(depthNormals, nullptr);
        EXPECT_STREQ(depthNormals->GetName(), "Hidden/Camera-DepthNormalTexture");
        for (Shader* shader : {Shader::GetErrorShader(), Shader::GetClearShader(), depthNormals}) {
            ASSERT_NE(shader, nullptr);
            for (const auto& pass : shader->GetRuntimeShader()->subShaders.at(0)->passes) {
                ProgramVariant* vertex = pass->programs[kParsedProgramVertex]->GetVariants().at(0);
                vertex->EnsureGpuProgram();
                ASSERT_NE(vertex->gpuProgram, nullptr) << shader->GetName();
                EXPECT_TRUE(vertex->gpuProgram->IsSupported()) << shader->GetName();
                EXPECT_EQ(vertex->channels.channels[0], kShaderChannelVertex);
                ++passes;
            }
        }
        EXPECT_EQ(passes, 10u) << "the error shader's pass, the clear shader's eight and the depth-normals pass";
        // The flare and halo sprites' shaders, found by their names as their managers find them.
        for (const char* file : {"Internal-Flare.shader", "Internal-Halo.shader"}) {
            auto* shader = dynamic_cast<Shader*>(GetBuiltinResources().GetResource(kShaderClassID, file));
            ASSERT_NE(shader, nullptr) << file;
            ProgramVariant* vertex = shader->GetRuntimeShader()
                                         ->subShaders.at(0)
                                         ->passes.at(0)
                                         ->programs[kParsedProgramVertex]
                                         ->GetVariants()
                                         .at(0);
            vertex->EnsureGpuProgram();
            ASSERT_NE(vertex->gpuProgram, nullptr) << file;
            EXPECT_TRUE(vertex->gpuProgram->IsSupported()) << file;
        }
        EXPECT_STREQ(
            dynamic_cast<Shader*>(GetBuiltinResources().GetResource(kShaderClassID, "Internal-Halo.shader"))->GetName(),
            "Hidden/Internal-Halo");
        for (const auto& line : capture.Console()) {
            EXPECT_EQ(line.text.find("failed"), std::string::npos) << line.text;
        }
        EXPECT_FALSE(capture.Has("unrecognised"));

        // The error shader's pass applied as renderers apply passes, then one triangle over the lower left half.
        device->BeginFrame();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        device->SetProjectionMatrix(Matrix4x4f());
        device->SetViewMatrix(Matrix4x4f());
        ShaderPassContext context;
        RuntimePass& pass = *Shader::GetErrorShader()->GetRuntimeShader()->subShaders.at(0)->passes.at(0);
        const ChannelAssigns* channels = ApplyPass(pass, 0, nullptr, context, Shader::GetErrorShader(), 0);
        ASSERT_NE(channels, nullptr);
        // Clockwise, the device's front faces.
        const float triangle[9] = {-1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f};
        VertexBuffer* vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, 0, 0, sizeof(triangle), triangle, 0);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        const VertexStreamSource stream{vertices, 12};
        DrawBuffersRange range;
        range.vertexCount = 3;
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, device->GetVertexDeclaration(layout), *channels);
        uint8_t inside[4] = {}, outside[4] = {};
        device.Api().glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
        device.Api().glReadPixels(56, 56, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
        EXPECT_EQ(std::vector<uint8_t>(inside, inside + 4), (std::vector<uint8_t>{255, 0, 255, 255}));
        EXPECT_EQ(std::vector<uint8_t>(outside, outside + 4), (std::vector<uint8_t>{0, 0, 0, 255}));
        device->DeleteBuffer(vertices);

        // A viewport inset by one pixel, which the device's clear does not honour: the clear shader's quad,
        // streamed through the device's dynamic vertex buffer, changes only the viewport's pixels.
        ASSERT_FALSE(GetGraphicsCaps().clearIsLimitedToViewport);
        device->SetViewport({0, 0, 64, 64});
        device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        device->SetViewport({1, 1, 62, 62});
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        ClearRenderTarget(kGfxClearColor, green, 1.0f, 0);
        auto pixel = [&](int32_t x, int32_t y) {
            uint8_t rgba[4] = {};
            device.Api().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            return std::vector<uint8_t>(rgba, rgba + 4);
        };
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{62, 62}, std::pair{32, 20}}) {
            EXPECT_EQ(pixel(x, y), (std::vector<uint8_t>{0, 255, 0, 255})) << x << ", " << y;
        }
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 63}, std::pair{0, 32}, std::pair{32, 63}}) {
            EXPECT_EQ(pixel(x, y), (std::vector<uint8_t>{0, 0, 0, 255})) << x << ", " << y;
        }
        device->EndFrame();
        // Their buffers go back to the engine's heap, which the clean-up shuts down.
        device->DestroyImmediateResources();
        device->ReleaseDynamicVBO();
        PlayerCleanup(true);
        Shader::ReleaseDefaultShader();
    }
    // No RuntimeCleanup here: the software GL driver (its LLVM code generator) takes blocks through the
    // engine's operator new and frees them only at process exit, and blocks freed after the memory manager
    // has gone would be lost.
}

TEST_F(SampleDataTest, TheDefaultSpriteMaterialBlendsItsTextureOverTheTargetOnTheOpenGLESDevice) {
    ToolRun built = Build("Data/Sample", "Data/BuiltinShaders");
    ASSERT_EQ(built.status, 0) << built.output;
    RuntimeInitialize();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data().c_str(), m_Folder.Path().string().c_str()));
    if (!ShaderPropertyName::IsTableInitialized()) {
        ShaderPropertyName::InitializeTable();
    }
    {
        TestSupport::GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        TestSupport::LogCapture capture;
        GetBuiltinResources().FillTable();
        auto* material =
            static_cast<Direv::Material*>(GetBuiltinResources().GetResource(kMaterialClassID, "Sprites-Default.mat"));
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetName(), "Sprites-Default.mat");
        ASSERT_NE(material->GetShader(), nullptr);
        EXPECT_STREQ(material->GetShader()->GetName(), "Sprites/Default");
        EXPECT_EQ(material->GetActualRenderQueue(), 3000);
        EXPECT_TRUE(material->HasProperty(FastPropertyName("_MainTex")));
        EXPECT_TRUE(material->HasProperty(FastPropertyName("_AlphaTex")));

        auto texture = [](const ColorRGBA32& color) {
            auto* made =
                static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
            made->Reset();
            made->InitTexture(1, 1, kTexFormatRGBA32, 0);
            made->SetPixels32(0, &color, 1);
            made->Apply(false, false);
            return made;
        };
        Texture2D* halfGreen = texture(ColorRGBA32(0, 255, 0, 128));
        Texture2D* opaqueAlpha = texture(ColorRGBA32(255, 0, 0, 0));
        material->SetTexture(FastPropertyName("_MainTex"), halfGreen);
        material->SetTexture(FastPropertyName("_AlphaTex"), opaqueAlpha);

        // A quad over the lower half: position, white vertex colour, texture coordinate.
        struct Vertex {
            float x, y, z;
            uint8_t rgba[4];
            float u, v;
        };
        const Vertex quad[6] = {{-1, -1, 0, {255, 255, 255, 255}, 0, 0}, {-1, 0, 0, {255, 255, 255, 255}, 0, 1},
                                {1, -1, 0, {255, 255, 255, 255}, 1, 0},  {1, -1, 0, {255, 255, 255, 255}, 1, 0},
                                {1, 0, 0, {255, 255, 255, 255}, 1, 1},   {-1, 0, 0, {255, 255, 255, 255}, 0, 1}};
        VertexBuffer* vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, 0, 0, sizeof(quad), quad, 0);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        layout.channels[kShaderChannelColor] = {0, 12, 2, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 16, 0, 2};
        const VertexStreamSource stream{vertices, sizeof(Vertex)};
        auto pixel = [&](int32_t x, int32_t y) {
            uint8_t rgba[4] = {};
            device.Api().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            return std::vector<int32_t>(rgba, rgba + 4);
        };
        auto drawOverRed = [&] {
            const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            device->Clear(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
            device->SetProjectionMatrix(Matrix4x4f());
            device->SetViewMatrix(Matrix4x4f());
            ShaderPassContext context;
            const ChannelAssigns* channels = material->SetPass(0, context, 0);
            ASSERT_NE(channels, nullptr);
            DrawBuffersRange range;
            range.vertexCount = 6;
            device->DrawBuffers(nullptr, &stream, 1, &range, 1, device->GetVertexDeclaration(layout), *channels);
        };
        auto near = [](const std::vector<int32_t>& got, const std::vector<int32_t>& want) {
            for (size_t i = 0; i < 3; ++i) {
                if (std::abs(got[i] - want[i]) > 1) {
                    return false;
                }
            }
            return true;
        };

        device->BeginFrame();
        // Green at alpha 128 over red, in both winding orders (no culling); the upper half stays red.
        drawOverRed();
        EXPECT_TRUE(near(pixel(20, 10), {127, 128, 0})) << pixel(20, 10)[0] << " " << pixel(20, 10)[1];
        EXPECT_TRUE(near(pixel(50, 20), {127, 128, 0}));
        EXPECT_EQ(pixel(20, 50), (std::vector<int32_t>{255, 0, 0, 255}));
        // The external-alpha variant takes the alpha from the second texture's red channel: opaque green.
        material->EnableKeyword("ETC1_EXTERNAL_ALPHA");
        drawOverRed();
        EXPECT_TRUE(near(pixel(20, 10), {0, 255, 0})) << pixel(20, 10)[0] << " " << pixel(20, 10)[1];
        device->EndFrame();
        for (const auto& line : capture.Console()) {
            EXPECT_EQ(line.text.find("failed"), std::string::npos) << line.text;
        }

        device->DeleteBuffer(vertices);
        DestroySingleObject(halfGreen);
        DestroySingleObject(opaqueAlpha);
        device->DestroyImmediateResources();
        device->ReleaseDynamicVBO();
        PlayerCleanup(true);
        Shader::ReleaseDefaultShader();
    }
}

TEST_F(SampleDataTest, SpriteRenderersDrawnByACameraBlendWithTheDefaultSpriteMaterial) {
    ToolRun built = Build("Data/Sample", "Data/BuiltinShaders");
    ASSERT_EQ(built.status, 0) << built.output;
    RuntimeInitialize();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data().c_str(), m_Folder.Path().string().c_str()));
    if (!ShaderPropertyName::IsTableInitialized()) {
        ShaderPropertyName::InitializeTable();
    }
    {
        TestSupport::JobSystemScope jobs;
        TestSupport::GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        TestSupport::LogCapture capture;
        TestSupport::InstallSizedScreen(64, 64);
        GetMeshVertexFormatManager().ForgetDeclarations();
        GetBuiltinResources().FillTable();
        // What the engine's graphics start-up ends with: the sprite renderers fetch their material.
        GetGlobalCallbacks().graphicsInitialized.Invoke();
        ASSERT_NE(SpriteRenderer::GetDefaultMaterial(), nullptr);

        std::vector<GameObject*> objects;
        std::vector<Object*> assets;
        auto makeObject = [&](const char* name) -> Transform& {
            GameObject* made = CreateGameObjectWithComponents(name, {"Transform"});
            objects.push_back(made);
            return *made->GetTransformComponent();
        };
        Transform& cameraObject = makeObject("Camera");
        cameraObject.SetLocalPosition(Vector3f(0, 0, -10));
        auto* camera = static_cast<Camera*>(AddComponentByClassName(cameraObject.GetGameObject(), "Camera"));
        ASSERT_NE(camera, nullptr);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(SavedColor(0.0f, 0.0f, 1.0f, 1.0f));

        // A sprite of one colour (or of a red and a blue texel side by side) at 4 pixels per unit, point
        // sampled: the 4 x 4 ones are one unit square.
        auto sprite = [&](int32_t width, const std::vector<ColorRGBA32>& pixels) {
            auto* texture =
                static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
            texture->Reset();
            assets.push_back(texture);
            const int32_t height = int32_t(pixels.size()) / width;
            texture->InitTexture(width, height, kTexFormatRGBA32, 0);
            texture->SetPixels32(0, pixels.data(), int32_t(pixels.size()));
            texture->SetFilterMode(0);
            texture->Apply(false, false);
            auto* made = static_cast<Sprite*>(ProduceObject(kSpriteClassID, 0, kMemBaseObject, kCreateObjectDefault));
            made->Reset();
            assets.push_back(made);
            made->Initialize(texture, Rectf(0, 0, float(width), float(height)), Vector2f(0.5f, 0.5f), 0,
                             Sprite::kMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, float(height));
            made->AfterLoad(kDefaultAwakeFromLoad);
            return made;
        };
        auto renderer = [&](Sprite* drawn, const Vector3f& position, int16_t order) -> SpriteRenderer& {
            Transform& transform = makeObject("Sprite");
            transform.SetLocalPosition(position);
            auto* made =
                static_cast<SpriteRenderer*>(AddComponentByClassName(transform.GetGameObject(), "SpriteRenderer"));
            made->SetSprite(drawn->GetInstanceID());
            made->SetSortingOrder(order);
            return *made;
        };
        SpriteRenderer& red =
            renderer(sprite(4, std::vector<ColorRGBA32>(16, ColorRGBA32(255, 0, 0, 255))), {0, 0, 0}, 0);
        SpriteRenderer& green =
            renderer(sprite(4, std::vector<ColorRGBA32>(16, ColorRGBA32(0, 255, 0, 128))), {0.5f, 0, 0}, 1);
        EXPECT_EQ(red.GetMaterialID(0), SpriteRenderer::GetDefaultMaterial()->GetInstanceID());
        ProcessPendingRendererRefreshes(true);

        std::vector<uint8_t> pixels;
        auto frame = [&] {
            GetPlayerGraphicsHooks().updateRendererVisibility();
            RenderFrame();
            pixels.assign(64 * 64 * 4, 0);
            device.Api().glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            if (device->IsInsideFrame()) {
                device->EndFrame();
            }
        };
        auto at = [&](int32_t x, int32_t y) {
            const uint8_t* p = &pixels[size_t(y * 64 + x) * 4];
            return std::vector<int32_t>{p[0], p[1], p[2]};
        };
        auto near = [](const std::vector<int32_t>& got, const std::vector<int32_t>& want) {
            for (size_t i = 0; i < 3; ++i) {
                if (std::abs(got[i] - want[i]) > 1) {
                    return false;
                }
            }
            return true;
        };
        frame();
        // Red covers x 16-47, green x 32-63 (both y 16-47).
        EXPECT_TRUE(near(at(40, 32), {127, 128, 0})) << at(40, 32)[0] << " " << at(40, 32)[1] << " " << at(40, 32)[2];
        EXPECT_EQ(at(20, 32), (std::vector<int32_t>{255, 0, 0}));
        EXPECT_TRUE(near(at(56, 32), {0, 128, 127})) << at(56, 32)[0] << " " << at(56, 32)[1] << " " << at(56, 32)[2];
        EXPECT_EQ(at(8, 32), (std::vector<int32_t>{0, 0, 255}));
        EXPECT_EQ(at(32, 56), (std::vector<int32_t>{0, 0, 255}));

        // A two-texel sprite, red on the left and blue on the right, mirrored: red shows on the right.
        green.SetEnabled(false);
        red.SetEnabled(false);
        SpriteRenderer& pair =
            renderer(sprite(2, {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255)}), {0, 0, 0}, 0);
        camera->SetBackgroundColor(SavedColor(0.0f, 0.0f, 0.0f, 1.0f));
        ProcessPendingRendererRefreshes(true);
        frame();
        EXPECT_EQ(at(16, 32), (std::vector<int32_t>{255, 0, 0}));
        EXPECT_EQ(at(48, 32), (std::vector<int32_t>{0, 0, 255}));
        pair.SetFlipX(true);
        frame();
        EXPECT_EQ(at(16, 32), (std::vector<int32_t>{0, 0, 255}));
        EXPECT_EQ(at(48, 32), (std::vector<int32_t>{255, 0, 0}));
        // Two renderers of one sprite make one run, transformed into world space by the batch's jobs.
        pair.SetEnabled(false);
        Sprite* redSquare = sprite(4, std::vector<ColorRGBA32>(16, ColorRGBA32(255, 0, 0, 255)));
        renderer(redSquare, {-0.5f, 0.5f, 0}, 0);
        renderer(redSquare, {0.5f, -0.5f, 0}, 0);
        ProcessPendingRendererRefreshes(true);
        frame();
        EXPECT_EQ(at(16, 48), (std::vector<int32_t>{255, 0, 0}));
        EXPECT_EQ(at(48, 16), (std::vector<int32_t>{255, 0, 0}));
        EXPECT_EQ(at(16, 16), (std::vector<int32_t>{0, 0, 0}));
        EXPECT_EQ(at(48, 48), (std::vector<int32_t>{0, 0, 0}));
        for (const auto& line : capture.Console()) {
            EXPECT_EQ(line.text.find("failed"), std::string::npos) << line.text;
        }

        for (GameObject* object : objects) {
            DestroyGameObjectHierarchy(*object);
        }
        ProcessPendingRendererRefreshes(true);
        for (Object* object : assets) {
            DestroySingleObject(object);
        }
        GetCameraRegistry().SetCurrentCamera(nullptr);
        TestSupport::RemoveSizedScreen();
        GetMeshVertexFormatManager().ForgetDeclarations();
        device->DestroyImmediateResources();
        device->ReleaseDynamicVBO();
        PlayerCleanup(true);
        Shader::ReleaseDefaultShader();
    }
}

TEST_F(SampleDataTest, TheCopyAndGUITextureShadersDrawFromTheBuiltinResourcesOnTheOpenGLESDevice) {
    ToolRun built = Build("Data/Sample", "Data/BuiltinShaders");
    ASSERT_EQ(built.status, 0) << built.output;
    RuntimeInitialize();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data().c_str(), m_Folder.Path().string().c_str()));
    if (!ShaderPropertyName::IsTableInitialized()) {
        ShaderPropertyName::InitializeTable();
    }
    {
        TestSupport::GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        GetMeshVertexFormatManager().ForgetDeclarations(); // made by an earlier test's device
        TestSupport::LogCapture capture;
        GetBuiltinResources().FillTable();
        Direv::Material* copy = Graphics::GetBlitCopyMaterial();
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetShader()->GetName(), "Hidden/BlitCopy");

        auto* green = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        green->Reset();
        green->InitTexture(1, 1, kTexFormatRGBA32, 0);
        const ColorRGBA32 opaqueGreen(0, 255, 0, 255);
        green->SetPixels32(0, &opaqueGreen, 1);
        green->Apply(false, false);
        auto pixel = [&](int32_t x, int32_t y) {
            uint8_t rgba[4] = {};
            device.Api().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            return std::vector<int32_t>(rgba, rgba + 4);
        };
        device->BeginFrame();
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
        // The copy material over the whole back buffer.
        Graphics::Blit(green, nullptr);
        EXPECT_EQ(pixel(5, 5), (std::vector<int32_t>{0, 255, 0, 255}));
        EXPECT_EQ(pixel(60, 60), (std::vector<int32_t>{0, 255, 0, 255}));
        // The splash's GUI draw at half tint keeps the texture's colour, in its rectangle only.
        device->Clear(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
        device->SetViewport(RectInt{0, 0, 64, 64});
        Matrix4x4f pixels;
        pixels.SetOrtho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 100.0f);
        device->SetProjectionMatrix(pixels);
        device->SetViewMatrix(Matrix4x4f());
        const GUIDrawingHooks& hooks = GetGUIDrawingHooks();
        ASSERT_NE(hooks.drawGUITexture, nullptr);
        hooks.drawGUITexture(8.0f, 8.0f, 16.0f, 16.0f, green, ColorRGBA32(128, 128, 128, 128));
        EXPECT_EQ(pixel(10, 10), (std::vector<int32_t>{0, 255, 0, 255}));
        EXPECT_EQ(pixel(30, 30), (std::vector<int32_t>{255, 0, 0, 255}));
        device->EndFrame();
        for (const auto& line : capture.Console()) {
            EXPECT_EQ(line.text.find("failed"), std::string::npos) << line.text;
        }
        EXPECT_FALSE(capture.Has("Unable to use Blit"));
        DestroySingleObject(green);
        Graphics::CleanupBlitCopyMaterial();
        CleanupGUITextureMaterial();
        device->DestroyImmediateResources();
        device->ReleaseDynamicVBO();
        GetMeshVertexFormatManager().ForgetDeclarations();
        PlayerCleanup(true);
        Shader::ReleaseDefaultShader();
    }
}

TEST_F(SampleDataTest, TheBuiltinResourcesHoldTheDrawnPictures) {
    const std::string pictures = (m_Folder / "Pictures").string();
    std::filesystem::create_directories(pictures);
    ToolRun drawn = Run("'" VESPRIN_PICTURE_TOOL_PATH "' '" + pictures + "' 2>&1");
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    ToolRun built = Build("Data/Sample", "Data/BuiltinShaders", pictures);
    ASSERT_EQ(built.status, 0) << built.output;

    RuntimeInitialize();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data().c_str(), m_Folder.Path().string().c_str()));
    {
        // Textures take their identifiers from a device.
        GfxDeviceNull device;
        SetGfxDevice(&device);
        GetBuiltinResources().FillTable();
        for (const char* name : {"DirevSplash-cube.png", "DirevSplash-text.png", "DirevWaterMark-dev.png"}) {
            auto* texture = static_cast<Texture2D*>(GetBuiltinResources().GetResource(kTexture2DClassID, name));
            ASSERT_NE(texture, nullptr) << name;
            EXPECT_STREQ(texture->GetName(), name);
            EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32) << name;
            EXPECT_GT(texture->GetDataWidth(), texture->GetDataHeight() / 2) << name;
        }
        GetBuiltinResources().UnloadAll();
        SetGfxDevice(nullptr);
    }
    PlayerCleanup(true);
    Shader::ReleaseDefaultShader();
    RuntimeCleanup();

    // A picture that is not one stops the build.
    std::filesystem::resize_file(pictures + "/DirevSplash-text.png", 16);
    ToolRun broken = Build("Data/Sample", "Data/BuiltinShaders", pictures);
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.output.find("DirevSplash-text.png: is not a PNG or JPEG picture"), std::string::npos)
        << broken.output;
}

TEST_F(SampleDataTest, ABadSourceStopsTheBuildWithOneLineAndKeepsTheArchive) {
    ASSERT_EQ(Build().status, 0);
    const std::string good = m_Folder.ReadFile("Data/data.direv3d");
    const std::filesystem::path copy = m_Folder / "Sources";
    const std::string scene = copy.string() + "/Scenes/Start.scene";
    const std::string project = copy.string() + "/project.txt";
    const std::string assets = copy.string() + "/assets.txt";
    struct Case {
        const char* file; // under the copy
        const char* contents;
        std::string line;
    };
    const Case cases[] = {
        {"Scenes/Start.scene", "object World\n# a comment\nobjekt Ground\n", scene + ":3: unknown word 'objekt'"},
        {"Scenes/Start.scene", "object World\nobject Ground parent Wrld\n", scene + ":2: unknown parent 'Wrld'"},
        {"Scenes/Start.scene", "object World position 1 two 3\n", scene + ":1: a number is expected after 'position'"},
        {"Scenes/Start.scene", "object World\nobject Player\nobject Player parent World\n",
         scene + ":3: object 'Player' is defined twice"},
        {"project.txt", "scene Assets/Scenes/Start.direv\n\nscene Assets/Scenes/Other.direv\n",
         project + ":3: no scene file for 'Assets/Scenes/Other.direv'"},
        {"project.txt", "fixedTimestep fast\n", project + ":1: a number is expected after 'fixedTimestep'"},
        {"project.txt", "scene Assets/Scenes/Start.direv\nsplash maybe\n", project + ":2: 'splash' is on or off"},
        {"assets.txt", "texture ground Textures/ground.png\ntexture nope Textures/nope.png\n",
         assets + ":2: cannot read 'Textures/nope.png'"},
        {"assets.txt", "texture ground Textures/ground.png filter fuzzy\n",
         assets + ":1: 'filter' is point or bilinear"},
        {"assets.txt", "sprite hero hero\n", assets + ":1: unknown texture 'hero'"},
        {"Scenes/Start.scene", "object World\nsprite-renderer hero\n", scene + ":2: unknown sprite 'hero'"},
        {"Scenes/Start.scene", "object Eye\ncamera orthographic x\n",
         scene + ":2: a number is expected after 'orthographic'"},
        {"Scenes/Start.scene", "camera\nobject Eye\n", scene + ":1: a component needs an object before it"},
        {"Scenes/Start.scene", "object Eye\ncamera clear sometimes\n",
         scene + ":2: 'clear' is skybox, color, depth or nothing"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(copy);
        std::filesystem::copy(VESPRIN_SOURCE_DIR "/Data/Sample", copy, std::filesystem::copy_options::recursive);
        m_Folder.WriteFile(std::string("Sources/") + c.file, c.contents);
        ToolRun run = Build(copy.string());
        EXPECT_EQ(run.status, 1) << c.line;
        EXPECT_EQ(run.output, c.line + "\n");
        EXPECT_TRUE(m_Folder.ReadFile("Data/data.direv3d") == good) << c.line;
    }
}

} // namespace
