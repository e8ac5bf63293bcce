// The registry of live report instances: answers "is this instance still
// alive?" without reading the record, so a destroyed report is recognised
// even after its memory went back to the system.
#pragma once

#include <vector>

struct LXInstance;

void RegisterLiveInstance(const LXInstance* instance);
void UnregisterLiveInstance(const LXInstance* instance);
bool IsLiveInstance(const LXInstance* instance);
// Every live instance, in no particular order: a snapshot that may hold the
// reports of other threads, which only their own thread may read.
std::vector<LXInstance*> LiveInstances();
// The database connection a live instance was last given (null: none), so
// that a connection that ends can be taken from the reports using it
// without reading any other report (reports of other threads among them).
void SetInstanceConnection(const LXInstance* instance, const void* connection);
// The live instances last given that connection, in no particular order.
std::vector<LXInstance*> InstancesUsingConnection(const void* connection);
