#include "Tests/Support/GameObjectBuilder.h"

#include "Tests/Support/ObjectModel.h"

namespace TestSupport {

Transform& MakeGameObject(const char* name, Transform* parent, int32_t transformClassID, bool active) {
    EnsureObjectModel();
    auto* gameObject =
        static_cast<GameObject*>(ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    auto* transform = static_cast<Transform*>(ProduceObject(transformClassID, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (parent != nullptr) {
        transform->SetParent(parent);
    }
    if (active) {
        gameObject->Activate();
    }
    return *transform;
}

void DestroyGameObjectTree(Transform& transform) {
    while (transform.GetChildrenCount() != 0) {
        DestroyGameObjectTree(transform.GetChild(transform.GetChildrenCount() - 1));
    }
    GameObject* gameObject = transform.GetGameObjectPtr();
    transform.DetachForDestroy(false);
    if (gameObject == nullptr) {
        DestroySingleObject(&transform);
        return;
    }
    gameObject->Deactivate(0);
    gameObject->WillDestroyGameObject();
    while (gameObject->GetComponentCount() != 0) {
        Component* component = &gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
        gameObject->GetComponentContainerInternal().pop_back();
        component->SetGameObjectInternal(nullptr);
        DestroySingleObject(component);
    }
    DestroySingleObject(gameObject);
}

} // namespace TestSupport
