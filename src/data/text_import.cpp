// The delimited-text reader of imports (tab-separated text and CSV) and the
// dispatch of an import request to the reader of its kind.
#include "data/text_import.h"


#include "data/buffer.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

bool SplitDelimitedText(std::string_view bytes, char separator, std::vector<std::vector<std::u16string>>* rows,
                        int32_t* badRow) {
    rows->clear();
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::u16string> row;
    std::string field;
    size_t i = 0;
    auto endField = [&]() {
        row.push_back(text16::FromUtf8(field));
        field.clear();
    };
    auto endRow = [&]() {
        endField();
        rows->push_back(std::move(row));
        row.clear();
    };
    while (i < bytes.size()) {
        char c = bytes[i];
        if (c == '"' && field.empty()) {
            // A quoted field: up to the quote that is not doubled.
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
                field.push_back(bytes[j++]);
            }
            i = j + 1;
            if (!closed || (i < bytes.size() && bytes[i] != separator && bytes[i] != '\n' && bytes[i] != '\r')) {
                *badRow = int32_t(rows->size() + 1);
                return false;
            }
            continue;  // the separator or line end after it is read next
        }
        if (c == separator) {
            endField();
            ++i;
        } else if (c == '\n' || c == '\r') {
            endRow();
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        } else if (c == '"') {
            *badRow = int32_t(rows->size() + 1);
            return false;
        } else {
            field.push_back(c);
            ++i;
        }
    }
    if (!field.empty() || !row.empty()) endRow();
    return true;
}

namespace {

bool TakesImport(const ColumnDesc& column) {
    return column.computeText == nullptr && column.compute == nullptr && column.type != itemBlob;
}

}  // namespace

int ImportDelimitedText(LXInstance* instance, std::string_view bytes, char separator, int32_t* badRow) {
    *badRow = 0;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->primaryBuffer == nullptr) return importUnknownKind;
    std::vector<std::vector<std::u16string>> rows;
    if (!SplitDelimitedText(bytes, separator, &rows, badRow)) return importBadFormat;
    std::vector<int> columns;
    for (int c = 1; c < table->slotCount; ++c) {
        if (TakesImport(table->columns[c])) columns.push_back(c);
    }
    // Every value is read before any row is added: a bad row adds nothing.
    std::vector<std::vector<void*>> values(rows.size());
    auto freeAll = [&]() {
        for (std::vector<void*>& row : values) {
            for (void* v : row) {
                if (v != nullptr) FreeItemValue(instance, v);
            }
        }
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        bool bad = rows[r].size() > columns.size();
        for (size_t f = 0; f < rows[r].size() && !bad; ++f) {
            void* value = nullptr;
            bad = NewItemFromText(instance, columns[f], rows[r][f].c_str(), &value) != 0;
            values[r].push_back(value);
        }
        if (bad) {
            freeAll();
            *badRow = int32_t(r + 1);
            return importBadValue;
        }
    }
    LXDataBuffer* primary = table->primaryBuffer;
    int added = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        int32_t row = primary->rowCount;
        bool stored = true;
        for (size_t f = 0; f < columns.size(); ++f) {
            void* value = f < values[r].size() ? values[r][f] : nullptr;
            if (f < values[r].size()) values[r][f] = nullptr;
            if (primary->PutItem(row, columns[f], value) == 0) {
                stored = false;
                break;
            }
        }
        if (!stored) break;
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
        if (ext == u".txt") kind = importTabText;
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
    return ImportDelimitedText(instance, bytes, kind == importCsv ? ',' : '\t', badRow);
}
