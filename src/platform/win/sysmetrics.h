// System metrics and colours of the headless screen: 96 dpi, 1024 x 768, one
// monitor, the classic ("Windows Classic") colour scheme. Tests and hosts may
// change any value.
#pragma once

#include "platform/win/types.h"
#include "platform/win/winconst.h"

int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
// A solid brush of the system colour, owned by the window system (recreated
// if a caller deletes it); NULL for an unknown index.
HBRUSH GetSysColorBrush(int index);
BOOL SetSysColors(int count, const int* indices, const COLORREF* colors);
BOOL SystemParametersInfoW(UINT action, UINT param, void* out, UINT winIni);
BOOL MessageBeep(UINT type);
DWORD GetDialogBaseUnits();

// ---- Configuration -----------------------------------------------------------
// Sets one metric (e.g. SM_CXFRAME, whose default is 4); FALSE for an unknown
// index. lvResetSystemSettings restores every metric, colour and parameter.
BOOL lvSetSystemMetric(int index, int value);
void lvResetSystemSettings();
// Number of MessageBeep calls so far (for tests).
int lvBeepCount();
