// The Excel worksheet writer (save-as type 1): BIFF2 records, little
// endian. BOF, DIMENSIONS, a COLWIDTH per column, the header LABELs when
// asked for, then a NUMBER per number or decimal and a LABEL per text,
// date-time, date or time (ANSI text, at most 255 bytes); a null value
// writes no record; EOF. A sheet of more than 65,535 rows (the header row
// counted) is refused before anything is opened.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "files/save_as.h"
#include "platform/out/data_writer.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/decimal.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

constexpr int32_t kSheetRows = 65535;

enum : uint16_t {
    recDimensions = 0x0000,
    recNumber = 0x0003,
    recLabel = 0x0004,
    recBof = 0x0009,
    recEof = 0x000A,
    recColumnWidth = 0x0024,
};

class Records {
public:
    explicit Records(shFile* file) : file_(file) {}
    void Begin(uint16_t type, uint16_t length) {
        U16(type);
        U16(length);
    }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void F64(double v) {
        uint8_t b[8];
        shWriteLEDouble(b, v);
        bytes_.insert(bytes_.end(), b, b + 8);
    }
    void Raw(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    void Label(uint16_t row, uint16_t column, std::u16string_view text, bool header) {
        std::string bytes = text16::ToAnsi(text);
        if (bytes.size() > 255) bytes.resize(255);
        Begin(recLabel, uint16_t(8 + bytes.size()));
        U16(row);
        U16(column);
        U8(0);
        U8(0);
        U8(header ? 122 : 0);
        U8(uint8_t(bytes.size()));
        Raw(bytes);
    }
    void Number(uint16_t row, uint16_t column, double v) {
        Begin(recNumber, 15);
        U16(row);
        U16(column);
        U8(0);
        U8(0);
        U8(0);
        F64(v);
    }
    void Flush(bool always) {
        if (!always && bytes_.size() < 32768) return;
        if (!bytes_.empty() && shFileWrite(file_, bytes_.data(), bytes_.size()) != bytes_.size()) {
            throw LXSaveAsWriteException();
        }
        bytes_.clear();
    }

private:
    shFile* file_;
    std::vector<uint8_t> bytes_;
};

}  // namespace

int32_t RenderExcelData(SaveAsOptions& options) {
    bool headers = (options.flags & saveWithHeaders) != 0;
    return RunEngineWriter(options, [&](shFile** file) {
        // The rows counted once query mode is left: the retrieved rows, not
        // the criteria. Row numbers are 16-bit: a larger sheet is refused
        // before anything is opened, never wrapped.
        int32_t rows = GetRowCount(options.instance->tableData, bufferPrimary);
        if (rows + (headers ? 1 : 0) > kSheetRows) return int32_t(-1);
        int32_t n = options.BuildColumnMap();
        *file = shFileOpenWrite(options.fileName);
        if (*file == nullptr) throw LXSaveAsOpenException();
        Records out(*file);
        out.Begin(recBof, 4);
        out.U16(2);
        out.U16(0x0010);
        out.Begin(recDimensions, 8);
        out.U16(0);
        out.U16(uint16_t(rows + (headers ? 1 : 0)));
        out.U16(0);
        out.U16(uint16_t(n));
        std::vector<int> kinds;
        for (int32_t i = 0; i < n; ++i) {
            options.SelectColumn(i);
            kinds.push_back(options.kind);
            int32_t width = options.width;
            if (headers) width = std::max<int32_t>(width, int32_t(options.headerName.size()));
            if (width >= 256) width = 255;
            out.Begin(recColumnWidth, 4);
            out.U8(uint8_t(i));
            out.U8(uint8_t(i));
            out.U16(uint16_t(width * 256));
            if (headers) {
                options.CountAnsiLoss(options.headerName, -1, i);
                out.Label(0, uint16_t(i), options.headerName, true);
            }
        }
        std::u16string text;
        uint16_t first = headers ? 1 : 0;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t i = 0; i < n; ++i) {
                options.FetchValue(r, i);
                uint16_t row = uint16_t(r + first);
                int kind = kinds[size_t(i)];
                if (options.value != nullptr) {
                    if (kind == dataKindNumber && std::isfinite(*static_cast<const double*>(options.value))) {
                        out.Number(row, uint16_t(i), *static_cast<const double*>(options.value));
                    } else if (kind == dataKindDecimal) {
                        out.Number(row, uint16_t(i), shDecimalToDouble(*static_cast<const shDecimal*>(options.value)));
                    } else if (kind >= dataKindText && kind <= dataKindTime && shDataValueText(kind, options.value, &text)) {
                        if (kind == dataKindText) options.CountAnsiLoss(text, r, i);
                        out.Label(row, uint16_t(i), text, false);
                    } else {
                        throw LXSaveAsColumnException();
                    }
                }
                options.ReleaseValue();
            }
            out.Flush(false);
        }
        out.Begin(recEof, 0);
        out.Flush(true);
        return rows;
    });
}
