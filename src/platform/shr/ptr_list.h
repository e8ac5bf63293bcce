// PtrList: the doubly linked list of pointer-sized values that renderers,
// template parsers, schema writers and the posted-back web context keep
// their variable-length collections in, and PtrListIter, which walks one
// from its head. The list owns its nodes (one block of the global allocator
// each, made when a value is added and freed when it is taken off), never
// the values; it holds no null value, since null means "none" to its users.
#pragma once

struct PtrListNode {
    PtrListNode* next;
    PtrListNode* previous;
    void* value;
};

class PtrList {
public:
    PtrList() = default;
    ~PtrList() { RemoveAll(); }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // A new node with the value at the head or the tail; null when memory
    // is short (the list is unchanged).
    PtrListNode* AddHead(void* value);
    PtrListNode* AddTail(void* value);
    // A new node between two adjacent nodes: a null next makes it the tail,
    // a null previous the head.
    PtrListNode* InsertBetween(void* value, PtrListNode* previous, PtrListNode* next);
    // Unlinks and frees the node (null: nothing); its value is not touched.
    void RemoveNode(PtrListNode* node);
    // The head's value, its node freed; null when the list is empty.
    void* RemoveHead();
    // Frees every node.
    void RemoveAll();
    // The number of nodes (walks the list).
    int GetCount() const;

    PtrListNode* Head() const { return head_; }
    PtrListNode* Tail() const { return tail_; }

private:
    PtrListNode* head_ = nullptr;
    PtrListNode* tail_ = nullptr;
};

class PtrListIter {
public:
    explicit PtrListIter(const PtrList& list) : list_(list) {}
    // The head's value (null when empty); the walk starts there.
    void* First();
    // The next value, null at the end; once at the end it stays there.
    void* Next();

private:
    const PtrList& list_;
    PtrListNode* current_ = nullptr;
};
