// Private parts of the SQLite transaction layer shared by its source files.
#pragma once

#include "platform/db/transaction.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct shDecimal;

namespace lvdb {

// An open database, shared by a record and its cursor contexts.
struct Connection {
    sqlite3* db = nullptr;
    int refs = 1;
    int beginMode = 0;  // 0 deferred, 1 immediate, 2 exclusive
};

struct PgState;  // the PostgreSQL side of a record (pg_internal.h)

// A pool the layer made itself, shared with cursor contexts.
struct SharedPool {
    shPool* pool;
    int refs;
};

}  // namespace lvdb

struct shDbState {
    lvdb::PgState* pg = nullptr;  // set: the record talks to PostgreSQL, not SQLite
    lvdb::Connection* conn = nullptr;
    lvdb::SharedPool* sharedPool = nullptr;
    bool cursorContext = false;
    bool createFailed = false;  // the record cannot connect (bad interface or options)
    // Connect options (from shDbCreate).
    bool optCreate = false;
    bool optReadOnly = false;
    int busyTimeoutMs = 5000;  // the settings' SQLiteBusyTimeout, or the BusyTimeout option
    // The statement of prepare / execute / fetch.
    sqlite3_stmt* stmt = nullptr;
    bool executed = false;    // execute ran since the prepare
    bool rowPending = false;  // execute stepped onto a row not yet fetched
    bool cursorOpen = false;  // rows may follow
    // Describe stepped the statement to learn the types of untyped columns;
    // execute takes that first step's result instead of stepping again.
    bool peeked = false;
    int peekRc = 0;
    int peekCode = 0;        // the error of a failed first step
    std::string peekMessage;
    int64_t rowsAffected = 0;
    // The statement of the reuse requests 243-246.
    sqlite3_stmt* reuseStmt = nullptr;
    std::string scratch;  // UTF-8 work text
    // The result columns in list order, for the fetch loop (rebuilt when the
    // list changes).
    std::vector<shResultColumn*> cols;
    shList* colsList = nullptr;
    size_t colsCount = 0;
};

namespace lvdb {

// Status helpers: every call starts with Begin (clears the status) and ends
// with one of the setters on failure.
void Begin(shTransaction* t);
void Fail(shTransaction* t, int32_t status, std::u16string_view text);
void FailUtf8(shTransaction* t, int32_t status, std::string_view text);
// The connection's last error (code and message).
void FailDb(shTransaction* t, sqlite3* db);
void FailDbCode(shTransaction* t, int code, sqlite3* db);

// The record talks to PostgreSQL (every public call hands it to the Pg... calls).
inline bool IsPg(const shTransaction* t) { return t && t->state && t->state->pg; }

// Connect options: "Key=Value" items separated by "," or ";" (blanks
// around trimmed). handle answers 1 taken, 0 bad value, -1 unknown key;
// false with the error set.
bool ParseOptionText(shTransaction* t, std::u16string_view text,
                     const std::function<int(const std::u16string&, const std::u16string&)>& handle);
bool ParseYesNo(const std::u16string& v, bool* out);  // yes/true/1, no/false/0
std::u16string Trim(std::u16string_view s);

// Request 379: the literal of the hexadecimal digits in the first slot,
// open + digits + "'", into the third slot (room for length + 10
// characters, as the caller allocates it).
void BinaryHexLiteral(shTransaction* t, std::u16string_view open);

// Completes a cursor context c of t, made with its state s and pool owner:
// the state shares t's statement pool, and c takes t's pool, settings and
// the connection given. Answers c.
shTransaction* SetUpCursorContext(shTransaction* t, shTransaction* c, shDbState* s, shPoolOwner* owner,
                                  void* connection);

// Record checks; they set a usage error and answer false.
bool CheckRecord(shTransaction* t);
bool CheckConnected(shTransaction* t);

// Text conversions without the ICU round trip for the hot paths.
void AppendUtf8(std::string& out, const char16_t* s, size_t n);
// The same for a value bound to a statement: byte marks (transaction.h)
// become their bytes again.
void AppendValueUtf8(std::string& out, const char16_t* s, size_t n);
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);
// Decodes UTF-8 into out (capacity units including the terminator); returns
// the units the whole text needs (without terminator). Writes at most
// capacity-1 units and a terminator when capacity > 0.
// With keepBytes a NUL byte becomes a byte mark and so, in binary data
// (binary set), does every byte that is no part of UTF-8; otherwise such a
// byte is U+FFFD.
size_t Utf8ToUtf16(const unsigned char* s, size_t n, char16_t* out, size_t capacity, bool keepBytes = false,
                   bool binary = false);

// Prepares one statement (a second statement in the text is an error).
sqlite3_stmt* PrepareOne(shTransaction* t, std::u16string_view text);
// Binds a list of BoundParam to a prepared statement; false on failure.
bool BindParams(shTransaction* t, sqlite3_stmt* stmt, shList* params);
// Finalizes the main statement and forgets its cursor.
void EndStatement(shDbState* s);
// The result columns in list order, for the fetch loop (rebuilt when the
// list changed).
const std::vector<shResultColumn*>& ResultColumnsInOrder(shTransaction* t);
// Frees the result columns' layer-owned blocks and the list.
void FreeResultColumns(shTransaction* t);
// A new empty list of result columns in place of the old one; null (out of
// memory) with the error set.
shList* RenewResultColumns(shTransaction* t);
// A new zeroed result column at the end of the list (none: out of memory);
// null with the error set.
shResultColumn* AppendResultColumn(shTransaction* t, shList* list);
// Fills the details of the described result columns (origin column,
// identity, not null); false with the error set (column_details.cpp).
bool ColumnDetails(shTransaction* t);
// True when the statement text may give null where a table column does not
// hold one: an outer join (LEFT, RIGHT, FULL, OUTER) or a UNION anywhere in
// it, literals, quoted names and comments skipped.
bool MayAddNulls(std::u16string_view sql);
// Names as one pool block, each ended by a terminator, an empty name after
// the last; null for no names (or out of memory, status set).
char16_t* NameList(shTransaction* t, const std::vector<std::u16string>& names);
// Fetch areas: room for `bytes` of value (an engine block keeps its size),
// the indicator, a conversion error on column c (answers false), and the
// stores of a fixed-size value, UTF-8 text, binary data as hexadecimal text
// and raw bytes (each sets the indicator; false with the error set).
bool EnsureArea(shTransaction* t, shResultColumn* c, size_t bytes);
void SetIndicator(shResultColumn* c, int32_t v);
bool Bad(shTransaction* t, const shResultColumn* c, const char* what);
bool StoreFixed(shTransaction* t, shResultColumn* c, const void* value, size_t bytes);
// Stores a value into a real column as the float nearest it (the largest
// float, 3.4028235e38, is read from the text the database writes for it);
// a finite value that would round past the largest float is out of the
// range of a real: Bad.
bool StoreReal(shTransaction* t, shResultColumn* c, double value);
// With plainAscii, it tells whether the text was ASCII without a NUL byte
// (stored unit for byte).
bool StoreUtf8Text(shTransaction* t, shResultColumn* c, const unsigned char* p, size_t n, bool binary = false,
                   bool* plainAscii = nullptr);
// Stores a whole number into a long or unsigned long binding; with ok false
// or v out of the binding's range, the "not a long in range" error.
bool StoreWhole(shTransaction* t, shResultColumn* c, bool ok, int64_t v);
// A decimal from its UTF-8 number text (an shDecimal... result code), and
// its store after a conversion with result rc: rounded to the binding's
// decimals, or the error that says why it cannot be kept. The text is
// rounded to `decimals` places (negative: as written); what is left must fit
// a decimal exactly, else shDecimalOverflow (never rounded silently).
int DecimalFromUtf8(shDecimal* d, const unsigned char* p, size_t n, int decimals);
bool StoreDecimal(shTransaction* t, shResultColumn* c, shDecimal* d, int rc);
bool StoreHexText(shTransaction* t, shResultColumn* c, const unsigned char* b, size_t n);
bool StoreBytes(shTransaction* t, shResultColumn* c, const void* b, size_t n);
// Number texts inside blanks (a leading '+' allowed); false for anything else.
bool ParseDoubleText(const unsigned char* p, size_t n, double* out);
bool ParseIntText(const unsigned char* p, size_t n, int64_t* out);
// The ISO date-time forms: "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.fff]]" (or
// "T" between), "hh:mm[:ss[.fff]]"; a trailing "Z" is accepted. Sets
// hasDate / hasTime.
bool ParseIsoDateTime(const unsigned char* p, size_t n, shDateTime* d, bool* hasDate, bool* hasTime);
// A parsed date-time made fit for a date, time or datetime DB type; false
// when it lacks the part the type needs.
bool DateTimeOfKind(shDateTime* d, int32_t kind, bool hasDate, bool hasTime);
// The default binding of a described column by its data kind and length
// (the engine may change it before execute).
void DefaultBinding(shResultColumn* c, int32_t kind, int32_t length);
// The name of a DB type code in conversion messages ("number", "date" ...).
const char* TypeName(int32_t bindType);
// Converts column i of the current row into a result column's area.
bool FetchColumn(shTransaction* t, sqlite3_stmt* stmt, int i, shResultColumn* c);
// A result column over a fixed area of size bytes (kept in *area) for
// converting one value into a caller's buffer.
shResultColumn FixedAreaColumn(int32_t number, int32_t dbType, int32_t decimals, int32_t size, std::string* area);
// Converts column i into a caller's fixed buffer by DB type (identity read-back).
bool ConvertInto(shTransaction* t, sqlite3_stmt* stmt, int i, int32_t dbType, int32_t decimals,
                 void* buffer, int32_t size);
// Fills a description from the statement's column i (0-based).
void DescribeColumn(shTransaction* t, sqlite3_stmt* stmt, int i, shResultColumn* c, int peekType);
// Text form of a date-time for storage by DB type; false for invalid fields.
bool DateTimeStorageText(const shDateTime& d, int32_t dbType, char* out, size_t capacity, size_t* len);
// The same text for a value whose fields are known to be valid, into out
// (room for 40 bytes); the length.
size_t WriteDateTimeText(const shDateTime& d, int32_t dbType, char* out);
// Database forms of fetched values (forms.cpp): keeps the bytes as c's form;
// false when memory ran out. ClearForm forgets the form of the last fetch.
bool KeepForm(shTransaction* t, shResultColumn* c, uint8_t kind, const void* bytes, size_t n);
inline void ClearForm(shResultColumn* c) {
    c->formKind = shDbFormNone;
    c->formLength = 0;
    c->beyondRange = 0;
}
// After an SQLite value v (of storage class type) was stored into c's area:
// keeps v's form in c when the stored value, bound again, would not be v.
bool NoteSqliteForm(shTransaction* t, shResultColumn* c, sqlite3_value* v, int type);
// Binary data in a binaryhex text column (second type shDbSecondBinaryHex)
// has one form, shown, accepted and written: "0x" and two upper-case digits
// a byte ("0x00FF10"); empty data is empty text. Digits are read in either
// case, with or without the "0x".
// The hexadecimal digits of a binaryhex text: the text without its leading
// "0x" or "0X".
std::u16string_view HexDigitsOf(std::u16string_view text);
// A binaryhex text (with or without its "0x") to bytes; false for an odd
// count of digits or a character that is not one.
bool HexToBytes(const char16_t* s, size_t n, std::string* out);
// Length of the quoted text ('', "", ``, []) or comment (--, /* */) that
// starts at s[i]; 0 when none starts there. An unclosed one runs to the end.
size_t SqlQuotedLength(std::u16string_view s, size_t i);

}  // namespace lvdb
