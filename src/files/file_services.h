// Services of report files, storage and save-as that the host boundary calls
// on.
#pragma once

#include <cstdint>

struct LXInstance;
struct SavedReportHolder;
struct SaveAsRequest;

// Releases the saved-report file object an instance holds (null: nothing).
void ReleaseSavedReportHolder(SavedReportHolder* holder);
// The save-as dispatcher for the instance services.
int32_t SaveAsService(LXInstance* instance, const SaveAsRequest* request);
