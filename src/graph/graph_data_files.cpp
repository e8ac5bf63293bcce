/*
 * Moves chart data in and out of files as rows of three columns: series, category and value. An
 * import picks the reader's format, reads the records in one go and turns each row of the wanted
 * range into a point, adding series as names turn up. A save first collects the points worth
 * writing, then opens a writer, sends three headers and the rows, and closes it, counting on the
 * way the characters an ANSI file cannot hold. When a save has no file name, the dialog supplies
 * the name, type, encoding and header choice through a GraphSaveRequest shared with its hook.
 */
#include "graph/graph_data_files.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/wait_cursor.h"
#include "data/text_import.h"
#include "graph/graph_axis.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_services.h"
#include "graph/graph_value.h"
#include "platform/out/data_writer.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "resources/graph_strings.h"

namespace {

// A series name holds at most this many characters.
constexpr size_t kNameCapacity = 255;
// The end-of-file mark: a record whose series name starts with it ends the
// import.
constexpr char16_t kEndOfFile = 0x1A;

// The reader's format of a request kind: importTabText, importCsv,
// importDbase or importXml, or a negative result.
int ImportFormat(uint16_t kind, const char16_t* source) {
    // The format bits are tested before the kind as a whole, so they win over the source. With
    // several set, tab text comes first, then CSV, XML and dBase. Only a kind with none of these
    // bits reaches the switch, which compares its full value.
    if ((kind & importTabText) != 0) return importTabText;
    if ((kind & importCsv) != 0) return importCsv;
    if ((kind & importXml) != 0) return importXml;
    if ((kind & importDbase) != 0) return importDbase;
    switch (kind) {
    case importSourceClipboard: case importSourceText: case importSourceFile: return importTabText;
    case importChooseByExtension: {
        // A null source counts as an empty name; it has no dot and so ends as
        // graphImportBadExtension.
        const std::u16string_view name = source != nullptr ? source : u"";
        // The last dot of the whole path is used. A dot in a folder name, as in "a.b\data", yields
        // ".b\data", which matches no extension below and is refused like a missing one.
        const size_t dot = name.rfind(u'.');
        if (dot == std::u16string_view::npos) return graphImportBadExtension;
        std::u16string extension(name.substr(dot));
        for (char16_t& c : extension) {
            // Folds only A to Z, which is all the four extensions need and does not depend on a
            // locale.
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        }
        if (extension == u".txt") return importTabText;
        if (extension == u".dbf") return importDbase;
        if (extension == u".xml") return importXml;
        if (extension == u".csv") return importCsv;
        return graphImportBadExtension;
    }
    default: return graphImportBadKind;
    }
}

// One field of a record (from 0 at the start column), empty when missing.
std::u16string_view Field(const ImportRecord& record, int startColumn, int i) {
    // Columns count from 1, and a start of 0 or less is read as 1. With a start of 3, field 1 is
    // at index 3.
    const size_t at = size_t(std::max(startColumn, 1) - 1 + i);
    // The view points into the record's own text, so the record must outlive it.
    return at < record.fields.size() ? std::u16string_view(record.fields[at].text) : std::u16string_view();
}

// Adds one record's point: 1 imported, or a negative code.
int ImportRecordPoint(GraphModel* graph, const ImportRecord& record, int startColumn) {
    // Cut before the lookup and not after it, so that two rows with the same overlong name look
    // for the same shortened name.
    std::u16string name(Field(record, startColumn, 0).substr(0, kNameCapacity));
    int index = GraphFindSeries(graph, name.c_str());
    // Series numbers begin at 1; anything lower means that the name was not found and the series
    // has to be added.
    if (index < 1) index = GraphAddSeries(graph, name.c_str(), 0);
    GraphSeries* series = index >= 1 ? graph->Series(index) : nullptr;
    if (series == nullptr) return graphImportNoSeries;
    const std::u16string category(Field(record, startColumn, 1)), value(Field(record, startColumn, 2));
    // Both start as null so that HeapDelete below never receives an uninitialised pointer when a
    // parse fails early.
    GraphValue* x = nullptr;
    GraphValue* y = nullptr;
    int result = 1;
    if (value.empty() && graph->baseType != graphBaseScatter) {
        // A category without a value (as a null point is saved) keeps its
        // place with a null point.
        int at = -1;
        // The order of the two tests matters: x is read for its kind only after the parse has
        // returned 0.
        if (GraphParseValue(series, series->valueText, category.c_str(), &x, graph->categoryAxis->dataType) != 0 ||
            GraphCheckAxisKind(graph, graphAxisIdCategory, x->Kind()) != 0) {
            result = graphImportBadValue;
        } else if ((at = series->InsertData(0, x, nullptr)) < 1) {
            result = graphImportNoSeries;
        } else {
            // InsertData returned the 1-based place of the new point, which is what ClearPoint
            // needs to turn it into a null point while the category stays.
            series->ClearPoint(at);
        }
        HeapDelete(x);
        return result;
    }
    // Scatter rows with an empty value come here too and go through the ordinary parse. The kinds
    // are checked together only after both parses have succeeded, since the check reads both
    // values.
    if (GraphParseValue(series, series->valueText, category.c_str(), &x, graph->categoryAxis->dataType) != 0 ||
        GraphParseValue(series, series->valueText, value.c_str(), &y, graph->valueAxis->dataType) != 0 ||
        GraphCheckAxisKinds(graph, x->Kind(), y->Kind()) != 0) {
        result = graphImportBadValue;
    } else if (series->InsertData(0, x, y) < 1) {
        result = graphImportNoSeries;
    }
    // The parsed values are released after success as well as after failure; this function keeps
    // ownership of them throughout.
    HeapDelete(x);
    HeapDelete(y);
    return result;
}

}  // namespace

int GraphImportFile(GraphModel* graph, const GraphImportRequest& request) {
    if (graph == nullptr) return graphImportBadKind;
    // A named object lives until the function returns; an unnamed temporary would end within this
    // statement.
    LXCursor wait;
    const int format = ImportFormat(request.kind, request.source);
    // Format errors are negative and go back to the caller before anything is read.
    if (format < 0) return format;
    ImportRequest source;
    source.fileName = request.source != nullptr ? request.source : u"";
    source.flags = request.kind;
    std::vector<ImportRecord> records;
    int32_t bad = 0;
    if (int rc = ReadImportSource(format, source, &records, &bad); rc != 0) return rc;
    const int32_t count = int32_t(records.size());
    // Row bounds count from 1 and include both ends. Of 10 records, first 3 and second 0 import
    // rows 3 to 10, and a second of 20 is cut to 10. A first row beyond the last leaves the loop
    // unentered, and the result is 0.
    const int32_t first = std::max<int32_t>(request.first, 1);
    const int32_t last = request.second > 0 ? std::min<int32_t>(request.second, count) : count;
    int imported = 0;
    int result = 0;
    for (int32_t r = first; r <= last && result == 0; ++r) {
        const ImportRecord& record = records[size_t(r - 1)];
        // Here request.last is the start column for Field, not a row; the rows are bounded by
        // request.first and request.second.
        const std::u16string_view name = Field(record, request.last, 0);
        // The end mark's record is not imported; the rows before it are.
        if (!name.empty() && name[0] == kEndOfFile) break;
        const int rc = ImportRecordPoint(graph, record, request.last);
        // The first failing record ends the loop. Points added before it stay in the model.
        if (rc < 0)
            result = rc;
        else
            ++imported;
    }
    // Depends on the count and not on the result, because a failed import may already have added
    // points.
    if (imported > 0) GraphMarkDirty(graph);
    // After a failure the caller gets only the code, not the number of rows that went in before
    // it.
    return result < 0 ? result : imported;
}

// ---- Saving --------------------------------------------------------------------

int GraphSaveFormat(int type) {
    switch (type) {
    case graphSaveExcel: case graphSaveExcel5: return dataFormatExcel5;
    case graphSaveExcel8: return dataFormatExcel8;
    case graphSaveWorkbook: return dataFormatWorkbook;
    case graphSaveXml: return dataFormatXml;
    case graphSaveClipboard: return dataFormatClipboard;
    case graphSaveCsv: case graphSaveSylk: case graphSaveWks: case graphSaveWk1: case graphSaveDif:
    case graphSaveDbase2: case graphSaveDbase3: case graphSaveSql:
        // These save types double as the writer's format numbers, so the two sets of constants
        // must keep matching values.
        return type;
    default: return dataFormatTabText;
    }
}

namespace {

// A column's writer kind: the axis's data type when it is a number, date-time,
// date or time, else text.
int ColumnKind(const GraphAxis* axis) {
    // The range test needs number, date-time, date and time to have neighbouring values. The
    // axis's own number is returned as the writer's kind, so the graph and writer constants must
    // agree as well.
    return axis->dataType >= graphKindNumber && axis->dataType <= graphKindTime ? axis->dataType : dataKindText;
}

// A column's header: its axis's title; the part's own name ("Series",
// "Category", "Value") for an axis without one.
std::u16string AxisTitle(const GraphAxis* axis, const char16_t* otherwise) {
    std::u16string title = axis->label != nullptr ? std::u16string(axis->label->label().view()) : std::u16string();
    // A title equal to string 1008 is treated as no title at all, so the column gets the fallback
    // name.
    const char16_t* none = GraphString(1008);
    return title.empty() || (none != nullptr && title == none) ? std::u16string(otherwise) : title;
}

std::u16string SeriesLabel(const GraphSeries* series) {
    // The name label's text takes precedence over the series' own name, and that is the text
    // written to the file.
    if (series->nameLabel != nullptr) return std::u16string(series->nameLabel->label().view());
    return std::u16string(series->name.view());
}

// One cell of a value in the column's kind: the number, the date-time
// record or the text (at most 255 characters). False when the value has no
// form of that kind.
struct Cell {
    // Of returns a pointer into the cell itself, or null. The pointer holds only until the next
    // call on the same cell, so a value must be written before the next row is fetched.
    double number = 0;
    shDateTime record{};
    std::u16string text;
    const void* Of(GraphValue* value, int kind) {
        if (value == nullptr) return nullptr;
        if (kind == dataKindNumber) return value->GetNumber(&number) == 0 ? &number : nullptr;
        if (kind >= dataKindDateTime && kind <= dataKindTime) return value->GetDateTime(&record) == 0 ? &record : nullptr;
        char16_t buffer[kNameCapacity + 1] = {};
        // The returned pointer is used and not the buffer, and its text is measured again below,
        // so the limit of 255 holds wherever the text lies.
        const char16_t* shown = value->Format(buffer, int(kNameCapacity + 1), nullptr);
        text.assign(shown != nullptr ? shown : u"");
        if (text.size() > kNameCapacity) text.resize(kNameCapacity);
        return text.c_str();
    }
};

}  // namespace

int GraphSaveAs(GraphModel* graph, const char16_t* fileName, int type, int flags, int encoding,
                GraphSaveLoss* loss) {
    // Cleared before any early return, so the caller never reads the losses of an earlier save.
    if (loss != nullptr) *loss = GraphSaveLoss{};
    if (graph == nullptr) return -1;
    LXCursor wait;
    GraphSaveRequest request;
    request.fileName = fileName != nullptr ? fileName : u"";
    request.type = type;
    request.headers = (flags & graphSaveHeaders) != 0 ? 1 : 0;
    request.encoding = encoding;
    // The clipboard needs no file name, so it never opens the dialog.
    if (request.type != graphSaveClipboard && request.fileName.empty()) {
        // Any result but 0, a cancelled dialog included, ends here with 1, the same code as a
        // finished save.
        if (GraphSaveDialog(graph->window, &request) != 0) return 1;
    }
    const int32_t categories = GraphMaxPointCount(graph);
    const bool scatter = graph->baseType == graphBaseScatter;
    // The points written: every one that is not null, and (but in Scatter
    // charts, whose points carry their own x) every null one with its
    // category and no value. The writer is told their number, which the
    // formats that count their records write.
    struct Row {
        GraphSeries* series;
        int32_t index;
    };
    std::vector<Row> rows;
    size_t longest = 0;
    for (int32_t s = 1; s <= graph->SeriesCount(); ++s) {
        GraphSeries* series = graph->Series(s);
        if (series == nullptr) continue;
        // Measured over every series, even one that contributes no rows; it sets the width of the
        // first column.
        longest = std::max(longest, SeriesLabel(series).size());
        for (int32_t p = 1; p <= categories; ++p) {
            const GraphDataPoint* point = series->Point(p);
            // With categories A, B and C and a null point at B, a Scatter chart gives two rows;
            // another chart gives three, the one for B without a value.
            if (point != nullptr && (point->null == 0 || (!scatter && graph->categories->At(p) != nullptr)))
                rows.push_back({series, p});
        }
    }
    // Worked out only now because the dialog may have replaced the type.
    const int format = GraphSaveFormat(request.type);
    int32_t headerFlags = request.headers != 0 ? dataWithHeaders : 0;
    if (request.type == graphSaveText || request.type == graphSaveCsv || request.type == graphSaveDif ||
        request.type == graphSaveSql)
        headerFlags |= dataText;
    shDataWriter* writer = shDataWriterCreate(format);
    shDataOutput* out = writer != nullptr ? shDataWriterOpen(writer, request.fileName.c_str(), int32_t(rows.size()), 3,
                                                             headerFlags, request.encoding)
                                          : nullptr;
    // From here on a failure only clears ok and does not return, so an open output is still closed
    // and the writer still freed.
    bool ok = out != nullptr;
    const int categoryKind = ColumnKind(graph->categoryAxis), valueKind = ColumnKind(graph->valueAxis);
    const std::u16string titles[3] = {AxisTitle(graph->seriesAxis, u"Series"),
                                      AxisTitle(graph->categoryAxis, u"Category"),
                                      AxisTitle(graph->valueAxis, u"Value")};
    // Texts written in the ANSI code page lose the characters it lacks:
    // they are counted, and where the first was kept.
    const bool ansi = loss != nullptr && shDataFormatWritesAnsi(format, request.encoding);
    auto count = [&](std::u16string_view text, int32_t row, int column) {
        if (!ansi) return;
        const size_t lost = text16::AnsiLostCharacters(text);
        if (lost == 0) return;
        // Zero so far means that this is the first loss, so its place must be noted before the
        // total grows.
        if (loss->characters == 0) {
            loss->row = row;
            loss->column = titles[column];
        }
        loss->characters += int64_t(lost);
    };
    // Each step runs only if the previous one succeeded. The order of the three headers fixes the
    // column order that the rows below must follow.
    ok = ok && shDataWriterHeader(out, titles[0].c_str(), int32_t(longest + 1), dataKindText) != 0;
    ok = ok && shDataWriterHeader(out, titles[1].c_str(), 255, categoryKind) != 0;
    ok = ok && shDataWriterHeader(out, titles[2].c_str(), 255, valueKind) != 0;
    // Header losses count only when headers were asked for, and not for the two dBase formats.
    // They are filed under row 0, while data rows begin at 1.
    if (request.headers != 0 && format != dataFormatDbase2 && format != dataFormatDbase3) {
        for (int c = 0; c < 3; ++c) count(titles[c], 0, c);
    }
    Cell category, value;
    int32_t written = 0;
    for (const Row& row : rows) {
        if (!ok) break;
        GraphDataPoint* point = row.series->Point(row.index);
        const std::u16string name = SeriesLabel(row.series).substr(0, kNameCapacity);
        // Scatter points carry their own x; other charts share one category list, indexed by the
        // point's number. The cast is needed because Cell::Of takes a non-const value.
        GraphValue* x = scatter ? point->x : const_cast<GraphValue*>(graph->categories->At(row.index));
        const void* categoryCell = category.Of(x, categoryKind);
        const void* valueCell = value.Of(point->y, valueKind);
        // A point without a category, or with a value that cannot be
        // written, cannot be written; a null point's value is empty.
        ok = categoryCell != nullptr && (valueCell != nullptr || point->null != 0) &&
             shDataWriterValue(out, name.c_str()) != 0 && shDataWriterValue(out, categoryCell) != 0 &&
             shDataWriterValue(out, point->null != 0 ? nullptr : valueCell) != 0;
        // Advanced before the counts so that losses are reported with a 1-based row number.
        ++written;
        count(name, written, 0);
        // Of fills text only for the text kind; with other kinds this member says nothing about
        // the row.
        if (categoryKind == dataKindText && categoryCell != nullptr) count(category.text, written, 1);
    }
    // Close puts the file in place only when every row was written.
    if (out != nullptr) ok = shDataWriterClose(out) != 0 && ok;
    shDataWriterFree(writer);
    return ok ? 1 : -1;
}

// ---- The "Save Graph As" dialog ------------------------------------------------------

namespace {

// The extension's controls.
enum : int { saveHeadersBox = 2002, saveEncodingList = 2003, saveEncodingLabel = 2004 };
// The file name field of the request holds this many characters, NUL
// included.
constexpr size_t kFileCapacity = 128;

// Pairs the name shown in the list with the code that reaches the writer through request.encoding.
struct EncodingEntry {
    const char16_t* name;
    int32_t code;
};
constexpr EncodingEntry kEncodings[] = {{u"ANSI/DBCS", 2}, {u"Unicode LE", 8}, {u"Unicode BE", 9}, {u"UTF8", 4}};

}  // namespace

void CentreWindow(HWND window) {
    RECT r{};
    if (window == nullptr || !GetWindowRect(window, &r)) return;
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Centres on the primary screen: a window 600 wide on a screen of 1920 gets x = 660. The zero
    // width and height are ignored because of SWP_NOSIZE.
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

// Every path returns 0, which leaves the message to the dialog's default handling. The request it
// edits is the copy owned by GraphSaveDialog.
INT_PTR GraphSaveDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        auto* request = ofn != nullptr ? reinterpret_cast<GraphSaveRequest*>(ofn->lCustData) : nullptr;
        if (request == nullptr) {
            EndDialog(window, -1);
            return 0;
        }
        // Later messages do not carry the request, so it is kept with the window. Messages that
        // arrive before WM_INITDIALOG find null there and are passed over.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(request));
        SendDlgItemMessageW(window, saveHeadersBox, BM_SETCHECK, request->headers != 0 ? BST_CHECKED : BST_UNCHECKED,
                            0);
        for (const EncodingEntry& e : kEncodings) {
            const LRESULT at =
                SendDlgItemMessageW(window, saveEncodingList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name));
            // The code is attached to the entry itself, so the choice is read back by code and the
            // order of the list does not matter.
            SendDlgItemMessageW(window, saveEncodingList, CB_SETITEMDATA, WPARAM(at), e.code);
            // Code 8 is preselected whatever encoding the request came with.
            if (e.code == 8) SendDlgItemMessageW(window, saveEncodingList, CB_SETCURSEL, WPARAM(at), 0);
        }
        EnableWindow(GetDlgItem(window, saveEncodingList), TRUE);
        // The hook receives the extension's child window; the dialog that has to be moved is its
        // parent.
        CentreWindow(GetParent(window));
        return 0;
    }
    auto* request = reinterpret_cast<GraphSaveRequest*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (request == nullptr) return 0;
    if (message == WM_NOTIFY) {
        // The file dialog tells its extension that a file was accepted.
        const auto* note = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (note != nullptr && note->hdr.code == CDN_FILEOK) {
            const LRESULT selected = SendDlgItemMessageW(window, saveEncodingList, CB_GETCURSEL, 0, 0);
            // Nothing selected gives a negative index, and the request then keeps the encoding it
            // had.
            if (selected >= 0)
                request->encoding =
                    int32_t(SendDlgItemMessageW(window, saveEncodingList, CB_GETITEMDATA, WPARAM(selected), 0));
            request->headers = IsDlgButtonChecked(window, saveHeadersBox) == BST_CHECKED ? 1 : 0;
        }
    } else if (message == WM_COMMAND && LOWORD(wParam) == saveHeadersBox) {
        request->headers = IsDlgButtonChecked(window, saveHeadersBox) == BST_CHECKED ? 1 : 0;
    }
    return 0;
}

// Returns 0 when a file was chosen, -1 for a null request or a dialog that ended without a file,
// and -4 or -5 when the title or the filter string is missing.
int GraphSaveDialog(HWND owner, GraphSaveRequest* request) {
    if (request == nullptr) return -1;
    const char16_t* title = GraphString(1500);
    if (title == nullptr || title[0] == 0) return -4;
    const char16_t* types = GraphString(1501);
    if (types == nullptr || types[0] == 0) return -5;
    std::u16string filter = types;
    // The filter string names its own separator as its last character: "Text|*.txt|" uses the bar.
    // The test for an empty string above is what makes back() valid.
    const char16_t separator = filter.back();
    for (char16_t& c : filter) {
        if (c == separator) c = 0;
    }
    // The trailing separator has just become a NUL; this second one closes the list, which must
    // end in two.
    filter.push_back(0);
    // A copy is what the dialog changes; the request only when a file is chosen.
    GraphSaveRequest copy = *request;
    std::vector<char16_t> file(kFileCapacity, 0);
    // Cut to 127 characters so that the zero-filled buffer keeps its final NUL. A chosen path that
    // does not fit makes the dialog call fail, which ends in -1.
    const std::u16string initial = copy.fileName.substr(0, kFileCapacity - 1);
    std::copy(initial.begin(), initial.end(), file.begin());

    // The control ids must match those the hook uses. The template, the filter, the file buffer
    // and the copy are passed by pointer, so all of them have to live until GetSaveFileNameW
    // returns.
    lvDialogTemplate extension;
    extension.title = u"Save Graph As";
    extension.AddItem(u"STATIC", u"Encoding:", saveEncodingLabel, 0, {6, 0, 60, 10});
    extension.AddItem(u"ComboBox", u"", saveEncodingList, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL,
                      {70, 0, 140, 60});
    extension.AddItem(u"BUTTON", u"Header&s", saveHeadersBox, WS_TABSTOP | BS_AUTOCHECKBOX, {6, 16, 80, 10});
    extension.rect = {0, 0, 280, 30};

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // A window handle that no longer exists is dropped, and the dialog then opens without an
    // owner.
    ofn.hwndOwner = owner != nullptr && IsWindow(owner) ? owner : nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrTitle = title;
    // The hook and template members take effect only with their two enable flags.
    // OFN_OVERWRITEPROMPT makes the dialog ask before an existing file is chosen.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    ofn.lCustData = reinterpret_cast<LPARAM>(&copy);
    ofn.lpfnHook = GraphSaveDialogHook;
    ofn.lpTemplate = &extension;
    // Covers cancelling as well as failure. The hook may have changed the copy by now, but the
    // caller's request is still as it was.
    if (!GetSaveFileNameW(&ofn)) return -1;
    copy.fileName = file.data();
    // The filter index counts from 1 and becomes the save type directly, so the order of the
    // entries in string 1501 must follow the numbers of the graphSave constants.
    copy.type = int32_t(ofn.nFilterIndex);
    *request = copy;
    return 0;
}
