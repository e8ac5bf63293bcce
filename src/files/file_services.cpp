/*
 * Forwards host calls, deleting a saved-report holder or dispatching a save-as; a null request
 * gives -1.
 */
#include "files/file_services.h"

#include "files/qmr_file.h"
#include "files/save_as.h"

void ReleaseSavedReportHolder(SavedReportHolder* holder) {
    delete holder;
}

int32_t SaveAsService(LXInstance* instance, const SaveAsRequest* request) {
    return request != nullptr ? SaveAs(instance, *request) : -1;
}
