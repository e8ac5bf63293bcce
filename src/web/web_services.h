// Services of web page generation that the engine calls on.
#pragma once

#include <cstdint>

struct LXInstance;

// Applies a posted context and performs the posted action on a report: the
// 16-bit result of web/web_actions.h.
int ApplyWebAction(LXInstance* instance, const char16_t* action, const char16_t* context);
// Writes the client script library (resource TEMPLATE 400) to a file with
// seven option switches; 0, or a negative error code.
int32_t WriteClientScriptLibrary(const char16_t* fileName, const int32_t options[7]);
