#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/EqualityComparer.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/YieldIterator.h"

#include <cstdint>

namespace System::Collections::Generic {

template <class T>
class LinkedList;

// One node of a LinkedList; it belongs to at most one list, and to none once removed.
template <class T>
class LinkedListNode final : public Object {
    SCRIPT_GENERIC_OBJECT(LinkedListNode, Object)

public:
    explicit LinkedListNode(T value) : m_Item(value) {}

    // Null when the node is in no list.
    LinkedList<T>* get_List() { return m_List; }
    // Null at the ends.
    LinkedListNode* get_Next() { return m_Next; }
    LinkedListNode* get_Previous() { return m_Previous; }
    T get_Value() { return m_Item; }
    void set_Value(T value) { m_Item = value; }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<LinkedListNode, T>("System.Collections.Generic", "LinkedListNode`1")
            .Field("list", SCRIPT_FIELD(LinkedListNode, m_List), ScriptFieldFlags::kPrivate)
            .Field("next", SCRIPT_FIELD(LinkedListNode, m_Next), ScriptFieldFlags::kPrivate)
            .Field("prev", SCRIPT_FIELD(LinkedListNode, m_Previous), ScriptFieldFlags::kPrivate)
            .Field("item", SCRIPT_FIELD(LinkedListNode, m_Item), ScriptFieldFlags::kPrivate)
            .Get();
    }

private:
    friend class LinkedList<T>;
    LinkedList<T>* m_List = nullptr;
    LinkedListNode* m_Next = nullptr;
    LinkedListNode* m_Previous = nullptr;
    T m_Item;
};

// A doubly linked list of T on the collector's heap. Every change bumps the version, and an enumeration
// that sees a new version raises InvalidOperationException. Operations on a node check that it belongs
// to this list.
template <class T>
class LinkedList final : public Object, public IEnumerable<T> {
    SCRIPT_GENERIC_OBJECT(LinkedList, Object)

public:
    using Node = LinkedListNode<T>;

    LinkedList() = default;

    int32_t get_Count() const { return m_Count; }
    // Null when empty.
    Node* get_First() { return m_Head; }
    Node* get_Last() { return m_Tail; }

    Node* AddFirst(T value) { return LinkBefore(m_Head, new Node(value)); }
    Node* AddLast(T value) { return LinkBefore(nullptr, new Node(value)); }
    Node* AddBefore(Node* node, T value) { return LinkBefore(Owned(node), new Node(value)); }
    Node* AddAfter(Node* node, T value) { return LinkBefore(Owned(node)->m_Next, new Node(value)); }

    // Removes the first node holding `value`.
    bool Remove(T value) {
        Node* node = Find(value);
        if (node == nullptr) {
            return false;
        }
        Unlink(node);
        return true;
    }
    void Remove(Node* node) { Unlink(Owned(node)); }
    // Raise InvalidOperationException when empty.
    void RemoveFirst() { Unlink(NotEmpty(m_Head)); }
    void RemoveLast() { Unlink(NotEmpty(m_Tail)); }
    void Clear() {
        while (m_Head != nullptr) {
            Unlink(m_Head);
        }
        ++m_Version;
    }

    // The first node holding `value` by the default equality, or null.
    Node* Find(T value) {
        for (Node* node = m_Head; node != nullptr; node = node->m_Next) {
            if (DefaultEquals<T>(node->m_Item, value)) {
                return node;
            }
        }
        return nullptr;
    }
    bool Contains(T value) { return Find(value) != nullptr; }

    // First to last; a change of the list makes the next MoveNext raise.
    IEnumerator<T>* GetEnumerator() override { return Enumerate(this); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<LinkedList, T>("System.Collections.Generic", "LinkedList`1")
            .Implements(IEnumerable<T>::StaticClass())
            .Field("head", SCRIPT_FIELD(LinkedList, m_Head), ScriptFieldFlags::kPrivate)
            .Field("tail", SCRIPT_FIELD(LinkedList, m_Tail), ScriptFieldFlags::kPrivate)
            .Field("count", SCRIPT_FIELD(LinkedList, m_Count), ScriptFieldFlags::kPrivate)
            .Field("version", SCRIPT_FIELD(LinkedList, m_Version), ScriptFieldFlags::kPrivate)
            .Get();
    }

private:
    Node* Owned(Node* node) {
        if (node == nullptr) {
            ScriptRaise(ScriptArgumentNullException("node"));
        }
        if (node->m_List != this) {
            RaiseInvalidOperation("The LinkedList node does not belong to current LinkedList.");
        }
        return node;
    }
    static Node* NotEmpty(Node* end) {
        if (end == nullptr) {
            RaiseInvalidOperation("The LinkedList is empty.");
        }
        return end;
    }
    // Links `node` before `next` (at the end for null).
    Node* LinkBefore(Node* next, Node* node) {
        Node* previous = next ? next->m_Previous : m_Tail;
        node->m_List = this;
        node->m_Next = next;
        node->m_Previous = previous;
        (previous ? previous->m_Next : m_Head) = node;
        (next ? next->m_Previous : m_Tail) = node;
        ++m_Count;
        ++m_Version;
        return node;
    }
    void Unlink(Node* node) {
        (node->m_Previous ? node->m_Previous->m_Next : m_Head) = node->m_Next;
        (node->m_Next ? node->m_Next->m_Previous : m_Tail) = node->m_Previous;
        node->m_List = nullptr;
        node->m_Next = nullptr;
        node->m_Previous = nullptr;
        --m_Count;
        ++m_Version;
    }
    static Yield<T> Enumerate(LinkedList* list) {
        int32_t version = list->m_Version;
        for (Node* node = list->m_Head; node != nullptr; node = node->m_Next) {
            co_yield node->m_Item;
            if (version != list->m_Version) {
                RaiseCollectionModified();
            }
        }
    }

    Node* m_Head = nullptr; // null when empty
    Node* m_Tail = nullptr;
    int32_t m_Count = 0;
    int32_t m_Version = 0;
};

} // namespace System::Collections::Generic
