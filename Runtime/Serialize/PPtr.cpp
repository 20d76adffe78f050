#include "Runtime/Serialize/PPtr.h"

namespace {
FileReferenceConverter gConverter = {nullptr, nullptr};
} // namespace

void SetFileReferenceConverter(const FileReferenceConverter& converter) {
    gConverter = converter;
}

int32_t ConvertFileReferenceToInstanceID(int32_t fileID, int64_t pathID) {
    if (pathID == 0 || gConverter.toInstanceID == nullptr) {
        return 0;
    }
    return gConverter.toInstanceID(fileID, pathID);
}

void ConvertInstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) {
    fileID = 0;
    pathID = 0;
    if (instanceID != 0 && gConverter.toFileReference != nullptr) {
        gConverter.toFileReference(instanceID, fileID, pathID);
    }
}
