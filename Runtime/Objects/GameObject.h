#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/SharedString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;
class Transform;
class AfterLoadQueue;

// An engine object attached to one game object.
class Component : public EditorExtension {
public:
    static constexpr int32_t kClassID = kComponentClassID;
    static constexpr const char* kClassName = "Component";

    Component(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    void CheckConsistency() override;
    // The game object's name, or the class name while detached.
    const char* GetName() const override;
    void SetName(const char* name) override;
    int32_t GetClassID() const override { return kClassID; }

    // m_GameObject; left out of object copies.
    DECLARE_OBJECT_TRANSFER()

    // Bit-or'ed into the game object's supported-message mask.
    virtual uint32_t GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t) {}
    // Its game object's destruction has begun.
    virtual void WillDestroyComponent() {}
    // Its game object stops being active in the hierarchy.
    virtual void Deactivate(int32_t) {}

    // May be null.
    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    bool IsActiveInHierarchy() const;

    // Nothing while detached.
    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);
    // This component's own handler, when its class has one.
    void HandleMessage(const MessageIdentifier& message, MessageData& data);

private:
    GameObject* m_GameObject = nullptr;
};

// The holder of components: their list (the transform at index 0), layer, tag, active flag and name.
// Active game objects sit in one of two global lists that tag and path searches walk. Main thread only.
class GameObject : public EditorExtension {
public:
    static constexpr int32_t kClassID = kGameObjectClassID;
    static constexpr const char* kClassName = "GameObject";

    struct ComponentPair {
        int32_t classID;
        Component* component; // may be null in freshly loaded data

        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer) {
            transfer.Transfer(classID, "first");
            transfer.Transfer(component, "second");
        }
    };
    // Membership in an active list; the sentinels are links without owner.
    struct ActiveLink {
        ActiveLink* next = nullptr;
        ActiveLink* previous = nullptr;
        GameObject* owner = nullptr;
        bool IsLinked() const { return next != nullptr; }
    };
    enum : uint8_t { kActiveUnknown = 255 };

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

    // Recomputes the supported messages, then the active-list link.
    void AfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Also given to every component.
    void SetHideFlags(uint32_t flags) override;
    int32_t GetClassID() const override { return kClassID; }

    // Version 4: m_Component (left out of object copies), m_Layer, m_Name, m_Tag, m_IsActive.
    DECLARE_OBJECT_TRANSFER()

    // Components.
    size_t GetComponentCount() const { return m_Component.size(); }
    Component& GetComponentAtIndex(size_t index) const { return *m_Component[index].component; }
    // Null for an entry that names nothing (only before a loaded list has been checked).
    Component* GetComponentPtrAtIndex(size_t index) const { return m_Component[index].component; }
    int32_t GetComponentClassIDAtIndex(size_t index) const { return m_Component[index].classID; }
    dynamic_array<ComponentPair>& GetComponentContainerInternal() { return m_Component; }
    void AddComponentInternal(Component* component);
    void AttachComponentWithoutAwake(Component* component);
    void RemoveComponentAtIndex(size_t index);
    // -1 when absent.
    int32_t GetComponentIndex(const Component* component) const;
    Component* QueryComponentByClassID(int32_t classID) const;
    Component* QueryComponentDerivedFrom(int32_t classID) const;
    // The first component of class Transform or RectTransform.
    Component* FindTransformComponent() const;
    // The same, typed; defined with Transform (Runtime/Transform/Transform.h), for code that knows it.
    inline Transform* GetTransformComponent() const;
    int32_t CountComponentsDerivedFrom(int32_t classID) const;
    // After a file's objects are read: drops the entries that name no component whose game object is this
    // one, and second entries of one component (a damaged file); answers how many went.
    size_t DropComponentEntriesNotOwned();
    // Lists a loaded component whose game object is this one but which the list missed; a transform goes
    // first when there is none there.
    void AttachLoadedComponent(Component* component);

    // Layer, tag, name, activity.
    uint32_t GetLayer() const { return m_Layer; }
    // Layers of 32 and more are refused with a report.
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    bool IsSelfActive() const { return m_IsActive != 0; }
    void SetActive(bool active);
    void Activate();
    void Deactivate(int32_t operation);
    bool IsActiveInHierarchy();
    uint8_t GetActiveCacheInternal() const { return m_IsActiveCached; }
    void ReevaluateActivation();
    bool IsDestroying() const { return m_IsDestroying != 0; }
    bool IsActivating() const { return m_IsActivating != 0; }
    void WillDestroyGameObject();
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void SetSupportedMessagesDirty();
    const SharedString& GetNameString() const { return m_Name; }
    const ActiveLink& GetActiveLink() const { return m_ActiveLink; }
    void UpdateActiveListLink();

    // Messages.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    // True when exactly one transform component was found. Merging and adding transforms need the layers
    // above (TransformHierarchyHooks.h); without them nothing is merged or added.
    bool EnsureUniqueTransform(bool keepLater, bool allowOnPersistent);

    friend void CopyGameObjectSettings(const GameObject& source, GameObject& target);

    static void InitializeClass();
    static void CleanupClass();

private:
    void ActivateAwakeRecursivelyInternal(int32_t operation, AfterLoadQueue& queue);
    void ActivateAwakeRecursively(int32_t operation);
    void UnlinkFromActiveList();

    dynamic_array<ComponentPair> m_Component;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    uint8_t m_IsActive = 0;
    uint8_t m_IsActiveCached = kActiveUnknown;
    uint8_t m_IsDestroying = 0;
    uint8_t m_IsActivating = 0;
    uint32_t m_SupportedMessages = 0;
    SharedString m_Name;
    ActiveLink m_ActiveLink;
};

// The two active lists: 0 tagged, 1 untagged; each a circular list around its sentinel, newest first.
GameObject::ActiveLink& GetActiveGameObjectList(int32_t list);

void SendMessageToGameObject(GameObject& gameObject, const MessageIdentifier& message, MessageData& data);
void CopyGameObjectSettings(const GameObject& source, GameObject& target);
