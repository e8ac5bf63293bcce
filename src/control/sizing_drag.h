// Sizing by mouse at run time, once the mouse handlers have seen the
// gesture begin: a detail row's bottom edge dragged gives that row a height
// of its own, and an object the report marks moveable or resizeable is
// moved or pulled by one of its eight handles. Both draw inverted feedback
// while the mouse is captured and apply the change at the release.
//
// The first row resized makes every detail computed field and every
// editable column keep its distance from the row's bottom: their height
// becomes the expression "h\trowheight()-(r)", r being the band's height
// less the object's.
#pragma once

#include <cstdint>
#include <string>

#include "control/input_state.h"
#include "expression/report_pointer.h"
#include "platform/win/types.h"

struct LXInstance;
struct GobDefinition;

// What the pointer is over is kept in the report's pointer state
// (expression/report_pointer.h): the sizing code (1-8 a handle of the
// object, 9 its body) and the object; a row's bottom edge is code 10.
constexpr int16_t sizingRowEdge = sizingBand;

// Records what the pointer is over (the cursor setting's part).
void SetSizingTarget(LXInstance* instance, int hit, GobDefinition* object);
// The cursor setting's part: records the sizing target under a client
// point (a detail row's bottom edge when the report lets rows be resized,
// a handle or the body of a resizeable or moveable object) and answers the
// cursor for it; null when there is none (the target is cleared).
HCURSOR FindSizingTarget(LXInstance* instance, int32_t x, int32_t y);
// The left button went down: starts the gesture the cursor setting found
// and answers the drag that captures the mouse for it (none: no gesture).
ReportDrag BeginSizing(LXInstance* instance, int32_t x, int32_t y);
// The button came up unseen: the gesture is dropped, nothing applied.
void CancelSizing(LXInstance* instance);

void BeginRowResize(LXInstance* instance, int32_t y, int32_t row);
void TrackRowResize(LXInstance* instance, int32_t y);
void EndRowResize(LXInstance* instance, int32_t y);

void BeginObjectDrag(LXInstance* instance, int32_t x, int32_t y, int32_t row);
void TrackObjectDrag(LXInstance* instance, int32_t x, int32_t y);
void EndObjectDrag(LXInstance* instance);

// The height expression the first row resize gives an object: its height
// and the band's height less it, in report units.
std::u16string RowHeightExpression(int32_t height, int32_t rest);
