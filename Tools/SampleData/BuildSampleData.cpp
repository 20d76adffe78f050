// Builds the player data archive from the text sources ("BuildSampleData <source folder> <data folder>
// [<built-in shader folder> [<built-in picture folder>]]"): "<data folder>/data.direv3d" with the global
// managers, their preload data and, per scene of the build, its level and shared assets; given the shader
// folder, also the built-in resources file "<data folder>/direv default resources" with the engine's own
// shaders under their built-in names, and given the picture folder, the splash and watermark pictures
// (PNG files decoded into textures). Every byte is made by the engine's own writers. Bad sources stop the build with
// one
// "<file>:<line>: <what is wrong>" line before anything is written.
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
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

struct SourceError {
    std::string where; // "<file>:<line>"
    std::string what;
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
};

// The words of one source line, "#" to the end of the line left out.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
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

std::vector<ObjectSource> ReadScene(const std::string& path) {
    std::vector<ObjectSource> objects;
    ForEachLine(path, [&](LineReader& line) {
        std::string word = line.Word();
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
        } else {
            throw SourceError{line.Where(), "unknown word '" + word + "'"};
        }
        line.End();
    });
    for (size_t i = 0; i < project.scenes.size(); ++i) {
        const std::string& path = project.scenes[i].path;
        std::string name = path.substr(path.find_last_of('/') + 1);
        name = name.substr(0, name.find_last_of('.'));
        std::string file = sourceFolder + "/Scenes/" + name + ".scene";
        if (!std::filesystem::is_regular_file(file)) {
            throw SourceError{sceneLines[i], "no scene file for '" + path + "'"};
        }
        project.scenes[i].objects = ReadScene(file);
    }
    return project;
}

Object* MakeManager(int32_t classID) {
    Object* manager = ProduceObject(classID, 0, kMemManager, kCreateObjectDefault);
    manager->Reset();
    return manager;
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
        if (auto* player = dynamic_cast<PlayerSettings*>(manager); player != nullptr && !project.product.empty()) {
            player->productName = project.product.c_str();
        } else if (auto* build = dynamic_cast<BuildSettings*>(manager)) {
            for (const SceneSource& scene : project.scenes) {
                build->scenes.emplace_back(scene.path.c_str());
            }
            if (project.version) {
                build->m_Version = project.version->c_str();
            }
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
            int64_t localID = int64_t(objects.size()) + 1;
            objects.emplace_back(&gameObject, localID);
            objects.emplace_back(&transform, localID + 1);
        }
        std::string level = "level" + std::to_string(index);
        std::string shared = "sharedassets" + std::to_string(index) + ".assets";
        written = TestSupport::WriteObjects(staging, level.c_str(), objects, false) &&
                  TestSupport::WriteObjects(staging, shared.c_str(), {{preload, 1}}, false);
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
    {"Internal-ErrorShader.shader", 17}, {"Camera-DepthNormalTexture.shader", 62}, {"Internal-Clear.shader", 68},
    {"Internal-BlitCopy.shader", 66},    {"Internal-GUITexture.shader", 9002},     {"Sprites-Default.shader", 10753},
};

// The built-in materials: name, local identifier, and the built-in shader they use.
struct BuiltinMaterialSource {
    const char* name;
    int64_t localID;
    const char* shaderFile;
};
constexpr BuiltinMaterialSource kBuiltinMaterials[] = {
    {"Sprites-Default.mat", 10754, "Sprites-Default.shader"},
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

// The shaders are stored with their text only: a written shader carries no compiled programs.
void WriteBuiltinResources(const std::vector<std::string>& texts, const std::vector<std::string>& pictures,
                           const std::string& data) {
    // Textures take their identifiers from a device; the tool has none of its own.
    std::unique_ptr<GfxDeviceNull> device;
    if (!IsGfxDeviceCreated()) {
        device = std::make_unique<GfxDeviceNull>();
        SetGfxDevice(device.get());
    }
    struct ResetDevice {
        bool own;
        ~ResetDevice() {
            if (own) {
                SetGfxDevice(nullptr);
            }
        }
    } resetDevice{device != nullptr};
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
