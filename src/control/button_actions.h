// The built-in actions of button objects: a click on a button (or its
// accelerator) raises "button clicking" (0x933), whose non-zero answer
// cancels, runs the action of the button's "action" code for the row, and
// raises "button clicked" (0x934) with the action's result. A button that
// suppresses event processing runs its action without either event.
//
// The actions reach the report's operations through the report workers
// (core/report_workers.h); those that ask the user (sort and filter without
// a text, save-as, print) get their dialogs there.
#pragma once

#include <cstdint>

struct LXInstance;
struct GobDefinition;

// The whole click of a button on a 0-based row: nothing for a disabled
// button or another kind of object.
void RunButtonClick(LXInstance* instance, GobDefinition* button, int32_t row);

// The action of a code for a button on a 0-based row, and its result code
// (0 for codes outside 1-20). The button may be null (then it is not in the
// detail band).
int RunButtonActionCode(LXInstance* instance, const GobDefinition* button, int32_t code, int32_t row);

// The check the print, preview and ruler actions make first: a printer to
// print to exists.
bool PrinterAvailable();
