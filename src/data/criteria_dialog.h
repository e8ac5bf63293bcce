// The retrieval-criteria dialog ("Specify Retrieval Criteria"): before a
// retrieve sends its select, a report whose columns ask for it shows a
// criteria report in which the user types criteria; on OK the criteria
// report's select, which carries them, becomes the retrieve's statement and
// the typed criteria are kept for the next time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/dialog.h"
#include "platform/win/types.h"

struct LXInstance;

// The dialog's resource id and control ids.
constexpr uintptr_t kCriteriaDialogId = 16;
enum : int {
    kCriteriaFrameId = 110,   // the place of the criteria report
    kCriteriaReportId = 111,  // the criteria report's window
    kCriteriaHelpId = 112,
};
// The window property that holds the dialog's record.
constexpr const char16_t* kCriteriaDialogProperty = u"QQRYDLG";

struct CriteriaDialogRecord {
    LXInstance* instance = nullptr;
    const char16_t* statement = nullptr;  // on entry
    std::u16string newStatement;          // on OK
    bool hasNewStatement = false;
    int keep = 0;
    HWND criteriaWindow = nullptr;
    int allColumns = 0;
    int spare = 0;
};

// Runs the dialog for the report's window and statement. The new statement
// (a block of the report's pool) on OK; with keep, the kept criteria text
// instead (an empty text when none); null on Cancel, for a window that is
// no report's, when the report offers no prompts, or when its select cannot
// take criteria (message 37 is shown). With keep, criteriaText becomes the
// kept criteria before the dialog shows.
char16_t* PromptRetrievalCriteria(HWND window, const char16_t* statement, int keep, const char16_t* criteriaText,
                                  int spare);

INT_PTR CriteriaDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Builds the criteria report inside the dialog and shows it.
void InitCriteriaDialog(HWND dialog, CriteriaDialogRecord* record);
// Takes the criteria: 1 when they are complete (the record's new statement
// and the report's kept criteria set), 0 when the dialog stays open.
int AcceptCriteriaDialog(CriteriaDialogRecord* record, HWND dialog);

// The retrieve's step for a select whose columns ask for the dialog: 1 to go
// on with *statement (replaced on OK, unchanged when no dialog may be
// shown), 0 when the retrieve ends (Cancel, or a select that cannot take
// criteria).
int PromptStatementForCriteria(LXInstance* instance, std::u16string* statement);
