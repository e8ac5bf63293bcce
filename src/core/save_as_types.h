// The save-as type codes a save-as request names (the host's, the report
// window message's and the save dialog's): a negative -n is type n with a
// header row; types outside 1..21 write tab-separated text.
#pragma once

#include <cstdint>

enum SaveAsType : int32_t {
    saveAsNoType = 0,        // none chosen: the save dialog asks
    saveAsExcel = 1,         // Excel worksheet (BIFF2)
    saveAsText = 2,          // tab-separated text
    saveAsCsv = 3,
    saveAsSylk = 4,
    saveAsWks = 5,
    saveAsWk1 = 6,
    saveAsDif = 7,
    saveAsDbase2 = 8,
    saveAsDbase3 = 9,
    saveAsSqlInserts = 10,   // SQL INSERT statements
    saveAsClipboard = 11,    // no file: the rows go to the clipboard
    saveAsReportFile = 12,   // the saved-report file
    saveAsMetafile = 13,     // placeable Windows metafile
    saveAsHtmlTable = 14,
    saveAsExcel5 = 15,
    saveAsHtmlPage = 16,
    saveAsXml = 17,
    saveAsXslFo = 18,
    saveAsPdf = 19,
    saveAsWorkbook = 20,     // the second spreadsheet format (xlsx)
    saveAsEnhancedMetafile = 21,
    saveAsShortList = 999,   // none chosen: the save dialog offers the short list
};
