#include "Runtime/Objects/UserList.h"

void UserList::AddUser(UserListNode& node) {
    node.Clear();
    node.m_List = this;
    node.m_Index = static_cast<int32_t>(m_Entries.size());
    m_Entries.push_back(Entry{&node, -1});
}

void UserList::AddUser(UserList& other) {
    auto mine = static_cast<int32_t>(m_Entries.size());
    auto theirs = static_cast<int32_t>(other.m_Entries.size());
    m_Entries.push_back(Entry{&other, theirs});
    other.m_Entries.push_back(Entry{this, mine});
}

void UserList::RemoveAt(size_t index) {
    size_t last = m_Entries.size() - 1;
    if (index != last) {
        Entry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.backIndex == -1) {
            static_cast<UserListNode*>(moved.target)->m_Index = static_cast<int32_t>(index);
        } else {
            static_cast<UserList*>(moved.target)->m_Entries[moved.backIndex].backIndex = static_cast<int32_t>(index);
        }
    }
    m_Entries.pop_back();
}

void UserListNode::Clear() {
    if (m_List != nullptr) {
        m_List->RemoveAt(static_cast<size_t>(m_Index));
        m_List = nullptr;
        m_Index = -1;
    }
}

void UserList::Clear() {
    for (const Entry& entry : m_Entries) {
        if (entry.backIndex == -1) {
            auto* node = static_cast<UserListNode*>(entry.target);
            node->m_List = nullptr;
            node->m_Index = -1;
        } else {
            static_cast<UserList*>(entry.target)->RemoveAt(static_cast<size_t>(entry.backIndex));
        }
    }
    m_Entries = dynamic_array<Entry>(m_Entries.label());
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data) {
    size_t position = m_Entries.size();
    while (position > 0) {
        const Entry& entry = m_Entries[position - 1];
        Object* owner = entry.backIndex == -1 ? static_cast<UserListNode*>(entry.target)->GetOwner()
                                              : static_cast<UserList*>(entry.target)->GetOwner();
        if (owner != nullptr) {
            HandleMessageForObject(*owner, message.messageID, data);
        }
        // Entries removed meanwhile are not visited twice.
        position = position - 1 < m_Entries.size() ? position - 1 : m_Entries.size();
    }
}
