// Press, click and drag state of a report window between its input
// messages, kept in the window's control object.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// The drag that holds the report window's mouse capture.
enum class ReportDrag : uint8_t {
    none,
    gridColumn,  // a grid column resize or move
    selection,   // an object selection
    pickList,    // a pick list's current row follows the pointer
    previewMargin,  // a print preview margin dragged on the rulers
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
};
