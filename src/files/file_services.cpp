#include "files/file_services.h"

#include "files/qmr_file.h"

void ReleaseSavedReportHolder(SavedReportHolder* holder) {
    delete holder;
}
