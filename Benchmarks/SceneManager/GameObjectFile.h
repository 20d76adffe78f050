#pragma once

// Shared set-up of the loading benchmarks: the file system, read thread and persistent manager over a
// folder, and a serialized file of root game objects with their transforms.
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/TempFolder.h"

#include <vector>

namespace Benchmarks {

inline void StartPersistence(const TestSupport::TempFolder& folder) {
    CreateFileSystem();
    CreateAsyncReadManager();
    SetCurrentDirectoryPath(folder.Path().string());
    CreatePathNamePersistentManager();
}

// Local IDs 2i + 1 (game object) and 2i + 2 (transform); `visit` sees each object before it is destroyed.
template <class Visit>
void WriteGameObjectFile(const TestSupport::TempFolder& folder, const char* name, int pairs, Visit visit) {
    std::vector<Transform*> made;
    SerializedFileWriter writer;
    for (int i = 0; i < pairs; ++i) {
        Transform& transform = TestSupport::MakeGameObject("Object", nullptr, 4, false);
        made.push_back(&transform);
        writer.Add(*transform.GetGameObjectPtr(), 2 * i + 1);
        writer.Add(transform, 2 * i + 2);
        visit(static_cast<Object&>(*transform.GetGameObjectPtr()));
        visit(static_cast<Object&>(transform));
    }
    writer.Write((folder / name).string().c_str(), name, SerializedFileWriteOptions{});
    for (Transform* transform : made) {
        TestSupport::DestroyGameObjectTree(*transform);
    }
}

} // namespace Benchmarks
