#include "Runtime/Graphics/IntermediateRendererList.h"

void IntermediateRendererList::Add(IntermediateRenderer* renderer, const IntermediateRendererBounds& bounds) {
    m_Entries.push_back({renderer});
    m_Bounds.push_back(bounds);
}

void IntermediateRendererList::Truncate(size_t length) {
    for (size_t i = length; i < m_Entries.size(); ++i) {
        IntermediateRenderer* renderer = m_Entries[i].renderer;
        m_Entries[i].renderer = nullptr;
        delete renderer;
    }
    if (length < m_Entries.size()) {
        m_Entries.resize_uninitialized(length);
    }
    if (length < m_Bounds.size()) {
        m_Bounds.resize_uninitialized(length);
    }
}

IntermediateRendererList& GetIntermediateRendererList() {
    // Never destroyed: renderers may still be listed when static destruction runs.
    static IntermediateRendererList* list = new IntermediateRendererList();
    return *list;
}

void ClearIntermediateRenderersCallback() {
    GetIntermediateRendererList().Truncate(0);
}
