// The delimited-text reader of imports (tab-separated text and CSV) and the
// dispatch of an import request to the reader of its kind.
#include "data/text_import.h"
#include "data/changed_rows.h"


#include "data/buffer.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "data/dbase_import.h"
#include "platform/shr/datetime.h"
#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/win/clipboard.h"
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

bool TakesImport(const ColumnDesc& column) {
    return column.computeText == nullptr && column.compute == nullptr && column.type != itemBlob &&
           (column.flags & colFlagDeleted) == 0;
}

namespace {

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

bool IsHeader(const TableData* table, const std::vector<int>& columns, const ImportRecord& record) {
    if (record.fields.size() > columns.size()) return false;
    for (size_t f = 0; f < record.fields.size(); ++f) {
        if (record.fields[f].column != 0 || !NamesColumn(table->columns[columns[f]], record.fields[f].text)) return false;
    }
    return true;
}

}  // namespace

int ImportRecords(LXInstance* instance, std::vector<ImportRecord>& records, const ImportRequest& ranges, int how,
                  int32_t* badRow) {
    *badRow = 0;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->primaryBuffer == nullptr) return importUnknownKind;
    std::vector<int> columns;
    for (int c = ranges.firstColumn > 1 ? ranges.firstColumn : 1; c < table->slotCount; ++c) {
        if (TakesImport(table->columns[c])) columns.push_back(c);
    }
    // The records and fields the ranges take; a header line of a whole-file
    // import is no record.
    bool wholeFile = ranges.startRow <= 1 && ranges.startColumn <= 1 && ranges.firstColumn <= 1;
    size_t first = ranges.startRow > 1 ? size_t(ranges.startRow - 1) : 0;
    if ((how & importHeaderRule) != 0 && wholeFile && !records.empty() && IsHeader(table, columns, records[0])) first = 1;
    if (ranges.endRow > 0 && size_t(ranges.endRow) < records.size()) records.resize(size_t(ranges.endRow));
    if (first > records.size()) first = records.size();
    size_t skip = ranges.startColumn > 1 ? size_t(ranges.startColumn - 1) : 0;
    size_t keep = ranges.endColumn > 0 ? size_t(ranges.endColumn) : SIZE_MAX;
    // Every value is read before any row is added: a bad record adds
    // nothing. An empty field leaves the column's initial value.
    struct Value {
        int column;
        void* value;
    };
    std::vector<std::vector<Value>> values(records.size());
    auto freeAll = [&]() {
        for (std::vector<Value>& row : values) {
            for (Value& v : row) {
                if (v.value != nullptr) FreeItemValue(instance, v.value);
            }
        }
    };
    for (size_t r = first; r < records.size(); ++r) {
        bool bad = false;
        size_t position = 0;  // positional fields seen
        for (const ImportField& field : records[r].fields) {
            int column = field.column;
            if (column == 0) {
                size_t index = position++;
                if (index < skip || index >= keep) continue;
                index -= skip;
                if (index >= columns.size()) {
                    bad = (how & importDropExtra) == 0;
                    if (bad) break;
                    continue;
                }
                column = columns[index];
            } else if (column < 1 || column >= table->slotCount || !TakesImport(table->columns[column])) {
                continue;
            }
            if (field.text.empty()) continue;
            void* value = nullptr;
            if (NewItemFromText(instance, column, field.text.c_str(), &value) != 0) {
                bad = true;
                break;
            }
            values[r].push_back({column, value});
        }
        if (bad) {
            freeAll();
            *badRow = records[r].line;
            return importBadValue;
        }
    }
    // Each row is made as every new row is (initial values), then filled.
    LXDataBuffer* primary = table->primaryBuffer;
    int mode = ItemOwnerTable(instance)->itemStoreMode;
    int added = 0;
    for (size_t r = first; r < records.size(); ++r) {
        int32_t index = AppendInitialRow(instance, bufferPrimary);
        if (index < 0) break;
        ItemSlot* row = primary->rows[index];
        for (Value& v : values[r]) {
            if (v.value == nullptr) continue;
            FreeStoredItem(instance, v.column, mode, row[v.column]);
            row[v.column] = 0;
            StoreItem(instance, mode, row, v.column, v.value);
            v.value = nullptr;
        }
        RowMarkModified(row);
        NoteRowChanged(instance->tableData, row, bufferPrimary, index);
        ++added;
    }
    freeAll();
    return added;
}

int ImportDelimitedText(LXInstance* instance, std::string_view bytes, char separator, int32_t* badRow,
                        const ImportRequest& ranges) {
    *badRow = 0;
    if (instance == nullptr || instance->tableData == nullptr || instance->tableData->primaryBuffer == nullptr) {
        return importUnknownKind;
    }
    std::vector<std::vector<std::u16string>> rows;
    std::vector<int32_t> lines;
    if (!SplitDelimitedText(bytes, separator, &rows, badRow, &lines)) return importBadFormat;
    std::vector<ImportRecord> records(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        records[r].line = lines[r];
        records[r].fields.reserve(rows[r].size());
        for (std::u16string& text : rows[r]) records[r].fields.push_back({std::move(text), 0});
    }
    return ImportRecords(instance, records, ranges, importHeaderRule, badRow);
}

namespace {

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (n == 9 || c == 0xC0 || c == 0xC1 || i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n + 1;
    }
    return true;
}

}  // namespace

std::string ImportTextAsUtf8(std::string_view bytes) {
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        bool little = bytes[0] == '\xFF';
        std::u16string text;
        text.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
            auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
            text.push_back(char16_t(lo | (hi << 8)));
        }
        return text16::ToUtf8(text);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (ValidUtf8(bytes)) return std::string(bytes);
    return text16::ToUtf8(text16::FromAnsi(bytes));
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

namespace {

// The bytes of the request's source: its file, its own text or the
// clipboard's text. 0 or the import's error code.
int ReadSource(const ImportRequest& request, const std::u16string& name, std::string* bytes) {
    uint16_t flags = request.flags;
    if ((flags & 8) == 0 && (flags & importSourceText) != 0) {
        *bytes = text16::ToUtf8(request.fileName);
        return 0;
    }
    if ((flags & 8) == 0 && (flags & importSourceClipboard) != 0) {
        std::u16string text;
        if (!shClipboardGetText(&text)) return importNoText;
        if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
        *bytes = text16::ToUtf8(text);
        return 0;
    }
    return shFileReadWhole(name, kMaxImportBytes, bytes) == shReadOk ? 0 : importCannotOpen;
}

}  // namespace

int ReadImportSource(int format, const ImportRequest& request, std::vector<ImportRecord>* records, int32_t* badRow) {
    *badRow = 0;
    records->clear();
    std::string bytes;
    if (format == importDbase) {
        // A dBASE table is always a file. Dates in the order of the
        // profile's [intl] iDate, else the one of the short date format.
        if (shFileReadWhole(request.fileName, kMaxImportBytes, &bytes) != shReadOk) return importCannotOpen;
        long order = shProfileInt(u"intl", u"iDate", shGetDateOrder());
        return ReadDbaseRecords(bytes, order >= 0 && order <= 2 ? int(order) : shDateOrderMDY, records, badRow);
    }
    if (int rc = ReadSource(request, request.fileName, &bytes); rc != 0) return rc;
    if (format == importXml) {
        if (Services().importXmlRecords == nullptr) return importUnknownKind;
        ImportRequest whole = request;
        whole.startColumn = 1;
        whole.endColumn = 0;
        whole.firstColumn = 1;
        return Services().importXmlRecords(nullptr, bytes, &whole, records, nullptr);
    }
    if (format != importTabText && format != importCsv) return importUnknownKind;
    std::vector<std::vector<std::u16string>> rows;
    std::vector<int32_t> lines;
    if (!SplitDelimitedText(ImportTextAsUtf8(bytes), format == importCsv ? ',' : '\t', &rows, badRow, &lines))
        return importBadFormat;
    records->reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        ImportRecord record;
        record.line = lines[r];
        for (std::u16string& text : rows[r]) record.fields.push_back({std::move(text), 0});
        records->push_back(std::move(record));
    }
    return 0;
}

int ImportFileDispatch(LXInstance* instance, const ImportRequest& request, int32_t* badRow, std::u16string* report) {
    *badRow = 0;
    if (report != nullptr) report->clear();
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
    if (kind != importTabText && kind != importCsv && kind != importDbase && kind != importXml && kind != 1 &&
        kind != 2 && kind != 8) {
        return importUnknownKind;
    }
    if (instance == nullptr || instance->tableData == nullptr || instance->tableData->primaryBuffer == nullptr) {
        return importUnknownKind;
    }
    std::string bytes;
    if (kind == importDbase) {
        std::vector<ImportRecord> records;
        ImportRequest file = request;
        file.fileName = name;
        int rc = ReadImportSource(importDbase, file, &records, badRow);
        if (rc != 0) return rc;
        return ImportRecords(instance, records, request, importDropExtra, badRow);
    }
    if (int rc = ReadSource(request, name, &bytes); rc != 0) return rc;
    if (kind == importXml) {
        if (Services().importXmlRecords == nullptr) return importUnknownKind;
        std::vector<ImportRecord> records;
        ImportRequest ranges = request;
        std::u16string why;
        int rc = Services().importXmlRecords(instance, bytes, &ranges, &records, &why);
        if (report != nullptr) *report = why;
        if (rc != 0) return rc;
        return ImportRecords(instance, records, ranges, importDropExtra, badRow);
    }
    return ImportDelimitedText(instance, ImportTextAsUtf8(bytes), kind == importCsv ? ',' : '\t', badRow, request);
}
