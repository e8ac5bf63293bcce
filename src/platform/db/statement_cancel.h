// A cancel for the statements one thread runs, for a host that bounds how
// long its work may take: while a check is set on a thread, every statement
// that thread runs asks it now and then (as the while-running callback is
// asked) and is cancelled once it answers true, ending with the database's
// "interrupted" error. A wait for another connection's lock is not a
// statement running: it ends by the busy timeout.
#pragma once

using shDbCancelCheck = bool (*)(void* context);

struct shDbThreadCancel {
    shDbCancelCheck check = nullptr;  // null: none
    void* context = nullptr;
};

// Sets the calling thread's check; the one it replaces.
shDbThreadCancel shDbSetThreadCancel(shDbThreadCancel cancel);

// Whether the calling thread has a check, and its answer (false without one).
bool shDbThreadCancelSet();
bool shDbThreadCancelled();
