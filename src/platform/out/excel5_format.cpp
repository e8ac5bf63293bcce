// Excel 5 workbooks: the BIFF5 stream "Book" of a compound file (through
// libgsf), with one worksheet. The workbook globals (BOF, the ANSI code
// page, the sheet's entry) come first, then the sheet: BOF, its dimensions,
// a LABEL per text, date or time (ANSI text, at most 255 bytes), a NUMBER
// per number or decimal, EOF. The header row, when asked for, is row 0.
// Excel 97 workbooks are the same records in their BIFF8 form in the
// stream "Workbook": UTF-16 texts (at most 255 characters a cell), 32-bit
// row bounds.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/out/data_format.h"
#include "platform/out/data_writer.h"
#include "platform/shr/decimal.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

enum : uint16_t {
    recDimensions = 0x0200,
    recBof = 0x0809,
    recEof = 0x000A,
    recCodePage = 0x0042,
    recColumnInfo = 0x007D,
    recBoundSheet = 0x0085,
    recLabel = 0x0204,
    recNumber = 0x0203,
};
constexpr char kSheetName[] = "Sheet1";

// Records collected a few kilobytes at a time and written to the stream.
class Records {
public:
    void Begin(uint16_t type, uint16_t length) {
        U16(type);
        U16(length);
    }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void F64(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        U32(uint32_t(bits));
        U32(uint32_t(bits >> 32));
    }
    void Raw(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    size_t Size() const { return bytes_.size(); }
    bool WriteTo(GsfOutput* out) {
        bool ok = bytes_.empty() || gsf_output_write(out, bytes_.size(), bytes_.data());
        bytes_.clear();
        return ok;
    }

private:
    std::vector<uint8_t> bytes_;
};

void Bof(Records* r, uint16_t type, bool biff8) {
    r->Begin(recBof, biff8 ? 16 : 8);
    r->U16(biff8 ? 0x0600 : 0x0500);
    r->U16(type);
    r->U16(0x096C);  // build
    r->U16(0x07C9);  // year
    if (biff8) {
        r->U32(0);       // file history
        r->U32(0x0600);  // lowest version that reads it
    }
}

class Excel5Format final : public DataFormat {
public:
    explicit Excel5Format(bool biff8) : biff8_(biff8) {}
    ~Excel5Format() override { Abandon(); }

    bool Begin(const DataSheet& sheet) override {
        sheet_ = &sheet;
        first_ = sheet.WithHeaders() ? 1 : 0;
        temporary_ = shFileReplaceBegin(sheet.fileName);
        if (temporary_.empty()) return false;
        // Written through a stream of our own: the library's own way of
        // replacing a file would leave a temporary of its making on a kill.
        std::FILE* stream = std::fopen(temporary_.c_str(), "wb");
        sink_ = stream != nullptr ? gsf_output_stdio_new_FILE(temporary_.c_str(), stream, FALSE) : nullptr;
        if (sink_ == nullptr) {
            if (stream != nullptr) std::fclose(stream);
            return false;
        }
        outfile_ = gsf_outfile_msole_new(sink_);
        book_ = outfile_ != nullptr ? gsf_outfile_new_child(outfile_, biff8_ ? "Workbook" : "Book", FALSE) : nullptr;
        if (book_ == nullptr) return false;
        // The globals, whose size the sheet's entry needs first.
        const size_t entry = 4 + 6 + (biff8_ ? 2 : 1) + sizeof kSheetName - 1;
        const size_t globals = (biff8_ ? 20 : 12) + 6 + entry + 4;
        Bof(&records_, 0x0005, biff8_);
        records_.Begin(recCodePage, 2);
        records_.U16(biff8_ ? 1200 : 1252);
        records_.Begin(recBoundSheet, uint16_t(entry - 4));
        records_.U32(uint32_t(globals));
        records_.U16(0);
        records_.U8(uint8_t(sizeof kSheetName - 1));
        if (biff8_) records_.U8(0);  // one byte a character
        records_.Raw(kSheetName);
        records_.Begin(recEof, 0);
        // The sheet.
        Bof(&records_, 0x0010, biff8_);
        records_.Begin(recDimensions, biff8_ ? 14 : 10);
        if (biff8_) {
            records_.U32(0);
            records_.U32(uint32_t(sheet.rows + first_));
        } else {
            records_.U16(0);
            records_.U16(uint16_t(sheet.rows + first_));
        }
        records_.U16(0);
        records_.U16(uint16_t(sheet.columns.size()));
        records_.U16(0);
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            const DataColumn& column = sheet.columns[c];
            int32_t width = column.kind == dataKindText ? column.width : 12;
            if (sheet.WithHeaders()) width = std::max<int32_t>(width, int32_t(column.name.size()));
            records_.Begin(recColumnInfo, biff8_ ? 12 : 11);
            records_.U16(uint16_t(c));
            records_.U16(uint16_t(c));
            records_.U16(uint16_t(std::clamp<int32_t>(width + 1, 2, 255) * 256));
            records_.U16(0x0F);  // the default cell format
            records_.U16(0);
            if (biff8_)
                records_.U16(0);
            else
                records_.U8(0);
        }
        if (sheet.WithHeaders()) {
            for (size_t c = 0; c < sheet.columns.size(); ++c) Label(0, int(c), sheet.columns[c].name);
        }
        return records_.WriteTo(book_);
    }

    bool Cell(int32_t row, int column, const void* value) override {
        if (value == nullptr) return true;
        int kind = sheet_->columns[size_t(column)].kind;
        uint16_t at = uint16_t(row + first_);
        if ((kind == dataKindNumber || kind == dataKindDecimal) && Finite(kind, value)) {
            double v = kind == dataKindNumber ? *static_cast<const double*>(value)
                                              : shDecimalToDouble(*static_cast<const shDecimal*>(value));
            records_.Begin(recNumber, 14);
            records_.U16(at);
            records_.U16(uint16_t(column));
            records_.U16(0x0F);
            records_.F64(v);
        } else {
            if (!ValueText(kind, value, &text_)) return false;
            Label(at, column, text_);
        }
        return records_.Size() < 16384 || records_.WriteTo(book_);
    }

    bool Finish() override {
        records_.Begin(recEof, 0);
        bool ok = records_.WriteTo(book_);
        ok = Close() && ok;
        if (!ok) shFileNoteError(errno);  // a write that failed: its reason
        bool placed = shFileReplaceEnd(temporary_, sheet_->fileName, ok);
        temporary_.clear();
        return placed;
    }

    void Abandon() override {
        Close();
        if (!temporary_.empty()) shFileReplaceEnd(temporary_, sheet_->fileName, false);
        temporary_.clear();
    }

private:
    void Label(int32_t row, int column, std::u16string_view text) {
        if (biff8_) {
            // At most 255 characters, a pair of surrogates never split.
            size_t n = std::min<size_t>(text.size(), 255);
            if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
            records_.Begin(recLabel, uint16_t(9 + 2 * n));
            records_.U16(uint16_t(row));
            records_.U16(uint16_t(column));
            records_.U16(0x0F);
            records_.U16(uint16_t(n));
            records_.U8(1);  // two bytes a character
            for (size_t i = 0; i < n; ++i) records_.U16(text[i]);
            return;
        }
        std::string bytes = text16::ToAnsi(text);
        if (bytes.size() > 255) bytes.resize(255);
        records_.Begin(recLabel, uint16_t(8 + bytes.size()));
        records_.U16(uint16_t(row));
        records_.U16(uint16_t(column));
        records_.U16(0x0F);
        records_.U16(uint16_t(bytes.size()));
        records_.Raw(bytes);
    }

    bool Close() {
        bool ok = true;
        if (book_ != nullptr) {
            ok = gsf_output_close(book_) && ok;
            g_object_unref(book_);
            book_ = nullptr;
        }
        if (outfile_ != nullptr) {
            ok = gsf_output_close(GSF_OUTPUT(outfile_)) && ok;
            g_object_unref(outfile_);
            outfile_ = nullptr;
        }
        if (sink_ != nullptr) {
            if (!gsf_output_is_closed(sink_)) ok = gsf_output_close(sink_) && ok;
            g_object_unref(sink_);
            sink_ = nullptr;
        }
        return ok;
    }

    const bool biff8_;
    const DataSheet* sheet_ = nullptr;
    int32_t first_ = 0;
    std::string temporary_;
    GsfOutput* sink_ = nullptr;
    GsfOutfile* outfile_ = nullptr;
    GsfOutput* book_ = nullptr;
    Records records_;
    std::u16string text_;
};

}  // namespace

std::unique_ptr<DataFormat> NewExcel5Format() { return std::make_unique<Excel5Format>(false); }
std::unique_ptr<DataFormat> NewExcel8Format() { return std::make_unique<Excel5Format>(true); }
