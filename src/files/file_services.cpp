#include "files/file_services.h"

void ReleaseSavedReportHolder(SavedReportHolder*) {}
