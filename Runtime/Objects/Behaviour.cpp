#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include "Runtime/Serialize/TransferUtility.h"

namespace {

BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

BehaviourListNode* NewHead() {
    auto* head = new BehaviourListNode();
    head->previous = head;
    head->next = head;
    return head;
}

bool IsEmpty(const BehaviourListNode& head) {
    return head.next == &head;
}

void Append(BehaviourListNode& head, BehaviourListNode& node) {
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

// Moves every node of `from`, in order, to the end of `to`.
void Splice(BehaviourListNode& from, BehaviourListNode& to) {
    if (IsEmpty(from)) {
        return;
    }
    BehaviourListNode* first = from.next;
    BehaviourListNode* last = from.previous;
    first->previous = to.previous;
    to.previous->next = first;
    last->next = &to;
    to.previous = last;
    from.next = &from;
    from.previous = &from;
}

} // namespace

void BehaviourListNode::Unlink() {
    if (!IsLinked()) {
        return;
    }
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

// ---- Behaviour

void Behaviour::AfterLoad(AwakeFromLoadMode mode) {
    Component::AfterLoad(mode);
    UpdateEnabledState(IsActiveInHierarchy());
}

void Behaviour::OnDeactivated(int32_t) {
    if (m_IsAdded) {
        m_IsAdded = false;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool value) {
    if ((m_Enabled != 0) == value) {
        return;
    }
    m_Enabled = value ? 1 : 0;
    UpdateEnabledState(IsActiveInHierarchy());
}

void Behaviour::UpdateEnabledState(bool active) {
    // The flag changes first, so a subclass sees its new state inside the call.
    if (active && m_Enabled != 0 && !m_IsAdded) {
        m_IsAdded = true;
        AddToManager();
    } else if (m_IsAdded && (!active || m_Enabled == 0)) {
        m_IsAdded = false;
        RemoveFromManager();
    }
}

template <class K>
void Behaviour::Transfer(K& transfer) {
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}

IMPLEMENT_OBJECT_TRANSFER(Behaviour)

// ---- Managers

BaseBehaviourManager::~BaseBehaviourManager() {
    // The behaviours' nodes are theirs: heads are freed without touching them.
    for (auto& [key, lists] : m_Lists) {
        delete lists.active;
        delete lists.pending;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder) {
    Lists& lists = m_Lists[executionOrder];
    if (lists.active == nullptr) {
        lists.active = NewHead();
        lists.pending = NewHead();
    }
    node.Unlink();
    Append(*lists.pending, node);
}

void BaseBehaviourManager::IntegrateLists() {
    for (auto& [key, lists] : m_Lists) {
        Splice(*lists.pending, *lists.active);
    }
}

void BaseBehaviourManager::CommonUpdate(BehaviourCall call) {
    IntegrateLists();
    for (auto& [key, lists] : m_Lists) {
        // The pass walks a list of its own: a node removed before its turn leaves it and is skipped,
        // and each node goes back to the active list just before its call.
        BehaviourListNode iterator;
        iterator.previous = &iterator;
        iterator.next = &iterator;
        Splice(*lists.active, iterator);
        while (!IsEmpty(iterator)) {
            BehaviourListNode* node = iterator.next;
            node->Unlink();
            Append(*lists.active, *node);
            (node->behaviour->*call)();
        }
        iterator.previous = nullptr;
        iterator.next = nullptr;
    }
}

BehaviourManager& GetBehaviourManager() {
    return *gBehaviourManager;
}
FixedBehaviourManager& GetFixedBehaviourManager() {
    return *gFixedBehaviourManager;
}
LateBehaviourManager& GetLateBehaviourManager() {
    return *gLateBehaviourManager;
}
UpdateManager& GetUpdateManager() {
    return *gUpdateManager;
}

void CreateBehaviourManagers() {
    gBehaviourManager = new BehaviourManager();
    gFixedBehaviourManager = new FixedBehaviourManager();
    gLateBehaviourManager = new LateBehaviourManager();
    gUpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers() {
    delete gBehaviourManager;
    delete gFixedBehaviourManager;
    delete gLateBehaviourManager;
    delete gUpdateManager;
}
