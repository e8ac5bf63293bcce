#include "host/edit_script.h"

#include <cstdint>

#include "data/buffer.h"
#include "data/entry.h"
#include "data/item_edit.h"
#include "data/notify.h"
#include "data/row_delete.h"
#include "data/row_text.h"
#include "data/table_data.h"
#include "data/update.h"
#include "host/instance.h"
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
    std::u16string value = text16::FromUtf8(args);
    s.itemError.clear();
    table->currentRow = row - 1;
    table->currentColumn = column;
    EntryOptions options;
    options.followShare = true;
    int done = RunDataEntry(s.instance, options,
                            [&](LXInstance* target) { return AcceptTextCore(target, value.c_str()); });
    if (done == 1) {
        s.Print(line + ": accepted");
        return;
    }
    s.Print(line + ": refused: " + (s.itemError.empty() ? std::string("the value was not accepted") : s.itemError));
    s.failed = true;
}

// insert: a new empty row at the end (stored by the next update once set).
void RunInsert(EditSession& s, std::string_view) {
    TableData* table = s.instance->tableData;
    LXDataBuffer* b = table->primaryBuffer;
    int32_t row = b->rowCount;
    if (table->slotCount < 2 || b->PutItem(row, 1, nullptr) == 0) {
        s.Print("insert: failed: out of memory");
        s.failed = true;
        return;
    }
    SetRowStatusBit(table, b->rows[row], rowStatusNew, true);
    ++table->dataGeneration;
    s.Print("insert: row " + std::to_string(row + 1));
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
    if (result == 0) {
        s.Print("update: done: " + std::to_string(s.updateCounts[0]) + " inserted, " +
                std::to_string(s.updateCounts[1]) + " updated, " + std::to_string(s.updateCounts[2]) + " deleted");
        return;
    }
    s.Print("update: failed: " + (s.dbError.empty() ? std::string("the report cannot be updated") : OneLine(s.dbError)));
    s.failed = true;
}

// rows: the primary rows as the report shows them, tab-separated.
void RunRows(EditSession& s, std::string_view) {
    RowTextWriter writer(s.instance);
    std::string line;
    for (int32_t r = 0; r < GetRowCount(s.instance->tableData, bufferPrimary); ++r) {
        line.clear();
        writer.AppendRow(r, &line);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        s.Print(line);
    }
}

const EditVerb kVerbs[] = {
    {"set", "ROW COLUMN VALUE", CheckSet, RunSet},
    {"insert", "", NoArguments, RunInsert},
    {"delete", "ROW", CheckDelete, RunDelete},
    {"update", "", NoArguments, RunUpdate},
    {"rows", "", NoArguments, RunRows},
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
