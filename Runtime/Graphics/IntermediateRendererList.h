#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

// A renderer made for one frame's draws that belong to no renderer component (canvas batches). The
// list that holds it deletes it through this destructor.
class IntermediateRenderer {
public:
    virtual ~IntermediateRenderer() = default;
};

// World bounds of one listed renderer.
struct IntermediateRendererBounds {
    Vector3f center;
    Vector3f extent; // half-sizes
};

// Renderers that live until the list is cleared: one entry each (an entry may hold none) and a
// companion array of their bounds, kept the same length. The list owns its renderers. Main thread.
class IntermediateRendererList {
public:
    struct Entry {
        IntermediateRenderer* renderer; // may be null
    };

    IntermediateRendererList() = default;
    ~IntermediateRendererList() { Truncate(0); }
    IntermediateRendererList(const IntermediateRendererList&) = delete;
    IntermediateRendererList& operator=(const IntermediateRendererList&) = delete;

    // Takes ownership of renderer (may be null).
    void Add(IntermediateRenderer* renderer, const IntermediateRendererBounds& bounds);
    // Deletes the renderers of the entries from length on and shortens both arrays to it; storage kept.
    void Truncate(size_t length);

    size_t size() const { return m_Entries.size(); }
    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }
    const dynamic_array<IntermediateRendererBounds>& GetBounds() const { return m_Bounds; }

private:
    dynamic_array<Entry> m_Entries;
    dynamic_array<IntermediateRendererBounds> m_Bounds;
};

// The global list the cameras draw; exists for the whole process.
IntermediateRendererList& GetIntermediateRendererList();

// Empties the global list (engine graphics start-up registers it into a global callback list).
void ClearIntermediateRenderersCallback();
