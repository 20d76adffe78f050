#include "Runtime/Graphics/Renderers/RendererBounds.h"

#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace {

Renderer* FirstRenderer(const GameObject& gameObject) {
    return static_cast<Renderer*>(gameObject.QueryComponentDerivedFrom(Renderer::kClassID));
}

bool HasExtent(const AABB& box) {
    return box.m_Extent.x != 0.0f || box.m_Extent.y != 0.0f || box.m_Extent.z != 0.0f;
}

} // namespace

bool GetRendererWorldBounds(const GameObject& gameObject, AABB& out) {
    if (Renderer* renderer = FirstRenderer(gameObject)) {
        out = renderer->GetWorldBounds();
        if (HasExtent(out)) {
            return true;
        }
    }
    out = AABB::zero;
    return false;
}

bool GetRendererBoundsInLocalSpace(const GameObject& gameObject, AABB& out) {
    Renderer* renderer = FirstRenderer(gameObject);
    Transform* transform = gameObject.GetTransformComponent();
    if (renderer != nullptr && transform != nullptr) {
        const AABB local = renderer->GetLocalBounds();
        if (HasExtent(local)) {
            Matrix4x4f toLocal;
            MultiplyMatrices4x4(transform->ComputeWorldToLocalMatrix(), renderer->GetWorldMatrix(), toLocal);
            TransformBoxAffine(local, toLocal, out);
            return true;
        }
    }
    out = AABB::zero;
    return false;
}
