// The OLE application state of one thread: OLE initialised for the thread,
// the formats it accepts and the clipboard formats it registered, its
// message filter, its lock count, and the data object it offers on the
// object clipboard.
#pragma once

#include <cstdint>

#include "graph/graph_heap.h"
#include "ole/ole_clipboard.h"
#include "platform/com/data_object.h"

class QVOLEMessageFilter;
class OleThreadState;

// Status of an application state after its initialisation.
enum : int32_t {
    oleStatusUnsetCode = 0,
    oleStatusReady = 1,
    oleStatusNoOwner = 2,
    oleStatusTooOld = 3,
    oleStatusFourCode = 4,
    oleStatusInitFailed = 5,
    oleStatusSixCode = 6,
};

// Default time-out of calls into other processes, milliseconds.
constexpr uint32_t oleDefaultCallTimeout = 300000;

class OleAppState : public HeapObject {
public:
    // Initialises OLE for the thread (unless the owner is null) and sets the
    // status.
    explicit OleAppState(OleThreadState* owner);
    ~OleAppState() override;

    FORMATETC accepted[10]{};
    int32_t acceptedCount = 0;
    // Registered ids: embed source, embedded object, object descriptor,
    // link source, link source descriptor.
    uint16_t formatIds[5]{};
    int32_t initialisedElsewhere = 0;
    QVOLEMessageFilter* filter = nullptr;
    uint32_t timeout = oleDefaultCallTimeout;
    int32_t lockCount = 0;
    int32_t status = oleStatusUnsetCode;
    OleClipboardDataObject clipboard;
};

// The site code of a status that is not ready (0 for a status without one).
int32_t OleAppStatusCode(int32_t status);
