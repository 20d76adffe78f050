#include "Runtime/Objects/GameObject.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/AfterLoadQueue.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/TransformHierarchyHooks.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

GameObject::ActiveLink* gActiveLists[2] = {nullptr, nullptr};

TransformHierarchyHooks gHierarchy{};
std::atomic<TransformProducer> gTransformProducer{nullptr};

bool IsTransformClass(int32_t classID) {
    return classID == kTransformClassID || classID == kRectTransformClassID;
}

// The game object of a transform's parent; null at a root or while no hierarchy is installed.
GameObject* ParentGameObject(Component& transform) {
    Component* parent = gHierarchy.getParent != nullptr ? gHierarchy.getParent(transform) : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

} // namespace

void SetTransformHierarchyHooks(const TransformHierarchyHooks& hooks) {
    gHierarchy = hooks;
}

const TransformHierarchyHooks& GetTransformHierarchyHooks() {
    return gHierarchy;
}

void SetTransformProducer(TransformProducer producer) {
    gTransformProducer.store(producer, std::memory_order_release);
}

TransformProducer GetTransformProducer() {
    return gTransformProducer.load(std::memory_order_acquire);
}

GameObject::ActiveLink& GetActiveGameObjectList(int32_t list) {
    return *gActiveLists[list];
}

void GameObject::InitializeClass() {
    for (auto& sentinel : gActiveLists) {
        void* memory = EngineAllocate(sizeof(ActiveLink), kMemBaseObject, 16, "", __LINE__);
        sentinel = new (memory) ActiveLink();
        sentinel->next = sentinel;
        sentinel->previous = sentinel;
    }
}

void GameObject::CleanupClass() {
    for (auto& sentinel : gActiveLists) {
        if (sentinel == nullptr) {
            continue;
        }
        // Members that are still linked are cut loose.
        for (ActiveLink* link = sentinel->next; link != sentinel;) {
            ActiveLink* next = link->next;
            link->next = link->previous = nullptr;
            link = next;
        }
        EngineFree(sentinel, kMemBaseObject);
        sentinel = nullptr;
    }
    DestroyMessageHandler();
}

// ---- Component

bool Component::IsActiveInHierarchy() const {
    return m_GameObject != nullptr && m_GameObject->IsActiveInHierarchy();
}

const char* Component::GetName() const {
    return m_GameObject != nullptr ? m_GameObject->GetName() : ClassNameOfObject(*this);
}

void Component::SetName(const char* name) {
    if (m_GameObject != nullptr) {
        m_GameObject->SetName(name);
    }
}

void Component::CheckConsistency() {
    if (m_GameObject != nullptr && m_GameObject->GetComponentIndex(this) == -1) {
        char text[512];
        std::snprintf(text, sizeof(text), "CheckConsistency: GameObject does not reference component %s. Fixing.",
                      ClassNameOfObject(*this));
        ReportError(text, m_GameObject->GetInstanceID());
        m_GameObject->AddComponentInternal(this);
    }
}

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer) {
    EditorExtension::Transfer(transfer);
    if ((transfer.GetFlags() & TransferFlags::CloneObject) == 0) {
        transfer.Transfer(m_GameObject, "m_GameObject", kStrongObjectLinkMeta);
    }
}

IMPLEMENT_OBJECT_TRANSFER(Component)

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data) {
    if (m_GameObject != nullptr) {
        ::SendMessageToGameObject(*m_GameObject, message, data);
    }
}

void Component::HandleMessage(const MessageIdentifier& message, MessageData& data) {
    HandleMessageForObject(*this, message.messageID, data);
}

// ---- GameObject

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode), m_Component(label) {
    m_ActiveLink.owner = this;
}

GameObject::~GameObject() {
    UnlinkFromActiveList();
}

void GameObject::AfterLoad(AwakeFromLoadMode) {
    SetSupportedMessagesDirty();
    UpdateActiveListLink();
}

void GameObject::Reset() {
    m_Layer = 0;
    m_Tag = 0;
}

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer) {
    EditorExtension::Transfer(transfer);
    transfer.SetVersion(4);
    if ((transfer.GetFlags() & TransferFlags::CloneObject) == 0) {
        transfer.Transfer(m_Component, "m_Component", kStrongObjectLinkMeta);
    }
    transfer.Transfer(m_Layer, "m_Layer");
    TransferSharedString(transfer, m_Name, "m_Name", GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.TransferWithTypeString(m_IsActive, "m_IsActive", "bool");
    if constexpr (TransferFunction::kIsReading) {
        m_IsActive = m_IsActive != 0 ? 1 : 0;
    }
    // Stored game objects older than version 4 are switched on after reading.
    if (transfer.IsVersionAtMost(3) && IsPersistent()) {
        m_IsActive = 1;
    }
}

IMPLEMENT_OBJECT_TRANSFER(GameObject)

size_t GameObject::DropComponentEntriesNotOwned() {
    size_t kept = 0;
    for (const ComponentPair& pair : m_Component) {
        if (pair.component == nullptr || pair.component->GetGameObjectPtr() != this) {
            continue;
        }
        // A second entry for one component would have it destroyed twice.
        bool listed = false;
        for (size_t i = 0; i < kept && !listed; ++i) {
            listed = m_Component[i].component == pair.component;
        }
        if (!listed) {
            // The stored class identifier is the file's word; the component's own class decides.
            m_Component[kept++] = ComponentPair{pair.component->GetClassID(), pair.component};
        }
    }
    const size_t dropped = m_Component.size() - kept;
    m_Component.resize_uninitialized(kept);
    return dropped;
}

void GameObject::AttachLoadedComponent(Component* component) {
    const auto isTransform = [](int32_t classID) {
        return classID == kTransformClassID || classID == kRectTransformClassID;
    };
    m_Component.push_back(ComponentPair{component->GetClassID(), component});
    if (isTransform(component->GetClassID()) && (m_Component.size() == 1 || !isTransform(m_Component[0].classID))) {
        const ComponentPair pair = m_Component.back();
        std::memmove(m_Component.data() + 1, m_Component.data(), (m_Component.size() - 1) * sizeof(ComponentPair));
        m_Component[0] = pair;
    }
}

void GameObject::SetName(const char* name) {
    m_Name.Assign(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags) {
    Object::SetHideFlags(flags);
    for (const ComponentPair& pair : m_Component) {
        if (pair.component != nullptr) {
            pair.component->SetHideFlags(flags);
        }
    }
}

void GameObject::AddComponentInternal(Component* component) {
    m_Component.push_back(ComponentPair{component->GetClassID(), component});
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    component->AfterLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    SetSupportedMessagesDirty();
}

void GameObject::AttachComponentWithoutAwake(Component* component) {
    m_Component.push_back(ComponentPair{component->GetClassID(), component});
    component->SetGameObjectInternal(this);
}

void GameObject::RemoveComponentAtIndex(size_t index) {
    Component* removed = m_Component[index].component;
    std::memmove(m_Component.data() + index, m_Component.data() + index + 1,
                 (m_Component.size() - index - 1) * sizeof(ComponentPair));
    m_Component.pop_back();
    if (removed != nullptr) {
        removed->SetGameObjectInternal(nullptr);
        MessageData data = MessageData::FromObject(removed, Component::kClassID);
        SendMessage(kOnDidRemoveComponent, data);
    }
    SetSupportedMessagesDirty();
}

int32_t GameObject::GetComponentIndex(const Component* component) const {
    for (size_t i = 0; i < m_Component.size(); ++i) {
        if (m_Component[i].component == component) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

Component* GameObject::QueryComponentByClassID(int32_t classID) const {
    for (const ComponentPair& pair : m_Component) {
        if (pair.classID == classID) {
            return pair.component;
        }
    }
    return nullptr;
}

Component* GameObject::QueryComponentDerivedFrom(int32_t classID) const {
    for (const ComponentPair& pair : m_Component) {
        if (IsDerivedFrom(pair.classID, classID)) {
            return pair.component;
        }
    }
    return nullptr;
}

Component* GameObject::FindTransformComponent() const {
    for (const ComponentPair& pair : m_Component) {
        if (IsTransformClass(pair.classID)) {
            return pair.component;
        }
    }
    return nullptr;
}

int32_t GameObject::CountComponentsDerivedFrom(int32_t classID) const {
    int32_t count = 0;
    for (const ComponentPair& pair : m_Component) {
        count += IsDerivedFrom(pair.classID, classID);
    }
    return count;
}

void GameObject::SetLayer(uint32_t layer) {
    if (layer >= 32) {
        ReportError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessage(kOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag) {
    m_Tag = tag;
    UpdateActiveListLink();
    MessageData data;
    SendMessage(kOnLayersChanged, data);
}

void GameObject::SetActive(bool active) {
    if (active) {
        Activate();
    } else {
        Deactivate(0);
    }
}

void GameObject::Activate() {
    if (IsActiveInHierarchy()) {
        return;
    }
    m_IsActive = 1;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int32_t operation) {
    if (IsActiveInHierarchy()) {
        m_IsActive = 0;
        ActivateAwakeRecursively(operation);
    } else {
        m_IsActive = 0;
    }
}

bool GameObject::IsActiveInHierarchy() {
    if (m_IsActiveCached != kActiveUnknown) {
        return m_IsActiveCached != 0;
    }
    // A game object stored in a file (a prefab) is never active in the hierarchy.
    bool result = m_IsActive != 0 && !IsPersistent();
    m_IsActiveCached = result ? 1 : 0;
    Component* transform = FindTransformComponent();
    GameObject* parent = transform != nullptr ? ParentGameObject(*transform) : nullptr;
    if (parent == nullptr) {
        return result;
    }
    if (!result) {
        return false;
    }
    result = parent->IsActiveInHierarchy();
    m_IsActiveCached = result ? 1 : 0;
    return result;
}

void GameObject::ReevaluateActivation() {
    if (m_IsActiveCached != kActiveUnknown) {
        ActivateAwakeRecursively(0);
    }
}

void GameObject::ActivateAwakeRecursively(int32_t operation) {
    // Awake calls run after the whole pass, ordered by the after-load queue.
    AfterLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AfterLoadAll(kActivateAwakeFromLoad);
}

void GameObject::ActivateAwakeRecursivelyInternal(int32_t operation, AfterLoadQueue& queue) {
    if (m_IsActivating) {
        ReportError("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = 1;
    bool state;
    bool changed;
    if (m_IsActiveCached == kActiveUnknown) {
        state = IsActiveInHierarchy();
        changed = true;
    } else {
        uint8_t old = m_IsActiveCached;
        m_IsActiveCached = kActiveUnknown;
        state = IsActiveInHierarchy();
        changed = old != (state ? 1 : 0);
    }
    Component* transform = FindTransformComponent();
    if (transform != nullptr && gHierarchy.getChildCount != nullptr) {
        for (size_t i = 0; i < gHierarchy.getChildCount(*transform); ++i) {
            Component* child = gHierarchy.getChild(*transform, i);
            if (child != nullptr && child->GetGameObjectPtr() != nullptr) {
                child->GetGameObject().ActivateAwakeRecursivelyInternal(operation, queue);
            }
        }
    }
    if (changed) {
        for (size_t i = 0; i < m_Component.size(); ++i) {
            Component* component = m_Component[i].component;
            if (component == nullptr) {
                continue;
            }
            if (state) {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            } else {
                component->Deactivate(operation);
            }
        }
        if (state) {
            UpdateActiveListLink();
        } else {
            UnlinkFromActiveList();
        }
    }
    m_IsActivating = 0;
}

void GameObject::UnlinkFromActiveList() {
    if (m_ActiveLink.IsLinked()) {
        m_ActiveLink.previous->next = m_ActiveLink.next;
        m_ActiveLink.next->previous = m_ActiveLink.previous;
        m_ActiveLink.next = m_ActiveLink.previous = nullptr;
    }
}

void GameObject::UpdateActiveListLink() {
    UnlinkFromActiveList();
    if (!IsActiveInHierarchy() || gActiveLists[0] == nullptr) {
        return;
    }
    ActiveLink* sentinel = gActiveLists[m_Tag != 0 ? 0 : 1];
    m_ActiveLink.next = sentinel->next;
    m_ActiveLink.previous = sentinel;
    sentinel->next->previous = &m_ActiveLink;
    sentinel->next = &m_ActiveLink;
}

void GameObject::WillDestroyGameObject() {
    m_IsDestroying = 1;
    for (size_t i = 0; i < m_Component.size(); ++i) {
        if (m_Component[i].component != nullptr) {
            m_Component[i].component->WillDestroyComponent();
        }
    }
}

void GameObject::SetSupportedMessagesDirty() {
    uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying) {
        return;
    }
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Component) {
        if (pair.component != nullptr) {
            mask |= pair.component->GetSupportedMessages();
        }
    }
    m_SupportedMessages = mask;
    if (mask != old) {
        for (size_t i = 0; i < m_Component.size(); ++i) {
            if (m_Component[i].component != nullptr) {
                m_Component[i].component->SupportedMessagesDidChange(mask);
            }
        }
    }
}

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data) {
    ::SendMessageToGameObject(*this, message, data);
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message) {
    if (!IsMessageHandlerCreated()) {
        return false;
    }
    MessageHandler& handler = GetMessageHandler();
    for (const ComponentPair& pair : m_Component) {
        if (pair.component != nullptr && handler.HasMessageHandler(pair.classID, message.messageID) &&
            AcceptsMessage(*handler.ClassEntry(pair.classID), pair.component, message)) {
            return true;
        }
    }
    return false;
}

void SendMessageToGameObject(GameObject& gameObject, const MessageIdentifier& message, MessageData& data) {
    if (!IsMessageHandlerCreated() || message.messageID < 0) {
        return;
    }
    MessageHandler& handler = GetMessageHandler();
    auto& components = gameObject.GetComponentContainerInternal();
    // Handlers may add or remove components: the length is read again every round.
    for (size_t i = 0; i < components.size(); ++i) {
        const GameObject::ComponentPair pair = components[i];
        if (pair.component != nullptr && handler.HasMessageHandler(pair.classID, message.messageID)) {
            HandleMessageForClass(*handler.ClassEntry(pair.classID), pair.component, message.messageID, data);
        }
    }
}

void CopyGameObjectSettings(const GameObject& source, GameObject& target) {
    target.m_Layer = source.m_Layer;
    target.m_Tag = source.m_Tag;
    target.m_IsActive = source.m_IsActive;
    target.m_IsActiveCached = GameObject::kActiveUnknown;
    target.m_Name = source.m_Name;
}
