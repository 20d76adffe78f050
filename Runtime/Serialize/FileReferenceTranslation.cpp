#include "Runtime/Serialize/FileReferenceTranslation.h"

#include <atomic>

namespace {

// Loading threads read these while the main thread may install them.
std::atomic<int32_t (*)(int32_t, int64_t)> gToInstanceID{nullptr};
std::atomic<void (*)(int32_t, int32_t&, int64_t&)> gToFileReference{nullptr};

} // namespace

FileReferenceTranslation SetFileReferenceTranslation(const FileReferenceTranslation& translation) {
    FileReferenceTranslation previous{
        gToInstanceID.exchange(translation.toInstanceID, std::memory_order_acq_rel),
        gToFileReference.exchange(translation.toFileReference, std::memory_order_acq_rel)};
    return previous;
}

int32_t ConvertFileReferenceToInstanceID(int32_t fileID, int64_t pathID) {
    if (pathID == 0) {
        return 0;
    }
    auto translate = gToInstanceID.load(std::memory_order_acquire);
    return translate != nullptr ? translate(fileID, pathID) : 0;
}

void ConvertInstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) {
    fileID = 0;
    pathID = 0;
    if (auto translate = gToFileReference.load(std::memory_order_acquire)) {
        translate(instanceID, fileID, pathID);
    }
}
