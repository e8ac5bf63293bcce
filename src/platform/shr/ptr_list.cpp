/*
 * Links, unlinks and walks the nodes of a doubly linked list. Insertions go through InsertBetween
 * and removals through RemoveNode, so head_ and tail_ change only there. A null neighbour stands
 * for an end of the list.
 */
#include "platform/shr/ptr_list.h"

#include "platform/shr/pool.h"

PtrListNode* PtrList::InsertBetween(void* value, PtrListNode* previous, PtrListNode* next) {
    auto* node = static_cast<PtrListNode*>(shNew(sizeof(PtrListNode)));
    if (node == nullptr) return nullptr;
    node->value = value;
    node->previous = previous;
    node->next = next;
    if (previous != nullptr) {
        previous->next = node;
    } else {
        head_ = node;
    }
    if (next != nullptr) {
        next->previous = node;
    } else {
        tail_ = node;
    }
    return node;
}

PtrListNode* PtrList::AddHead(void* value) {
    // In an empty list head_ is null, so the node gets no neighbours and becomes both head and
    // tail.
    return InsertBetween(value, nullptr, head_);
}

PtrListNode* PtrList::AddTail(void* value) {
    return InsertBetween(value, tail_, nullptr);
}

void PtrList::RemoveNode(PtrListNode* node) {
    if (node == nullptr) return;
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else {
        head_ = node->next;
    }
    if (node->next != nullptr) {
        node->next->previous = node->previous;
    } else {
        tail_ = node->previous;
    }
    shDelete(node);
}

void* PtrList::RemoveHead() {
    if (head_ == nullptr) return nullptr;
    // Read before RemoveNode frees the node that holds it.
    void* value = head_->value;
    RemoveNode(head_);
    return value;
}

void PtrList::RemoveAll() {
    while (head_ != nullptr) RemoveNode(head_);
}

int PtrList::GetCount() const {
    int n = 0;
    for (const PtrListNode* node = head_; node != nullptr; node = node->next) ++n;
    return n;
}

void* PtrListIter::First() {
    current_ = list_.Head();
    return current_ != nullptr ? current_->value : nullptr;
}

void* PtrListIter::Next() {
    // Also null before First is called, as current_ starts out null.
    if (current_ == nullptr) return nullptr;
    // The current node must still be in the list here: its link is read only now, not saved
    // beforehand.
    current_ = current_->next;
    return current_ != nullptr ? current_->value : nullptr;
}
