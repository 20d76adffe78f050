#pragma once

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/SerializedFileWriter.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace TestSupport {

// The file system over a fresh folder that is also the current (data) folder, the read thread and a
// persistent manager installed as the object model's; all taken down again, with the run-time
// identifier counter put back, when the test ends.
class PersistenceTest : public testing::Test {
protected:
    void SetUp() override {
        EnsureObjectModel();
        CreateFileSystem();
        CreateAsyncReadManager();
        SetCurrentDirectoryPath(folder.Path().string());
        CreatePathNamePersistentManager();
        manager = GetPersistentManager();
    }
    void TearDown() override {
        DestroyPersistentManager();
        ClearCurrentDirectoryPath();
        DestroyFileSystem();
        ResetInstanceIDCounterForTests();
    }

    // Writes the objects at their local IDs into `name` (relative to the folder), as stream `name`.
    SerializedFileWriteResult WriteFile(const char* name, std::initializer_list<std::pair<Object*, int64_t>> objects,
                                        const SerializedFileWriteOptions& options = {}) {
        SerializedFileWriter writer;
        for (const auto& [object, localID] : objects) {
            writer.Add(*object, localID);
        }
        std::string path = (folder / name).string();
        SerializedFileWriteResult result = writer.Write(path.c_str(), name, options);
        EXPECT_TRUE(result.written) << name;
        return result;
    }
    std::string PathOf(const char* name) const { return (folder / name).string(); }

    TempFolder folder{"persistence"};
    PersistentManager* manager = nullptr;
};

} // namespace TestSupport
