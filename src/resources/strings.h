// The engine's string table: message texts by id. The shared run-time
// library looks texts up by id once the table is registered with it.
#pragma once

#include <cstddef>

struct shMessageEntry;

extern const shMessageEntry lxStringTable[];
extern const size_t lxStringTableCount;

// Hands the table to the shared run-time library (shSetMessageTable). Library
// start-up calls this before anything formats a message.
void lxRegisterStringTable();
