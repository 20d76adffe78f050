#include "Runtime/Platform/AssetCatalogFileSystemHandler.h"

#include "Platform/Shell/DataAsset.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <algorithm>
#include <cstring>

namespace {

// What an open entry keeps: the asset's bytes (kept alive while open), their size and the read position.
struct OpenAsset {
    DataAssetBytes data;
    uint64_t size = 0;
    uint64_t position = 0;
};

OpenAsset* OpenRecord(FileEntry& entry) {
    return static_cast<OpenAsset*>(entry.openData);
}

// The named asset when it has data; systems without data assets have none.
DataAssetBytes LookUpAsset(const std::string& name) {
    if (!DataAssetClassExists()) {
        LogToConsoleF("Asset catalog file system is since iOS9 (path: \"%s\")", name.c_str());
        return nullptr;
    }
    return LoadDataAsset(name);
}

} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix) : m_Prefix(prefix) {}

AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() = default;

std::string AssetCatalogFileSystemHandler::AssetName(const char* path) const {
    size_t shared = 0;
    while (shared < m_Prefix.size() && path[shared] != '\0' && path[shared] == m_Prefix[shared]) {
        ++shared;
    }
    const char* name = path + shared;
    while (*name == '/') {
        ++name;
    }
    return name;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, int mode) {
    if (mode != kFileRead) {
        return false;
    }
    DataAssetBytes data = LookUpAsset(AssetName(entry.GetPath()));
    if (data == nullptr) {
        return false;
    }
    OpenAsset* record = NewUnderLabel<OpenAsset>(kMemFile);
    record->size = data->size();
    record->data = std::move(data);
    AttachEntry(entry);
    entry.openData = record;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                                           uint64_t* bytesRead) {
    OpenAsset* record = OpenRecord(entry);
    if (record == nullptr) {
        return false;
    }
    uint64_t count = offset <= record->size ? std::min(length, record->size - offset) : 0;
    if (count != 0) {
        std::memcpy(buffer, record->data->data() + offset, count);
    }
    if (bytesRead != nullptr) {
        *bytesRead = count;
    }
    record->position = offset + count;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t length, void* buffer, uint64_t* bytesRead) {
    OpenAsset* record = OpenRecord(entry);
    return record != nullptr && ReadAt(entry, record->position, length, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry) {
    OpenAsset* record = OpenRecord(entry);
    if (record == nullptr) {
        return false;
    }
    DeleteUnderLabel(record, kMemFile);
    entry.error = kFileErrorNone;
    entry.openData = nullptr;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, int origin) {
    OpenAsset* record = OpenRecord(entry);
    if (record == nullptr) {
        return false;
    }
    // Computed in unsigned arithmetic: a negative result wraps above the size and is refused with it.
    uint64_t target = 0;
    switch (origin) {
        case kSeekBegin:
            target = static_cast<uint64_t>(offset);
            break;
        case kSeekCurrent:
            target = record->position + static_cast<uint64_t>(offset);
            break;
        case kSeekEnd:
            target = record->size - static_cast<uint64_t>(offset);
            break;
        default:
            break;
    }
    if (target > record->size) {
        return false;
    }
    record->position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::GetPosition(FileEntry& entry) {
    OpenAsset* record = OpenRecord(entry);
    return record != nullptr ? record->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::GetLength(FileEntry& entry) {
    if (OpenAsset* record = OpenRecord(entry)) {
        return record->size;
    }
    DataAssetBytes data = LookUpAsset(AssetName(entry.GetPath()));
    return data != nullptr ? data->size() : 0;
}

std::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path) {
    return AppendPathName(m_Prefix, path);
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path) {
    return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void AssetCatalogFileSystemHandler::AttachEntry(FileEntry& entry) {
    entry.handler = this;
    entry.accessor = this;
}

bool AssetCatalogFileSystemHandler::SetFileFlags(FileEntry& entry, uint32_t, uint32_t) {
    entry.error = kFileErrorNotSupported;
    return false;
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry) {
    return LookUpAsset(AssetName(entry.GetPath())) != nullptr;
}
