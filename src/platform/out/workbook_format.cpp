// Office Open XML workbooks (.xlsx) through libxlsxwriter, which streams the
// rows of its one worksheet to temporary files (constant-memory mode) and
// packs the workbook when it closes. Texts are text cells (at most 32,767
// characters), numbers and decimals number cells, date-times, dates and
// times date cells with the formats "yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd" and
// "hh:mm:ss". The header row, when asked for, is row 0. A number whose
// text the library would shorten gets its every digit once the workbook is
// packed (workbook_numbers.h).
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/out/data_format.h"
#include "platform/out/data_writer.h"
#include "platform/out/workbook_numbers.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

constexpr size_t kCellTextMax = 32767;

class WorkbookFormat final : public DataFormat {
public:
    ~WorkbookFormat() override { Abandon(); }

    bool Begin(const DataSheet& sheet) override {
        sheet_ = &sheet;
        first_ = sheet.WithHeaders() ? 1 : 0;
        temporary_ = shFileReplaceBegin(sheet.fileName);
        if (temporary_.empty()) return false;
        std::string tmpdir = text16::ToUtf8(shTempDirectory());
        lxw_workbook_options options{};
        options.constant_memory = 1;
        options.tmpdir = tmpdir.data();
        options.use_zip64 = 1;
        book_ = workbook_new_opt(temporary_.c_str(), &options);
        sheet1_ = book_ != nullptr ? workbook_add_worksheet(book_, nullptr) : nullptr;
        if (sheet1_ == nullptr) return false;
        dateTime_ = NumberFormat("yyyy-mm-dd hh:mm:ss");
        date_ = NumberFormat("yyyy-mm-dd");
        time_ = NumberFormat("hh:mm:ss");
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            const DataColumn& column = sheet.columns[c];
            int32_t width = column.kind == dataKindText ? column.width : column.kind == dataKindDateTime ? 19 : 12;
            if (sheet.WithHeaders()) width = std::max<int32_t>(width, int32_t(column.name.size()));
            worksheet_set_column(sheet1_, lxw_col_t(c), lxw_col_t(c), std::clamp<int32_t>(width + 1, 2, 255), nullptr);
        }
        if (sheet.WithHeaders()) {
            for (size_t c = 0; c < sheet.columns.size(); ++c) {
                if (!Text(0, int(c), sheet.columns[c].name)) return false;
            }
        }
        return true;
    }

    bool Cell(int32_t row, int column, const void* value) override {
        if (value == nullptr) return true;
        lxw_row_t at = lxw_row_t(row + first_);
        lxw_col_t col = lxw_col_t(column);
        int kind = sheet_->columns[size_t(column)].kind;
        switch (kind) {
        case dataKindText:
            return Text(at, column, static_cast<const char16_t*>(value));
        case dataKindNumber: {
            // A number that is not finite goes in as its text.
            std::u16string text;
            if (!std::isfinite(*static_cast<const double*>(value)))
                return ValueText(kind, value, &text) && Text(at, column, text);
            return Number(at, col, *static_cast<const double*>(value), nullptr);
        }
        case dataKindDecimal:
            return Number(at, col, shDecimalToDouble(*static_cast<const shDecimal*>(value)), nullptr);
        default:
            return DateCell(at, column, kind, *static_cast<const shDateTime*>(value));
        }
    }

    bool Finish() override {
        // The rows went to the sheet's temporary file, whose writes the
        // library does not check: a failed one (a full disk, the file size
        // limit) would pack a sheet cut short.
        const bool kept = book_ != nullptr && RowsKept();
        const int keptError = errno;
        const bool closed = book_ != nullptr && workbook_close(book_) == LXW_NO_ERROR;
        shFileNoteError(!kept ? keptError : closed ? 0 : errno);  // a write that failed: its reason
        bool ok = kept && closed;
        book_ = nullptr;
        ok = ok && RewriteWorkbookNumbers(temporary_, numbers_);
        bool placed = shFileReplaceEnd(temporary_, sheet_->fileName, ok);
        temporary_.clear();
        return placed;
    }

    void Abandon() override {
        if (book_ != nullptr) {
            workbook_close(book_);
            book_ = nullptr;
        }
        if (!temporary_.empty()) shFileReplaceEnd(temporary_, sheet_->fileName, false);
        temporary_.clear();
    }

private:
    bool RowsKept() {
        std::FILE* rows = sheet1_ != nullptr ? sheet1_->optimize_tmpfile : nullptr;
        if (rows == nullptr) return true;
        errno = 0;
        return std::fflush(rows) == 0 && std::ferror(rows) == 0;
    }

    lxw_format* NumberFormat(const char* text) {
        lxw_format* format = workbook_add_format(book_);
        if (format != nullptr) format_set_num_format(format, text);
        return format;
    }

    bool Number(lxw_row_t row, lxw_col_t column, double value, lxw_format* format) {
        if (!WorkbookPrintsExactly(value)) numbers_.push_back({row, column, value});
        return worksheet_write_number(sheet1_, row, column, value, format) == LXW_NO_ERROR;
    }

    bool Text(lxw_row_t row, int column, std::u16string_view text) {
        if (text.size() > kCellTextMax) text = text.substr(0, kCellTextMax);
        std::string utf8 = text16::ToUtf8(text);
        return worksheet_write_string(sheet1_, row, lxw_col_t(column), utf8.c_str(), nullptr) == LXW_NO_ERROR;
    }

    // A date the workbook cannot hold (before 1900) goes in as its text.
    bool DateCell(lxw_row_t row, int column, int kind, const shDateTime& d) {
        double seconds = d.second + d.fraction / 1e6;
        lxw_format* format = kind == dataKindDate ? date_ : kind == dataKindTime ? time_ : dateTime_;
        if (kind == dataKindTime) {
            double day = DayPart(0, (d.hour % 24) * 3600.0 + d.minute * 60.0 + seconds);
            return Number(row, lxw_col_t(column), day, format);
        }
        int year = d.year + 1900;
        if (shDateIsNull(d) || year < 1900 || year > 9999) {
            std::u16string text;
            return ValueText(kind, &d, &text) && Text(row, column, text);
        }
        lxw_datetime date{year, d.month + 1, d.day, 0, 0, 0.0};
        double days = lxw_datetime_to_excel_datetime(&date);
        bool withTime = kind == dataKindDateTime && !shTimeIsNull(d);
        double serial = withTime ? DayPart(days, d.hour * 3600.0 + d.minute * 60.0 + seconds) : days;
        return Number(row, lxw_col_t(column), serial, format);
    }

    // The serial number of a time of day after a whole day number. Readers
    // that cut the seconds of a serial rather than round them (LibreOffice
    // does) must not show a second less than the value: the serial is the
    // smallest double that is not below the exact time.
    static double DayPart(double days, double seconds) {
        double serial = days + seconds / 86400.0;
        while ((static_cast<long double>(serial) - days) * 86400.0L < seconds) {
            serial = std::nextafter(serial, std::numeric_limits<double>::infinity());
        }
        return serial;
    }

    const DataSheet* sheet_ = nullptr;
    int32_t first_ = 0;
    std::string temporary_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet1_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* time_ = nullptr;
    std::vector<WorkbookNumber> numbers_;  // cells whose text the library shortens
};

}  // namespace

std::unique_ptr<DataFormat> NewWorkbookFormat() { return std::make_unique<WorkbookFormat>(); }
