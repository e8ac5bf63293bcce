// Graph data files: a chart's points imported from a file or a text whose
// records are series name, category and value, through the report engine's
// import readers; and the points written as three columns (series,
// category, value) through the data-format writer, after the "Save Graph
// As" dialog when no file is named.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/dialog.h"

class GraphModel;
struct GraphImportRequest;

// The characters of the texts of a graph data file written in the ANSI code
// page that it lacks (written as '?'): how many, and where the first was
// (its data row counted from 1, 0 the header row, and its column's header).
struct GraphSaveLoss {
    int64_t characters = 0;
    int32_t row = 0;
    std::u16string column;
};

// Results besides a row count.
enum : int {
    graphImportBadValue = -2,   // a field is no value of its axis, or its axis refuses it
    graphImportBadKind = -3,
    graphImportNoSeries = -4,   // no series to hold the record, or the point was not inserted
    graphImportBadExtension = -8,
};

// Imports the records the request's ranges take (first .. second records;
// second 0 or less to the end; three fields from the start column "last")
// from the source its kind names: the tab (0x100) or comma (0x800)
// separated text, dBASE (0x200) or XML (0x400) reader; the source kinds
// alone (1 clipboard, 2 the text itself, 8 a file) read tab-separated
// text; 4 chooses by the file's extension (.txt, .dbf, .xml or .csv, any
// case). Each record adds a point to the series it names (made at the end,
// or in its sorted place, when new). The rows imported, or a negative code
// above or of the reader (rows imported before an error stay).
int GraphImportFile(GraphModel* graph, const GraphImportRequest& request);

// The save types (the dialog's list, in order), and the clipboard.
enum : int {
    graphSaveExcel = 1,
    graphSaveText = 2,
    graphSaveCsv = 3,
    graphSaveSylk = 4,
    graphSaveWks = 5,
    graphSaveWk1 = 6,
    graphSaveDif = 7,
    graphSaveDbase2 = 8,
    graphSaveDbase3 = 9,
    graphSaveSql = 10,
    graphSaveExcel5 = 11,
    graphSaveXml = 12,
    graphSaveExcel8 = 13,
    graphSaveWorkbook = 14,  // Office Open XML workbook (.xlsx)
    graphSaveClipboard = 15,
};
constexpr int graphSaveHeaders = 0x8000;

// The data-format writer's format of a save type (the text format for a
// type outside the list).
int GraphSaveFormat(int type);

// Writes one row (series name, category, value) for every point that is
// not null, and for a null point of a category its category with an empty
// value (but in Scatter charts), series by series, in the save type's format; bit 15 of flags
// asks for the header row, encoding is the writer's (2 ANSI, 4 UTF-8, 8
// UTF-16LE, 9 UTF-16BE). Without a file name (except for the clipboard)
// the user chooses file, type, header row and encoding in the "Save Graph
// As" dialog. 1 written, or the dialog cancelled; -1 when the file cannot
// be written (an older file of that name stays) or a point has no category
// or value.
// loss, when given, receives what the file's code page could not carry.
int GraphSaveAs(GraphModel* graph, const char16_t* fileName, int type, int flags, int encoding,
                GraphSaveLoss* loss = nullptr);

// The "Save Graph As" dialog's choice.
struct GraphSaveRequest {
    std::u16string fileName;
    int32_t type = graphSaveText;
    int32_t headers = 0;
    int32_t encoding = 8;
};
// The save-file dialog with the save types, the header box and the encoding
// list: 0 with the request updated; -1 cancelled (or no dialog could be
// shown), -4 the title, -5 the file types missing.
int GraphSaveDialog(HWND owner, GraphSaveRequest* request);
// The dialog extension's procedure.
INT_PTR GraphSaveDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Moves a window to the middle of the screen, its size kept.
void CentreWindow(HWND window);
