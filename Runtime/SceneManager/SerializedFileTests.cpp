#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/SceneManager/ObjectReadAccess.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PersistenceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::PersistenceTest;

// A hierarchy of three game objects, build settings and an input manager, at local IDs 1-8.
struct Scene {
    Transform* root = nullptr;
    BuildSettings* build = nullptr;
    InputManager* input = nullptr;

    static Scene Make() {
        Scene scene;
        scene.root = &TestSupport::MakeGameObject("Root");
        Transform& child = TestSupport::MakeGameObject("Child", scene.root);
        Transform& leaf = TestSupport::MakeGameObject("Leaf", &child);
        scene.root->SetLocalPosition(Vector3f(1, 2, 3));
        child.SetLocalPosition(Vector3f(4, 5, 6));
        leaf.SetLocalPosition(Vector3f(7, 8, 9));
        scene.build =
            static_cast<BuildSettings*>(ProduceObject(kBuildSettingsClassID, 0, kMemManager, kCreateObjectDefault));
        scene.build->scenes.emplace_back("Assets/First.scene");
        scene.build->scenes.emplace_back("Assets/Second.scene");
        scene.input =
            static_cast<InputManager*>(ProduceObject(kInputManagerClassID, 0, kMemManager, kCreateObjectDefault));
        return scene;
    }
    void AddTo(SerializedFileWriter& writer) const {
        Transform* t = root;
        int64_t id = 1;
        while (t != nullptr) {
            writer.Add(*t->GetGameObjectPtr(), id++);
            writer.Add(*t, id++);
            t = t->GetChildrenCount() != 0 ? &t->GetChild(0) : nullptr;
        }
        writer.Add(*build, 7);
        writer.Add(*input, 8);
    }
    void Destroy() {
        TestSupport::DestroyGameObjectTree(*root);
        DestroySingleObject(build);
        DestroySingleObject(input);
    }
};

struct RoundTripCase {
    const char* name;
    int32_t version;
    bool bigEndian;
    bool typeTrees;
    uint32_t offset;
};

class SerializedFileRoundTrip : public PersistenceTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(SerializedFileRoundTrip, ObjectsListAndLoadBackEqual) {
    const RoundTripCase& c = GetParam();
    Scene scene = Scene::Make();
    size_t axes = scene.input->GetAxes().size();
    ASSERT_GT(axes, 0u);
    EngineString firstAxis = scene.input->GetAxes()[0].GetName();
    SerializedFileWriter writer;
    scene.AddTo(writer);
    SerializedFileWriteOptions options;
    options.version = c.version;
    options.bigEndian = c.bigEndian;
    options.typeTrees = c.typeTrees;
    options.offset = c.offset;
    std::string path = PathOf(c.name);
    SerializedFileWriteResult written = writer.Write(path.c_str(), c.name, options);
    ASSERT_TRUE(written.written);
    EXPECT_EQ(written.unresolvedReferences, 0);
    scene.Destroy();

    if (c.offset != 0) {
        ASSERT_TRUE(manager->OpenStreamAt(c.name, path.c_str(), 0, c.offset, -1));
    }
    dynamic_array<int64_t> localIDs;
    dynamic_array<int32_t> classIDs;
    manager->ListLoadableObjects(c.name, localIDs, classIDs);
    ASSERT_EQ(localIDs.size(), 8u);
    const int32_t expected[] = {1, 4, 1, 4, 1, 4, kBuildSettingsClassID, kInputManagerClassID};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(localIDs[i], int64_t(i + 1));
        EXPECT_EQ(classIDs[i], expected[i]);
    }

    LogCapture log;
    GameObject* root = PPtr<GameObject>(manager->InstanceIDForLocalID(c.name, 1)).Dereference();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_TRUE(root->IsPersistent());
    auto* rootTransform = dynamic_cast<Transform*>(&root->GetComponentAtIndex(0));
    ASSERT_NE(rootTransform, nullptr);
    EXPECT_EQ(rootTransform->GetLocalPosition(), Vector3f(1, 2, 3));
    ASSERT_EQ(rootTransform->GetChildrenCount(), 1u);
    Transform& child = rootTransform->GetChild(0);
    EXPECT_EQ(child.GetParent(), rootTransform);
    EXPECT_STREQ(child.GetGameObjectPtr()->GetName(), "Child");
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(4, 5, 6));
    ASSERT_EQ(child.GetChildrenCount(), 1u);
    EXPECT_STREQ(child.GetChild(0).GetGameObjectPtr()->GetName(), "Leaf");
    EXPECT_EQ(child.GetChild(0).GetLocalPosition(), Vector3f(7, 8, 9));
    // The whole hierarchy came in with the one dereference.
    EXPECT_EQ(manager->QueuedCount(), 0u);

    BuildSettings* build = PPtr<BuildSettings>(manager->InstanceIDForLocalID(c.name, 7)).Dereference();
    ASSERT_NE(build, nullptr);
    ASSERT_EQ(build->scenes.size(), 2u);
    EXPECT_STREQ(build->scenes[1].c_str(), "Assets/Second.scene");
    InputManager* input = PPtr<InputManager>(manager->InstanceIDForLocalID(c.name, 8)).Dereference();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->GetAxes().size(), axes);
    EXPECT_STREQ(input->GetAxes()[0].GetName().c_str(), firstAxis.c_str());
    EXPECT_EQ(log.Count("Mismatched serialization"), 0u);

    TestSupport::DestroyGameObjectTree(*rootTransform);
    DestroySingleObject(build);
    DestroySingleObject(input);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SerializedFileRoundTrip,
    testing::Values(RoundTripCase{"v15le", 15, false, true, 0}, RoundTripCase{"v15le-bare", 15, false, false, 0},
                    RoundTripCase{"v15be", 15, true, true, 0}, RoundTripCase{"v15be-bare", 15, true, false, 0},
                    RoundTripCase{"v14", 14, false, true, 0}, RoundTripCase{"v14-bare", 14, false, false, 0},
                    RoundTripCase{"v9", 9, false, true, 0}, RoundTripCase{"v9-bare", 9, false, false, 0},
                    RoundTripCase{"v15-at-100", 15, false, true, 100}),
    [](const testing::TestParamInfo<RoundTripCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == '-') {
                ch = '_';
            }
        }
        return name;
    });

// ---- Opening files directly

class SerializedFileOpen : public PersistenceTest {
protected:
    // A file of one build settings object.
    std::vector<uint8_t> Written(const SerializedFileWriteOptions& options, int32_t storedClassID = -1) {
        auto* build =
            static_cast<BuildSettings*>(ProduceObject(kBuildSettingsClassID, 0, kMemManager, kCreateObjectDefault));
        SerializedFileWriter writer;
        writer.Add(*build, 1, storedClassID);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        EXPECT_TRUE(writer.WriteToMemory("file", options, bytes).written);
        DestroySingleObject(build);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    std::string Store(const std::vector<uint8_t>& bytes, const char* name = "file") {
        std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    struct Opened {
        SerializedFile* file;
        int32_t result;
        ~Opened() { file->Release(); }
    };
    static SerializedFile* NewFile() {
        return new (ENGINE_MALLOC(kMemSerialization, sizeof(SerializedFile))) SerializedFile();
    }
    int32_t Open(const std::vector<uint8_t>& bytes) {
        std::string path = Store(bytes);
        SerializedFile* file = NewFile();
        int32_t result = file->InitializeRead(path.c_str(), CompanionImageSet{}, SerializedFile::kBlockSize, 0, 0, -1);
        file->Release();
        return result;
    }
};

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

TEST_F(SerializedFileOpen, HeaderAndMetadataCases) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        int32_t result;
        std::string message; // "" = none
    };
    SerializedFileWriteOptions plain;
    SerializedFileWriteOptions bare;
    bare.typeTrees = false;
    std::string path = PathOf("file");
    const Case cases[] = {
        {"version 22",
         [&] {
             auto b = Written(plain);
             PutBigEndian(b, 8, 22);
             return b;
         },
         1, ""},
        {"version 1",
         [&] {
             auto b = Written(plain);
             PutBigEndian(b, 8, 1);
             return b;
         },
         -1, ""},
        {"19 bytes",
         [&] {
             auto b = Written(plain);
             b.resize(19);
             return b;
         },
         -1, ""},
        {"version 8, metadata size 0",
         [&] {
             std::vector<uint8_t> b(64, 0);
             PutBigEndian(b, 4, 64);
             PutBigEndian(b, 8, 8);
             return b;
         },
         -1, ""},
        {"metadata larger than the file",
         [&] {
             auto b = Written(plain);
             PutBigEndian(b, 0, 0x7FFFFFF0u);
             return b;
         },
         -1, ""},
        {"target platform 13",
         [&] {
             SerializedFileWriteOptions o;
             o.targetPlatform = 13;
             return Written(o);
         },
         -1,
         "The file can not be loaded because it was created for another build target that is not compatible with "
         "this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used "
         "by.\nFile's Build target is: 13\n"},
        {"other engine version, no type trees",
         [&] {
             SerializedFileWriteOptions o = bare;
             o.engineVersion = "5.3.5z9";
             return Written(o);
         },
         -1,
         "Invalid serialized file version. File: \"" + path +
             "\". Expected version: 5.3.5z8. Actual version: 5.3.5z9."},
        {"second line 2, no type trees",
         [&] {
             SerializedFileWriteOptions o = bare;
             o.engineVersion = "anything\n2";
             return Written(o);
         },
         0, ""},
        {"other engine version with type trees",
         [&] {
             SerializedFileWriteOptions o;
             o.engineVersion = "5.3.5z9";
             return Written(o);
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes();
        LogCapture log;
        EXPECT_EQ(Open(bytes), c.result);
        std::vector<LogCapture::Message> messages = log.Messages();
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty()) << messages.front().text;
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.message);
        }
    }
}

TEST_F(SerializedFileOpen, StoredClassesAreFixedUpAndTablesSortedOnce) {
    std::string path = Store(Written(SerializedFileWriteOptions{}, 241));
    SerializedFile* file = NewFile();
    ASSERT_EQ(file->InitializeRead(path.c_str(), CompanionImageSet{}, SerializedFile::kBlockSize, 0, 0, -1), 0);
    EXPECT_EQ(file->GetClassID(1), 240);
    file->Release();

    // Two objects stored out of order: both are found; the same local ID twice fails the file.
    auto* a = static_cast<BuildSettings*>(ProduceObject(kBuildSettingsClassID, 0, kMemManager, kCreateObjectDefault));
    auto* b = static_cast<InputManager*>(ProduceObject(kInputManagerClassID, 0, kMemManager, kCreateObjectDefault));
    SerializedFileWriter writer;
    writer.Add(*a, 5);
    writer.Add(*b, 9);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(writer.WriteToMemory("file", SerializedFileWriteOptions{}, bytes).written);
    DestroySingleObject(a);
    DestroySingleObject(b);
    std::vector<uint8_t> stored(bytes.begin(), bytes.end());
    // The 64-bit local IDs of the v15 table; swap their values in place.
    std::vector<size_t> at;
    for (size_t i = 20; i + 8 <= stored.size(); i += 4) {
        int64_t value;
        std::memcpy(&value, stored.data() + i, 8);
        if (value == 5 || value == 9) {
            at.push_back(i);
        }
    }
    ASSERT_EQ(at.size(), 2u);
    int64_t nine = 9, five = 5;
    std::memcpy(stored.data() + at[0], &nine, 8);
    std::memcpy(stored.data() + at[1], &five, 8);
    path = Store(stored);
    file = NewFile();
    ASSERT_EQ(file->InitializeRead(path.c_str(), CompanionImageSet{}, SerializedFile::kBlockSize, 0, 0, -1), 0);
    EXPECT_EQ(file->GetClassID(5), kInputManagerClassID);
    EXPECT_EQ(file->GetClassID(9), kBuildSettingsClassID);
    EXPECT_EQ(file->GetHighestLocalID(), 9);
    file->Release();
    std::memcpy(stored.data() + at[0], &five, 8);
    EXPECT_EQ(Open(stored), -1);
}

TEST_F(SerializedFileOpen, APlainReadThatRunsShortIsReportedWithBothCounts) {
    SerializedFileWriteOptions bare;
    bare.typeTrees = false;
    std::vector<uint8_t> bytes = Written(bare);
    // The object's stored size (after the 64-bit local ID and its start) gains 10 bytes; the file grows too.
    size_t sizeAt = 0;
    for (size_t i = 20; i + 8 <= bytes.size(); i += 4) {
        int64_t value;
        std::memcpy(&value, bytes.data() + i, 8);
        if (value == 1) {
            sizeAt = i + 12;
            break;
        }
    }
    ASSERT_NE(sizeAt, 0u);
    uint32_t size;
    std::memcpy(&size, bytes.data() + sizeAt, 4);
    uint32_t bigger = size + 10;
    std::memcpy(bytes.data() + sizeAt, &bigger, 4);
    bytes.resize(bytes.size() + 10, 0);
    PutBigEndian(bytes, 4, static_cast<uint32_t>(bytes.size()));
    std::string path = Store(bytes);
    SerializedFile* file = NewFile();
    ASSERT_EQ(file->InitializeRead(path.c_str(), CompanionImageSet{}, SerializedFile::kBlockSize, 0, 0, -1), 0);
    auto* build =
        static_cast<BuildSettings*>(ProduceObject(kBuildSettingsClassID, 0, kMemManager, kCreateObjectDefault));
    LogCapture log;
    ObjectReadAccess access(*build);
    bool tolerant = true;
    file->ReadObject(1, 1, false, access, tolerant);
    EXPECT_FALSE(tolerant);
    char expected[200];
    std::snprintf(
        expected, sizeof(expected),
        "Mismatched serialization in the builtin class 'BuildSettings'. (Read %u bytes but expected %u bytes)", size,
        bigger);
    EXPECT_EQ(log.Count(expected), 1u);
    DestroySingleObject(build);
    file->Release();
}

// Damaged copies of written files: every open either fails or succeeds, and reading every listed object
// afterwards stays inside the file's bytes and a bound of memory.
TEST_F(SerializedFileOpen, DamagedFilesFailOrReadSafely) {
    Scene scene = Scene::Make();
    std::vector<std::vector<uint8_t>> bases;
    for (auto [version, bigEndian, trees] : {std::tuple{15, false, true}, std::tuple{15, true, false},
                                             std::tuple{14, false, false}, std::tuple{9, false, true}}) {
        SerializedFileWriter writer;
        scene.AddTo(writer);
        SerializedFileWriteOptions options;
        options.version = version;
        options.bigEndian = bigEndian;
        options.typeTrees = trees;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(writer.WriteToMemory("file", options, bytes).written);
        bases.emplace_back(bytes.begin(), bytes.end());
    }
    scene.Destroy();

    std::mt19937 random(20);
    LogCapture log;
    std::string path = PathOf("damaged");
    int opened = 0;
    for (int round = 0; round < 10000; ++round) {
        std::vector<uint8_t> bytes = bases[static_cast<size_t>(round) % bases.size()];
        switch (random() % 3) {
            case 0:
                for (uint32_t n = 1 + random() % 8; n > 0; --n) {
                    bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
                }
                break;
            case 1:
                bytes.resize(random() % bytes.size());
                break;
            default: {
                // A count or size raised: a word of the header or metadata made large.
                size_t limit = std::min<size_t>(bytes.size(), 400) - 4;
                size_t at = random() % limit;
                uint32_t value = random() % 2 == 0 ? 0x7FFFFFFFu : 0x00010000u + random() % 0x1000000u;
                std::memcpy(bytes.data() + at, &value, 4);
                break;
            }
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        size_t before = GetMemoryManager().GetTotalAllocatedMemory();
        const size_t bound = 64 * bytes.size() + (1u << 20);
        SerializedFile* file = NewFile();
        int32_t result = file->InitializeRead(path.c_str(), CompanionImageSet{}, SerializedFile::kBlockSize, 0, 0, -1);
        ASSERT_TRUE(result == 0 || result == -1 || result == 1) << round;
        EXPECT_LE(GetMemoryManager().GetTotalAllocatedMemory(), before + bound) << round;
        if (result == 0) {
            ++opened;
            for (const StoredObjectEntry& entry : file->GetObjects()) {
                if (entry.classID != kBuildSettingsClassID && entry.classID != kInputManagerClassID &&
                    entry.classID != kTransformClassID) {
                    continue;
                }
                Object* object = ProduceObject(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
                ObjectReadAccess access(*object);
                bool tolerant = false;
                file->ReadObject(entry.localID, 1, false, access, tolerant);
                EXPECT_LE(GetMemoryManager().GetTotalAllocatedMemory(), before + bound) << round;
                DestroySingleObject(object);
            }
        }
        file->Release();
        if (testing::Test::HasFailure()) {
            break;
        }
    }
    // The damage left enough files whole for the reads to be exercised.
    EXPECT_GT(opened, 100);
}

} // namespace
