// Services of painting, layout and printing that the host boundary calls on.
#pragma once

struct LXInstance;
class LXScreenRenderer;

// Creates the screen renderer of a report window; null when it cannot be made.
LXScreenRenderer* CreateScreenRenderer(LXInstance* instance);
// Deletes a screen renderer (null: nothing).
void DestroyScreenRenderer(LXScreenRenderer* renderer);
