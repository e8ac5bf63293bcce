// The writer's four operations over the formats, the format limits, the
// file sink and the value texts the formats share.
#include "platform/out/data_writer.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/out/data_format.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/files.h"

struct shDataWriter {
    int format;
};

// One output from Open to Close or Abandon. row and column advance only after the format accepts a
// value. failed is never reset, so after one failure Begin refuses each later value and Close
// abandons the output.
struct shDataOutput {
    // Declared before sheet and so destroyed after it: the destructor of a format must not read
    // the sheet it was given in Begin.
    std::unique_ptr<DataFormat> format;
    DataSheet sheet;
    // The column count given at Open. sheet.columns grows towards it header by header, and Begin
    // fails unless the two are equal.
    int32_t declaredColumns = 0;
    int32_t row = 0;     // data row of the next value
    bool counted = true; // false: opened with dataRowsUnknown
    int column = 0;      // column of the next value
    bool begun = false;
    bool failed = false;
    std::u16string refusal;  // of the last value
};

namespace {

// Keep these cases in step with NewFormat: a code listed here alone would give a writer whose
// every Open returns null.
bool Known(int format) {
    switch (format) {
    case dataFormatTabText: case dataFormatCsv: case dataFormatSylk: case dataFormatWks: case dataFormatWk1:
    case dataFormatDif: case dataFormatDbase2: case dataFormatDbase3: case dataFormatSql: case dataFormatExcel5:
    case dataFormatXml: case dataFormatWorkbook: case dataFormatExcel8: case dataFormatClipboard:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<DataFormat> NewFormat(int format) {
    switch (format) {
    case dataFormatTabText: return NewTabTextFormat();
    case dataFormatXml: return NewXmlFormat();
    case dataFormatExcel8: return NewExcel8Format();
    case dataFormatCsv: return NewCsvFormat();
    case dataFormatSylk: return NewSylkFormat();
    case dataFormatWks: return NewLotusFormat(false);
    case dataFormatWk1: return NewLotusFormat(true);
    case dataFormatDif: return NewDifFormat();
    case dataFormatDbase2: return NewDbaseFormat(false);
    case dataFormatDbase3: return NewDbaseFormat(true);
    case dataFormatSql: return NewSqlFormat();
    case dataFormatExcel5: return NewExcel5Format();
    case dataFormatWorkbook: return NewWorkbookFormat();
    case dataFormatClipboard: return NewClipboardFormat();
    default: return nullptr;
    }
}

// Starts the format once, with the first value or at Close, since only then are the headers
// complete. Later calls just report whether the output is still good.
bool Begin(shDataOutput* out) {
    if (out->begun) return !out->failed;
    out->begun = true;
    // With 2 headers for 3 declared columns the format's own Begin is not called, yet begun is
    // already set, so Close still calls Abandon on it. A format's Abandon has to cope with a Begin
    // that failed or never ran.
    if (int32_t(out->sheet.columns.size()) != out->declaredColumns || !out->format->Begin(out->sheet)) {
        out->failed = true;
    }
    return !out->failed;
}

}  // namespace

bool DataSheet::WithHeaders() const { return (flags & dataWithHeaders) != 0; }

shDataWriter* shDataWriterCreate(int format) {
    if (!Known(format)) return nullptr;
    return new (std::nothrow) shDataWriter{format};
}

void shDataWriterFree(shDataWriter* writer) { delete writer; }

int32_t shDataFormatRowLimit(int format) {
    switch (format) {
    case dataFormatWks: return 2048;     // a worksheet of 1-2-3 release 1A
    case dataFormatWk1: return 8192;     // release 2
    case dataFormatDbase2: return 65535; // a 16-bit record count
    case dataFormatExcel5: return 16384;
    case dataFormatExcel8: return 65536;
    case dataFormatWorkbook: return 1048576;
    default: return INT32_MAX;
    }
}

int32_t shDataFormatColumnLimit(int format) {
    switch (format) {
    case dataFormatWks: case dataFormatWk1: case dataFormatExcel5: case dataFormatExcel8: return 256;
    case dataFormatDbase2: return 32;
    case dataFormatDbase3: return 128;
    case dataFormatWorkbook: return 16384;
    default: return INT32_MAX;
    }
}

bool shDataFormatStreams(int format) {
    switch (format) {
    case dataFormatTabText: case dataFormatCsv: case dataFormatSql: case dataFormatXml: case dataFormatWorkbook:
    case dataFormatDif: case dataFormatSylk: case dataFormatWks: case dataFormatWk1: case dataFormatDbase2:
    case dataFormatDbase3:
        return true;
    default:
        return false;
    }
}

// Checks the request and records it; the format's Begin waits for the first value or Close. The
// checks come before the allocation, so a refusal leaves nothing to free.
shDataOutput* shDataWriterOpen(shDataWriter* writer, const char16_t* fileName, int32_t rows, int32_t columns,
                               int32_t flags, int32_t encoding) {
    if (writer == nullptr || columns <= 0) return nullptr;
    const bool counted = rows != dataRowsUnknown;
    // Zero counted rows are allowed and give an output of headers at most. A negative count other
    // than dataRowsUnknown is refused.
    if (counted ? rows < 0 : !shDataFormatStreams(writer->format)) return nullptr;
    // Uncounted rows go up to what the format holds.
    if (!counted) {
        const int32_t limit = shDataFormatRowLimit(writer->format);
        // Leaves room for the header row: a workbook with headers gets 1048576 - 1 = 1048575 data
        // rows, and the check below adds the header back and just fits.
        rows = (flags & dataWithHeaders) != 0 ? limit - 1 : limit;
    }
    bool needsFile = writer->format != dataFormatClipboard;
    if (needsFile && (fileName == nullptr || fileName[0] == u'\0')) return nullptr;
    // A sheet that does not fit is refused whole, never cut or wrapped.
    int64_t sheetRows = int64_t(rows) + ((flags & dataWithHeaders) != 0 ? 1 : 0);
    // The sum is 64-bit because INT32_MAX rows plus a header would overflow 32 bits; here it is
    // 2147483648, above even the limit of INT32_MAX, and is refused.
    if (sheetRows > shDataFormatRowLimit(writer->format) || columns > shDataFormatColumnLimit(writer->format)) {
        return nullptr;
    }
    auto* out = new (std::nothrow) shDataOutput;
    if (out == nullptr) return nullptr;
    out->format = NewFormat(writer->format);
    if (out->format == nullptr) {
        delete out;
        return nullptr;
    }
    if (needsFile) out->sheet.fileName = fileName;
    out->sheet.rows = rows;
    out->sheet.counted = counted;
    out->counted = counted;
    out->sheet.flags = flags;
    out->sheet.encoding = encoding;
    out->declaredColumns = columns;
    out->sheet.columns.reserve(size_t(columns));
    return out;
}

// A refused header does not mark the output as failed; the caller may pass a corrected one. Once
// begun is set no header is taken, as the format has already read the columns.
int shDataWriterHeader(shDataOutput* out, const char16_t* name, int32_t width, int32_t kind) {
    if (out == nullptr || out->begun || kind < dataKindText || kind > dataKindDecimal ||
        int32_t(out->sheet.columns.size()) >= out->declaredColumns) {
        return 0;
    }
    out->sheet.columns.push_back({name != nullptr ? name : u"", width, kind});
    return 1;
}

int shDataWriterValue(shDataOutput* out, const void* value) {
    // A value past the last row returns 0 without setting failed, so the rows already written can
    // still be closed. The refusal is cleared only after this check, so the reason for a failure
    // stays readable through later calls.
    if (out == nullptr || !Begin(out) || out->row >= out->sheet.rows) return 0;
    out->refusal.clear();
    if (!out->format->Cell(out->row, out->column, value)) {
        out->failed = true;
        out->refusal = out->format->Refusal();
        const int kind = out->sheet.columns[size_t(out->column)].kind;
        // Supplies a reason where the format gave none. The kind is tested before the cast, since
        // only a number column's value points to a double.
        if (out->refusal.empty() && value != nullptr && kind == dataKindNumber &&
            !std::isfinite(*static_cast<const double*>(value)))
            out->refusal = u"the number is not finite";
        return 0;
    }
    // With 3 columns the third value takes column from 2 to 3, which wraps to 0 and ends the row.
    // row moves on only after EndRow succeeds, so a row whose end failed is not counted.
    if (++out->column == out->declaredColumns) {
        out->column = 0;
        if (!out->format->EndRow(out->row)) {
            out->failed = true;
            return 0;
        }
        ++out->row;
    }
    return 1;
}

std::u16string shDataWriterRefusal(const shDataOutput* out) { return out != nullptr ? out->refusal : std::u16string(); }

bool shDataFormatWritesAnsi(int format, int32_t encoding) {
    switch (format) {
    case dataFormatWks: case dataFormatWk1: case dataFormatDbase2: case dataFormatDbase3: case dataFormatExcel5:
        return true;
    // DIF falls back to ANSI for anything but UTF-8, so asking for UTF-16 also answers true here,
    // while the formats below answer true for ANSI alone.
    case dataFormatDif: return encoding != shEncUtf8;
    case dataFormatTabText: case dataFormatCsv: case dataFormatSylk: case dataFormatSql: case dataFormatXml:
        return encoding == shEncAnsi;
    default: return false;
    }
}

void shDataWriterAbandon(shDataOutput* out) {
    if (out == nullptr) return;
    if (out->begun) out->format->Abandon();
    delete out;
}

int32_t shDataWriterRows(const shDataOutput* out) { return out != nullptr ? out->row : 0; }

int shDataWriterClose(shDataOutput* out) {
    if (out == nullptr) return 0;
    // Begin runs here for an output without values, so an empty one still gets its head. The
    // column test catches a broken row: 7 values in 3 columns leave column at 1, and the output is
    // abandoned even when rows are uncounted.
    bool ok = Begin(out) && (out->row == out->sheet.rows || !out->counted) && out->column == 0;
    // Must come before Finish, where a format that kept the sheet's reference reads the real count
    // instead of the upper limit.
    if (!out->counted) out->sheet.rows = out->row;
    if (ok) {
        ok = out->format->Finish();
    } else {
        out->format->Abandon();
    }
    delete out;
    return ok ? 1 : 0;
}

// ---- File sink ----

FileSink::~FileSink() { Discard(); }

bool FileSink::Open(const std::u16string& path) {
    file_ = shFileOpenWrite(path);
    ok_ = file_ != nullptr;
    return ok_;
}

// A short write clears ok_, and the writes after it do nothing and return false. A format may
// therefore write a whole record and test the result once.
bool FileSink::Bytes(const void* data, size_t bytes) {
    if (!ok_) return false;
    if (bytes != 0 && shFileWrite(Target(), data, bytes) != bytes) ok_ = false;
    return ok_;
}

bool FileSink::Text(std::u16string_view text, int encoding) {
    if (!ok_) return false;
    if (text.empty()) return true;
    // The result is compared in bytes of the UTF-16 source, not of the encoded output: 3
    // characters must give 6 in every encoding.
    if (shFileWriteEncoded(Target(), text, encoding) != text.size() * 2) ok_ = false;
    return ok_;
}

// Bytes written before this call are already in the output and stay ahead of the head. A second
// call while spooling returns false and leaves the running spool as it is.
bool FileSink::Spool() {
    if (!ok_ || spool_ != nullptr) return false;
    spool_ = shTempFileCreate(u"lvspool", true);
    ok_ = spool_ != nullptr;
    return ok_;
}

bool FileSink::Unspool(std::u16string_view head, int encoding) {
    shFile* spool = spool_;
    // Cleared first so that Target is the output again; otherwise Text and Bytes below would write
    // the head and the copy back into the spool.
    spool_ = nullptr;
    if (spool == nullptr) return false;
    const int64_t size = shFileSize(spool);  // its writes go out first
    bool ok = ok_ && size >= 0 && Text(head, encoding) && shFileSeek(spool, 0);
    std::vector<char> buffer(size_t(1) << 20);
    int64_t copied = 0;
    while (ok) {
        const size_t n = shFileRead(spool, buffer.data(), buffer.size());
        if (n == 0) break;
        ok = Bytes(buffer.data(), n);
        copied += int64_t(n);
    }
    // A read of 0 bytes ends the loop at the end of the spool and also on a failed read. Comparing
    // the counts tells them apart: 2000000 bytes copied of 2500000 is a failure.
    ok = ok && copied == size;
    shFileClose(spool);  // removes it
    ok_ = ok_ && ok;
    return ok_;
}

// Low byte first whatever the machine's own order, as in U32 and F64: 0x1234 is written as 34 12.
bool FileSink::U16(uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return Bytes(b, 2);
}

bool FileSink::U32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Bytes(b, 4);
}

bool FileSink::F64(double v) {
    uint64_t bits = 0;
    // Copies the bit pattern without converting the value: 1.0 is 0x3FF0000000000000 and goes out
    // as six zero bytes, F0, 3F.
    std::memcpy(&bits, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
    return Bytes(b, 8);
}

bool FileSink::Patch(int64_t offset, const void* data, size_t bytes) {
    if (!ok_) return false;
    int64_t end = shFileSize(file_);
    // Writes to the output itself, even while a spool is open. The last seek returns to the end,
    // without which the next write would overwrite what follows the patch.
    ok_ = end >= 0 && shFileSeek(file_, offset) && shFileWrite(file_, data, bytes) == bytes && shFileSeek(file_, end);
    return ok_;
}

bool FileSink::Close() {
    if (spool_ != nullptr) {
        // Never written out: the output is not complete.
        shFileClose(spool_);
        spool_ = nullptr;
        ok_ = false;
    }
    if (file_ == nullptr) return false;
    shFile* file = file_;
    // Cleared before the handle is closed or discarded, so that the destructor's Discard does not
    // release it a second time.
    file_ = nullptr;
    if (!ok_) {
        shFileDiscard(file);
        return false;
    }
    return shFileClose(file);
}

// Also runs from the destructor, so a sink dropped without Close does not put its file in place.
void FileSink::Discard() {
    if (spool_ != nullptr) shFileClose(spool_);
    spool_ = nullptr;
    shFileDiscard(file_);
    file_ = nullptr;
}

// ---- Value texts ----

bool NumberText(double value, std::string* out) {
    if (!std::isfinite(value)) return false;
    char buffer[40];
    // Gives the shortest text that reads back as the same double, which may have an exponent:
    // 100000 becomes 1e+05. The longest takes 24 characters, so 40 always suffice. No terminator
    // is written; the length comes from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out->assign(buffer, result.ptr);
    return true;
}

// Widens char by char without decoding, so it is right only for 7-bit text.
std::u16string AsciiText(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// The kind alone decides how the pointer is read; a value of another type than its kind says is
// undefined behaviour. out is cleared first, so a null value leaves it empty.
bool shDataValueText(int kind, const void* value, std::u16string* out) {
    out->clear();
    if (value == nullptr) return true;
    switch (kind) {
    case dataKindText:
        *out = static_cast<const char16_t*>(value);
        return true;
    case dataKindNumber: {
        const double number = *static_cast<const double*>(value);
        if (!std::isfinite(number)) {
            // As the databases write them (PostgreSQL, JavaScript).
            *out = std::isnan(number) ? u"NaN" : number > 0 ? u"Infinity" : u"-Infinity";
            return true;
        }
        char buffer[40];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out->assign(buffer, result.ptr);
        return true;
    }
    case dataKindDateTime: case dataKindDate: case dataKindTime: {
        char16_t buffer[40];
        int dateKind = kind == dataKindDateTime ? shDateKindDateTime
                       : kind == dataKindDate   ? shDateKindDate
                                                : shDateKindTime;
        if (shDateTimeToText(*static_cast<const shDateTime*>(value), dateKind, buffer, 40) < 0) return false;
        *out = buffer;
        // The fraction of the second without trailing zeros.
        size_t dot = out->find(u'.');
        // 12:30:05.250 becomes 12:30:05.25, and 12:30:05.000 loses its point as well. Without the
        // test for a point, 12:30:00 would lose the zeros of its seconds.
        if (dot != std::u16string::npos) {
            while (out->back() == u'0') out->pop_back();
            if (out->back() == u'.') out->pop_back();
        }
        return true;
    }
    case dataKindDecimal: {
        char16_t buffer[64];
        if (shDecimalToText(*static_cast<const shDecimal*>(value), buffer, 64) < 0) return false;
        *out = buffer;
        return true;
    }
    default:
        return false;
    }
}
