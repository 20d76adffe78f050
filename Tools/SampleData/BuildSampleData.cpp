// Builds the player data archive from the text sources ("BuildSampleData <source folder> <data folder>
// [<built-in shader folder> [<built-in picture folder>]]"): "<data folder>/data.direv3d" with the global
// managers, their preload data and, per scene of the build, its level and shared assets; given the shader
// folder, also the built-in resources file "<data folder>/direv default resources" with the engine's own
// shaders under their built-in names, and given the picture folder, the splash and watermark pictures
// (PNG files decoded into textures). The first scene's shared assets hold the textures and sprites of
// "assets.txt", listed by their preload data; its level holds the game objects with their components.
// Every byte is made by the engine's own writers. Bad sources stop the build with one
// "<file>:<line>: <what is wrong>" line and the previous archive stays as it was.
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/ImageLoading.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Tests/Support/PlayerDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// "Sprites-Default.mat" in the built-in resources file: sprite renderers name it there.
constexpr int64_t kSpriteMaterialLocalID = 10754;

struct SourceError {
    std::string where; // "<file>:<line>"
    std::string what;
};

struct CameraSource {
    std::optional<float> orthographicSize; // orthographic when set
    std::optional<uint32_t> clearFlags;
    std::optional<SavedColor> background;
    std::optional<float> depth;
};

struct SpriteRendererSource {
    std::string sprite;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    int16_t order = 0;
    bool flipX = false;
    bool flipY = false;
};

// One component line: a camera or a sprite renderer of the object line before it.
struct ComponentSource {
    std::optional<CameraSource> camera;
    std::optional<SpriteRendererSource> spriteRenderer;
    std::string where;
};

struct ObjectSource {
    std::string name;
    std::string parent; // empty for a root
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    uint32_t layer = 0;
    std::string tag;
    bool active = true;
    std::string where;
    std::vector<ComponentSource> components;
};

struct TextureSource {
    std::string name;
    std::string file;  // as the line names it, under the source folder
    std::string bytes; // the picture file
    std::optional<int32_t> filter;
    std::optional<int32_t> wrap;
    std::string where;
};

struct SpriteSource {
    std::string name;
    size_t texture = 0;        // index into the texture list
    std::optional<Rectf> rect; // the whole texture when unset
    Vector2f pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    std::string where;
};

struct SceneSource {
    std::string path; // as the build lists it
    std::vector<ObjectSource> objects;
};

struct ProjectSource {
    std::string product;
    std::optional<std::string> version;
    std::vector<SceneSource> scenes;
    std::optional<float> fixedTimestep;
    std::optional<float> maximumTimestep;
    std::optional<float> timeScale;
    std::optional<bool> splash;
    std::vector<TextureSource> textures;
    std::vector<SpriteSource> sprites;
};

// The words of one source line, "#" to the end of the line left out; a word in double quotes may hold
// spaces ("Main Camera").
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    const size_t end = line.find('#');
    const size_t length = end == std::string::npos ? line.size() : end;
    while (at < length) {
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
            ++at;
        } else if (line[at] == '"') {
            size_t close = line.find('"', at + 1);
            close = close == std::string::npos || close > length ? length : close;
            words.push_back(line.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            size_t stop = line.find_first_of(" \t\r", at);
            stop = stop == std::string::npos || stop > length ? length : stop;
            words.push_back(line.substr(at, stop - at));
            at = stop;
        }
    }
    return words;
}

class LineReader {
public:
    LineReader(std::vector<std::string> words, std::string where)
        : m_Words(std::move(words)), m_Where(std::move(where)) {}

    bool AtEnd() const { return m_Next == m_Words.size(); }
    const std::string& Where() const { return m_Where; }
    std::string Word() { return m_Words[m_Next++]; }

    std::string Text(const std::string& after) {
        if (AtEnd()) {
            throw SourceError{m_Where, "a name is expected after '" + after + "'"};
        }
        return Word();
    }
    float Number(const std::string& after) {
        if (!AtEnd()) {
            const std::string& word = m_Words[m_Next];
            char* end = nullptr;
            float value = std::strtof(word.c_str(), &end);
            if (end != word.c_str() && *end == '\0') {
                ++m_Next;
                return value;
            }
        }
        throw SourceError{m_Where, "a number is expected after '" + after + "'"};
    }
    void Numbers(const std::string& after, float* values, int count) {
        for (int i = 0; i < count; ++i) {
            values[i] = Number(after);
        }
    }
    void End() {
        if (!AtEnd()) {
            throw SourceError{m_Where, "unexpected '" + m_Words[m_Next] + "' at the end of the line"};
        }
    }

private:
    std::vector<std::string> m_Words;
    std::string m_Where;
    size_t m_Next = 0;
};

// Calls `parse` with a reader for every line of `path` that holds a word.
template <typename Parse>
void ForEachLine(const std::string& path, Parse&& parse) {
    std::ifstream file(path);
    if (!file) {
        throw SourceError{path, "cannot be read"};
    }
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        std::vector<std::string> words = Words(line);
        if (!words.empty()) {
            LineReader reader(std::move(words), path + ":" + std::to_string(number));
            parse(reader);
        }
    }
}

// A number the line gives that must be whole and within [low, high].
int32_t WholeNumber(LineReader& line, const std::string& after, int32_t low, int32_t high) {
    float value = line.Number(after);
    if (value < float(low) || value > float(high) || float(int32_t(value)) != value) {
        throw SourceError{line.Where(), "'" + after + "' wants a whole number from " + std::to_string(low) + " to " +
                                            std::to_string(high)};
    }
    return int32_t(value);
}

// One of `names` (the value of choice i is `values[i]`).
template <size_t N>
int32_t Choice(LineReader& line, const std::string& after, const char* const (&names)[N], const int32_t (&values)[N]) {
    std::string word = line.AtEnd() ? std::string() : line.Word();
    std::string list;
    for (size_t i = 0; i < N; ++i) {
        if (word == names[i]) {
            return values[i];
        }
        list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(names[i]);
    }
    throw SourceError{line.Where(), "'" + after + "' is " + list};
}

CameraSource ReadCamera(LineReader& line) {
    CameraSource camera;
    while (!line.AtEnd()) {
        std::string option = line.Word();
        if (option == "orthographic") {
            camera.orthographicSize = line.Number(option);
        } else if (option == "clear") {
            static const char* const kNames[] = {"skybox", "color", "depth", "nothing"};
            static const int32_t kValues[] = {Camera::kSkybox, Camera::kSolidColor, Camera::kDepthOnly,
                                              Camera::kDontClear};
            camera.clearFlags = uint32_t(Choice(line, option, kNames, kValues));
        } else if (option == "background") {
            float rgba[4];
            line.Numbers(option, rgba, 4);
            camera.background = SavedColor(Vector4f(rgba[0], rgba[1], rgba[2], rgba[3]));
        } else if (option == "depth") {
            camera.depth = line.Number(option);
        } else {
            throw SourceError{line.Where(), "unknown word '" + option + "'"};
        }
    }
    return camera;
}

SpriteRendererSource ReadSpriteRenderer(LineReader& line, const ProjectSource& project) {
    SpriteRendererSource renderer;
    renderer.sprite = line.Text("sprite-renderer");
    bool known = false;
    for (const SpriteSource& sprite : project.sprites) {
        known = known || sprite.name == renderer.sprite;
    }
    if (!known) {
        throw SourceError{line.Where(), "unknown sprite '" + renderer.sprite + "'"};
    }
    while (!line.AtEnd()) {
        std::string option = line.Word();
        if (option == "color") {
            float rgba[4];
            line.Numbers(option, rgba, 4);
            renderer.color = ColorRGBAf(rgba[0], rgba[1], rgba[2], rgba[3]);
        } else if (option == "order") {
            renderer.order = int16_t(WholeNumber(line, option, -32768, 32767));
        } else if (option == "flipx") {
            renderer.flipX = true;
        } else if (option == "flipy") {
            renderer.flipY = true;
        } else {
            throw SourceError{line.Where(), "unknown word '" + option + "'"};
        }
    }
    return renderer;
}

std::vector<ObjectSource> ReadScene(const std::string& path, const ProjectSource& project) {
    std::vector<ObjectSource> objects;
    ForEachLine(path, [&](LineReader& line) {
        std::string word = line.Word();
        if (word == "camera" || word == "sprite-renderer") {
            if (objects.empty()) {
                throw SourceError{line.Where(), "a component needs an object before it"};
            }
            ComponentSource component;
            component.where = line.Where();
            if (word == "camera") {
                component.camera = ReadCamera(line);
            } else {
                component.spriteRenderer = ReadSpriteRenderer(line, project);
            }
            objects.back().components.push_back(std::move(component));
            return;
        }
        if (word != "object") {
            throw SourceError{line.Where(), "unknown word '" + word + "'"};
        }
        ObjectSource object;
        object.where = line.Where();
        object.name = line.Text("object");
        for (const ObjectSource& earlier : objects) {
            if (earlier.name == object.name) {
                throw SourceError{line.Where(), "object '" + object.name + "' is defined twice"};
            }
        }
        while (!line.AtEnd()) {
            std::string option = line.Word();
            if (option == "parent") {
                object.parent = line.Text(option);
                bool known = false;
                for (const ObjectSource& earlier : objects) {
                    known = known || earlier.name == object.parent;
                }
                if (!known) {
                    throw SourceError{line.Where(), "unknown parent '" + object.parent + "'"};
                }
            } else if (option == "position") {
                line.Numbers(option, object.position, 3);
            } else if (option == "rotation") {
                line.Numbers(option, object.rotation, 4);
            } else if (option == "scale") {
                line.Numbers(option, object.scale, 3);
            } else if (option == "layer") {
                float layer = line.Number(option);
                if (layer < 0 || layer > 31 || float(int(layer)) != layer) {
                    throw SourceError{line.Where(), "the layer must be a whole number from 0 to 31"};
                }
                object.layer = uint32_t(layer);
            } else if (option == "tag") {
                object.tag = line.Text(option);
            } else if (option == "active") {
                float active = line.Number(option);
                if (active != 0 && active != 1) {
                    throw SourceError{line.Where(), "'active' is 0 or 1"};
                }
                object.active = active == 1;
            } else {
                throw SourceError{line.Where(), "unknown word '" + option + "'"};
            }
        }
        objects.push_back(std::move(object));
    });
    return objects;
}

// "assets.txt" (optional): the textures and sprites of the first scene's shared assets. The pictures are
// read here, so a missing one stops the build before anything is written.
void ReadAssets(const std::string& sourceFolder, ProjectSource& project) {
    const std::string path = sourceFolder + "/assets.txt";
    if (!std::filesystem::exists(path)) {
        return;
    }
    ForEachLine(path, [&](LineReader& line) {
        std::string word = line.Word();
        if (word == "texture") {
            TextureSource texture;
            texture.where = line.Where();
            texture.name = line.Text(word);
            for (const TextureSource& earlier : project.textures) {
                if (earlier.name == texture.name) {
                    throw SourceError{line.Where(), "texture '" + texture.name + "' is defined twice"};
                }
            }
            texture.file = line.Text(texture.name);
            std::ifstream file(sourceFolder + "/" + texture.file, std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            if (!file || !std::filesystem::is_regular_file(sourceFolder + "/" + texture.file)) {
                throw SourceError{line.Where(), "cannot read '" + texture.file + "'"};
            }
            texture.bytes = bytes.str();
            while (!line.AtEnd()) {
                std::string option = line.Word();
                if (option == "filter") {
                    static const char* const kNames[] = {"point", "bilinear"};
                    static const int32_t kValues[] = {0, 1};
                    texture.filter = Choice(line, option, kNames, kValues);
                } else if (option == "wrap") {
                    static const char* const kNames[] = {"clamp", "repeat"};
                    static const int32_t kValues[] = {1, 0};
                    texture.wrap = Choice(line, option, kNames, kValues);
                } else {
                    throw SourceError{line.Where(), "unknown word '" + option + "'"};
                }
            }
            project.textures.push_back(std::move(texture));
        } else if (word == "sprite") {
            SpriteSource sprite;
            sprite.where = line.Where();
            sprite.name = line.Text(word);
            for (const SpriteSource& earlier : project.sprites) {
                if (earlier.name == sprite.name) {
                    throw SourceError{line.Where(), "sprite '" + sprite.name + "' is defined twice"};
                }
            }
            std::string texture = line.Text(sprite.name);
            sprite.texture = project.textures.size();
            for (size_t i = 0; i < project.textures.size(); ++i) {
                if (project.textures[i].name == texture) {
                    sprite.texture = i;
                }
            }
            if (sprite.texture == project.textures.size()) {
                throw SourceError{line.Where(), "unknown texture '" + texture + "'"};
            }
            while (!line.AtEnd()) {
                std::string option = line.Word();
                if (option == "rect") {
                    float rect[4];
                    line.Numbers(option, rect, 4);
                    sprite.rect = Rectf(rect[0], rect[1], rect[2], rect[3]);
                } else if (option == "pivot") {
                    line.Numbers(option, &sprite.pivot.x, 1);
                    line.Numbers(option, &sprite.pivot.y, 1);
                } else if (option == "pixelsPerUnit") {
                    sprite.pixelsPerUnit = line.Number(option);
                    if (!(sprite.pixelsPerUnit > 0.0f)) {
                        throw SourceError{line.Where(), "'pixelsPerUnit' wants a number above 0"};
                    }
                } else {
                    throw SourceError{line.Where(), "unknown word '" + option + "'"};
                }
            }
            project.sprites.push_back(std::move(sprite));
        } else {
            throw SourceError{line.Where(), "unknown word '" + word + "'"};
        }
    });
}

ProjectSource ReadProject(const std::string& sourceFolder) {
    ProjectSource project;
    std::vector<std::string> sceneLines;
    ForEachLine(sourceFolder + "/project.txt", [&](LineReader& line) {
        std::string word = line.Word();
        if (word == "product") {
            project.product = line.Text(word);
        } else if (word == "version") {
            project.version = line.Text(word);
        } else if (word == "scene") {
            project.scenes.push_back({line.Text(word), {}});
            sceneLines.push_back(line.Where());
        } else if (word == "fixedTimestep") {
            project.fixedTimestep = line.Number(word);
        } else if (word == "maximumTimestep") {
            project.maximumTimestep = line.Number(word);
        } else if (word == "timeScale") {
            project.timeScale = line.Number(word);
        } else if (word == "splash") {
            static const char* const kNames[] = {"on", "off"};
            static const int32_t kValues[] = {1, 0};
            project.splash = Choice(line, word, kNames, kValues) == 1;
        } else {
            throw SourceError{line.Where(), "unknown word '" + word + "'"};
        }
        line.End();
    });
    ReadAssets(sourceFolder, project);
    for (size_t i = 0; i < project.scenes.size(); ++i) {
        const std::string& path = project.scenes[i].path;
        std::string name = path.substr(path.find_last_of('/') + 1);
        name = name.substr(0, name.find_last_of('.'));
        std::string file = sourceFolder + "/Scenes/" + name + ".scene";
        if (!std::filesystem::is_regular_file(file)) {
            throw SourceError{sceneLines[i], "no scene file for '" + path + "'"};
        }
        project.scenes[i].objects = ReadScene(file, project);
    }
    return project;
}

// Textures take their identifiers from a device; the tool has none of its own, so the null device
// serves while it writes them.
class ToolDeviceScope {
public:
    ToolDeviceScope() {
        if (!IsGfxDeviceCreated()) {
            m_Device = std::make_unique<GfxDeviceNull>();
            SetGfxDevice(m_Device.get());
        }
    }
    ~ToolDeviceScope() {
        if (m_Device != nullptr) {
            SetGfxDevice(nullptr);
        }
    }
    ToolDeviceScope(const ToolDeviceScope&) = delete;
    ToolDeviceScope& operator=(const ToolDeviceScope&) = delete;

private:
    std::unique_ptr<GfxDeviceNull> m_Device;
};

// The objects made for one file, destroyed however the build ends.
struct MadeObjects {
    std::vector<Object*> objects;
    ~MadeObjects() {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            DestroySingleObject(*it);
        }
    }
};

// The picture decoded (PNG or JPEG) into an RGBA32 texture without mip maps, at `instanceID`.
Texture2D* MakeTexture(const TextureSource& source, int32_t instanceID, MadeObjects& made) {
    auto* decoded = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
    made.objects.push_back(decoded);
    decoded->Reset();
    decoded->InitTexture(1, 1, kTexFormatARGB32, 0);
    if (!LoadImage(*decoded, source.bytes.data(), uint32_t(source.bytes.size()), false, false)) {
        throw SourceError{source.where, "'" + source.file + "' is not a PNG or JPEG picture"};
    }
    auto* texture =
        static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, instanceID, kMemTexture, kCreateObjectDefault));
    made.objects.push_back(texture);
    texture->Reset();
    texture->SetName(source.name.c_str());
    ImageView from, to;
    if (!texture->InitTexture(decoded->GetDataWidth(), decoded->GetDataHeight(), kTexFormatRGBA32, 0) ||
        !decoded->GetImageView(from) || !texture->GetImageView(to)) {
        throw SourceError{source.where, "'" + source.file + "' cannot be made into a texture"};
    }
    BlitImage(to, from);
    GLTextureSettings& settings = texture->GetSettingsForEditing();
    settings.m_FilterMode = source.filter.value_or(settings.m_FilterMode);
    settings.m_WrapMode = source.wrap.value_or(settings.m_WrapMode);
    return texture;
}

Sprite* MakeSprite(const SpriteSource& source, Texture2D& texture, int32_t instanceID, MadeObjects& made) {
    const Rectf whole(0.0f, 0.0f, float(texture.GetDataWidth()), float(texture.GetDataHeight()));
    const Rectf rect = source.rect.value_or(whole);
    if (rect.x < 0.0f || rect.y < 0.0f || rect.width <= 0.0f || rect.height <= 0.0f ||
        rect.x + rect.width > whole.width || rect.y + rect.height > whole.height) {
        throw SourceError{source.where, "the rectangle lies outside texture '" + std::string(texture.GetName()) + "'"};
    }
    auto* sprite =
        static_cast<Sprite*>(ProduceObject(kSpriteClassID, instanceID, kMemBaseObject, kCreateObjectDefault));
    made.objects.push_back(sprite);
    sprite->Reset();
    sprite->SetName(source.name.c_str());
    sprite->Initialize(&texture, rect, source.pivot, 0, Sprite::kMeshTypeFullRect, Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                       false, source.pixelsPerUnit);
    return sprite;
}

Object* MakeManager(int32_t classID) {
    Object* manager = ProduceObject(classID, 0, kMemManager, kCreateObjectDefault);
    manager->Reset();
    return manager;
}

// A component of `gameObject` as the line gives it, added to the game object.
Object* MakeComponent(const ComponentSource& source, GameObject& gameObject,
                      const std::map<std::string, Sprite*>& sprites) {
    if (source.camera) {
        auto* camera = static_cast<Camera*>(ProduceObject(kCameraClassID, 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        const CameraSource& settings = *source.camera;
        if (settings.orthographicSize) {
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(*settings.orthographicSize);
        }
        if (settings.clearFlags) {
            camera->SetClearFlags(*settings.clearFlags);
        }
        if (settings.background) {
            camera->SetBackgroundColor(*settings.background);
        }
        if (settings.depth) {
            camera->SetDepth(*settings.depth);
        }
        gameObject.AddComponentInternal(camera);
        return camera;
    }
    const SpriteRendererSource& settings = *source.spriteRenderer;
    auto* renderer =
        static_cast<SpriteRenderer*>(ProduceObject(kSpriteRendererClassID, 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    // The built-in default sprite material, named in the built-in resources file as a built player does.
    renderer->SetMaterialCount(1);
    renderer->SetMaterialID(
        GetPersistentManager()->InstanceIDForLocalID(BuiltinResources::kResourcePath, kSpriteMaterialLocalID), 0);
    renderer->SetSprite(sprites.at(settings.sprite)->GetInstanceID());
    renderer->SetColor(settings.color);
    renderer->SetSortingOrder(settings.order);
    renderer->SetFlipX(settings.flipX);
    renderer->SetFlipY(settings.flipY);
    gameObject.AddComponentInternal(renderer);
    return renderer;
}

// Writes every serialized file into `staging` and answers their names in archive order.
std::vector<std::string> WriteFiles(const ProjectSource& project, const std::string& staging) {
    std::vector<std::pair<Object*, int64_t>> managers;
    // The manager of table slot i at local ID i + 1.
    const std::pair<int32_t, int64_t> slots[] = {
        {kPlayerSettingsClassID, 1},   {kInputManagerClassID, 2},
        {kTagManagerClassID, 3},       {kGraphicsSettingsClassID, 7},
        {kTimeManagerClassID, 8},      {kDelayedCallManagerClassID, 9},
        {kBuildSettingsClassID, 11},   {kQualitySettingsClassID, 12},
        {kResourceManagerClassID, 13}, {kRuntimeInitializeOnLoadManagerClassID, 20},
    };
    TagManager* tags = nullptr;
    for (const auto& [classID, localID] : slots) {
        Object* manager = MakeManager(classID);
        if (auto* player = dynamic_cast<PlayerSettings*>(manager)) {
            if (!project.product.empty()) {
                player->productName = project.product.c_str();
            }
            player->m_ShowDirevSplashScreen = project.splash.value_or(player->m_ShowDirevSplashScreen);
        } else if (auto* build = dynamic_cast<BuildSettings*>(manager)) {
            for (const SceneSource& scene : project.scenes) {
                build->scenes.emplace_back(scene.path.c_str());
            }
            if (project.version) {
                build->m_Version = project.version->c_str();
            }
            // The built-in shaders carry OpenGL ES 3 programs only, so the build asks for that API (11).
            build->m_GraphicsAPIs.push_back(11);
        } else if (auto* time = dynamic_cast<TimeManager*>(manager)) {
            if (project.fixedTimestep) {
                time->SetFixedDeltaTime(*project.fixedTimestep);
            }
            if (project.maximumTimestep) {
                time->SetMaximumTimestep(*project.maximumTimestep);
            }
            if (project.timeScale) {
                time->SetTimeScale(*project.timeScale);
            }
        } else if (auto* tagManager = dynamic_cast<TagManager*>(manager)) {
            tags = tagManager;
        }
        managers.emplace_back(manager, localID);
    }

    std::vector<std::string> names = {kGlobalGameManagersName, kGlobalGameManagersAssetsName};
    bool written = TestSupport::WriteObjects(staging, kGlobalGameManagersName, managers, false);
    auto* preload = static_cast<PreloadData*>(MakeManager(kPreloadDataClassID));
    written = TestSupport::WriteObjects(staging, kGlobalGameManagersAssetsName, {{preload, 1}}, false) && written;

    // The first scene's shared assets: its preload data, the textures, then the sprites. They are made at
    // the identifiers of their places in that file, so the level's references name them there.
    ToolDeviceScope device;
    MadeObjects assets;
    std::vector<std::pair<Object*, int64_t>> sharedObjects;
    std::map<std::string, Sprite*> sprites;
    if (!project.scenes.empty()) {
        PersistentManager& persistent = *GetPersistentManager();
        const char* shared = "sharedassets0.assets";
        auto* scenePreload = static_cast<PreloadData*>(MakeManager(kPreloadDataClassID));
        assets.objects.push_back(scenePreload);
        sharedObjects.emplace_back(scenePreload, 1);
        std::vector<Texture2D*> textures;
        for (const TextureSource& source : project.textures) {
            int64_t localID = int64_t(sharedObjects.size()) + 1;
            Texture2D* texture = MakeTexture(source, persistent.InstanceIDForLocalID(shared, localID), assets);
            textures.push_back(texture);
            sharedObjects.emplace_back(texture, localID);
        }
        for (const SpriteSource& source : project.sprites) {
            int64_t localID = int64_t(sharedObjects.size()) + 1;
            Sprite* sprite =
                MakeSprite(source, *textures[source.texture], persistent.InstanceIDForLocalID(shared, localID), assets);
            sprites[source.name] = sprite;
            sharedObjects.emplace_back(sprite, localID);
        }
        for (size_t i = 1; i < sharedObjects.size(); ++i) {
            scenePreload->m_Assets.push_back(PPtr<Object>(sharedObjects[i].first->GetInstanceID()));
        }
    }

    for (size_t index = 0; index < project.scenes.size() && written; ++index) {
        std::map<std::string, Transform*> made;
        std::vector<std::pair<Object*, int64_t>> objects;
        std::vector<GameObject*> roots;
        for (const ObjectSource& source : project.scenes[index].objects) {
            Transform& transform = TestSupport::MakeGameObjectWithTransform(source.name.c_str());
            GameObject& gameObject = transform.GetGameObject();
            if (source.parent.empty()) {
                roots.push_back(&gameObject);
            } else {
                transform.SetParent(made[source.parent]);
            }
            transform.SetLocalPositionRotationScale(
                Vector3f(source.position[0], source.position[1], source.position[2]),
                Quaternionf(source.rotation[0], source.rotation[1], source.rotation[2], source.rotation[3]),
                Vector3f(source.scale[0], source.scale[1], source.scale[2]));
            gameObject.SetLayer(source.layer);
            if (!source.tag.empty()) {
                int32_t tag = tags->TagToNumber(source.tag.c_str());
                if (tag < 0) {
                    throw SourceError{source.where, "unknown tag '" + source.tag + "'"};
                }
                gameObject.SetTag(uint16_t(tag));
            }
            if (!source.active) {
                gameObject.SetActive(false);
            }
            made[source.name] = &transform;
            objects.emplace_back(&gameObject, int64_t(objects.size()) + 1);
            objects.emplace_back(&transform, int64_t(objects.size()) + 1);
            for (const ComponentSource& component : source.components) {
                Object* added = MakeComponent(component, gameObject, sprites);
                objects.emplace_back(added, int64_t(objects.size()) + 1);
            }
        }
        std::string level = "level" + std::to_string(index);
        std::string shared = "sharedassets" + std::to_string(index) + ".assets";
        written = TestSupport::WriteObjects(staging, level.c_str(), objects, false) &&
                  (index == 0 ? TestSupport::WriteObjects(staging, shared.c_str(), sharedObjects, false)
                              : TestSupport::WriteObjects(staging, shared.c_str(), {{preload, 1}}, false));
        names.push_back(level);
        names.push_back(shared);
        for (GameObject* root : roots) {
            DestroyGameObjectHierarchy(*root);
        }
    }
    DestroySingleObject(preload);
    for (const auto& entry : managers) {
        DestroySingleObject(entry.first);
    }
    if (!written) {
        throw SourceError{staging, "cannot write the player data files"};
    }
    return names;
}

// The engine's shaders of the built-in resources file: source file, local identifier in the file.
struct BuiltinShaderSource {
    const char* file;
    int64_t localID;
};
constexpr BuiltinShaderSource kBuiltinShaders[] = {
    {"Internal-ErrorShader.shader", 17},  {"Camera-DepthNormalTexture.shader", 62},
    {"Internal-Clear.shader", 68},        {"Internal-BlitCopy.shader", 66},
    {"Internal-GUITexture.shader", 9002}, {"Sprites-Default.shader", 10753},
    {"Internal-Flare.shader", 102},       {"Internal-Halo.shader", 105},
};

// The built-in materials: name, local identifier, and the built-in shader they use.
struct BuiltinMaterialSource {
    const char* name;
    int64_t localID;
    const char* shaderFile;
};
constexpr BuiltinMaterialSource kBuiltinMaterials[] = {
    {"Sprites-Default.mat", kSpriteMaterialLocalID, "Sprites-Default.shader"},
};

std::vector<std::string> ReadBuiltinShaders(const std::string& folder) {
    std::vector<std::string> texts;
    for (const BuiltinShaderSource& source : kBuiltinShaders) {
        std::string path = folder + "/" + source.file;
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            throw SourceError{path, "cannot be read"};
        }
        std::ostringstream text;
        text << file.rdbuf();
        texts.push_back(text.str());
    }
    return texts;
}

// The pictures of the built-in resources file: file name (also the texture's name), local identifier.
struct BuiltinPictureSource {
    const char* file;
    int64_t localID;
};
constexpr BuiltinPictureSource kBuiltinPictures[] = {
    {"DirevSplash-cube.png", 10403},
    {"DirevSplash-text.png", 10404},
    {"DirevWaterMark-dev.png", 10407},
};

std::vector<std::string> ReadBuiltinPictures(const std::string& folder) {
    std::vector<std::string> pictures;
    for (const BuiltinPictureSource& source : kBuiltinPictures) {
        std::string path = folder + "/" + source.file;
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            throw SourceError{path, "cannot be read"};
        }
        std::ostringstream bytes;
        bytes << file.rdbuf();
        pictures.push_back(bytes.str());
    }
    return pictures;
}

// The light and probe volumes of the deferred paths, our own geometry: a unit cube centred on the origin,
// an icosahedron and a once-subdivided icosphere whose faces all lie at distance 1 or more from the
// origin (so a volume scaled by a light's range encloses the light's sphere), and a pyramid with its apex
// at the origin and its base at z = 1 spanning -1..1 in x and y. Every triangle faces away from the
// volume's inside.
struct VolumeGeometry {
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> indices;
};

void FaceOutwards(VolumeGeometry& geometry, const Vector3f& inside) {
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3) {
        const Vector3f& a = geometry.vertices[geometry.indices[t]];
        const Vector3f& b = geometry.vertices[geometry.indices[t + 1]];
        const Vector3f& c = geometry.vertices[geometry.indices[t + 2]];
        const Vector3f centre = (a + b + c) / 3.0f;
        if (Dot(Cross(b - a, c - a), centre - inside) < 0.0f) {
            std::swap(geometry.indices[t + 1], geometry.indices[t + 2]);
        }
    }
}

// The icosahedron on the unit sphere, subdivided `levels` times, scaled so that its nearest face lies at 1.
VolumeGeometry SphereVolume(int32_t levels) {
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    VolumeGeometry geometry;
    const float corners[12][3] = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                                  {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    for (const auto& corner : corners) {
        geometry.vertices.push_back(Normalize(Vector3f(corner[0], corner[1], corner[2])));
    }
    geometry.indices = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                        4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                        6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int32_t level = 0; level < levels; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            const std::pair<uint32_t, uint32_t> key(std::min(a, b), std::max(a, b));
            auto found = middles.find(key);
            if (found != middles.end()) {
                return found->second;
            }
            geometry.vertices.push_back(Normalize(geometry.vertices[a] + geometry.vertices[b]));
            const uint32_t index = uint32_t(geometry.vertices.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> finer;
        for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3) {
            const uint32_t a = geometry.indices[t], b = geometry.indices[t + 1], c = geometry.indices[t + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        geometry.indices = finer;
    }
    float nearest = 1.0f;
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3) {
        const Vector3f& a = geometry.vertices[geometry.indices[t]];
        const Vector3f& b = geometry.vertices[geometry.indices[t + 1]];
        const Vector3f& c = geometry.vertices[geometry.indices[t + 2]];
        nearest = std::min(nearest, std::fabs(Dot(Normalize(Cross(b - a, c - a)), a)));
    }
    for (Vector3f& vertex : geometry.vertices) {
        vertex = vertex / nearest;
    }
    FaceOutwards(geometry, Vector3f(0.0f, 0.0f, 0.0f));
    return geometry;
}

VolumeGeometry CubeVolume() {
    VolumeGeometry geometry;
    for (int32_t i = 0; i < 8; ++i) {
        geometry.vertices.emplace_back((i & 1) != 0 ? 0.5f : -0.5f, (i & 2) != 0 ? 0.5f : -0.5f,
                                       (i & 4) != 0 ? 0.5f : -0.5f);
    }
    geometry.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                        2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    FaceOutwards(geometry, Vector3f(0.0f, 0.0f, 0.0f));
    return geometry;
}

VolumeGeometry PyramidVolume() {
    VolumeGeometry geometry;
    geometry.vertices = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-1.0f, -1.0f, 1.0f), Vector3f(1.0f, -1.0f, 1.0f),
                         Vector3f(1.0f, 1.0f, 1.0f), Vector3f(-1.0f, 1.0f, 1.0f)};
    geometry.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
    FaceOutwards(geometry, Vector3f(0.0f, 0.0f, 0.75f));
    return geometry;
}

struct BuiltinMeshSource {
    const char* name;
    int64_t localID;
    VolumeGeometry (*make)();
};
constexpr BuiltinMeshSource kBuiltinMeshes[] = {
    {"Cube.fbx", 10202, &CubeVolume},
    {"icosphere.fbx", 10211, [] { return SphereVolume(1); }},
    {"icosahedron.fbx", 10212, [] { return SphereVolume(0); }},
    {"pyramid.fbx", 10213, &PyramidVolume},
};

Mesh* MakeBuiltinMesh(const BuiltinMeshSource& source) {
    const VolumeGeometry geometry = source.make();
    auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetName(source.name);
    mesh->SetVertices(geometry.vertices.data(), uint32_t(geometry.vertices.size()));
    std::vector<Vector3f> normals;
    for (const Vector3f& vertex : geometry.vertices) {
        normals.push_back(Normalize(vertex));
    }
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(geometry.indices.data(), uint32_t(geometry.indices.size()), 0);
    mesh->RecalculateBounds();
    return mesh;
}

// The shaders are stored with their text only: a written shader carries no compiled programs.
void WriteBuiltinResources(const std::vector<std::string>& texts, const std::vector<std::string>& pictures,
                           const std::string& data) {
    ToolDeviceScope device;
    std::vector<std::pair<Object*, int64_t>> objects;
    for (size_t i = 0; i < pictures.size(); ++i) {
        auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetName(kBuiltinPictures[i].file);
        texture->InitTexture(1, 1, kTexFormatARGB32, 0);
        if (!LoadImage(*texture, pictures[i].data(), uint32_t(pictures[i].size()), false, false)) {
            DestroySingleObject(texture);
            for (const auto& entry : objects) {
                DestroySingleObject(entry.first);
            }
            throw SourceError{kBuiltinPictures[i].file, "is not a PNG or JPEG picture"};
        }
        objects.emplace_back(texture, kBuiltinPictures[i].localID);
    }
    std::vector<Shader*> shaders;
    for (size_t i = 0; i < texts.size(); ++i) {
        auto* shader = static_cast<Shader*>(ProduceObject(kShaderClassID, 0, kMemShader, kCreateObjectDefault));
        shaders.push_back(shader);
        shader->Reset();
        shader->SetName(kBuiltinShaders[i].file);
        shader->SetScriptText(texts[i].c_str());
        objects.emplace_back(shader, kBuiltinShaders[i].localID);
    }
    // A material is stored with its shader reference; its properties are built from the shader at load.
    for (const BuiltinMaterialSource& source : kBuiltinMaterials) {
        for (size_t i = 0; i < shaders.size(); ++i) {
            if (std::string(kBuiltinShaders[i].file) == source.shaderFile) {
                Direv::Material* material = Direv::Material::CreateMaterialObject(kMemMaterial);
                material->SetName(source.name);
                material->SetShaderInstanceID(shaders[i]->GetInstanceID());
                objects.emplace_back(material, source.localID);
            }
        }
    }
    for (const BuiltinMeshSource& source : kBuiltinMeshes) {
        objects.emplace_back(MakeBuiltinMesh(source), source.localID);
    }
    const std::string name = "direv default resources";
    bool written = TestSupport::WriteObjects(data, name.c_str(), objects, false);
    for (const auto& entry : objects) {
        DestroySingleObject(entry.first);
    }
    if (!written) {
        throw SourceError{data + "/" + name, "cannot be written"};
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: BuildSampleData <source folder> <data folder> [<built-in shader folder> "
                             "[<built-in picture folder>]]\n");
        return 2;
    }
    const std::string sources = argv[1];
    const std::string data = argv[2];
    ProjectSource project;
    std::vector<std::string> builtinShaders;
    std::vector<std::string> builtinPictures;
    try {
        project = ReadProject(sources);
        if (argc >= 4) {
            builtinShaders = ReadBuiltinShaders(argv[3]);
        }
        if (argc == 5) {
            builtinPictures = ReadBuiltinPictures(argv[4]);
        }
    } catch (const SourceError& error) {
        std::fprintf(stderr, "%s: %s\n", error.where.c_str(), error.what.c_str());
        return 1;
    }

    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    const std::string staging = data + "/.BuildSampleData";
    std::filesystem::remove_all(staging, ignored);
    std::filesystem::create_directories(staging, ignored);
    RuntimeInitialize();
    SetCurrentDirectoryPath(staging.c_str());
    CreatePathNamePersistentManager();
    InitializeEngine();
    int status = 0;
    try {
        std::vector<std::string> names = WriteFiles(project, staging);
        if (!TestSupport::PackFiles(staging, names, data + "/" + kPlayerDataArchiveName)) {
            throw SourceError{data + "/" + kPlayerDataArchiveName, "cannot be written"};
        }
        if (!builtinShaders.empty()) {
            WriteBuiltinResources(builtinShaders, builtinPictures, data);
        }
    } catch (const SourceError& error) {
        std::fprintf(stderr, "%s: %s\n", error.where.c_str(), error.what.c_str());
        status = 1;
    }
    PlayerCleanup(true);
    RuntimeCleanup();
    std::filesystem::remove_all(staging, ignored);
    return status;
}
