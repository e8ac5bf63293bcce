// The data-format writer over a report's rows, one row at a time.
#include "files/save_as_rows.h"
#include "core/save_as_types.h"

#include "core/instance.h"
#include "data/db_context.h"
#include "platform/out/data_writer.h"
#include "platform/shr/datetime.h"
#include "platform/shr/progress.h"
#include "platform/shr/text16.h"

namespace {

// "trevix" as the report's DBMS (its first connection text) marks the SQL
// dialect.
bool TrevixDialect(LXInstance* instance) {
    DbRunState* run = DbRunStateOf(instance);
    const char16_t* dbms = run != nullptr ? run->connectParams[0] : nullptr;
    return dbms != nullptr && text16::CompareNoCase(dbms, u"trevix") == 0;
}

// The value of a date-time, date or time item as SQL statements take it.
std::u16string SqlDateText(int kind, const shDateTime& stored) {
    shDateTime value = stored;
    if (kind == dataKindDate) shDateTimeSetTimeNull(&value);
    if (kind == dataKindTime) shDateTimeSetDateNull(&value);
    std::u16string text;
    shDataValueText(kind, &value, &text);
    return text;
}

}  // namespace

bool SaveAsTypeStreams(int32_t type) {
    switch (type) {
    case saveAsText: case saveAsCsv: case saveAsSylk: case saveAsWks: case saveAsWk1: case saveAsDif:
    case saveAsDbase2: case saveAsDbase3: case saveAsSqlInserts: case saveAsWorkbook:
        return true;
    default:
        return false;
    }
}

SaveAsRowWriter::SaveAsRowWriter(SaveAsOptions& options) : options_(options) {}

SaveAsRowWriter::~SaveAsRowWriter() {
    // Closed before it is complete: the format leaves no file.
    shDataWriterAbandon(out_);
    shDataWriterFree(writer_);
}

bool SaveAsRowWriter::Open(int32_t rows) {
    rows_ = rows;
    sql_ = options_.type == saveAsSqlInserts;
    if (sql_ && TrevixDialect(options_.instance)) options_.flags |= saveSqlDialect;
    const int format = SaveAsWriterFormat(options_.type);
    writer_ = shDataWriterCreate(format);
    ok_ = writer_ != nullptr;
    try {
        int32_t n = options_.BuildColumnMap();
        out_ = ok_ ? shDataWriterOpen(writer_, options_.fileName.c_str(), rows, n, options_.flags, options_.encoding)
                   : nullptr;
        ok_ = out_ != nullptr;
        // Texts in the ANSI code page lose the characters it lacks: they
        // are counted (a dBASE table's header names are field names).
        ansi_ = shDataFormatWritesAnsi(format, options_.encoding);
        const bool headerText = ansi_ && (options_.flags & saveWithHeaders) != 0 && format != dataFormatDbase2 &&
                                format != dataFormatDbase3;
        for (int32_t i = 0; ok_ && i < n; ++i) {
            options_.SelectColumn(i);
            kinds_.push_back(options_.kind);
            if (headerText) options_.CountAnsiLoss(options_.headerName, -1, i);
            ok_ = shDataWriterHeader(out_, options_.headerName.c_str(), options_.width, options_.kind) != 0;
        }
    } catch (const LXSaveAsContentException&) {
        ok_ = false;
    } catch (const LXSaveAsColumnException&) {
        ok_ = false;
    }
    return ok_;
}

bool SaveAsRowWriter::Row(int32_t row) {
    if (!ok_) return false;
    std::u16string text;
    const int32_t n = int32_t(kinds_.size());
    try {
        for (int32_t i = 0; ok_ && i < n; ++i) {
            options_.FetchValue(row, i);
            const void* value = options_.value;
            int kind = kinds_[size_t(i)];
            if (ansi_ && kind == dataKindText && value != nullptr)
                options_.CountAnsiLoss(static_cast<const char16_t*>(value), written_, i);
            // SQL takes date-times, dates and times as text.
            if (sql_ && value != nullptr && kind >= dataKindDateTime && kind <= dataKindTime) {
                text = SqlDateText(kind, *static_cast<const shDateTime*>(value));
                value = text.c_str();
            }
            ok_ = shDataWriterValue(out_, value) != 0;
            if (!ok_) {
                const std::u16string why = shDataWriterRefusal(out_);
                if (!why.empty()) {
                    options_.SelectColumn(i);
                    options_.failure = u"column " + options_.headerName + u", row " +
                                       text16::FromUtf8(std::to_string(written_ + 1)) + u": " + why;
                }
            }
            options_.ReleaseValue();
        }
    } catch (const LXSaveAsColumnException&) {
        ok_ = false;
    }
    options_.ReleaseValue();
    if (ok_) ++written_;
    // Rows written as they are fetched count as rows retrieved.
    if (ok_ && rows_ != dataRowsUnknown && written_ % shProgressRowStep == 0)
        shProgressNote("rows written", written_, rows_);
    return ok_;
}

int32_t SaveAsRowWriter::Written() const { return written_; }

int32_t SaveAsRowWriter::Close() {
    options_.ReleaseValue();
    bool ok = ok_ && out_ != nullptr;
    if (ok)
        ok = shDataWriterClose(out_) != 0;
    else
        shDataWriterAbandon(out_);
    out_ = nullptr;
    shDataWriterFree(writer_);
    writer_ = nullptr;
    return ok ? written_ : -1;
}
