// Press, click and drag state of a report window between its input
// messages, kept in the window's control object.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win/types.h"

// The drag that holds the report window's mouse capture.
enum class ReportDrag : uint8_t {
    none,
    gridColumn,  // a grid column resize or move
    selection,   // an object selection
    pickList,    // a pick list's current row follows the pointer
    previewMargin,  // a print preview margin dragged on the rulers
    rowHeight,      // a detail row's bottom edge (control/sizing_drag.h)
    object,         // a moveable or resizeable object
};

// A detail row's bottom edge dragged: the row (0-based), the y where the
// drag began and the y of the feedback line (none drawn yet while
// noLineYet).
struct RowResizeState {
    int32_t row = -1;
    int32_t startY = 0;
    int32_t feedbackY = 0;
    bool noLineYet = false;
};

// An object moved or sized: where the drag began and on which row, the
// object's window rectangle then, the feedback rectangle last drawn, and
// the four deltas (start minus current) of its edges.
struct ObjectDragRecord {
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t row = 0;
    RECT rect{};
    RECT feedback{};
    bool drawn = false;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

struct ReportInputState {
    LONG pressTime = 0;              // message time of the last left button press
    bool pressedLook = false;        // the pressed button is drawn pressed
    bool keepFocusOnReport = false;  // the focus stays on the report window, not on its editor
    ReportDrag drag = ReportDrag::none;
    int32_t pendingEditRow = -1;  // where the editor goes after a click on another item
    bool suppressEditChanges = false;  // the editor's own text changes are not the user's
    HBRUSH editorBrush = nullptr;      // the editor's background, made for its colour
    COLORREF editorBrushColour = 0;
    // Sizing by mouse (control/sizing_drag.h; the sizing code and object
    // are the pointer state's): the row of the object or edge under the
    // pointer, the row resize and the object drag under way.
    int32_t sizingRow = -1;
    RowResizeState rowResize;
    std::shared_ptr<ObjectDragRecord> objectDrag;
};
