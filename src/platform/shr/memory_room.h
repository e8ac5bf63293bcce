// Room left under the limits a process's memory may be held to (ulimit -v,
// ulimit -d). Some libraries end the process when they run out in the
// middle of their work (a thread they cannot start); the engine asks
// before it hands them such work and fails it as memory that ran out.
#pragma once

#include <cstddef>

// Whether the process could still take bytes more of address space and
// data; always true when neither is limited.
bool shMemoryRoom(size_t bytes);
// The address space a new thread's stack takes.
size_t shThreadStackBytes();
