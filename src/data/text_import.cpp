// The delimited-text reader of imports (tab-separated text and CSV) and the
// dispatch of an import request to the reader of its kind.
#include "data/text_import.h"


#include "data/buffer.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

bool SplitDelimitedText(std::string_view bytes, char separator, std::vector<std::vector<std::u16string>>* rows,
                        int32_t* badRow, std::vector<int32_t>* lines) {
    rows->clear();
    if (lines != nullptr) lines->clear();
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::u16string> row;
    std::string field;
    int32_t line = 1;     // the line being read
    int32_t rowLine = 1;  // the line the row started on
    bool content = false;  // the row has more than blanks
    size_t i = 0;
    auto endField = [&]() {
        row.push_back(text16::FromUtf8(field));
        field.clear();
    };
    auto endRow = [&]() {
        if (content) {
            endField();
            rows->push_back(std::move(row));
            if (lines != nullptr) lines->push_back(rowLine);
        }
        row.clear();
        field.clear();
        content = false;
    };
    // Past a line end at i (CR LF counts once); the next line starts.
    auto lineEnd = [&](size_t at) {
        ++line;
        return at + ((bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ? 2 : 1);
    };
    auto blank = [&](char c) { return c != separator && (c == ' ' || c == '\t'); };
    while (i < bytes.size()) {
        char c = bytes[i];
        if (!content) rowLine = line;
        if (c == '"' && field.empty()) {
            // A quoted field: up to the quote that is not doubled.
            content = true;
            size_t j = i + 1;
            bool closed = false;
            while (j < bytes.size()) {
                if (bytes[j] == '"') {
                    if (j + 1 < bytes.size() && bytes[j + 1] == '"') {
                        field.push_back('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (bytes[j] == '\n' || (bytes[j] == '\r' && !(j + 1 < bytes.size() && bytes[j + 1] == '\n'))) ++line;
                field.push_back(bytes[j++]);
            }
            i = j + 1;
            if (!closed || (i < bytes.size() && bytes[i] != separator && bytes[i] != '\n' && bytes[i] != '\r')) {
                *badRow = rowLine;
                return false;
            }
            continue;  // the separator or line end after it is read next
        }
        if (c == separator) {
            content = true;
            endField();
            ++i;
        } else if (c == '\n' || c == '\r') {
            endRow();
            i = lineEnd(i);
        } else if (c == '"') {
            *badRow = rowLine;
            return false;
        } else {
            if (!blank(c)) content = true;
            field.push_back(c);
            ++i;
        }
    }
    endRow();
    return true;
}

namespace {

bool TakesImport(const ColumnDesc& column) {
    return column.computeText == nullptr && column.compute == nullptr && column.type != itemBlob;
}

// A field that names its column: the column's name, its database name, or
// the database name's last part, compared without case.
bool NamesColumn(const ColumnDesc& column, std::u16string_view field) {
    if (field.empty()) return false;
    if (column.name != nullptr && text16::EqualNoCase(field, column.name)) return true;
    if (column.dbName == nullptr) return false;
    std::u16string_view db(column.dbName);
    size_t dot = db.rfind(u'.');
    return text16::EqualNoCase(field, db) || (dot != std::u16string_view::npos && text16::EqualNoCase(field, db.substr(dot + 1)));
}

bool IsHeader(const TableData* table, const std::vector<int>& columns, const std::vector<std::u16string>& fields) {
    if (fields.size() > columns.size()) return false;
    for (size_t f = 0; f < fields.size(); ++f) {
        if (!NamesColumn(table->columns[columns[f]], fields[f])) return false;
    }
    return true;
}

}  // namespace

int ImportDelimitedText(LXInstance* instance, std::string_view bytes, char separator, int32_t* badRow,
                        const ImportRequest& ranges) {
    *badRow = 0;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->primaryBuffer == nullptr) return importUnknownKind;
    std::vector<std::vector<std::u16string>> rows;
    std::vector<int32_t> lines;
    if (!SplitDelimitedText(bytes, separator, &rows, badRow, &lines)) return importBadFormat;
    std::vector<int> columns;
    for (int c = ranges.firstColumn > 1 ? ranges.firstColumn : 1; c < table->slotCount; ++c) {
        if (TakesImport(table->columns[c])) columns.push_back(c);
    }
    // The records and fields the ranges take; a header line of a whole-file
    // import is no record.
    bool wholeFile = ranges.startRow <= 1 && ranges.startColumn <= 1 && ranges.firstColumn <= 1;
    size_t first = ranges.startRow > 1 ? size_t(ranges.startRow - 1) : 0;
    if (wholeFile && !rows.empty() && IsHeader(table, columns, rows[0])) first = 1;
    if (ranges.endRow > 0 && size_t(ranges.endRow) < rows.size()) rows.resize(size_t(ranges.endRow));
    if (first > rows.size()) first = rows.size();
    size_t skip = ranges.startColumn > 1 ? size_t(ranges.startColumn - 1) : 0;
    for (std::vector<std::u16string>& fields : rows) {
        if (ranges.endColumn > 0 && size_t(ranges.endColumn) < fields.size()) fields.resize(size_t(ranges.endColumn));
        fields.erase(fields.begin(), fields.begin() + long(skip < fields.size() ? skip : fields.size()));
    }
    // Every value is read before any row is added: a bad row adds nothing.
    // An empty field leaves the column's initial value (no value here).
    std::vector<std::vector<void*>> values(rows.size());
    auto freeAll = [&]() {
        for (std::vector<void*>& row : values) {
            for (void* v : row) {
                if (v != nullptr) FreeItemValue(instance, v);
            }
        }
    };
    for (size_t r = first; r < rows.size(); ++r) {
        bool bad = rows[r].size() > columns.size();
        for (size_t f = 0; f < rows[r].size() && !bad; ++f) {
            void* value = nullptr;
            if (!rows[r][f].empty()) bad = NewItemFromText(instance, columns[f], rows[r][f].c_str(), &value) != 0;
            values[r].push_back(value);
        }
        if (bad) {
            freeAll();
            *badRow = lines[r];
            return importBadValue;
        }
    }
    // Each row is made as every new row is (initial values), then filled.
    LXDataBuffer* primary = table->primaryBuffer;
    int mode = ItemOwnerTable(instance)->itemStoreMode;
    int added = 0;
    for (size_t r = first; r < rows.size(); ++r) {
        int32_t index = AppendInitialRow(instance, bufferPrimary);
        if (index < 0) break;
        ItemSlot* row = primary->rows[index];
        for (size_t f = 0; f < values[r].size(); ++f) {
            if (values[r][f] == nullptr) continue;
            FreeStoredItem(instance, columns[f], mode, row[columns[f]]);
            row[columns[f]] = 0;
            StoreItem(instance, mode, row, columns[f], values[r][f]);
            values[r][f] = nullptr;
        }
        RowMarkModified(row);
        ++added;
    }
    freeAll();
    return added;
}

namespace {

std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    }
    return out;
}

}  // namespace

int ImportFileDispatch(LXInstance* instance, const ImportRequest& request, int32_t* badRow) {
    *badRow = 0;
    uint16_t flags = request.flags;
    int kind = flags;
    for (uint16_t bit : {importTabText, importXml, importDbase, importCsv}) {
        if ((flags & bit) != 0) {
            kind = bit;
            break;
        }
    }
    std::u16string name = request.fileName;
    if (kind == importChooseByExtension) {
        size_t dot = name.rfind(u'.');
        std::u16string ext = dot == std::u16string::npos ? u"" : Lower(name.substr(dot));
        if (ext == u".txt" || ext == u".tsv") kind = importTabText;
        else if (ext == u".csv") kind = importCsv;
        else if (ext == u".dbf") kind = importDbase;
        else if (ext == u".xml") kind = importXml;
        else return importBadExtension;
    } else if ((flags & importAddExtension) != 0 && name.find(u'.') == std::u16string::npos) {
        name += kind == importTabText ? u".txt" : kind == importCsv ? u".csv" : kind == importDbase ? u".dbf"
              : kind == importXml                                    ? u".xml"
                                                                     : u"";
    }
    if (kind != importTabText && kind != importCsv && kind != 1 && kind != 2 && kind != 8) return importUnknownKind;
    std::string bytes;
    if (shFileReadWhole(name, kMaxImportBytes, &bytes) != shReadOk) return importCannotOpen;
    return ImportDelimitedText(instance, bytes, kind == importCsv ? ',' : '\t', badRow, request);
}
