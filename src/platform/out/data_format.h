// The layout of one data format behind the writer's four operations: the
// writer keeps the columns and the cell position, a format writes what it
// makes of them. Formats of this library only.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/out/data_writer.h"

struct shFile;
struct shDateTime;
struct shDecimal;

struct DataColumn {
    std::u16string name;
    int32_t width = 0;
    int kind = 0;
};

// What every format reads: the columns, the declared rows, options and
// where the output goes.
struct DataSheet {
    std::u16string fileName;
    int32_t rows = 0;
    int32_t flags = 0;
    int32_t encoding = 0;
    // False: opened with the rows not counted (dataRowsUnknown); rows is
    // then the most the output takes until Finish, when it is the rows
    // written. A format whose file states its row count before the rows
    // spools them or patches the count in.
    bool counted = true;
    std::vector<DataColumn> columns;
    bool WithHeaders() const;
};

class DataFormat {
public:
    virtual ~DataFormat() = default;
    // Every header is known; nothing has been written yet.
    virtual bool Begin(const DataSheet& sheet) = 0;
    // One value (null: none) of a 0-based data row and column.
    virtual bool Cell(int32_t row, int column, const void* value) = 0;
    // After the last column of a row.
    virtual bool EndRow(int32_t) { return true; }
    // After the last row: true when the output is complete and in place.
    virtual bool Finish() = 0;
    // The output is left unfinished: nothing is put in place.
    virtual void Abandon() = 0;
    // Why the last Cell failed when its value is one the format cannot hold
    // (empty when a write failed instead).
    const std::u16string& Refusal() const { return refusal_; }

protected:
    bool Refuse(std::u16string why) {
        refusal_ = std::move(why);
        return false;
    }

private:
    std::u16string refusal_;
};

// The formats (one function per family).
std::unique_ptr<DataFormat> NewTabTextFormat();
std::unique_ptr<DataFormat> NewXmlFormat();
std::unique_ptr<DataFormat> NewExcel8Format();
std::unique_ptr<DataFormat> NewCsvFormat();
std::unique_ptr<DataFormat> NewDifFormat();
std::unique_ptr<DataFormat> NewSylkFormat();
std::unique_ptr<DataFormat> NewSqlFormat();
std::unique_ptr<DataFormat> NewClipboardFormat();
std::unique_ptr<DataFormat> NewLotusFormat(bool wk1);
std::unique_ptr<DataFormat> NewDbaseFormat(bool version3);
std::unique_ptr<DataFormat> NewExcel5Format();
std::unique_ptr<DataFormat> NewWorkbookFormat();

// Whether a value of a kind is a finite number, or no number at all:
// NaN and the infinities are written as their text where a format has one.
inline bool Finite(int kind, const void* value) {
    return kind != dataKindNumber || value == nullptr || std::isfinite(*static_cast<const double*>(value));
}
// Value texts (shDataValueText) and the number text alone.
bool NumberText(double value, std::string* out);
inline bool ValueText(int kind, const void* value, std::u16string* out) { return shDataValueText(kind, value, out); }
std::u16string AsciiText(std::string_view text);

// A file output of a format: text written in an encoding, bytes as they
// are; the file is put in place by Close only when every write succeeded.
class FileSink {
public:
    ~FileSink();
    bool Open(const std::u16string& path);
    bool Bytes(const void* data, size_t bytes);
    bool Text(std::u16string_view text, int encoding);
    bool U8(uint8_t v) { return Bytes(&v, 1); }
    bool U16(uint16_t v);
    bool U32(uint32_t v);
    bool F64(double v);
    // Rewrites bytes at an offset from the start (the file keeps its size).
    bool Patch(int64_t offset, const void* data, size_t bytes);
    // From now on the bytes go to a temporary file, until Unspool writes
    // head to the output (a head that states what only the end knows, a
    // row count) followed by the bytes spooled.
    bool Spool();
    bool Unspool(std::u16string_view head, int encoding);
    bool Ok() const { return ok_; }
    bool Close();
    void Discard();

private:
    shFile* Target() const { return spool_ != nullptr ? spool_ : file_; }

    shFile* file_ = nullptr;
    shFile* spool_ = nullptr;
    bool ok_ = true;
};
