/*
 * Presents one buffer of a report as a table of typed values, and goes the other way by building a
 * new report from such a table. CreateResultSet finds the report that owns the data and wraps it
 * in an LXResultSetImpl, whose getters check that this report is still alive before they reach
 * into it. In the other direction, CreateReportFromResultSet has SyntaxFromResultSet write report
 * source from the column metadata, compiles it, sets the report up with or without a window, and
 * then copies the items in row by row. Both directions share the host type codes, so a type added
 * to one mapping has to be handled in the source text and in the row loader too.
 */
#include "host/result_set.h"
#include "data/entry.h"

#include <new>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/data_services.h"
#include "data/items.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/lorvantine.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Column data type codes.
enum : int {
    // TakesNumbers tests the codes from ctDecimal to ctULong as one range, so these four have to
    // stay consecutive.
    ctString = 1, ctNumber = 2, ctDateTime = 3, ctDate = 4, ctTime = 5, ctTimestamp = 6, ctBlob = 7,
    ctOle = 8, ctBoolean = 9, ctDecimal = 10, ctReal = 11, ctLong = 12, ctULong = 13,
};

// True for codes 2 and 10 to 13. ctBoolean (9) lies just below the range and is not included.
bool TakesNumbers(int type) {
    return type == ctNumber || (type >= ctDecimal && type <= ctULong);
}

// The escaped text of a quoted value in report source: "~" before both
// quote characters, the backslash and the tilde.
std::u16string EscapeQuoted(std::u16string_view text) {
    // For example, it's becomes it~'s, and a~b becomes a~~b. The tilde must be escaped as well, or
    // one already in the text would be read as escaping the character after it.
    std::u16string out;
    out.reserve(text.size() + 4);
    for (char16_t c : text) {
        if (c == u'\'' || c == u'"' || c == u'\\' || c == u'~') out.push_back(u'~');
        out.push_back(c);
    }
    return out;
}

}  // namespace

// ---- value objects ----

shValueObject* shValueObject::FromDecimal(const shDecimal& value) {
    // Null when memory runs out; the getters turn that into comOutOfMemory, which keeps it apart
    // from a null item, where they succeed with a null object.
    auto* object = new (std::nothrow) shValueObject(Decimal);
    if (object != nullptr) object->decimal_ = value;
    return object;
}

shValueObject* shValueObject::FromDateTime(Kind kind, const shDateTime& value) {
    auto* object = new (std::nothrow) shValueObject(kind);
    if (object != nullptr) object->dateTime_ = value;
    return object;
}

// ---- type names ----

int16_t HostValueTypeOfColumnType(int columnType) {
    // Several column types may share a host type: ctString and ctOle both become hvtChar. A type
    // without a case, such as ctTimestamp, becomes hvtBad, which the row loader refuses with -4.
    switch (columnType) {
    case ctLong: return hvtLong;
    case ctReal: return hvtReal;
    case ctNumber: return hvtNumber;
    case ctDecimal: return hvtDecimal;
    case ctString:
    case ctOle: return hvtChar;
    case ctBoolean: return hvtBoolean;
    case ctULong: return hvtULong;
    case ctBlob: return hvtBlob;
    case ctDate: return hvtDate;
    case ctTime: return hvtTime;
    case ctDateTime: return hvtDateTime;
    default: return hvtBad;
    }
}

// Codes 1 and 9 have no constant in the header but are accepted as long here, and
// SetItemFromResultSet loads them as numbers to match.
const char16_t* HostValueTypeName(int16_t hostType) {
    switch (hostType) {
    case 1:
    case hvtLong:
    case 9: return u"long";
    case hvtReal: return u"real";
    case hvtNumber: return u"number";
    case hvtDecimal: return u"decimal";
    case hvtChar: return u"char";
    case hvtBoolean: return u"boolean";
    case hvtULong: return u"ulong";
    case hvtBlob: return u"blob";
    case hvtDate: return u"date";
    case hvtTime: return u"time";
    case hvtDateTime: return u"datetime";
    default: return u"bad type";
    }
}

// ---- the engine's result set ----

LXResultSetImpl::LXResultSetImpl(HWND window, LXInstance* instance, int16_t buffer)
    : window_(window), instance_(instance), buffer_(buffer) {}

HRESULT LXResultSetImpl::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    if (iid != comIidUnknown && iid != qvIidResultSet) {
        *out = nullptr;
        return comNoInterface;
    }
    // The reference is taken for the caller, who has to release the pointer handed out.
    AddRef();
    *out = static_cast<IQV_ResultSet*>(this);
    return comOk;
}

uint32_t LXResultSetImpl::AddRef() {
    return ++refs_;
}

uint32_t LXResultSetImpl::Release() {
    // The count is kept in a local because the object, refs_ included, is gone after the delete.
    uint32_t count = --refs_;
    if (count == 0) delete this;
    return count;
}

bool LXResultSetImpl::IsValid() const {
    // With a window, the instance pointer is merely compared with what the window holds now, so a
    // report that has been freed is not dereferenced. Every getter has to make this check before
    // it uses instance_.
    if (window_ != nullptr) return IsWindow(window_) && GetWindowInstance(window_) == instance_;
    return IsInstanceValid(instance_, nullptr) && IsLiveInstance(instance_);
}

HRESULT LXResultSetImpl::GetRowCount(int32_t* count) {
    // A buffer number outside 0 to 2 is accepted at construction and refused here. A report
    // without table data counts as zero rows, not as a failure.
    if (count == nullptr || !IsValid() || buffer_ < 0 || buffer_ > 2) return comFail;
    *count = instance_->tableData != nullptr ? ::GetRowCount(instance_->tableData, buffer_) : 0;
    return comOk;
}

HRESULT LXResultSetImpl::GetColumnCount(int32_t* count) {
    // Slot 0 is not a column, so a slotCount of 4 means three columns, numbered 1 to 3.
    if (count == nullptr || !IsValid()) return comFail;
    *count = instance_->tableData != nullptr ? instance_->tableData->slotCount - 1 : 0;
    return comOk;
}

HRESULT LXResultSetImpl::GetColumnMetaData(int32_t column, shComString** name, int32_t* reserved1,
                                           int16_t* hostType, int32_t* width, int32_t* reserved2) {
    if (!IsValid() || instance_->tableData == nullptr || column < 1 || column >= instance_->tableData->slotCount) {
        return comInvalidArg;
    }
    const ColumnDesc& desc = instance_->tableData->columns[column];
    HRESULT result = comOk;
    if (name != nullptr) {
        *name = desc.name != nullptr ? shComString::Create(desc.name) : nullptr;
        // Running out of memory for the name does not stop the call: type and width are still
        // filled in, and the error is returned at the end.
        if (desc.name != nullptr && *name == nullptr) result = comOutOfMemory;
    }
    if (reserved1 != nullptr) *reserved1 = 0;
    if (reserved2 != nullptr) *reserved2 = 0;
    int16_t type = HostValueTypeOfColumnType(desc.type);
    if (hostType != nullptr) *hostType = type;
    // The width means something different by type: decimal places for a decimal, one less than the
    // stored width for a char (21 gives 20), and the stored width for the rest.
    // SyntaxFromResultSet writes the first two in parentheses after the type name.
    if (width != nullptr) {
        *width = type == hvtDecimal ? desc.decimals : type == hvtChar ? desc.width - 1 : desc.width;
    }
    return result;
}

HRESULT LXResultSetImpl::GetItemString(int32_t row, int32_t column, shComString** out) {
    // A column of another type is an error here, whereas the date and number getters answer such a
    // column with success and write nothing.
    if (out == nullptr || !IsValid() || GetColumnType(instance_, column) != ctString) return comInvalidArg;
    int isNull = 0;
    // Null is asked for first, so that a null item comes back as success with a null string, while
    // a null text from the read below counts as a failure.
    if (IsItemNull(instance_, buffer_, row, column, 0, &isNull) < 0) return comInvalidArg;
    if (isNull != 0) {
        *out = nullptr;
        return comOk;
    }
    char16_t* text = nullptr;
    int32_t length = 0;
    if (::GetItemString(instance_, buffer_, row, column, &text, 0, 0, &length, instance_->pool, nullptr) < 0 ||
        text == nullptr) {
        return comInvalidArg;
    }
    *out = shComString::Create(text);
    // The text came from the report's pool and goes back there whether or not the string object
    // could be made.
    shPoolFree(instance_->pool, text);
    return *out != nullptr ? comOk : comOutOfMemory;
}

HRESULT LXResultSetImpl::ItemDateTime(int32_t row, int32_t column, int wantedType, shValueObject::Kind kind,
                                      shValueObject** out) {
    if (!IsValid()) return comInvalidArg;
    // Success with *out untouched means that callers must set their pointer to null beforehand, or
    // they would read an uninitialised one.
    if (GetColumnType(instance_, column) != wantedType) return comOk;  // nothing written
    if (out == nullptr) return comInvalidArg;
    shDateTime value{};
    value.year = shDateNullYear;
    // Type code 3 is used for dates, times and datetimes alike; which of them the value is, is
    // recorded in the object's kind. The loader stores all three under the same code.
    int rc = GetItemTyped(instance_, buffer_, 3, row, column, &value, 0);
    if (rc == lxNullValue) {
        *out = nullptr;
        return comOk;
    }
    if (rc < 0) return comInvalidArg;
    *out = shValueObject::FromDateTime(kind, value);
    return *out != nullptr ? comOk : comOutOfMemory;
}

HRESULT LXResultSetImpl::GetItemDateTime(int32_t row, int32_t column, shValueObject** out) {
    return ItemDateTime(row, column, ctDateTime, shValueObject::DateTime, out);
}

HRESULT LXResultSetImpl::GetItemDate(int32_t row, int32_t column, shValueObject** out) {
    return ItemDateTime(row, column, ctDate, shValueObject::Date, out);
}

HRESULT LXResultSetImpl::GetItemTime(int32_t row, int32_t column, shValueObject** out) {
    return ItemDateTime(row, column, ctTime, shValueObject::Time, out);
}

HRESULT LXResultSetImpl::GetItemNumber(int32_t row, int32_t column, double* out, int32_t* isNull) {
    // The flag is cleared before any check, so it is defined even when the call fails or the
    // column is not numeric. *out is written just when an item was read or found null.
    if (isNull != nullptr) *isNull = 0;
    if (!IsValid()) return comInvalidArg;
    if (!TakesNumbers(GetColumnType(instance_, column))) return comOk;
    double value = 0;
    int rc = GetItemTyped(instance_, buffer_, 2, row, column, &value, 0);
    if (rc == lxNullValue) {
        if (out != nullptr) *out = 0.0;
        if (isNull != nullptr) *isNull = 1;
        return comOk;
    }
    if (rc < 0) return comInvalidArg;
    if (out != nullptr) *out = value;
    return comOk;
}

HRESULT LXResultSetImpl::GetItemDecimal(int32_t row, int32_t column, shValueObject** out) {
    if (!IsValid()) return comInvalidArg;
    // Any column that TakesNumbers accepts can be read as a decimal, not just ctDecimal ones; the
    // item is requested under type code 10.
    if (!TakesNumbers(GetColumnType(instance_, column))) return comOk;
    if (out == nullptr) return comInvalidArg;
    shDecimal value{};
    int rc = GetItemTyped(instance_, buffer_, 10, row, column, &value, 0);
    if (rc == lxNullValue) {
        *out = nullptr;
        return comOk;
    }
    if (rc < 0) return comInvalidArg;
    *out = shValueObject::FromDecimal(value);
    return *out != nullptr ? comOk : comOutOfMemory;
}

HRESULT LXResultSetImpl::Reserved12(intptr_t) {
    return comNotImplemented;
}

HRESULT LXResultSetImpl::Reserved13(int32_t* out) {
    if (out != nullptr) *out = 1;
    return comOk;
}

int CreateResultSet(LXInstance* instance, int16_t buffer, IQV_ResultSet** out) {
    // The return value is 0 on every path, so a caller has to test *out to learn whether it got an
    // object.
    if (out == nullptr) return 0;
    *out = nullptr;
    if (instance == nullptr) return 0;
    // A report that shows another's data answers with that report's rows.
    LXInstance* source = instance;
    // Follows the chain of owners to the report that holds the rows. The limit of 64 hops ends the
    // walk even if owners refer to each other in a circle. The result set is then tied to the last
    // report's window, so its validity follows the owner and not the report asked about.
    for (int hops = 0; hops < 64 && source->tableData != nullptr && source->tableData->shareOwner != nullptr &&
                       source->tableData->shareOwner != source;
         ++hops) {
        source = source->tableData->shareOwner;
    }
    *out = new (std::nothrow) LXResultSetImpl(source->window, source, buffer);
    return 0;
}

// ---- report source from a result set ----

std::u16string ColumnNameForSyntax(const char16_t* name, int32_t column) {
    // A missing name is built from the position: column 3 becomes col3.
    if (name == nullptr || name[0] == 0) return u"col" + text16::FromUtf8(std::to_string(column));
    std::u16string_view text = name;
    // Everything up to the first dot is dropped, so dept.emp id becomes emp id here and emp_id
    // after the last loop; a.b.c ends as b_c.
    size_t dot = text.find(u'.');
    if (dot != std::u16string_view::npos) text = text.substr(dot + 1);
    std::u16string out(text.substr(0, 261));
    // A first character that is not a letter is replaced, not prefixed: 2nd becomes cnd. A name
    // with nothing after its dot becomes c.
    if (out.empty() || !text16::IsAlpha(out[0])) {
        if (out.empty()) {
            out = u"c";
        } else {
            out[0] = u'c';
        }
    }
    // This has to follow the first-letter step, which can itself produce the reserved word: 1olumn
    // becomes column, then column_c. The loop below writes nothing but underscores, so it cannot
    // bring the word back.
    if (text16::EqualNoCase(out, u"column")) out += u"_c";
    for (char16_t& c : out) {
        if (!text16::IsAlpha(c) && !text16::IsDigit(c) && c != u'_' && c != u'$') c = u'_';
    }
    return out;
}

std::u16string SyntaxFromResultSet(IQV_ResultSet* resultSet) {
    if (resultSet == nullptr) return {};
    // An empty result stands for failure. A result set with no columns still yields source text,
    // with an empty table block.
    std::u16string text = u"release 10.5;\nlorvantine()\nheader()\nsummary()\nfooter()\ndetail()\ntable(\n";
    int32_t columns = 0;
    if (!ComSucceeded(resultSet->GetColumnCount(&columns))) return {};
    // Columns are written in result-set order because the loader stores item c of a row into
    // column c of the new report. A column dept.emp id of char width 20 gives:
    // column=(type=char(20) updatewhereclause=yes name=emp_id dbname='dept.emp id').
    for (int32_t i = 1; i <= columns; ++i) {
        shComString* name = nullptr;
        int16_t type = 0;
        int32_t width = 0;
        if (!ComSucceeded(resultSet->GetColumnMetaData(i, &name, nullptr, &type, &width, nullptr))) {
            // Another implementation of the interface may have set the name before it failed, so
            // it is released here too.
            if (name != nullptr) name->Release();
            return {};
        }
        const char16_t* raw = name != nullptr ? name->Text() : nullptr;
        text += u"column=(type=";
        // Booleans are declared as number columns, in line with the loader, which stores them as
        // doubles.
        text += type == hvtBoolean ? u"number" : HostValueTypeName(type);
        if (type == hvtChar || type == hvtDecimal) {
            text += u"(" + text16::FromUtf8(std::to_string(width)) + u")";
        }
        text += u" updatewhereclause=yes name=";
        text += ColumnNameForSyntax(raw, i);
        // The database name is kept as the result set gives it, escaped so
        // that it stays one quoted value.
        text += u" dbname='";
        if (raw != nullptr) text += EscapeQuoted(raw);
        text += u"')\n";
        // raw points into this object, so the release has to wait until both uses of the text are
        // done.
        if (name != nullptr) name->Release();
    }
    text += u")\nhtmltable()\n";
    return text;
}

// ---- loading rows ----

namespace {

// One item into the new report: 0 or the store's result; -5 for a failed
// call, -4 for an unsupported host type.
int SetItemFromResultSet(LXInstance* instance, int32_t row, int32_t column, int16_t type, IQV_ResultSet* rs) {
    // Each getter's result goes to the store under the matching type code: 2 for doubles, 10 for
    // decimals, 1 for text, 3 for dates and times. A null item is passed on as a null pointer.
    switch (type) {
    case 1:
    case hvtLong:
    case hvtReal:
    case hvtNumber:
    case hvtBoolean:
    case 9:
    case hvtULong: {
        double value = 0;
        int32_t isNull = 0;
        if (!ComSucceeded(rs->GetItemNumber(row, column, &value, &isNull))) return -5;
        return SetItemByType(instance, 0, 2, row, column, isNull != 0 ? nullptr : &value);
    }
    case hvtDecimal: {
        // Starts as null because a getter may report success without writing anything; the item is
        // then stored as null.
        shValueObject* value = nullptr;
        if (!ComSucceeded(rs->GetItemDecimal(row, column, &value))) return -5;
        int rc = SetItemByType(instance, 0, 10, row, column, value != nullptr ? &value->DecimalValue() : nullptr);
        // Released after the store call, which was handed a pointer into the object.
        if (value != nullptr) value->Release();
        return rc;
    }
    case hvtChar: {
        shComString* value = nullptr;
        if (!ComSucceeded(rs->GetItemString(row, column, &value))) return -5;
        int rc = SetItemByType(instance, 0, 1, row, column, value != nullptr ? value->Text() : nullptr);
        if (value != nullptr) value->Release();
        return rc;
    }
    case hvtDate:
    case hvtTime:
    case hvtDateTime: {
        shValueObject* value = nullptr;
        HRESULT hr = type == hvtDate   ? rs->GetItemDate(row, column, &value)
                     : type == hvtTime ? rs->GetItemTime(row, column, &value)
                                       : rs->GetItemDateTime(row, column, &value);
        if (!ComSucceeded(hr)) return -5;
        int rc = SetItemByType(instance, 0, 3, row, column, value != nullptr ? &value->DateTimeValue() : nullptr);
        if (value != nullptr) value->Release();
        return rc;
    }
    // Blob items are skipped without an error, so the column keeps what the freshly added row
    // holds.
    case hvtBlob: return 0;
    default: return -4;
    }
}

int LoadRowsFromResultSet(IQV_ResultSet* rs, LXInstance* instance) {
    int32_t columns = 0;
    if (!ComSucceeded(rs->GetColumnCount(&columns))) return -5;
    // One extra element lets the types be indexed by column number from 1; three columns need four
    // elements. A negative count is treated as zero.
    std::vector<int16_t> hostTypes(size_t(columns > 0 ? columns : 0) + 1, 0);
    for (int32_t c = 1; c <= columns; ++c) {
        if (!ComSucceeded(rs->GetColumnMetaData(c, nullptr, nullptr, &hostTypes[size_t(c)], nullptr, nullptr))) {
            return -5;
        }
    }
    int32_t rows = 0;
    // A failed row count is taken as no rows, so the load then succeeds and leaves the report
    // empty.
    if (!ComSucceeded(rs->GetRowCount(&rows))) rows = 0;
    int result = 0;
    // Row r has to be appended before its items can be stored. The first negative result ends both
    // loops, and the rows stored so far stay. With no rows the result is 0, whatever the column
    // types are.
    for (int32_t r = 1; r <= rows && result >= 0; ++r) {
        // An empty row at the end of the primary buffer.
        if (SetPrimaryItem(instance, r - 1, 1, nullptr) == 0) return -5;
        for (int32_t c = 1; c <= columns && result >= 0; ++c) {
            result = SetItemFromResultSet(instance, r, c, hostTypes[size_t(c)], rs);
        }
    }
    return result;
}

}  // namespace

int CreateReportFromResultSet(HWND window, LXInstance* previous, IQV_ResultSet* resultSet, LXInstance** created) {
    if (created != nullptr) *created = nullptr;
    // A null window asks for a window-less report; a handle that is not null must belong to an
    // existing window.
    if (resultSet == nullptr || (window != nullptr && !IsWindow(window))) return -5;
    std::u16string source = SyntaxFromResultSet(resultSet);
    if (source.empty()) return -5;
    char16_t error[lxErrorTextCapacity] = {};
    LXInstance* instance = lxCompile(source.c_str(), error, nullptr, 0);
    if (instance == nullptr) return -5;
    // When a window is given, the report it shows is the one replaced and previous is ignored.
    LXInstance* old = window != nullptr ? GetWindowInstance(window) : previous;
    uint32_t style = lxCreateWindowless;
    // The teardown comes after the compile, so source that cannot be built or compiled leaves the
    // old report as it was. A later failure does not bring it back. The result set must not draw
    // on this old report, since the rows are read after it is torn down.
    if (old != nullptr && IsLiveInstance(old)) {
        // Read before the teardown, so that the new report is created with the style of the one it
        // replaces.
        style = old->creationStyle;
        DestroyRuntime(old);
    }
    if (window != nullptr) {
        CREATESTRUCTW create{};
        create.lpCreateParams = instance;
        // The window-less flag, which is also the default when there was no old report, must not
        // reach a report that gets a window.
        create.style = LONG(style & ~uint32_t(lxCreateWindowless));
        SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
        // SendMessageW returns after the window has handled WM_CREATE, so adoption can be tested
        // at once. A report the window did not take still belongs to this function and is
        // destroyed.
        if (GetWindowInstance(window) != instance) {
            lxDestroyInstance(instance);
            return -5;
        }
    } else if (instance->root == nullptr || instance->root->InitRuntime() == 0) {
        lxDestroyInstance(instance);
        return -5;
    }
    // Handed over before the rows are loaded, so the caller can reach the report, and has to deal
    // with it, even when the result is negative.
    if (created != nullptr) *created = instance;
    return LoadRowsFromResultSet(resultSet, instance);
}
