// The registry of live report instances: answers "is this instance still
// alive?" without reading the record, so a destroyed report is recognised
// even after its memory went back to the system.
#pragma once

#include <vector>

struct LXInstance;

void RegisterLiveInstance(const LXInstance* instance);
void UnregisterLiveInstance(const LXInstance* instance);
bool IsLiveInstance(const LXInstance* instance);
// Every live instance, in no particular order.
std::vector<LXInstance*> LiveInstances();
