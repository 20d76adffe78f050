#include "Tests/Support/SerializedObject.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectCopy.h"

namespace TestSupport {

StoredData StoreObject(Object& object, uint32_t flags) {
    StoredData stored;
    GenerateTypeTree(object, stored.tree, flags);
    WriteObjectToMemory(object, stored.bytes, flags);
    return stored;
}

bool CopyThroughStream(Object& source, Object& destination, uint32_t flags) {
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(source, bytes, flags);
    MemoryCacheReader cacher(bytes);
    BinaryStreamReader reader(flags, destination.GetMemoryLabel());
    reader.GetCachedReader().Begin(&cacher, 0, bytes.size());
    destination.VirtualRedirectTransfer(reader);
    bool error = reader.GetCachedReader().HasError();
    return reader.GetCachedReader().Finish() == bytes.size() && !error;
}

bool ReadObjectTolerant(Object& object, StoredData& stored, uint32_t flags) {
    MemoryCacheReader cacher(stored.bytes);
    TolerantReader reader;
    reader.Begin(stored.tree.Root(), 0, stored.bytes.size(), flags, object.GetMemoryLabel())
        .Begin(&cacher, 0, stored.bytes.size());
    object.VirtualRedirectTransfer(reader);
    bool error = reader.GetCachedReader().HasError();
    reader.GetCachedReader().Finish();
    return !error;
}

} // namespace TestSupport
