// What a host entry answers for a failure that ended its work by an
// exception.
#pragma once

#include <cstddef>

// Called inside a catch block: the drawing libraries that could not be
// loaded and memory that ran out answer 1 with their reason in message
// (capacity bytes, terminated when capacity > 0); anything else answers -1
// with "internal error". The process goes on either way.
int EntryFailure(char* message, size_t capacity);
