// Lotus 1-2-3 worksheets: WKS (release 1A) and WK1 (release 2). Records
// of a 16-bit type and a 16-bit length, little endian: BOF, the used range,
// a width per column, a NUMBER per number or decimal, a LABEL (text in the
// ANSI code page after the "'" prefix, at most 240 characters) per text,
// date or time, and EOF. The header row, when asked for, is row 0.
#include <algorithm>
#include <cstring>

#include "platform/out/data_format.h"
#include "platform/out/data_writer.h"
#include "platform/shr/decimal.h"
#include "platform/shr/text16.h"

namespace {

enum : uint16_t {
    recBof = 0x0000,
    recEof = 0x0001,
    recRange = 0x0006,
    recColumnWidth = 0x0008,
    recNumber = 0x000E,
    recLabel = 0x000F,
};
constexpr uint8_t kCellFormat = 0xFF;  // protected, the sheet's default format
constexpr size_t kLabelMax = 240;

class LotusFormat final : public DataFormat {
public:
    explicit LotusFormat(bool wk1) : wk1_(wk1) {}

    bool Begin(const DataSheet& sheet) override {
        sheet_ = &sheet;
        first_ = sheet.WithHeaders() ? 1 : 0;
        if (!sink_.Open(sheet.fileName)) return false;
        Record(recBof, 2);
        sink_.U16(wk1_ ? 0x0406 : 0x0404);
        int32_t lastRow = sheet.rows + first_ - 1;
        Record(recRange, 8);
        sink_.U16(0);
        sink_.U16(0);
        sink_.U16(uint16_t(sheet.columns.size() - 1));
        sink_.U16(uint16_t(lastRow < 0 ? 0 : lastRow));
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            const DataColumn& column = sheet.columns[c];
            int32_t width = column.kind == dataKindText ? column.width : 12;
            if (sheet.WithHeaders()) width = std::max<int32_t>(width, int32_t(column.name.size()));
            Record(recColumnWidth, 3);
            sink_.U16(uint16_t(c));
            sink_.U8(uint8_t(std::clamp<int32_t>(width + 1, 2, 240)));
        }
        if (sheet.WithHeaders()) {
            for (size_t c = 0; c < sheet.columns.size(); ++c) Label(0, int(c), sheet.columns[c].name);
        }
        return sink_.Ok();
    }

    bool Cell(int32_t row, int column, const void* value) override {
        if (value == nullptr) return true;
        int kind = sheet_->columns[size_t(column)].kind;
        int32_t at = row + first_;
        if ((kind == dataKindNumber || kind == dataKindDecimal) && Finite(kind, value)) {
            double v = kind == dataKindNumber ? *static_cast<const double*>(value)
                                              : shDecimalToDouble(*static_cast<const shDecimal*>(value));
            Record(recNumber, 13);
            sink_.U8(kCellFormat);
            sink_.U16(uint16_t(column));
            sink_.U16(uint16_t(at));
            sink_.F64(v);
            return sink_.Ok();
        }
        if (!ValueText(kind, value, &text_)) return false;
        Label(at, column, text_);
        return sink_.Ok();
    }

    bool Finish() override {
        Record(recEof, 0);
        if (!sheet_->counted) {
            // The used range took the most rows the sheet holds: now its
            // last row written (the range record's fourth field, after the
            // 6 bytes of BOF and its own 4-byte head).
            const int32_t lastRow = std::max<int32_t>(sheet_->rows + first_ - 1, 0);
            const uint8_t row[2] = {uint8_t(lastRow), uint8_t(lastRow >> 8)};
            if (!sink_.Patch(16, row, 2)) return false;
        }
        return sink_.Close();
    }
    void Abandon() override { sink_.Discard(); }

private:
    void Record(uint16_t type, uint16_t length) {
        sink_.U16(type);
        sink_.U16(length);
    }
    void Label(int32_t row, int column, std::u16string_view text) {
        std::string bytes = "'" + text16::ToAnsi(text);
        if (bytes.size() > kLabelMax) bytes.resize(kLabelMax);
        // A NUL would end the label early.
        std::replace(bytes.begin(), bytes.end(), '\0', ' ');
        Record(recLabel, uint16_t(5 + bytes.size() + 1));
        sink_.U8(kCellFormat);
        sink_.U16(uint16_t(column));
        sink_.U16(uint16_t(row));
        sink_.Bytes(bytes.data(), bytes.size());
        sink_.U8(0);
    }

    bool wk1_;
    const DataSheet* sheet_ = nullptr;
    int32_t first_ = 0;
    std::u16string text_;
    FileSink sink_;
};

}  // namespace

std::unique_ptr<DataFormat> NewLotusFormat(bool wk1) { return std::make_unique<LotusFormat>(wk1); }
