// Services of painting, layout and printing that the host boundary calls on.
#pragma once

#include "platform/win/types.h"

struct LXInstance;
class LXScreenRenderer;

// Creates the screen renderer of a report window; null when it cannot be made.
LXScreenRenderer* CreateScreenRenderer(LXInstance* instance);
// Deletes a screen renderer (null: nothing).
void DestroyScreenRenderer(LXScreenRenderer* renderer);
// Marks a rectangle of the report's window for painting (null: all of it)
// and paints what is marked, through the report's screen renderer.
void InvalidateThroughRenderer(LXInstance* instance, const RECT* rect, BOOL erase);
void UpdateThroughRenderer(LXInstance* instance);
