#pragma once

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
class UserList;
class UserListNode;

// Links between an object and the objects that use it, recorded on both sides with the index of the
// counterpart so that either end drops a link in constant time (swap with the last entry).
// Invariant: entry i of list L with back index -1 targets a node whose list is L and index is i;
// otherwise it targets a list whose entry at the back index targets L with back index i.
class UserList {
public:
    struct Entry {
        void* target;      // UserList* or UserListNode*
        int32_t backIndex; // -1: the target is a node
    };

    explicit UserList(Object* owner, MemoryLabel label = kMemBaseObject) : m_Owner(owner), m_Entries(label) {}
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Moves the node here when it is linked elsewhere.
    void AddUser(UserListNode& node);
    // Links both lists to each other.
    void AddUser(UserList& other);
    void RemoveAt(size_t index);
    // Unlinks every node and removes this list from every list it was linked to.
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }
    // Sends to the owner of every target, last entry first; users may unlink themselves meanwhile.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    Object* GetOwner() const { return m_Owner; }
    size_t size() const { return m_Entries.size(); }
    const Entry& operator[](size_t index) const { return m_Entries[index]; }

private:
    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
};

// One outgoing link.
class UserListNode {
public:
    explicit UserListNode(Object* owner) : m_Owner(owner) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    void Clear();
    bool IsLinked() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }
    Object* GetOwner() const { return m_Owner; }

private:
    friend class UserList;
    Object* m_Owner;
    UserList* m_List = nullptr;
    int32_t m_Index = -1;
};
