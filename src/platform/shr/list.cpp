// Doubly linked list with a cursor that remembers its position, so that walks
// and removal at the cursor cost O(1) and seeking starts from the nearest of
// the head, the tail and the cursor.
#include "platform/shr/list.h"

#include "platform/shr/pool.h"

namespace {

// The list owns its nodes, not the values: clearing and destroying never touch what value points
// to.
struct Node {
    Node* prev;
    Node* next;
    void* value;
};

}  // namespace

// The cursor is null exactly when cursorPos equals count; every function that changes one keeps
// this true. A null pool means the general heap.
struct shList {
    shPool* pool;
    shPoolOwner* owner;
    Node* head;
    Node* tail;
    size_t count;
    Node* cursor;  // null: past the end
    size_t cursorPos;
};

namespace {

void* Allocate(shPool* pool, shPoolOwner* owner, size_t bytes) {
    return pool ? shPoolAlloc(pool, bytes, owner) : shNew(bytes);
}

// Must get the same pool, or null, that Allocate got for the block.
void Release(shPool* pool, void* block) {
    if (pool) {
        shPoolFree(pool, block);
    } else {
        shDelete(block);
    }
}

// The node at a position below the count, reached from the nearest known node.
Node* NodeAt(const shList* l, size_t pos) {
    size_t fromHead = pos;
    // Needs pos below count; otherwise this unsigned subtraction wraps.
    size_t fromTail = l->count - 1 - pos;
    Node* n;
    if (l->cursor) {
        size_t fromCursor = pos > l->cursorPos ? pos - l->cursorPos : l->cursorPos - pos;
        // With 10 items, the cursor at 5 and pos 7, the distances are 7 from the head, 2 from the
        // tail and 2 from the cursor; the cursor wins the tie.
        if (fromCursor <= fromHead && fromCursor <= fromTail) {
            n = l->cursor;
            // At most one of these two loops runs, depending on which side of the cursor pos lies.
            for (size_t i = l->cursorPos; i < pos; ++i) n = n->next;
            for (size_t i = l->cursorPos; i > pos; --i) n = n->prev;
            return n;
        }
    }
    if (fromHead <= fromTail) {
        n = l->head;
        for (size_t i = 0; i < pos; ++i) n = n->next;
    } else {
        n = l->tail;
        for (size_t i = 0; i < fromTail; ++i) n = n->prev;
    }
    return n;
}

}  // namespace

shList* shListCreate(shPool* pool, shPoolOwner* owner) {
    auto* l = static_cast<shList*>(Allocate(pool, owner, sizeof(shList)));
    if (!l) return nullptr;
    *l = shList{pool, owner, nullptr, nullptr, 0, nullptr, 0};
    return l;
}

void shListClear(shList* list) {
    if (!list) return;
    for (Node* n = list->head; n;) {
        // Read before the node is freed. The list itself stays usable afterwards.
        Node* next = n->next;
        Release(list->pool, n);
        n = next;
    }
    list->head = list->tail = list->cursor = nullptr;
    list->count = list->cursorPos = 0;
}

void shListDestroy(shList* list) {
    if (!list) return;
    shListClear(list);
    Release(list->pool, list);
}

size_t shListCount(const shList* list) { return list ? list->count : 0; }

bool shListInsert(shList* list, size_t position, void* value) {
    if (!list || position > list->count) return false;
    auto* n = static_cast<Node*>(Allocate(list->pool, list->owner, sizeof(Node)));
    // Nothing is linked yet, so a failed allocation leaves the list unchanged.
    if (!n) return false;
    n->value = value;
    // Null means appending. The search must come before the count grows, as NodeAt measures from
    // the tail with it.
    Node* before = position < list->count ? NodeAt(list, position) : nullptr;
    n->next = before;
    n->prev = before ? before->prev : list->tail;
    if (n->prev) {
        n->prev->next = n;
    } else {
        list->head = n;
    }
    if (before) {
        before->prev = n;
    } else {
        list->tail = n;
    }
    // Inserting at 2 with the cursor at 2 moves cursorPos to 3, on the same item. A cursor past
    // the end stays there, so an appended item is not picked up by a finished walk.
    list->count++;
    // The cursor keeps its item; items at or after the new one move up.
    if (!list->cursor || list->cursorPos >= position) list->cursorPos++;
    return true;
}

bool shListAppend(shList* list, void* value) {
    return list && shListInsert(list, list->count, value);
}

// Null may be an empty list or a stored null value; shListAtEnd tells them apart.
void* shListFirst(shList* list) {
    if (!list) return nullptr;
    list->cursor = list->head;
    list->cursorPos = 0;
    return list->cursor ? list->cursor->value : nullptr;
}

void* shListNext(shList* list) {
    // Past the end the cursor stays put, so cursorPos never exceeds the count.
    if (!list || !list->cursor) return nullptr;
    list->cursor = list->cursor->next;
    list->cursorPos++;
    return list->cursor ? list->cursor->value : nullptr;
}

void* shListCurrent(const shList* list) {
    return list && list->cursor ? list->cursor->value : nullptr;
}

bool shListAtEnd(const shList* list) { return !list || !list->cursor; }

size_t shListGetPosition(const shList* list) { return list ? list->cursorPos : 0; }

bool shListSetPosition(shList* list, size_t position) {
    if (!list || position > list->count) return false;
    // A position equal to the count is valid and puts the cursor past the end.
    list->cursor = position < list->count ? NodeAt(list, position) : nullptr;
    list->cursorPos = position;
    return true;
}

void* shListGetAt(shList* list, size_t position) {
    if (!list || position >= list->count) return nullptr;
    // Moves the cursor, so reading by index during a walk changes where the walk goes on; nearby
    // indexes are cheap in return.
    shListSetPosition(list, position);
    return list->cursor->value;
}

void* shListRemoveCurrent(shList* list) {
    if (!list || !list->cursor) return nullptr;
    Node* n = list->cursor;
    void* value = n->value;
    if (n->prev) {
        n->prev->next = n->next;
    } else {
        list->head = n->next;
    }
    if (n->next) {
        n->next->prev = n->prev;
    } else {
        list->tail = n->prev;
    }
    // The cursor goes to the following item while cursorPos stays: removing B from A, B, C leaves
    // it at position 1 on C. A removing loop must therefore not call shListNext after a removal,
    // or it skips C.
    list->cursor = n->next;
    list->count--;
    Release(list->pool, n);
    return value;
}
