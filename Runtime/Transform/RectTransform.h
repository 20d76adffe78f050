#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

// A transform laid out in a parent rectangle. Only what the transform repair needs lives here yet: the
// anchored position; the layout itself comes with the UI layout code.
class RectTransform : public Transform {
public:
    static constexpr int32_t kClassID = 224;
    static constexpr const char* kClassName = "RectTransform";

    RectTransform(MemoryLabel label, ObjectCreationMode mode) : Transform(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }

    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    // Stored only when it differs.
    void SetAnchoredPosition(const Vector2f& position) {
        if (!(position == m_AnchoredPosition)) {
            m_AnchoredPosition = position;
        }
    }

private:
    Vector2f m_AnchoredPosition{0, 0};
};
