// Services of web page generation that the engine calls on.
#pragma once

#include <cstdint>

struct LXInstance;

// Performs a posted web action on a report; 1 done, 0 failed.
int ApplyWebAction(LXInstance* instance, const char16_t* action, const char16_t* context);
// Writes the client script library (resource TEMPLATE 400) to a file with
// seven option switches; 0, or a negative error code.
int32_t WriteClientScriptLibrary(const char16_t* fileName, const int32_t options[7]);
