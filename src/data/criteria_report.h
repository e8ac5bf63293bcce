// The criteria report: a grid generated for a report's select, one column
// per table column, in which a user types retrieval criteria in query mode.
// Its source, the settings it takes over from the main report's columns, and
// the criteria text the main report keeps between retrieves.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/types.h"

struct LXInstance;
struct shTransaction;

// The font of the criteria report's headers and cells.
struct CriteriaFont {
    std::u16string face = u"Tahoma";
    int height = -8;  // points, negative
    int weight = 400;
    int italic = 0;
    int underline = 0;
    int charset = 0;
    int pitch = 2;
    int family = 2;
};
// The font's settings as a screen device context measures it; the default
// (Tahoma 8 points) for a null font.
CriteriaFont CriteriaFontOf(HFONT font);

// The source of a criteria report for the main report's columns (column_N
// headed column_N_t with the column's name, else its database name; the
// column's type) over the statement, in the font; empty without a statement.
std::u16string GenerateCriteriaSyntax(LXInstance* main, const char16_t* statement, const CriteriaFont& font);

// The Modify text that fits the criteria report's columns to the main
// report's: database names, hidden columns (all shown with allColumns, else
// only those with criteria.dialog and a database name), edit styles turned
// into editable drop-down lists, criteria.required and override_edit.
// *firstShown is the first shown column that has a column object (0: none).
std::u16string CriteriaSettingsText(LXInstance* main, LXInstance* criteria, bool allColumns, int* firstShown);
// The Modify text that draws a drop-down arrow above every column of the
// criteria report with a drop-down edit style; named: the arrows are named
// dd_indicator_N_t.
std::u16string CriteriaIndicatorText(LXInstance* criteria, bool named);

// Fits a criteria report the host created to the main report (the settings,
// the arrows, the main report's transaction, query mode, the kept criteria
// and the current cell). 1, or 0 when either report is missing.
int ApplyCriteriaSettings(LXInstance* main, LXInstance* criteria);
// The criteria report's criteria rows become the main report's kept
// criteria text (none when the rows hold only blanks). 1, or 0 when either
// report is missing.
int SetCriteriaData(LXInstance* main, LXInstance* criteria);
// The kept criteria text (tab-separated columns, one line per row) or null.
const char16_t* KeptCriteriaData(LXInstance* main);
// Replaces the kept text (null or empty: none).
void SetKeptCriteriaData(LXInstance* main, const char16_t* text);
// Puts the kept criteria into the criteria report's criteria rows.
void LoadKeptCriteria(LXInstance* main, LXInstance* criteria);
// The transaction the criteria report quotes its values for: the main
// report's running retrieve's, else its own; null when none.
shTransaction* CriteriaTransaction(LXInstance* main);
// The criteria report's select with its criteria (empty when it has none).
std::u16string CriteriaReportSelect(LXInstance* criteria);
