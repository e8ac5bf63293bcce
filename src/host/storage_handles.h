// The storages a host holds: those the storage entries made or opened for
// it and it has not released. Only these are taken back from the host, so
// a pointer it never had, or one it released, is never read.
#pragma once

#include "platform/com/istorage.h"

// Enters a storage the host now holds (its one reference is the host's).
void HostStorageAdd(IStorage* storage);
// The storage when the host holds it, else null.
IStorage* HostStorage(const void* handle);
// Takes it out of the host's hands: true when the host held it (the
// caller then releases the host's reference).
bool HostStorageRemove(const void* handle);
