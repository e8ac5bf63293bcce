// The delimited-text reader of imports (tab-separated text and CSV) and the
// dispatch of an import request to the reader of its kind.
#include "data/text_import.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include "data/changed_rows.h"


#include "data/buffer.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "data/dbase_import.h"
#include "data/import_finish.h"
#include "data/import_rows.h"
#include "platform/shr/datetime.h"
#include "platform/shr/files.h"
#include "platform/shr/file_pieces.h"
#include "platform/shr/settings.h"
#include "platform/win/clipboard.h"
#include "platform/shr/text16.h"

namespace {

// Splits the rows of bytes that end there, handing each to onRow with the
// line it starts on; *line is the line bytes start on, and becomes the one
// after the last row handed. Without last, a row that the bytes end inside
// of (or whose end they cannot tell yet: a quote or a CR as the last byte)
// is left for the next piece: *consumed says where it starts. False with
// the line of the fault in *badRow and its kind in *fault when a quoted
// field does not close or a quote stands inside an unquoted field
// (importBadFormat), or a line holds a NUL character (importNulCharacter).
bool SplitRows(std::string_view bytes, char separator, bool last, int32_t* line, size_t* consumed,
               const std::function<void(std::vector<std::u16string>&, int32_t)>& onRow, int32_t* badRow,
               int* fault) {
    std::vector<std::u16string> row;
    std::string field;
    int32_t rowLine = *line;  // the line the row started on
    bool content = false;     // the row has more than blanks
    size_t i = 0;
    size_t rowStart = 0;  // where the row being read starts, and its line
    int32_t rowStartLine = *line;
    auto endField = [&]() {
        row.push_back(text16::FromUtf8(field));
        field.clear();
    };
    auto endRow = [&]() {
        if (content) {
            endField();
            onRow(row, rowLine);
        }
        row.clear();
        field.clear();
        content = false;
    };
    // The row being read waits for the next piece.
    auto wait = [&]() {
        *consumed = rowStart;
        *line = rowStartLine;
        return true;
    };
    auto blank = [&](char c) { return c != separator && (c == ' ' || c == '\t'); };
    // Text cut at a NUL further on would lose the rest of its field.
    auto nul = [&]() {
        *badRow = *line;
        *fault = importNulCharacter;
        return false;
    };
    while (i < bytes.size()) {
        char c = bytes[i];
        if (!content) rowLine = *line;
        if (c == 0) return nul();
        if (c == '"' && field.empty()) {
            // A quoted field: up to the quote that is not doubled.
            content = true;
            size_t j = i + 1;
            bool closed = false;
            while (j < bytes.size()) {
                if (bytes[j] == 0) return nul();
                if (bytes[j] == '"') {
                    if (j + 1 >= bytes.size() && !last) return wait();
                    if (j + 1 < bytes.size() && bytes[j + 1] == '"') {
                        field.push_back('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (bytes[j] == '\r' && j + 1 >= bytes.size() && !last) return wait();
                if (bytes[j] == '\n' || (bytes[j] == '\r' && !(j + 1 < bytes.size() && bytes[j + 1] == '\n'))) ++*line;
                field.push_back(bytes[j++]);
            }
            if (!closed && !last) return wait();
            i = j + 1;
            if (i >= bytes.size() && closed && !last) return wait();
            if (!closed || (i < bytes.size() && bytes[i] != separator && bytes[i] != '\n' && bytes[i] != '\r')) {
                if (i < bytes.size() && bytes[i] == 0) return nul();
                *badRow = rowLine;
                *fault = importBadFormat;
                return false;
            }
            continue;  // the separator or line end after it is read next
        }
        if (c == separator) {
            content = true;
            endField();
            ++i;
        } else if (c == '\n' || c == '\r') {
            // Past the line end (CR LF counts once); the next line starts.
            if (c == '\r' && i + 1 >= bytes.size() && !last) return wait();
            endRow();
            ++*line;
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            rowStart = i;
            rowStartLine = *line;
        } else if (c == '"') {
            *badRow = rowLine;
            *fault = importBadFormat;
            return false;
        } else {
            if (!blank(c)) content = true;
            field.push_back(c);
            ++i;
        }
    }
    if (!last) return wait();
    endRow();
    *consumed = bytes.size();
    return true;
}

// Delimited text split a piece at a time (UTF-8).
class DelimitedSplitter {
public:
    DelimitedSplitter(char separator, std::function<void(std::vector<std::u16string>&, int32_t)> onRow)
        : separator_(separator), onRow_(std::move(onRow)) {}
    // The next piece of the text (the last one with last). False with
    // *badRow and *fault set on a fault.
    bool Feed(std::string_view piece, bool last, int32_t* badRow, int* fault) {
        waiting_.append(piece);
        if (first_) {
            if (waiting_.size() < 3 && !last) return true;
            first_ = false;
            if (waiting_.starts_with("\xEF\xBB\xBF")) waiting_.erase(0, 3);
        }
        // A row longer than a piece is read again only once twice as many
        // bytes wait, so that a long row is not split over and over.
        if (!last && waiting_.size() < retryAt_) return true;
        size_t consumed = 0;
        if (!SplitRows(waiting_, separator_, last, &line_, &consumed, onRow_, badRow, fault)) return false;
        waiting_.erase(0, consumed);
        retryAt_ = consumed == 0 ? waiting_.size() * 2 : 0;
        return true;
    }

private:
    char separator_;
    std::function<void(std::vector<std::u16string>&, int32_t)> onRow_;
    std::string waiting_;
    bool first_ = true;
    int32_t line_ = 1;
    size_t retryAt_ = 0;
};

}  // namespace

bool SplitDelimitedText(std::string_view bytes, char separator, std::vector<std::vector<std::u16string>>* rows,
                        int32_t* badRow, std::vector<int32_t>* lines, int* fault) {
    rows->clear();
    if (lines != nullptr) lines->clear();
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    int32_t line = 1;
    size_t consumed = 0;
    int kind = 0;
    const bool ok = SplitRows(bytes, separator, true, &line, &consumed,
                              [&](std::vector<std::u16string>& row, int32_t rowLine) {
                                  rows->push_back(std::move(row));
                                  if (lines != nullptr) lines->push_back(rowLine);
                              },
                              badRow, &kind);
    if (fault != nullptr) *fault = kind;
    return ok;
}

bool TakesImport(const ColumnDesc& column) {
    return column.computeText == nullptr && column.compute == nullptr && column.type != itemBlob &&
           (column.flags & colFlagDeleted) == 0;
}

int ImportRecords(LXInstance* instance, std::vector<ImportRecord>& records, const ImportRequest& ranges, int how,
                  int32_t* badRow) {
    *badRow = 0;
    ImportedRows rows(instance, ranges, how);
    if (!rows.Ready()) return importUnknownKind;
    for (const ImportRecord& record : records) {
        if (!rows.Wanted()) break;
        if (!rows.Add(record)) {
            *badRow = rows.BadLine();
            return importBadValue;
        }
    }
    return rows.Commit();
}

namespace {

// Delimited text read a piece at a time into rows: a fault in the text's
// quoting is told before a bad value (the whole text is split), and nothing
// is added unless every record taken was good.
class DelimitedImport {
public:
    DelimitedImport(LXInstance* instance, char separator, const ImportRequest& ranges)
        : rows_(instance, ranges, importHeaderRule),
          splitter_(separator, [this](std::vector<std::u16string>& fields, int32_t line) { Take(fields, line); }) {}
    bool Ready() const { return rows_.Ready(); }
    bool Feed(std::string_view piece, bool last) { return splitter_.Feed(piece, last, &formatLine_, &fault_); }
    // The rows added, or the import's error (*badRow its line).
    int Finish(bool splitOk, int32_t* badRow) {
        if (!splitOk) {
            *badRow = formatLine_;
            return fault_ != 0 ? fault_ : importBadFormat;
        }
        if (badValue_) {
            *badRow = rows_.BadLine();
            return importBadValue;
        }
        return rows_.Commit();
    }

private:
    void Take(std::vector<std::u16string>& fields, int32_t line) {
        if (badValue_ || !rows_.Wanted()) return;
        record_.line = line;
        record_.fields.resize(fields.size());
        for (size_t f = 0; f < fields.size(); ++f) record_.fields[f].text = std::move(fields[f]);
        if (!rows_.Add(record_)) badValue_ = true;
    }

    ImportedRows rows_;
    DelimitedSplitter splitter_;
    ImportRecord record_;
    bool badValue_ = false;
    int32_t formatLine_ = 0;
    int fault_ = 0;
};

}  // namespace

int ImportDelimitedText(LXInstance* instance, std::string_view bytes, char separator, int32_t* badRow,
                        const ImportRequest& ranges) {
    *badRow = 0;
    DelimitedImport import(instance, separator, ranges);
    if (!import.Ready()) return importUnknownKind;
    return import.Finish(import.Feed(bytes, true), badRow);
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

namespace {

// The 1-based line a position of text starts on (CR LF, LF and CR end a line).
int32_t LineAt(std::string_view text) {
    int32_t line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

}  // namespace

bool DecodeImportText(std::string_view bytes, std::string* text, int32_t* badLine) {
    *badLine = 0;
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        const bool little = bytes[0] == '\xFF';
        std::u16string units;
        units.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
            auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
            units.push_back(char16_t(lo | (hi << 8)));
        }
        // A byte left over, or a surrogate without its pair, is no UTF-16:
        // it would come in as a replacement character.
        size_t good = units.size();
        for (size_t i = 0; i < units.size(); ++i) {
            const char16_t u = units[i];
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                ++i;
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                good = i;
                break;
            }
        }
        const bool whole = good == units.size() && bytes.size() % 2 == 0;
        units.resize(good);
        *text = text16::ToUtf8(units);
        if (!whole) *badLine = LineAt(*text);
        return whole;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    *text = ValidUtf8(bytes) ? std::string(bytes) : text16::ToUtf8(text16::FromAnsi(bytes));
    return true;
}

std::string ImportTextAsUtf8(std::string_view bytes) {
    std::string text;
    int32_t badLine = 0;
    DecodeImportText(bytes, &text, &badLine);
    return text;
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

// Bytes in memory handed out as a reader pulls them.
ImportByteSource MemoryBytes(std::string_view* rest) {
    return [rest](char* buffer, size_t size) {
        const size_t n = std::min(size, rest->size());
        std::memcpy(buffer, rest->data(), n);
        rest->remove_prefix(n);
        return long(n);
    };
}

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
        ImportRecordCollector collect(records);
        std::string_view rest = bytes;
        int rc = Services().importXmlRecords(nullptr, MemoryBytes(&rest), &whole, &collect, nullptr);
        if (rc != 0) records->clear();
        return rc;
    }
    if (format != importTabText && format != importCsv) return importUnknownKind;
    std::string text;
    if (!DecodeImportText(bytes, &text, badRow)) return importBadEncoding;
    std::vector<std::vector<std::u16string>> rows;
    std::vector<int32_t> lines;
    int fault = 0;
    if (!SplitDelimitedText(text, format == importCsv ? ',' : '\t', &rows, badRow, &lines, &fault)) return fault;
    records->reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        ImportRecord record;
        record.line = lines[r];
        for (std::u16string& text : rows[r]) record.fields.push_back({std::move(text), 0});
        records->push_back(std::move(record));
    }
    return 0;
}

namespace {

// Checks UTF-8 a piece at a time as ValidUtf8 checks the whole: a
// character cut by a piece's end is checked with the next piece.
class Utf8Check {
public:
    void Feed(std::string_view piece) {
        if (!valid_) return;
        std::string joined;
        if (!carry_.empty()) {
            joined = carry_ + std::string(piece);
            piece = joined;
        }
        size_t i = 0;
        while (i < piece.size()) {
            auto c = static_cast<unsigned char>(piece[i]);
            size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
            if (n == 9 || c == 0xC0 || c == 0xC1) {
                valid_ = false;
                return;
            }
            if (i + n >= piece.size()) break;
            for (size_t k = 1; k <= n; ++k) {
                if ((static_cast<unsigned char>(piece[i + k]) & 0xC0) != 0x80) {
                    valid_ = false;
                    return;
                }
            }
            i += n + 1;
        }
        carry_.assign(piece.substr(i));
    }
    bool Valid() const { return valid_ && carry_.empty(); }
    bool Failed() const { return !valid_; }

private:
    std::string carry_;
    bool valid_ = true;
};

// Imports a delimited-text file read a piece at a time when it is UTF-8
// text (with or without its byte order mark); *streamed false (nothing
// done) for any other encoding, which is read whole.
int ImportDelimitedFile(LXInstance* instance, const std::u16string& name, char separator, int32_t* badRow,
                        const ImportRequest& ranges, bool* streamed) {
    *streamed = false;
    std::string head;  // the file's first bytes
    Utf8Check check;
    int rc = shFileReadPieces(name, kMaxImportBytes, [&](std::string_view piece) {
        if (head.size() < 3) head.append(piece.substr(0, 3 - head.size()));
        check.Feed(piece);
        return !check.Failed();  // no UTF-8: read whole
    });
    if (rc != shReadOk) return importCannotOpen;
    const bool utf16 = head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') ||
                                            (head[0] == '\xFE' && head[1] == '\xFF'));
    if (utf16 || !check.Valid()) return 0;
    *streamed = true;
    DelimitedImport import(instance, separator, ranges);
    if (!import.Ready()) return importUnknownKind;
    // The byte order mark is dropped as the text's encoding is told; the
    // splitter drops one more at the text's start.
    size_t skip = head.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    bool ok = true;
    rc = shFileReadPieces(name, kMaxImportBytes, [&](std::string_view piece) {
        const size_t dropped = std::min(skip, piece.size());
        skip -= dropped;
        ok = import.Feed(piece.substr(dropped), false);
        return ok;
    });
    if (rc != shReadOk) return importCannotOpen;
    if (ok) ok = import.Feed({}, true);
    return import.Finish(ok, badRow);
}

// Records handed in by a streaming reader, made into rows as they come
// (ImportRecords's rules): nothing is added unless every record taken was
// good.
class StreamedRows : public ImportRecordSink {
public:
    explicit StreamedRows(LXInstance* instance) : instance_(instance) {}
    void Begin(const ImportRequest& ranges) override { rows_.emplace(instance_, ranges, importDropExtra); }
    bool Wanted() const override { return rows_ && !bad_ && rows_->Wanted(); }
    bool Take(const ImportRecord& record) override {
        if (!Wanted()) return false;
        bad_ = !rows_->Add(record);
        return !bad_;
    }
    // The rows added, or importBadValue (*badRow its line).
    int Finish(int32_t* badRow) {
        if (!rows_) return 0;
        if (bad_) {
            *badRow = rows_->BadLine();
            return importBadValue;
        }
        return rows_->Commit();
    }

private:
    LXInstance* instance_;
    std::optional<ImportedRows> rows_;
    bool bad_ = false;
};

// An XML source: a file is read a piece at a time as the reader asks, and
// its rows are made as they are read.
int ImportXmlSource(LXInstance* instance, const ImportRequest& request, const std::u16string& name, bool fromFile,
                    int32_t* badRow, std::u16string* report) {
    if (Services().importXmlRecords == nullptr) return importUnknownKind;
    shFilePieceReader file;
    std::string bytes;
    std::string_view rest;
    ImportByteSource read;
    if (fromFile) {
        if (file.Open(name, kMaxImportBytes) != shReadOk) return importCannotOpen;
        read = [&file](char* buffer, size_t size) { return file.Read(buffer, size); };
    } else {
        if (int rc = ReadSource(request, name, &bytes); rc != 0) return rc;
        rest = bytes;
        read = MemoryBytes(&rest);
    }
    StreamedRows rows(instance);
    ImportRequest ranges = request;
    std::u16string why;
    int rc = Services().importXmlRecords(instance, read, &ranges, &rows, &why);
    if (file.Result() != shReadOk) return importCannotOpen;
    if (report != nullptr) *report = why;
    if (rc != 0) return rc;
    return rows.Finish(badRow);
}

}  // namespace

namespace {

int ReadIntoReport(LXInstance* instance, const ImportRequest& request, int32_t* badRow, std::u16string* report) {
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
    const bool fromFile = !((flags & 8) == 0 && (flags & (importSourceText | importSourceClipboard)) != 0);
    if (fromFile && (kind == importCsv || kind == importTabText)) {
        bool streamed = false;
        int rc = ImportDelimitedFile(instance, name, kind == importCsv ? ',' : '\t', badRow, request, &streamed);
        if (streamed || rc != 0) return rc;
    }
    if (kind == importXml) return ImportXmlSource(instance, request, name, fromFile, badRow, report);
    if (int rc = ReadSource(request, name, &bytes); rc != 0) return rc;
    std::string text;
    if (!DecodeImportText(bytes, &text, badRow)) return importBadEncoding;
    return ImportDelimitedText(instance, text, kind == importCsv ? ',' : '\t', badRow, request);
}

}  // namespace

int ImportFileDispatch(LXInstance* instance, const ImportRequest& request, int32_t* badRow, std::u16string* report) {
    *badRow = 0;
    if (report != nullptr) report->clear();
    const bool intoCriteria = ImportsIntoCriteria(instance);
    const bool wasEmpty = ImportIntoEmptyReport(instance);
    const int result = ReadIntoReport(instance, request, badRow, report);
    FinishImport(instance, result, intoCriteria, wasEmpty);
    return result;
}
