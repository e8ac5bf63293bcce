// The automation hook: a request that an outside test or automation tool has
// left in the request file "qmqalxi.ini" (Describe, an item's text, or saving
// the rows), run when the report window gets the run-test-script message,
// with the answer written as UTF-16LE text into the file the request names.
//
// The hook is off unless the settings name its folder ([Lorvantine]
// AutomationFolder, an absolute folder): the request file is read from that
// folder only, never looked for elsewhere, and the answer and saved files
// must lie inside it (a bare name is taken in it).
#pragma once

#include <cstdint>

struct LXInstance;

// Requests (the message's wParam).
enum : int { kAutomationDescribe = 1, kAutomationItem = 2, kAutomationSave = 3 };

// 0 on success. -5: no Describe command or item position; -1: the hook is
// off, a save or answer file is missing or not allowed, or the answer could
// not be written; the item and save operations' own negative codes pass
// through. Any other request writes an empty answer.
int RunAutomationHook(LXInstance* instance, intptr_t request);
