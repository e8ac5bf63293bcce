// The result-set interface through which the host and the engine exchange
// tabular data (rows, columns with a name, a host value type and a width,
// and items by row and column), the engine's implementation over one buffer
// of a report, and the building of a new report from a result set.
//
// Rows and columns are numbered from 1. Texts cross the interface as string
// objects (platform/com/string_object.h); decimals, dates, times and
// datetimes as value objects; numbers as a double with a null flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/com/string_object.h"
#include "platform/com/unknown.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/win/types.h"

struct LXInstance;

// Host value type codes of the interface.
constexpr int16_t hvtBad = 0;
constexpr int16_t hvtLong = 2;
constexpr int16_t hvtReal = 3;
constexpr int16_t hvtNumber = 4;
constexpr int16_t hvtDecimal = 5;
constexpr int16_t hvtChar = 6;
constexpr int16_t hvtBoolean = 7;
constexpr int16_t hvtULong = 10;
constexpr int16_t hvtBlob = 11;
constexpr int16_t hvtDate = 12;
constexpr int16_t hvtTime = 13;
constexpr int16_t hvtDateTime = 14;

// A reference-counted decimal, date, time or datetime value.
class shValueObject final : public ComObject {
public:
    enum Kind : uint8_t { Decimal, Date, Time, DateTime };
    static shValueObject* FromDecimal(const shDecimal& value);
    static shValueObject* FromDateTime(Kind kind, const shDateTime& value);
    Kind GetKind() const { return kind_; }
    const shDecimal& DecimalValue() const { return decimal_; }
    const shDateTime& DateTimeValue() const { return dateTime_; }

private:
    explicit shValueObject(Kind kind) : kind_(kind) {}
    Kind kind_;
    shDecimal decimal_{};
    shDateTime dateTime_{};
};

// The interface, in slot order.
class IQV_ResultSet {
public:
    virtual HRESULT QueryInterface(const ComIid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetRowCount(int32_t* count) = 0;
    virtual HRESULT GetColumnCount(int32_t* count) = 0;
    // Each out-parameter may be null. name: a new string object (null when
    // the column has none) that the caller releases.
    virtual HRESULT GetColumnMetaData(int32_t column, shComString** name, int32_t* reserved1, int16_t* hostType,
                                      int32_t* width, int32_t* reserved2) = 0;
    virtual HRESULT GetItemString(int32_t row, int32_t column, shComString** out) = 0;
    virtual HRESULT GetItemDateTime(int32_t row, int32_t column, shValueObject** out) = 0;
    virtual HRESULT GetItemDate(int32_t row, int32_t column, shValueObject** out) = 0;
    virtual HRESULT GetItemTime(int32_t row, int32_t column, shValueObject** out) = 0;
    virtual HRESULT GetItemNumber(int32_t row, int32_t column, double* out, int32_t* isNull) = 0;
    virtual HRESULT GetItemDecimal(int32_t row, int32_t column, shValueObject** out) = 0;
    virtual HRESULT Reserved12(intptr_t argument) = 0;
    virtual HRESULT Reserved13(int32_t* out) = 0;

protected:
    ~IQV_ResultSet() = default;
};

inline constexpr ComIid qvIidResultSet =
    MakeComIid(0x6A1C27E0, 0x4B1D, 0x4C57, {0x9E, 0x31, 0x52, 0x7A, 0x0C, 0x44, 0xD8, 0x19});

// The host value type of a column data type, and the name report source
// gives it.
int16_t HostValueTypeOfColumnType(int columnType);
const char16_t* HostValueTypeName(int16_t hostType);

// The report's rows of one buffer (0 primary, 1 delete, 2 filter) as a
// result set. It holds no reference on the report: once the window is gone
// or holds another report, or the window-less report died, every row and
// item call fails without touching the report.
class LXResultSetImpl final : public IQV_ResultSet {
public:
    LXResultSetImpl(HWND window, LXInstance* instance, int16_t buffer);
    HRESULT QueryInterface(const ComIid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetRowCount(int32_t* count) override;
    HRESULT GetColumnCount(int32_t* count) override;
    HRESULT GetColumnMetaData(int32_t column, shComString** name, int32_t* reserved1, int16_t* hostType,
                              int32_t* width, int32_t* reserved2) override;
    HRESULT GetItemString(int32_t row, int32_t column, shComString** out) override;
    HRESULT GetItemDateTime(int32_t row, int32_t column, shValueObject** out) override;
    HRESULT GetItemDate(int32_t row, int32_t column, shValueObject** out) override;
    HRESULT GetItemTime(int32_t row, int32_t column, shValueObject** out) override;
    HRESULT GetItemNumber(int32_t row, int32_t column, double* out, int32_t* isNull) override;
    HRESULT GetItemDecimal(int32_t row, int32_t column, shValueObject** out) override;
    HRESULT Reserved12(intptr_t argument) override;
    HRESULT Reserved13(int32_t* out) override;
    bool IsValid() const;

private:
    ~LXResultSetImpl() = default;
    HRESULT ItemDateTime(int32_t row, int32_t column, int wantedType, shValueObject::Kind kind, shValueObject** out);

    std::atomic<uint32_t> refs_{1};
    HWND window_;
    LXInstance* instance_;
    int16_t buffer_;
};

// A result set over the report's buffer, following the report whose data it
// shows when it shares another's; one reference for the caller. 0 with the
// object, or 0 and null when it cannot be made.
int CreateResultSet(LXInstance* instance, int16_t buffer, IQV_ResultSet** out);

// Report source for the result set's columns; empty when a call fails.
// Every name is made fit for report syntax and every text is escaped, so a
// column name cannot add attributes, expressions or SQL to the report.
std::u16string SyntaxFromResultSet(IQV_ResultSet* resultSet);
// A result-set name made into a column name of report syntax.
std::u16string ColumnNameForSyntax(const char16_t* name, int32_t column);

// Builds a new report from a result set: its source, compiled; a window
// adopts it (after the report it showed is torn down) or it is set up
// window-less (after the instance given, if any, is torn down); then every
// row is copied in. 0 or more on success; -5 when the source cannot be built
// or compiled or a call of the result set fails; -4 for a column of an
// unsupported host type; or the failing item store's result. *created holds
// the new report also when its rows failed to load.
int CreateReportFromResultSet(HWND window, LXInstance* previous, IQV_ResultSet* resultSet, LXInstance** created);
