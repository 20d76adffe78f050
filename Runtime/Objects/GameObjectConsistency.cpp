// Repair of game objects after loading: duplicate, missing and foreign components, and exactly one
// transform at index 0.
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TransformHierarchyHooks.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kSilentlyDroppedClassID = 17;

bool IsTransformClass(int32_t classID) {
    return classID == kTransformClassID || classID == kRectTransformClassID;
}

void ReportFormatted(int32_t instanceID, const char* format, const char* a, const char* b = "", const char* c = "") {
    char text[1024];
    std::snprintf(text, sizeof(text), format, a, b, c);
    ReportError(text, instanceID);
}

} // namespace

void GameObject::CheckConsistency() {
    const int32_t id = GetInstanceID();
    // 1. Duplicate entries.
    for (size_t i = 0; i < m_Component.size(); ++i) {
        int32_t firstID = m_Component[i].component != nullptr ? m_Component[i].component->GetInstanceID() : 0;
        for (size_t j = i + 1; j < m_Component.size();) {
            int32_t otherID = m_Component[j].component != nullptr ? m_Component[j].component->GetInstanceID() : 0;
            if (otherID != firstID) {
                ++j;
                continue;
            }
            ReportFormatted(id, "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                            ClassNameOfObject(*this), GetName(), ClassNameOf(m_Component[i].classID));
            std::memmove(m_Component.data() + j, m_Component.data() + j + 1,
                         (m_Component.size() - j - 1) * sizeof(ComponentPair));
            m_Component.pop_back();
        }
    }
    // 2. Components that cannot be had.
    for (size_t i = 0; i < m_Component.size();) {
        ComponentPair pair = m_Component[i];
        int32_t componentID = pair.component != nullptr ? pair.component->GetInstanceID() : 0;
        if (pair.component != nullptr && IsObjectAvailable(componentID)) {
            ++i;
            continue;
        }
        std::memmove(m_Component.data() + i, m_Component.data() + i + 1,
                     (m_Component.size() - i - 1) * sizeof(ComponentPair));
        m_Component.pop_back();
        if (pair.classID == kSilentlyDroppedClassID) {
            UnloadObjectByInstanceID(componentID);
        } else {
            ReportFormatted(id, "Component %s could not be loaded when loading game object. Cleaning up!",
                            ClassNameOf(pair.classID));
        }
    }
    // 3. Stored class identifiers follow the components.
    for (ComponentPair& pair : m_Component) {
        if (pair.component != nullptr) {
            pair.classID = pair.component->GetClassID();
        }
    }
    // 4. Broken links.
    for (size_t i = 0; i < m_Component.size();) {
        ComponentPair pair = m_Component[i];
        if (pair.component != nullptr && pair.component->GetGameObjectPtr() == this) {
            ++i;
            continue;
        }
        if (pair.component != nullptr && pair.component->GetGameObjectPtr() == nullptr) {
            ReportFormatted(id, "Component (%s) has a broken GameObject reference. Fixing!",
                            ClassNameOfObject(*pair.component));
            pair.component->SetGameObjectInternal(this);
            ++i;
            continue;
        }
        if (pair.component != nullptr) {
            pair.component->SetHideFlags(kHideFlagHiddenHelper);
            ReportFormatted(id, "Failed to load component (%s)! Removing it!", ClassNameOfObject(*pair.component));
        } else {
            ReportFormatted(id, "Failed to load component (%s)! Removing it!", ClassNameOf(pair.classID));
        }
        std::memmove(m_Component.data() + i, m_Component.data() + i + 1,
                     (m_Component.size() - i - 1) * sizeof(ComponentPair));
        m_Component.pop_back();
    }
    // 5. One transform.
    int32_t transforms = 0;
    for (const ComponentPair& pair : m_Component) {
        transforms += IsTransformClass(pair.classID);
    }
    if (!EnsureUniqueTransform(false, false) && transforms > 1) {
        ReportError(IsPersistent() ? "Prefab has multiple Transform components! Removing them automatically would "
                                     "not be safe."
                                   : "GameObject has multiple Transform components! Merged into single one.",
                    id);
    }
}

bool GameObject::EnsureUniqueTransform(bool keepLater, bool allowOnPersistent) {
    // Without the transform layer there is no transform class: nothing to merge, nothing to add.
    auto merge = GetTransformHierarchyHooks().merge;
    if (merge == nullptr) {
        return false;
    }
    int32_t count = 0;
    Component* kept = nullptr;
    bool mergedDifferent = false;
    for (size_t i = 0; i < m_Component.size();) {
        if (!IsTransformClass(m_Component[i].classID) || m_Component[i].component == nullptr) {
            ++i;
            continue;
        }
        ++count;
        Component* found = m_Component[i].component;
        if (kept == nullptr) {
            kept = found;
            ++i;
            continue;
        }
        if (!allowOnPersistent && IsPersistent()) {
            return false;
        }
        Component* removed;
        if (found->GetClassID() == kept->GetClassID() || mergedDifferent) {
            merge(*found, *kept, false);
            removed = found;
        } else if (kept->GetClassID() == kRectTransformClassID && !keepLater) {
            merge(*found, *kept, true);
            removed = found;
            mergedDifferent = true;
        } else {
            merge(*kept, *found, true);
            removed = kept;
            kept = found;
            mergedDifferent = true;
        }
        size_t index = static_cast<size_t>(GetComponentIndex(removed));
        std::memmove(m_Component.data() + index, m_Component.data() + index + 1,
                     (m_Component.size() - index - 1) * sizeof(ComponentPair));
        m_Component.pop_back();
        removed->SetGameObjectInternal(nullptr);
        DestroySingleObject(removed);
        // Either way one entry at or before i went: the next one to look at is now at i.
    }
    if (kept == nullptr) {
        ReportError("Transform component could not be found on game object. Adding one!", GetInstanceID());
        TransformProducer produce = GetTransformProducer();
        Component* created = produce != nullptr ? produce(*this) : nullptr;
        if (created == nullptr) {
            return false;
        }
        kept = created;
    }
    int32_t index = GetComponentIndex(kept);
    if (index > 0) {
        ComponentPair pair = m_Component[static_cast<size_t>(index)];
        std::memmove(m_Component.data() + 1, m_Component.data(), static_cast<size_t>(index) * sizeof(ComponentPair));
        m_Component[0] = pair;
    }
    return count == 1;
}
