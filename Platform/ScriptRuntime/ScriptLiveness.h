#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

class ScriptClass;
namespace System {
class Object;
}

// Enumerates the script objects reachable from given roots and from the static fields of every
// registered class, through the registered reference fields and array elements, and reports those
// whose class derives from the filter class in batches. Each object is visited once per walk. The walk
// reads fields while it runs: callers run it while no other thread changes the objects it covers.
class ScriptLiveness {
public:
    using Callback = void (*)(System::Object** objects, int32_t count, void* userData);

    // A null filter reports every object; batches hold at most `batchSize` objects.
    ScriptLiveness(ScriptClass* filter, int32_t batchSize, Callback callback, void* userData);
    ~ScriptLiveness();
    ScriptLiveness(const ScriptLiveness&) = delete;
    ScriptLiveness& operator=(const ScriptLiveness&) = delete;

    void FromRoot(System::Object* root);
    void FromStatics();
    // Reports what is left; the destructor does it too.
    void End();

private:
    void Visit(System::Object* object);
    void Drain();
    void ScanValue(const ScriptClass* valueClass, const char* value);
    void Push(System::Object* object);
    void Report(System::Object* object);
    void Flush();

    ScriptClass* m_Filter;
    int32_t m_BatchSize;
    Callback m_Callback;
    void* m_UserData;
    std::unordered_set<const System::Object*> m_Visited;
    std::vector<System::Object*> m_Pending;
    std::vector<System::Object*> m_Batch;
};
