#include "host/edit_script.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "data/applied_rows.h"
#include "data/buffer.h"
#include "data/changes_blob.h"
#include "data/current_item.h"
#include "data/data_services.h"
#include "data/entry.h"
#include "data/item_edit.h"
#include "data/filter_text.h"
#include "data/notify.h"
#include "data/row_delete.h"
#include "data/row_insert.h"
#include "data/row_moves.h"
#include "data/row_text.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "data/update.h"
#include "expression/match_pass.h"
#include "files/saved_report.h"
#include "host/edit_output.h"
#include "host/import_file.h"
#include "host/run_nested.h"
#include "host/utf8_source.h"
#include "objects/blob_io.h"
#include "objects/blob_objects.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "definition/lorvantine.h"
#include "objects/ole_gob.h"
#include "ole/ole_ink_save.h"
#include "ole/ole_snapshot_file.h"
#include "platform/shr/hash.h"
#include "control/edit_windows.h"
#include "core/instance.h"
#include "platform/db/transaction.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

std::string Text(std::string_view s) {
    return std::string(s);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string NoArguments(std::string_view args) {
    return args.empty() ? std::string() : "takes no arguments";
}

// Enters the text into the item as typed into the report's window (1-based
// row): its editor takes no more than its edit limit, and a masked item's
// editor reads the text through its mask. False with s.itemError saying
// why.
bool EnterItemText(EditSession& s, int32_t row, int column, std::string_view text) {
    TableData* table = s.instance->tableData;
    std::u16string value = text16::FromUtf8(text);
    s.itemError.clear();
    table->currentRow = row - 1;
    table->currentColumn = column;
    const ColumnDefinition* object = GetCurrentColumnObject(s.instance);
    if (CheckTypedLength(object, value.c_str()) != itemRefusalNone) {
        s.itemError =
            text16::ToUtf8(ItemRefusalText(s.instance, itemRefusalEditLimit, value.c_str(), row - 1, column, object));
        return false;
    }
    std::optional<std::u16string> typed = value;
    if (object != nullptr && (object->editStyle & colStyleMask) == colStyleEditMask &&
        !TypedEditorValue(s.instance, value, &typed))
        typed = value;
    // A null value is entered as the word for it.
    const std::u16string entered = typed.value_or(u"null!");
    EntryOptions options;
    options.followShare = true;
    int done = RunDataEntry(s.instance, options,
                            [&](LXInstance* target) { return AcceptTextCore(target, entered.c_str()); });
    if (done == 1) return true;
    if (s.itemError.empty()) s.itemError = "the value was not accepted";
    return false;
}

// set ROW COLUMN VALUE: the value as typed into the item (null! for null;
// nothing after the column for an empty text).
std::string CheckSet(std::string_view args) {
    std::string_view row = TakeWord(&args);
    std::string_view column = TakeWord(&args);
    int32_t n = 0;
    if (row.empty() || column.empty()) return "expects ROW COLUMN VALUE";
    if (!ParseRowNumber(row, &n)) return "'" + Text(row) + "' is not a row number";
    return std::string();
}

void RunSet(EditSession& s, std::string_view args) {
    std::string line = "set " + Text(args);
    std::string_view rowText = TakeWord(&args);
    std::string_view columnText = TakeWord(&args);
    int32_t row = 0;
    ParseRowNumber(rowText, &row);
    TableData* table = s.instance->tableData;
    int column = FindEditColumn(s.instance, columnText);
    if (row < 1 || row > GetRowCount(table, bufferPrimary)) {
        s.Print(line + ": refused: there is no row " + Text(rowText));
        s.failed = true;
        return;
    }
    if (column < 1) {
        s.Print(line + ": refused: there is no column " + Text(columnText));
        s.failed = true;
        return;
    }
    if (EnterItemText(s, row, column, args)) {
        s.Print(line + ": accepted");
        return;
    }
    s.Print(line + ": refused: " + s.itemError);
    s.failed = true;
}

// insert COLUMN=VALUE...: each pair a column and the value as typed (no
// blanks in a value); bare insert takes no pairs.
std::string CheckInsert(std::string_view args) {
    while (true) {
        std::string_view pair = TakeWord(&args);
        if (pair.empty()) return args.empty() ? std::string() : "expects COLUMN=VALUE pairs";
        size_t eq = pair.find('=');
        if (eq == 0 || eq == std::string_view::npos) return "'" + Text(pair) + "' is not COLUMN=VALUE";
    }
}

// insert [COLUMN=VALUE...]: a new row at the end with the columns' initial
// values, then the given items entered in order. Every column is looked up
// first; a refused value takes the row out again.
void RunInsert(EditSession& s, std::string_view args) {
    std::string line = args.empty() ? std::string("insert") : "insert " + Text(args);
    std::vector<std::pair<int, std::string_view>> items;
    for (std::string_view rest = args, pair = TakeWord(&rest); !pair.empty(); pair = TakeWord(&rest)) {
        size_t eq = pair.find('=');
        int column = FindEditColumn(s.instance, pair.substr(0, eq));
        if (column < 1) {
            s.Print(line + ": refused: there is no column " + Text(pair.substr(0, eq)));
            s.failed = true;
            return;
        }
        items.emplace_back(column, pair.substr(eq + 1));
    }
    int32_t row = InsertRowWorker(s.instance, 0, 0);
    if (row < 1) {
        s.Print(line + ": failed: out of memory");
        s.failed = true;
        return;
    }
    for (const auto& [column, value] : items) {
        if (!EnterItemText(s, row, column, value)) {
            DiscardRowRange(s.instance, row, row, bufferPrimary);
            s.Print(line + ": refused: " + s.itemError);
            s.failed = true;
            return;
        }
    }
    s.Print(line + ": row " + std::to_string(row));
}

// blob ROW COLUMN FILE: the file's bytes become the blob of a blob or OLE
// column (a table blob's object, an ink picture's ink), as an object's
// server or the ink control hands back a changed one; update writes it.
std::string CheckBlob(std::string_view args) {
    std::string_view row = TakeWord(&args);
    std::string_view column = TakeWord(&args);
    int32_t n = 0;
    if (row.empty() || column.empty() || args.empty()) return "expects ROW COLUMN FILE";
    if (!ParseRowNumber(row, &n)) return "'" + Text(row) + "' is not a row number";
    return std::string();
}

constexpr size_t kMaxBlobBytes = size_t(256) << 20;

void RunBlob(EditSession& s, std::string_view args) {
    std::string line = "blob " + Text(args);
    std::string_view rowText = TakeWord(&args);
    std::string_view columnText = TakeWord(&args);
    int32_t row = 0;
    ParseRowNumber(rowText, &row);
    int column = FindEditColumn(s.instance, columnText);
    auto refuse = [&](const std::string& why) {
        s.Print(line + ": refused: " + why);
        s.failed = true;
    };
    if (row < 1 || row > GetRowCount(s.instance->tableData, bufferPrimary)) return refuse("there is no row " + Text(rowText));
    if (column < 1) return refuse("there is no column " + Text(columnText));
    if (!IsBlobColumn(s.instance, column)) return refuse("the column " + Text(columnText) + " holds no blobs");
    std::string bytes;
    if (shFileReadWhole(Text(args), kMaxBlobBytes, &bytes) != shReadOk)
        return refuse(FileRefusal(Text(args), kMaxBlobBytes, "file"));
    if (!SetRowBlob(s.instance, row - 1, column, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true)) {
        s.Print(line + ": failed: out of memory");
        s.failed = true;
        return;
    }
    s.Print(line + ": " + std::to_string(bytes.size()) + " bytes");
}

// ink save|picture ROW OBJECT FORMAT FILE: the ink of a row's ink picture
// written to a file, as the host's SaveInk and SaveInkPicture write it
// (ink formats 0 to 3, picture formats 0 BMP, 1 GIF, 2 PNG).
std::string CheckInk(std::string_view args) {
    std::string_view what = TakeWord(&args);
    std::string_view row = TakeWord(&args);
    std::string_view object = TakeWord(&args);
    std::string_view format = TakeWord(&args);
    int32_t n = 0;
    if ((what != "save" && what != "picture") || row.empty() || object.empty() || format.empty() || args.empty())
        return "expects save or picture, then ROW OBJECT FORMAT FILE";
    if (!ParseRowNumber(row, &n)) return "'" + Text(row) + "' is not a row number";
    if (format.size() != 1 || format[0] < '0' || format[0] > '9') return "'" + Text(format) + "' is not a format";
    return std::string();
}

void RunInk(EditSession& s, std::string_view args) {
    std::string line = "ink " + Text(args);
    std::string_view what = TakeWord(&args);
    int32_t row = 0;
    ParseRowNumber(TakeWord(&args), &row);
    std::u16string name = text16::ToLower(text16::FromUtf8(TakeWord(&args)));
    const int32_t format = TakeWord(&args)[0] - '0';
    LXInstance* in = s.instance;
    auto* gob = in->root != nullptr && in->root->objectNames != nullptr
                    ? static_cast<LXGob*>(shHashFind(in->root->objectNames, name))
                    : nullptr;
    if (gob == nullptr || gob->definition == nullptr || gob->definition->kind != gobInkPicture) {
        s.Print(line + ": refused: there is no ink picture of that name");
        s.failed = true;
        return;
    }
    if (row < 1 || row > GetRowCount(in->tableData, bufferPrimary)) {
        s.Print(line + ": refused: there is no row " + std::to_string(row));
        s.failed = true;
        return;
    }
    auto* ink = static_cast<InkPicDefinition*>(gob->definition);
    EditFileTarget file(args);
    const char16_t* path = file.path().c_str();
    int32_t result = file.path().empty()        ? -1
                     : what == "save" ? SaveInkCellAs(in, ink, row - 1, path, format)
                                      : SaveInkCellPicture(in, ink, row - 1, path, format);
    std::string why;
    if (result != 1 || !file.HandOut(s, &why)) {
        s.Print(line + ": failed" + (why.empty() ? "" : ": " + why));
        s.failed = true;
        return;
    }
    s.Print(line + ": written");
}

// The FILE after the given count of words.
std::string_view FileAfterWords(std::string_view args, int words) {
    for (int i = 0; i < words; ++i) TakeWord(&args);
    return args;
}

std::string_view InkWrites(std::string_view args) {
    return FileAfterWords(args, 4);
}

// The part of an OLE object's snapshot a word names; false for no part.
bool SnapshotPartOf(std::string_view word, OleSnapshotPart* part) {
    if (word == "object") *part = OleSnapshotPart::object;
    else if (word == "descriptor") *part = OleSnapshotPart::descriptor;
    else if (word == "picture") *part = OleSnapshotPart::picture;
    else return false;
    return true;
}

std::string CheckOle(std::string_view args) {
    std::string_view what = TakeWord(&args);
    std::string_view object = TakeWord(&args);
    std::string_view part = TakeWord(&args);
    OleSnapshotPart kind{};
    if (what != "snapshot" || object.empty() || part.empty() || args.empty())
        return "expects snapshot OBJECT object|descriptor|picture FILE";
    if (!SnapshotPartOf(part, &kind)) return "'" + Text(part) + "' is not object, descriptor or picture";
    return std::string();
}

// ole snapshot OBJECT PART FILE: what a program the OLE object is dragged
// onto gets in that format, written to the file.
void RunOle(EditSession& s, std::string_view args) {
    std::string line = "ole " + Text(args);
    TakeWord(&args);
    std::u16string name = text16::ToLower(text16::FromUtf8(TakeWord(&args)));
    OleSnapshotPart part{};
    SnapshotPartOf(TakeWord(&args), &part);
    LXInstance* in = s.instance;
    auto* gob = in->root != nullptr && in->root->objectNames != nullptr
                    ? static_cast<LXGob*>(shHashFind(in->root->objectNames, name))
                    : nullptr;
    if (gob == nullptr || gob->definition == nullptr || gob->definition->kind != gobOle) {
        s.Print(line + ": refused: there is no OLE object of that name");
        s.failed = true;
        return;
    }
    EditFileTarget file(args);
    const int32_t written = file.path().empty()
                                ? oleSnapshotNotWritten
                                : WriteOleGobSnapshot(in, static_cast<OleGobDefinition*>(gob->definition), part,
                                                      file.path());
    std::string why;
    switch (written) {
    case oleSnapshotWritten:
        if (!file.HandOut(s, &why)) {
            s.Print(line + ": failed: " + why);
            break;
        }
        s.Print(line + ": written");
        return;
    case oleSnapshotNoObject: s.Print(line + ": refused: the object holds no stored object"); break;
    case oleSnapshotUnloadable: s.Print(line + ": refused: the object's stored bytes do not load"); break;
    case oleSnapshotNotGiven: s.Print(line + ": failed: the object gave nothing in that format"); break;
    default: s.Print(line + ": failed: the file cannot be written"); break;
    }
    s.failed = true;
}

std::string_view OleWrites(std::string_view args) {
    return FileAfterWords(args, 3);
}

std::string_view Whole(std::string_view args) {
    return args;
}

std::string NeedsText(std::string_view args) {
    return args.find_first_not_of(" \t") == std::string_view::npos ? "expects TEXT" : std::string();
}

// True, with the command's failure printed, when its matching ran out of
// steps (the rows are then not the ones asked for).
bool RanOutOfSteps(EditSession& s, const std::string& line) {
    std::string overrun = TakeMatchOverrun();
    if (overrun.empty()) return false;
    s.Print(line + ": failed: " + overrun);
    s.failed = true;
    return true;
}

// sort TEXT: new sort keys, then the primary rows sorted by them.
void RunSort(EditSession& s, std::string_view args) {
    std::string line = "sort " + Text(args);
    std::u16string why;
    if (SetSortSpec(s.instance, text16::FromUtf8(args).c_str(), &why) != 1) {
        s.Print(line + ": refused: " + SortRefusal(why));
        s.failed = true;
        return;
    }
    TakeMatchOverrun();
    SortPrimaryRows(s.instance, nullptr);
    if (RanOutOfSteps(s, line)) return;
    s.Print(line + ": sorted");
}

// filter TEXT: a new filter, then the rows it does not keep set aside.
void RunFilter(EditSession& s, std::string_view args) {
    std::string line = "filter " + Text(args);
    std::u16string why;
    int set = SetFilterText(s.instance, text16::FromUtf8(args).c_str(), &why);
    if (set < 0) {
        s.Print(line + ": refused: " + FilterRefusal(set, why));
        s.failed = true;
        return;
    }
    TakeMatchOverrun();
    int filtered = ApplyFilter(s.instance, 0, 0);
    if (RanOutOfSteps(s, line)) return;
    s.Print(line + ": " + std::to_string(GetRowCount(s.instance->tableData, bufferPrimary)) + " shown, " +
            std::to_string(filtered) + " filtered out");
}

// changes save FILE / changes apply FILE: the report's pending changes
// written to a file as bytes, or a file of them applied to this report.
std::string CheckChanges(std::string_view args) {
    std::string_view what = TakeWord(&args);
    if ((what != "save" && what != "apply") || args.empty()) return "expects save FILE or apply FILE";
    return std::string();
}

void SaveChanges(EditSession& s, const std::string& line, const std::string& file) {
    uint8_t* data = nullptr;
    int32_t rows = 0;
    int32_t length = GetChanges(s.instance, &data, &rows);
    if (length <= 0) {
        s.Print(line + (length == -1 ? ": refused: there are no changes" : ": failed: the changes cannot be written"));
        s.failed = true;
        return;
    }
    // A failed write leaves a file already there as it was.
    EditFileTarget target(file);
    shFile* out = target.path().empty() ? nullptr : shFileOpenWrite(target.path());
    bool written = out != nullptr && shFileWrite(out, data, size_t(length)) == size_t(length);
    if (out != nullptr && !shFileClose(out)) written = false;
    shPoolFree(s.instance->pool, data);
    std::string why = "the file cannot be written";
    if (!written || !target.HandOut(s, &why)) {
        s.Print(line + ": failed: " + why);
        s.failed = true;
        return;
    }
    s.Print(line + ": " + std::to_string(rows) + " rows written");
}

constexpr size_t kMaxChangesBytes = size_t(256) << 20;

void ApplyChanges(EditSession& s, const std::string& line, const std::string& file) {
    // A changes file is a regular file of bounded size: a directory, a
    // device or a FIFO is refused as a missing file is.
    std::string bytes;
    if (shFileReadWhole(file, kMaxChangesBytes, &bytes) != shReadOk) {
        s.Print(line + ": refused: " + FileRefusal(file, kMaxChangesBytes, "changes file"));
        s.failed = true;
        return;
    }
    std::unordered_set<const ItemSlot*> held = HeldRows(s.instance);
    int32_t result = SetChanges(s.instance, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    if (result == changesOk) {
        // The rows of the file stand for rows of the database: on a report
        // that holds retrieved rows they take those rows' places.
        PlacedRows placed = PlaceAppliedRows(s.instance, held);
        std::string outcome = ": applied";
        if (placed.placed > 0) outcome += "; " + std::to_string(placed.placed) + " onto retrieved rows";
        if (placed.unmatched > 0) outcome += "; " + std::to_string(placed.unmatched) + " found no retrieved row";
        s.Print(line + outcome);
        return;
    }
    const char* why = result == changesColumns     ? "the file's columns differ from the report's"
                      : result == changesRowStates ? "the report has changes not yet written"
                                                   : "the file is not a changes file or is damaged";
    s.Print(line + ": refused: " + why + "; nothing applied");
    s.failed = true;
}

std::string_view ChangesWrites(std::string_view args) {
    return TakeWord(&args) == "save" ? args : std::string_view();
}

void RunChanges(EditSession& s, std::string_view args) {
    std::string line = "changes " + Text(args);
    std::string_view what = TakeWord(&args);
    if (what == "save") {
        SaveChanges(s, line, Text(args));
    } else {
        ApplyChanges(s, line, Text(args));
    }
}

std::string CheckDelete(std::string_view args) {
    int32_t row = 0;
    std::string_view word = TakeWord(&args);
    if (word.empty() || !args.empty()) return "expects ROW";
    return ParseRowNumber(word, &row) ? std::string() : "'" + Text(word) + "' is not a row number";
}

void RunDelete(EditSession& s, std::string_view args) {
    int32_t row = 0;
    ParseRowNumber(TakeWord(&args), &row);
    std::string line = "delete " + std::to_string(row);
    if (row < 1 || row > GetRowCount(s.instance->tableData, bufferPrimary)) {
        s.Print(line + ": refused: there is no row " + std::to_string(row));
        s.failed = true;
        return;
    }
    if (DeleteRowAt(s.instance, row, 0) != 1) {
        s.Print(line + ": failed");
        s.failed = true;
        return;
    }
    s.Print(line + ": deleted");
}

// A database message on one line.
std::string OneLine(const std::string& text) {
    std::string flat;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            while (!flat.empty() && flat.back() == ' ') flat.pop_back();
            if (!flat.empty()) flat += ' ';
        } else if (!(c == ' ' && !flat.empty() && flat.back() == ' ')) {
            flat += c;
        }
    }
    while (!flat.empty() && flat.back() == ' ') flat.pop_back();
    return flat;
}

void RunUpdate(EditSession& s, std::string_view) {
    s.dbError.clear();
    s.showStatements = true;
    int result = UpdateEntry(s.instance, 0, 0);
    s.showStatements = false;
    if (s.connection != nullptr) {
        if (result == 0) {
            shDbCommit(s.connection);
            if (s.connection->status != shDbOk) {
                s.Print("update: failed: " + OneLine(text16::ToUtf8(s.connection->errorText)));
                s.failed = true;
                return;
            }
        } else {
            shDbRollback(s.connection);
        }
    }
    if (result == 0) {
        s.Print("update: done: " + std::to_string(s.updateCounts[0]) + " inserted, " +
                std::to_string(s.updateCounts[1]) + " updated, " + std::to_string(s.updateCounts[2]) + " deleted");
        return;
    }
    s.Print("update: failed: " + (s.dbError.empty() ? std::string("the report cannot be updated") : OneLine(s.dbError)));
    s.failed = true;
}

// import FILE: the file's rows appended as new rows (any import kind, by
// extension or content).
void RunImport(EditSession& s, std::string_view args) {
    std::string line = "import " + Text(args);
    std::string why;
    int rows = ImportFileRows(s.instance, args, &why);
    if (rows < 0) {
        s.Print(line + ": refused: " + why);
        s.failed = true;
        return;
    }
    s.Print(line + ": " + std::to_string(rows) + (rows == 1 ? " row" : " rows") + " imported");
}

// rows: the primary rows as the report shows them, tab-separated.
void RunRows(EditSession& s, std::string_view) {
    RowTextWriter writer(s.instance);
    std::string line;
    // Rows of child reports follow their parent row, indented, as the run
    // writes them.
    bool nested = HasDetailReportObjects(s.instance);
    auto print = [&](const std::string& text) {
        std::string shown = text;
        if (!shown.empty() && shown.back() == '\n') shown.pop_back();
        s.Print(shown);
        return true;
    };
    for (int32_t r = 0; r < GetRowCount(s.instance->tableData, bufferPrimary); ++r) {
        line.clear();
        writer.AppendRow(r, &line);
        print(line);
        if (nested) WriteNestedRows(s.instance, r, 1, print);
    }
}

// save FILE: the report with all its rows, deleted and filtered ones and
// the rows of every row's child reports included, as a saved-report file
// (a file of that name is replaced only once the new one is complete).
void RunSave(EditSession& s, std::string_view args) {
    std::string line = "save " + Text(args);
    // The compound file is written beside the name and takes its place
    // once complete.
    EditFileTarget file(args);
    std::u16string notMade;
    int32_t rows =
        file.path().empty() ? saveFileNotMade : SaveReportToFile(s.instance, file.path().c_str(), false, &notMade);
    std::string why = rows == saveFileTooLarge   ? SavedReportTooLarge()
                      : rows == saveChildNotMade ? "the report is not saved: " + text16::ToUtf8(notMade)
                                                 : "the file cannot be written";
    if (rows < 0 || !file.HandOut(s, &why)) {
        s.Print(line + ": failed: " + why);
        s.failed = true;
        return;
    }
    s.Print(line + ": " + std::to_string(rows) + " rows saved");
}

const EditVerb kVerbs[] = {
    {"set", "ROW COLUMN VALUE", CheckSet, RunSet},
    {"insert", "[COLUMN=VALUE]...", CheckInsert, RunInsert},
    {"delete", "ROW", CheckDelete, RunDelete},
    {"blob", "ROW COLUMN FILE", CheckBlob, RunBlob},
    {"ink", "save|picture ROW OBJECT FORMAT FILE", CheckInk, RunInk, InkWrites},
    {"ole", "snapshot OBJECT object|descriptor|picture FILE", CheckOle, RunOle, OleWrites},
    {"update", "", NoArguments, RunUpdate},
    {"sort", "TEXT", NeedsText, RunSort},
    {"filter", "TEXT", NeedsText, RunFilter},
    {"changes", "save FILE | apply FILE", CheckChanges, RunChanges, ChangesWrites},
    {"import", "FILE", NeedsText, RunImport},
    {"rows", "", NoArguments, RunRows},
    {"save", "FILE", NeedsText, RunSave, Whole},
};

}  // namespace

std::span<const EditVerb> EditVerbs() {
    return kVerbs;
}

std::string_view TakeWord(std::string_view* text) {
    size_t i = 0;
    while (i < text->size() && IsBlank((*text)[i])) ++i;
    size_t end = i;
    while (end < text->size() && !IsBlank((*text)[end])) ++end;
    std::string_view word = text->substr(i, end - i);
    // The rest starts after one blank, so a value keeps its own blanks.
    *text = end < text->size() ? text->substr(end + 1) : std::string_view();
    return word;
}

bool SplitScriptLine(std::string_view line, std::string_view* verb, std::string_view* args) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    line.remove_prefix(i);
    if (line.empty() || line[0] == '#') return false;
    *verb = TakeWord(&line);
    *args = line;
    return true;
}

const EditVerb* FindEditVerb(std::string_view name) {
    for (const EditVerb& v : kVerbs) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

bool ParseRowNumber(std::string_view text, int32_t* row) {
    if (text.empty() || text.size() > 9) return false;
    int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    *row = n;
    return n >= 1;
}

int FindEditColumn(LXInstance* instance, std::string_view text) {
    TableData* table = instance->tableData;
    int32_t number = 0;
    if (ParseRowNumber(text, &number)) return number < table->slotCount ? number : 0;
    std::u16string name = text16::FromUtf8(text);
    for (int c = 1; c < table->slotCount; ++c) {
        if (table->columns[c].name != nullptr && text16::EqualNoCase(table->columns[c].name, name)) return c;
    }
    return 0;
}
