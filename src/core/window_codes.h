// The numbers of the report window's contract: its creation styles, private
// messages, keyboard move actions, timers and the state bits its window
// procedure keeps in the instance. Every layer that creates, sends to or
// asks about a report window uses these; the window procedure itself is
// in control/.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// Creation style bits of a report window (the low word of the window style).
enum : uint32_t {
    LXS_HSPLITSCROLL = 0x1,
    LXS_THUMBTRACK = 0x2,
    LXS_PICKLIST = 0x4,
    LXS_DROPDOWNCHILD = 0x10,
    LXS_KEEPOPEN = 0x20,
    LXS_NOACTIVATE = 0x40,
    LXS_LOADBYNAME = 0x80,
    LXS_WINDOWLESS = 0x400,
    LXS_RIGHTTOLEFT = 0x800,
    LXS_PARAMRECORD = 0x1000,
    lxsPopupOwner = 0x80000000u,  // the popup window style: owner through "lxprop"
};

// Private messages of the report window.
enum : UINT {
    LXM_INITRUNTIME = 1025,
    LXM_REFRESHEDITTEXT = 1302,
    LXM_PRINT = 1303,
    LXM_UPDATE = 1304,
    LXM_SAVEAS = 1305,
    LXM_RETRIEVE = 1306,
    LXM_DELETEROW = 1307,
    LXM_SORT = 1308,
    LXM_SETSORT = 1309,
    LXM_FILTER = 1310,
    LXM_SETFILTER = 1311,
    LXM_INSERTROW = 1312,
    LXM_GETROW = 1313,
    LXM_GETCURRENTITEM = 1314,
    LXM_SCROLLTOROW = 1315,
    LXM_SCROLLNEXTROW = 1316,
    LXM_SCROLLPRIORROW = 1317,
    LXM_SCROLLNEXTPAGE = 1318,
    LXM_SCROLLPRIORPAGE = 1319,
    LXM_ROWCOUNT = 1320,
    LXM_DELETEDCOUNT = 1321,
    LXM_FILTEREDCOUNT = 1322,
    LXM_MODIFIEDCOUNT = 1323,
    LXM_MOVEFIRSTROW = 1324,
    LXM_MOVEFIRSTCOLUMN = 1325,
    LXM_MOVELASTROW = 1326,
    LXM_MOVELASTCOLUMN = 1327,
    LXM_IMPORTFILE = 1328,
    LXM_RESET = 1329,
    LXM_SETTABORDER = 1330,
    LXM_SELECTROW = 1333,
    LXM_GETSELECTEDROW = 1334,
    LXM_GETCLICKEDCOLUMN = 1335,
    LXM_GETCLICKEDROW = 1336,
    LXM_ISROWSELECTED = 1337,
    LXM_ACCEPTTEXT = 1338,
    LXM_GETSQLSELECT = 1339,
    LXM_SYNCNESTED = 1340,
    LXM_SETSQLSELECT = 1341,
    LXM_RESELECTROW = 1342,
    LXM_GETBORDERSTYLE = 1343,
    LXM_SETBORDERSTYLE = 1344,
    LXM_SETBACKGROUND = 1345,
    LXM_CLOSEDROPDOWN = 1346,
    LXM_GETSYSCHAR = 1347,
    LXM_SETCOLUMN = 1348,
    LXM_ACCELERATOR = 1349,
    LXM_TRANSACTIONRELEASED = 1350,
    LXM_CANCELPRINT = 1351,
    LXM_OLEITEMCHANGED = 1352,
    LXM_GETEDITWINDOW = 1353,
    LXM_FINDGRAPH = 1354,
    LXM_GETCHILDWINDOW = 1355,
    LXM_ISDROPDOWNNAMED = 1356,
    LXM_TABCOLUMNCOUNT = 1357,
    LXM_GETROWCOUNTER = 1358,
    LXM_LOADSTREAMDATA = 1359,
    LXM_RETRYDEACTIVATE = 1360,
    LXM_SETFONTMETRICS = 1361,
    LXM_RUNTESTSCRIPT = 1362,
    LXM_SETCALLBACK = 1363,
    LXM_GETPRESSEDBUTTON = 1364,
    LXM_ISDROPDOWNCHILD = 1365,
    LXM_PRINTDIALOG = 1366,
    lxmFocusNotice = 1370,  // posted to the window that loses the focus; no window handles it
};

// Move actions of the keyboard navigation.
enum : int {
    lxMovePriorRow = 1,
    lxMoveNextRow = 2,
    lxMoveFirstColumn = 5,
    lxMoveFirstRow = 6,
    lxMoveLastColumn = 7,
    lxMoveLastRow = 8,
    lxMovePriorPage = 9,
    lxMoveNextPage = 10,
    lxMoveToColumn = 12,
};

// Timers of the report window.
enum : UINT_PTR {
    lxReportTimerId = 1,
    lxDragScrollTimerId = 2,
    lxObjectTimerBase = 100,  // + i: the timer of animated object i
};
constexpr int32_t lxReportTimerCap = 60000;  // ms: an unset interval and the longest window timer
constexpr UINT lxDragScrollInterval = 100;

// State word (flags2) bits of the window procedure that instance.h does not
// name.
enum : uint32_t {
    lxState2SwallowSysCommand = 0x40000,
    lxState2HasFocus = 0x1000000,
    lxState2MouseCaptured = 0x2000000,
    lxState2EditChanged = 0x8000000,
};

// Option word (flags3) bits of the window procedure that instance.h does
// not name.
enum : uint32_t {
    lxOption3LeftButtonDown = 0x1,
    lxOption3ModernLook = 0x20,
    lxOption3OleInPlace = 0x200,
    lxOption3OleChildWindows = 0x400,
    lxOption3SplitActive = 0x8000000,
    lxOption3VScrollChild = 0x80000000u,  // cleared: the split view has its own vertical bar
};
