// Services of report files, storage and save-as that the host boundary calls
// on.
#pragma once

struct SavedReportHolder;

// Releases the saved-report file object an instance holds (null: nothing).
void ReleaseSavedReportHolder(SavedReportHolder* holder);
