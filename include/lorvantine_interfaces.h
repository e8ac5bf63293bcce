/* The interface objects of liblorvantine.so: tables of operations (slots)
 * that the host calls by position, each taking the object first. Included
 * by lorvantine.h; not meant to be included on its own.
 *
 * Conventions of the slots:
 * - The result is 1 when the call was made (the outcome is then the value
 *   stored through the last argument, "out") and 0 when it was not (a
 *   missing report, a null argument the call needs). Slots without an out
 *   report by their result only. out itself may be null wherever the
 *   outcome is a plain number or code: the call is still made and answers
 *   1, and its outcome is not stored. Where the outcome is a pointer the
 *   host must take over (a text, a block, a new report or window), a null
 *   out gives 0 and nothing is made.
 * - A report instance, connection or interface object passed back is used
 *   only while it is alive: a pointer the library did not hand out, or one
 *   that was destroyed, counts as null.
 * - Without a report the semantic slots store LV_NO_INSTANCE (-13); the
 *   item and length slots of the external interface store LV_BAD_HANDLE
 *   (-5). The slot comments name the exceptions.
 * - A slot whose operation this build does not carry stores
 *   LV_NOT_AVAILABLE and returns 1 (listings and outputs: returns 0).
 * - Texts are UTF-16, terminated.
 * - Blocks handed out: every text a slot hands out, the bytes of
 *   GetChanges, GetFullState, GetFullStateBytes and GetInkData, the arrays
 *   and texts of GetCrosstabDefinition and the blocks of PoolAlloc are
 *   blocks of the report's pool. Give each back once with lvFreeString or
 *   the external interface's PoolFree, or leave it to the report, which
 *   frees it when it is destroyed. Blocks made in a connection's pool (the
 *   source generator's texts and error buffers, ParseSelectTop) go back
 *   through HeapFree or the transaction interface's FreeBlock. A pointer
 *   given back that was not handed out, or was given back already, is
 *   looked up and ignored: it is never read.
 * - Full states: GetFullState and GetFullStateBytes write the whole report
 *   (its definition and every row of the primary, filter and delete
 *   buffers with row and item status, original values and the values in
 *   their exact stored form) as a saved-report file with row states in the
 *   portable storage form (lvStorageFromBytes reads it; a storage a host
 *   filled with SaveReportToStorageByWindow and row states, turned into
 *   bytes with lvStorageToBytes, loads as a state); an Update of a report
 *   loaded from it sends what the writing report's would have. The
 *   engine's states carry a check stream ("lvcheck"): one that was cut,
 *   damaged or altered is refused whole. States in the engine's older
 *   form ("LVFS") still load.
 * - Where a slot fills a caller's text buffer it takes the buffer's
 *   capacity in characters (terminator included) and cuts the text to fit,
 *   with its usual answer (0 for the item getters); a cut never splits a
 *   surrogate pair (the pair goes whole, so the text may end one character
 *   short of the capacity). GetItemString, GetItemStringAny and
 *   GetItemFormattedString answer LV_NO_BUFFER (-5) for a null buffer or a
 *   capacity below 1. To size a buffer for the whole text, ask
 *   GetItemTextLength (or GetItemFormattedTextLength) and add 1.
 * - Rows and columns count from 1; computed fields from 1001. Buffers:
 *   0 primary, 1 delete, 2 filter.
 * - Item answers (the outs of the item getters and setters: GetItemString,
 *   GetItemNumber, GetItemDateTime, GetItemDecimal, IsItemNull, SetItem,
 *   SetItemFromString, the item lengths, ...): 0 done, LV_NO_ROW (-1) no
 *   such row, LV_NO_COLUMN (-2) no such column (0 and every number past the
 *   last column or computed field among them, in every getter alike),
 *   LV_WRONG_TYPE (-4) the column's type does not fit the call,
 *   LV_NO_BUFFER (-5) no such buffer, LV_NULL_VALUE (-6) the item is null
 *   (a text getter then leaves an empty text). Column types, as
 *   GetColumnType answers them: 1 string (char and timestamp columns),
 *   2 number (a double), 3 date-time, 4 date, 5 time, 10 decimal, 11 real
 *   (a float), 12 long, 13 unsigned long; a computed field by its value's
 *   kind; LV_NO_COLUMN for no such column; -5 for blob, OLE and boolean
 *   columns, which no getter reads. A computed field (1001 on) is read
 *   only by GetItemStringAny and measured by GetItemTextLengthAny and
 *   GetItemStringLength; GetItemString, GetItemNumber, GetItemDateTime,
 *   GetItemDecimal and GetItemStatus take columns alone and answer
 *   LV_NO_COLUMN for it, though GetColumnType answers its kind.
 * - SetSort stores 1 when the text was taken (an empty text removes the
 *   sort) and 0 when it is no sort list over the report's columns (the
 *   sort stays as it was); Sort then orders the rows by it. SetFilter
 *   stores 1 when the text was taken, 0 for an empty text (the filter is
 *   removed) and -1 when it is no true/false expression over the report's
 *   columns or holds an aggregate (the filter stays as it was); Filter
 *   then applies it.
 * - A slot called through an interface object after its Release reads
 *   freed memory (the table of slots goes with the object): that is
 *   undefined. Release each object once, after its last call. A report,
 *   connection or storage passed to a slot after it ended, by contrast, is
 *   recognised and answered as a null one.
 * - Texts handed out through a pointer to a pointer (char16_t** outs such
 *   as Describe, Modify, GetSQLSelect, the semantic GetColumnName and
 *   GetSeriesName) are blocks of the report's pool, as above; texts handed
 *   out through a pointer to a const pointer (const char16_t** outs: the
 *   external GetColumnName, ListDropDownChildNames) belong to the report
 *   and stay valid while its definition is unchanged: never free them. */
#ifndef LORVANTINE_INTERFACES_H
#define LORVANTINE_INTERFACES_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LXInstance LXInstance;   /* a report */
typedef struct HWND__* lvWindow;        /* a window of the library's window system */
typedef struct shTransaction lvConnection;  /* a database connection */

#define LV_NO_INSTANCE (-13)
#define LV_BAD_HANDLE (-5)
/* Item answers (see the conventions above). */
#define LV_NO_ROW (-1)
#define LV_NO_COLUMN (-2)
#define LV_WRONG_TYPE (-4)
#define LV_NO_BUFFER (-5)
#define LV_NULL_VALUE (-6)

/* A date-time value as GetItemDateTime fills it and the date-time setters
 * and graph values take it (12 bytes, the machine's byte order). A date
 * column's value has no time part (hour LV_NO_TIME), a time column's no
 * date part (year LV_NO_DATE); a date-time always has both. */
typedef struct lvDateTime {
    int32_t fraction; /* microseconds, 0-999999 */
    int16_t year;     /* the calendar year less 1900 (2024: 124); LV_NO_DATE: no date part */
    uint8_t month;    /* 0 January - 11 December */
    uint8_t day;      /* 1-31 */
    uint8_t hour;     /* 0-23; LV_NO_TIME: no time part */
    uint8_t minute;   /* 0-59 */
    uint8_t second;   /* 0-59 */
    uint8_t reserved; /* 0 */
} lvDateTime;
#define LV_NO_DATE ((int16_t)-32767)
#define LV_NO_TIME ((uint8_t)255)

/* A decimal value as GetItemDecimal fills it and SetItem (type 10),
 * ParseDecimalExact and FormatDecimal take it (16 bytes): the value is the
 * 96-bit whole number hi:mid:lo divided by 10 to the power scale, negative
 * when sign is LV_DECIMAL_NEGATIVE. */
typedef struct lvDecimal {
    uint32_t lo;
    uint32_t mid;
    uint32_t hi;
    uint8_t scale; /* 0-28 digits after the point */
    uint8_t sign;  /* 0, or LV_DECIMAL_NEGATIVE */
    uint8_t flags; /* 0 (LV_DECIMAL_NULL: no value) */
    uint8_t reserved;
} lvDecimal;
#define LV_DECIMAL_NEGATIVE 0x80
#define LV_DECIMAL_NULL 0x02
#define LV_NOT_AVAILABLE (-100)
/* Retrieve's out for a report that is retrieving already: a Retrieve of the
 * report from inside its own notifications or criteria callback. */
#define LV_RETRIEVE_BUSY (-10)

/* Called as the report's owner window would be for a notification:
 * (report window, WM_COMMAND (0x111), the notification code in the high
 * word of wParam, lParam, host context); the report's answer is set with
 * the external interface's SetActionCode, and SetEventMasks chooses which
 * codes are sent. A report without a window (window null) sends those of
 * its data, among them: 0x100 item changed, 0x102 item set, 0x200 item
 * refused, 0x300/0x301/0x302 retrieve start, end and row, 0x400/0x401
 * update start and end, 0x600 database error (its text in the event
 * arguments, GetEventArgs), 0x90f the SQL about to be sent, 0xc00 web
 * action. Clicks, keys, focus, scrolling and the other codes of the user
 * interface come from a report window only.
 *
 * Describe and Modify texts are those of report source: blank-separated
 * requests such as "OBJECT.ATTRIBUTE" (a band, object or column name and
 * the attribute's source name, dotted for nested ones:
 * "t_name.font.face"), "lorvantine.ATTRIBUTE" for the report element,
 * "lorvantine.table.select" and "evaluate('EXPRESSION', ROW)"; Modify adds
 * "OBJECT.ATTRIBUTE=VALUE", "create KIND(...)" and "destroy OBJECT". The
 * attribute names are those the syntax writer writes (lvSyntaxSource shows
 * every one a report has). */
typedef intptr_t (*lvNotifyCallback)(lvWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                     void* hostContext);

/* Takes the place of the retrieval-criteria dialog for a retrieve whose
 * columns ask for it: (report, the SELECT about to be sent, out: the
 * statement to send instead, host context). A result of 1 or more goes on
 * with *newStatement (left null: the SELECT as it was; the text is copied
 * before the callback's caller goes on); any other result ends the
 * retrieve. */
typedef int32_t (*lvCriteriaCallback)(LXInstance* report, const char16_t* statement,
                                      const char16_t** newStatement, void* hostContext);

/* Names the picture of a graph object for a web page: (the graph drawn into
 * a bitmap, the object's name, the row (1-based), a buffer of capacity
 * characters). A non-zero answer leaves the picture's address in the
 * buffer; 0 declines (the page shows no picture). */
typedef int32_t (*lvGraphImageCallback)(void* bitmap, const char16_t* objectName, int32_t row, char16_t* buffer,
                                        int32_t capacity);

/* Maps a file or resource name the report uses (a picture, a library) to
 * the name to open: (the caller's first value, the name, a buffer of
 * capacity characters, cleared, the first value again, the caller's second
 * value). A non-zero answer takes the buffer's text as the name; 0 keeps
 * the name as it is. */
typedef int32_t (*lvFileNameCallback)(intptr_t first, const char16_t* name, char16_t* buffer, int32_t capacity,
                                      intptr_t firstAgain, intptr_t second);

/* Retrieval arguments of a SELECT with host variables (":name"). Types:
 * 1 number, 2 number list, 3 string, 4 string list, 5 datetime, 6 datetime
 * list, 7 date, 8 date list, 9 time, 10 time list, 11 decimal, 12 decimal
 * list. ParseSelectTop's index is -1 when every argument was used, else
 * the position of the first unused one; -2 when a name is no argument. */
typedef struct lvSelectArgument {
    const char16_t* name;
    uint8_t type;
} lvSelectArgument;
typedef struct lvSelectArgumentList {
    uint16_t count;
    const lvSelectArgument* items;
} lvSelectArgumentList;

/* A list of texts a slot hands out (ListReportDependencies): count texts
 * in items, each terminated. The list, its array and its texts are one
 * block of the connection's pool: give it back once with HeapFree. */
typedef struct lvTextList {
    int32_t count;
    const char16_t* const* items;
} lvTextList;

/* An import request (the ImportFile slot, and lParam of the report window's
 * message 1328): the file (null: the user picks it in the import open
 * dialog); the kind flags 0x0100 tab-separated text, 0x0800 CSV, 0x0200
 * dBASE, 0x0400 XML, with 0x0008 to add the kind's extension to a name
 * without ".", or 0x0004 alone to take the kind from the file's extension
 * (.txt and .tsv tab-separated, .csv, .dbf, .xml); the first and last record
 * (1-based; last 0: to the end); the first and last field of a record (last
 * 0: to its end); the report column that takes the first field. Text a
 * field would lose imports nothing: -13 a line (a dBASE field) holds a NUL
 * character, -14 UTF-16 text has a byte left over or a surrogate without
 * its pair. */
typedef struct lvImportRequest {
    const char16_t* fileName;
    uint16_t flags;
    int32_t startRow;
    int32_t endRow;
    int16_t startColumn;
    int16_t endColumn;
    int16_t firstColumn;
} lvImportRequest;

/* A result set described by the host for SyntaxFromDescription, one entry a
 * column. Types: 1 string, 2 number, 3 datetime, 4 date, 5 time,
 * 6 timestamp, 7 blob, 8 OLE object, 9 boolean, 10 decimal, 11 real,
 * 12 long, 13 unsigned long. */
typedef struct lvDescriptionEntry {
    const char16_t* dbName;   /* the database name; its identifier is made from it */
    const char16_t* dbAlias;  /* may be null */
    uint8_t type;
    int32_t length;           /* characters */
    int16_t decimals;
    int32_t width;            /* report units; 0: from the length */
    const char16_t* heading;  /* null: made from the database name */
    const char16_t* compute;  /* set: a computed field with this expression */
    int32_t key;              /* 1: a key column */
} lvDescriptionEntry;
typedef struct lvResultSetDescription {
    uint16_t count;
    const lvDescriptionEntry* entries;
} lvResultSetDescription;

/* ---- Semantic interface: the report control's script methods. ---- */
typedef struct lvSemanticFunctions lvSemanticFunctions;
typedef struct lvSemanticFunctionsSlots {
    int32_t (*Release)(lvSemanticFunctions* self);                                              /* 0 */
    int32_t (*AcceptText)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*ClearValues)(lvSemanticFunctions* self, LXInstance* report, int32_t column, int32_t* out);
    /* 3: error buffer null or 256 characters. 1 with the new report in *out
     * (destroy it with the external interface's DestroyInstance); 1 with
     * *out null and the refusal in the error buffer when the source does
     * not compile; an empty or null source compiles to nothing: 1, *out
     * null and no text (the error buffer stays empty). 0 for a null out. */
    int32_t (*Compile)(lvSemanticFunctions* self, const char16_t* source, char16_t* errorText, LXInstance** out);
    int32_t (*CreateFromResultSet)(lvSemanticFunctions* self, lvWindow window, LXInstance* report,
                                   void* resultSet, LXInstance** newReport, int32_t* out);
    int32_t (*CrosstabDialog)(lvSemanticFunctions* self, lvWindow window, int32_t* out);            /* 5 */
    int32_t (*DescribeByHandle)(lvSemanticFunctions* self, lvWindow window, const char16_t* request,
                                char16_t** out);
    /* 7: no report: returns 0, stores nothing. */
    int32_t (*Describe)(lvSemanticFunctions* self, LXInstance* report, const char16_t* request, char16_t** out);
    int32_t (*Find)(lvSemanticFunctions* self, LXInstance* report, const char16_t* expression, int32_t start,
                    int32_t end, int32_t* out);
    int32_t (*FindGroupChange)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t level,
                               int32_t* out);
    int32_t (*FindRequired)(lvSemanticFunctions* self, LXInstance* report, int32_t buffer, int32_t* row,
                            int32_t* column, char16_t** columnName, int32_t modifiedOnly, int32_t* out);    /* 10 */
    int32_t (*Reserved11)(lvSemanticFunctions* self, LXInstance* report, intptr_t a, intptr_t b, intptr_t c);
    int32_t (*Reserved12)(lvSemanticFunctions* self, LXInstance* report, intptr_t a, intptr_t b);
    int32_t (*GetBandAtPointer)(lvSemanticFunctions* self, lvWindow window, char16_t* text, int32_t capacity);
    int32_t (*GetObjectAtPointer)(lvSemanticFunctions* self, lvWindow window, char16_t* text, int32_t capacity);
    int32_t (*GetChild)(lvSemanticFunctions* self, LXInstance* report, const char16_t* name, LXInstance** child,
                        lvWindow* childWindow);                                                     /* 15 */
    int32_t (*GetItemStatus)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                             int32_t buffer, int32_t* out);
    int32_t (*GetNextModifiedByHandle)(lvSemanticFunctions* self, lvWindow window, int32_t row, int32_t buffer,
                                       int32_t* out);
    int32_t (*GetNextModified)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t buffer,
                               int32_t* out);
    int32_t (*GetSQLPreview)(lvSemanticFunctions* self, LXInstance* report, char16_t** out);
    int32_t (*GetUpdateStatus)(lvSemanticFunctions* self, LXInstance* report, int32_t* row, int32_t* buffer); /* 20 */
    int32_t (*GetChanges)(lvSemanticFunctions* self, LXInstance* report, void** bytes, intptr_t unused,
                          int32_t* length);
    int32_t (*GroupCalc)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    /* 23: *bytes the full state and *length its byte count; *length -1
     * (bytes null) when it could not be written, LV_NO_INSTANCE without a
     * report. */
    int32_t (*GetFullState)(lvSemanticFunctions* self, LXInstance* report, void** bytes, int32_t* length);
    int32_t (*GetRowIdFromRow)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t buffer,
                               int32_t* out);
    int32_t (*GetRowFromRowId)(lvSemanticFunctions* self, LXInstance* report, int32_t rowId, int32_t buffer,
                               int32_t* out);                                                       /* 25 */
    int32_t (*ModifyByHandle)(lvSemanticFunctions* self, lvWindow window, const char16_t* request, char16_t** out);
    /* 27: stores the error text, or null when every request was applied. */
    int32_t (*Modify)(lvSemanticFunctions* self, LXInstance* report, const char16_t* request, char16_t** out);
    int32_t (*OleActivate)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                           int32_t verb, int32_t* out);
    int32_t (*ResetUpdate)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*SetItemStatus)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                             int32_t buffer, int32_t status, int32_t* out);                         /* 30 */
    int32_t (*MoveObjectToBand)(lvSemanticFunctions* self, LXInstance* report, const char16_t* object,
                                const char16_t* band, int32_t flag, int32_t* out);
    int32_t (*SetSQLPreview)(lvSemanticFunctions* self, LXInstance* report, const char16_t* text, int32_t* out);
    int32_t (*ShareData)(lvSemanticFunctions* self, LXInstance* report, LXInstance* secondary, int32_t* out);
    int32_t (*ShareDataOff)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*CancelRetrieve)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);         /* 35 */
    int32_t (*GetDBErrorText)(lvSemanticFunctions* self, LXInstance* report, char16_t* text, int32_t capacity,
                              int32_t* out);
    int32_t (*GetDeletedCount)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*DeleteRow)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t second, int32_t* out);
    int32_t (*DeleteRowSimple)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t* out);
    int32_t (*Filter)(lvSemanticFunctions* self, LXInstance* report);                                /* 40 */
    int32_t (*GetFilteredCount)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GetBorderStyle)(lvSemanticFunctions* self, LXInstance* report, int32_t column, int32_t* out);
    int32_t (*GetClickedColumn)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GetClickedRow)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GetColumnByHandle)(lvSemanticFunctions* self, lvWindow window, int32_t* out);         /* 45 */
    int32_t (*GetColumn)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GetColumnName)(lvSemanticFunctions* self, LXInstance* report, char16_t** out);
    int32_t (*GetColumnTypedExprText)(lvSemanticFunctions* self, LXInstance* report, int32_t column,
                                      char16_t* text, int32_t capacity);
    int32_t (*GetItemDateTimeByHandle)(lvSemanticFunctions* self, lvWindow window, int32_t row, int32_t column,
                                       void* value, int32_t buffer, int32_t original, int32_t* out);
    int32_t (*GetItemDateTime)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                               void* value, int32_t buffer, int32_t original, int32_t* out);        /* 50 */
    int32_t (*GetItemDecimal)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                              void* value, int32_t buffer, int32_t original, int32_t* out);
    int32_t (*GetItemNumber)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                             double* value, int32_t buffer, int32_t original, int32_t* out);
    int32_t (*GetItemString)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                             char16_t* text, int32_t capacity, int32_t buffer, int32_t original, int32_t* out);
    int32_t (*GetItemStringByHandle)(lvSemanticFunctions* self, lvWindow window, int32_t row, int32_t column,
                                     char16_t* text, int32_t capacity, int32_t buffer, int32_t original,
                                     int32_t* out);
    int32_t (*GetItemStringAny)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                                char16_t* text, int32_t capacity, int32_t buffer, int32_t original,
                                int32_t* out);                                                      /* 55 */
    int32_t (*GetItemFormattedString)(lvSemanticFunctions* self, LXInstance* report, int32_t row,
                                      int32_t column, char16_t* text, int32_t capacity, int32_t buffer,
                                      int32_t original, int32_t* out);
    int32_t (*GetRow)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GetSelectedRow)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t* out);
    int32_t (*GetSQLSelect)(lvSemanticFunctions* self, LXInstance* report, char16_t** text, int32_t* out);
    int32_t (*GetText)(lvSemanticFunctions* self, LXInstance* report, char16_t* text, int32_t capacity,
                       int32_t* out);                                                               /* 60 */
    /* 61-68: the report's eight connection texts. */
    int32_t (*GetTransParam[8])(lvSemanticFunctions* self, LXInstance* report, char16_t* text, int32_t capacity,
                                int32_t* out);
    int32_t (*GetValidate)(lvSemanticFunctions* self, LXInstance* report, int32_t column, char16_t* text,
                           int32_t capacity, int32_t* out);
    int32_t (*GetValue)(lvSemanticFunctions* self, LXInstance* report, int32_t column, int32_t index,
                        char16_t* text, int32_t capacity, int32_t* out);                            /* 70 */
    int32_t (*ImportFile)(lvSemanticFunctions* self, LXInstance* report, intptr_t first, intptr_t request,
                          int32_t* out);
    int32_t (*InsertRow)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t second, int32_t* out);
    int32_t (*InsertRowSimple)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t* out);
    int32_t (*IsSelected)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t* out);
    int32_t (*GetMessageText)(lvSemanticFunctions* self, LXInstance* report, char16_t** out);       /* 75 */
    int32_t (*SetDetailHeight)(lvSemanticFunctions* self, LXInstance* report, int32_t start, int32_t end,
                               int32_t height, int32_t* out);
    int32_t (*PerformWebAction)(lvSemanticFunctions* self, LXInstance* report, const char16_t* action,
                                const char16_t* context, int32_t* out);
    /* 78, 79, 131: print the report on its printer (print.printername,
     * else the default one). Print prints straight away (option 1 shows the
     * cancel dialog while it prints); PrintWithProxy and PrintSimple ask
     * the print dialog first (showDialog 1 also shows the cancel dialog).
     * On Linux the library's own printer has no paper: its pages go to the
     * report's print.filename as PDF (in a folder the [Lorvantine]
     * PrintFolders setting lists), else to the print queue of the CUPS
     * server the report's print.printername names, or the default queue, as
     * PostScript once the document is complete; with neither the report is
     * not printed (-1, and the reason as the report's message). out: 0
     * printed; -1 not printed (no file or queue to print to, the printer
     * refused, the dialog or the job was cancelled, or the report is a
     * nested child). */
    int32_t (*Print)(lvSemanticFunctions* self, LXInstance* report, int32_t option, int32_t* out);
    int32_t (*PrintWithProxy)(lvSemanticFunctions* self, LXInstance* report, int32_t showDialog, int32_t* out);
    /* 80: cancels the print of the report that another thread runs (any
     * thread may call it, the one printing too from a callback): out 1 the
     * job is cancelled, and the print stops at its next page or column and
     * answers -1 (the pages sent stay sent); -1 the report is not printing,
     * and nothing changes. A rich-text report in a window prints through
     * its window, and takes the cancel there: call it from the window's
     * thread. */
    int32_t (*CancelPrint)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);           /* 80 */
    int32_t (*RowsCopyMove)(lvSemanticFunctions* self, LXInstance* report, int32_t start, int32_t end,
                            int32_t sourceBuffer, LXInstance* target, int32_t before, int32_t targetBuffer,
                            int32_t move, int32_t* out);
    int32_t (*RowsDiscardByHandle)(lvSemanticFunctions* self, lvWindow window, int32_t start, int32_t end,
                                   int32_t buffer, int32_t* out);
    int32_t (*RowsDiscard)(lvSemanticFunctions* self, LXInstance* report, int32_t start, int32_t end,
                           int32_t buffer, int32_t* out);
    int32_t (*GetModifiedCount)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*ResetByHandle)(lvSemanticFunctions* self, lvWindow window, int32_t* out);             /* 85 */
    int32_t (*Reset)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*ReselectRow)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t* out);
    int32_t (*ResetTransObject)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    /* 89: option 1 lets the library prompt for missing arguments; args is
     * null or a list made by the external interface's BuildRetrievalArgs.
     * out: the rows retrieved; -9 the host cancelled at retrieve-start; -1
     * the retrieve failed (the database's error went to the
     * notification callback as 0x600) or the report was destroyed
     * meanwhile; LV_RETRIEVE_BUSY when the report is retrieving already
     * (from inside its own callbacks), the running retrieve going on. */
    int32_t (*Retrieve)(lvSemanticFunctions* self, LXInstance* report, int32_t option, void* args, int32_t* out);
    int32_t (*ResetInk)(lvSemanticFunctions* self, LXInstance* report, const char16_t* object, int32_t row,
                        int32_t* out);                                                              /* 90 */
    int32_t (*GetRowCount)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    /* 92: type 1 Excel (BIFF2), 2 tab-separated text, 3 CSV, 4 SYLK, 5 WKS,
     * 6 WK1, 7 DIF, 8 dBASE II, 9 dBASE III, 10 SQL statements, 11 the
     * clipboard (no file), 12 saved-report file (portable form), 13
     * placeable metafile, 14 HTML table, 15 Excel 5, 16 HTML page, 17 XML,
     * 18 XSL-FO, 19 PDF, 20 Excel workbook (.xlsx), 21 enhanced metafile;
     * -n is type n with a header row of the column names; 0 and 999 ask for
     * the type in the save dialog; other codes write type 2. option is the
     * text encoding (2 ANSI, 4 UTF-8, 8 UTF-16LE, 9 UTF-16BE; -1 the
     * format's own). out: the rows written; -1 the file could not be
     * written (an existing file is left as it was); -2 no file name and no
     * dialog may be shown; LV_NOT_AVAILABLE a format this build does not
     * write. */
    int32_t (*SaveAs)(lvSemanticFunctions* self, LXInstance* report, int32_t type, const char16_t* fileName,
                      int32_t option, int32_t* out);
    /* 93, 94: the report laid out as it prints, written as lines of text:
     * a, b and c are the separator, quote and line-end texts (const
     * char16_t*, null: none), d non-zero keeps line breaks inside values;
     * SaveAsAscii writes the ANSI code page, SaveAsAsciiEx the encoding mode
     * (codes as SaveAs's option). out: 1, or -1 when the file cannot be
     * written (an existing file is left as it was). */
    int32_t (*SaveAsAscii)(lvSemanticFunctions* self, LXInstance* report, const char16_t* fileName, intptr_t a,
                           intptr_t b, intptr_t c, intptr_t d, int32_t* out);
    int32_t (*SaveAsAsciiEx)(lvSemanticFunctions* self, LXInstance* report, const char16_t* fileName,
                             intptr_t a, intptr_t b, intptr_t c, intptr_t d, int32_t mode, int32_t* out);
    int32_t (*SaveInk)(lvSemanticFunctions* self, LXInstance* report, const char16_t* object, int32_t row,
                       const char16_t* fileName, int32_t format, int32_t compression, int32_t* out); /* 95 */
    /* 90, 95, 96, 97: object names an ink picture and row counts from 1
     * (ResetInk: from -1); else out LV_BAD_HANDLE. ResetInk empties the
     * row's stored ink (0 or -1: every row's) and stores 1, or -1 when no
     * row of those holds an item. SaveInk writes the row's stored ink to the
     * file as it is (format 0, ink serialized format), as base64 text
     * (format 1), as a GIF of its strokes carrying the ink (2) or as base64
     * text of that GIF (3) and stores 1; other formats, no ink, ink whose
     * strokes cannot be read (2, 3) or a file that cannot be written store
     * -1. SaveInkPicture writes the cell's picture (its size for the row,
     * white, the ink's strokes drawn) as BMP (format 0), GIF (1) or PNG
     * (2), stores 1 and repaints; the option changes nothing; -1 as for
     * SaveInk. GetInkData: out 1
     * and *data the row's stored ink (a 32-bit byte count in the machine's
     * order, then the bytes); -1 and null when the row stores none. */
    int32_t (*GetInkData)(lvSemanticFunctions* self, LXInstance* report, const char16_t* object, int32_t row,
                          void** data, int32_t* out);
    int32_t (*SaveInkPicture)(lvSemanticFunctions* self, LXInstance* report, const char16_t* object,
                              int32_t row, const char16_t* fileName, int32_t format, int32_t option,
                              int32_t* out);
    int32_t (*Scroll)(lvSemanticFunctions* self, LXInstance* report, int32_t code, int32_t value, int32_t* out);
    int32_t (*SelectRow)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t select,
                         int32_t* out);
    int32_t (*SetBorderStyle)(lvSemanticFunctions* self, LXInstance* report, int32_t column, int32_t style,
                              int32_t* out);                                                        /* 100 */
    int32_t (*SetColumnByHandle)(lvSemanticFunctions* self, lvWindow window, int32_t column, int32_t* out);
    int32_t (*SetColumn)(lvSemanticFunctions* self, LXInstance* report, int32_t column, int32_t* out);
    int32_t (*SetFilter)(lvSemanticFunctions* self, LXInstance* report, const char16_t* text, int32_t* out);
    int32_t (*SetColumnTypedExpr)(lvSemanticFunctions* self, LXInstance* report, int32_t column,
                                  const char16_t* text, int32_t* out);
    int32_t (*SetChanges)(lvSemanticFunctions* self, LXInstance* report, const void* bytes, intptr_t a,
                          intptr_t b, int32_t* out);                                                /* 105 */
    /* 106, 107: a new report from full-state bytes in *newReport (destroy
     * it with DestroyInstance), report (when given) only compared with it;
     * *library stays null. out: 1 the same columns and presentation style
     * as report (the new one takes over its run state); 2 other columns or
     * style, or no report given; 3 the new report is nested and report is
     * not; -1 the bytes are not a full state (cut, damaged, altered or of
     * another version): nothing is made. 107 also places the new report in
     * a window where report's (or the given window) was, unless it is
     * window-less. */
    int32_t (*SetFullState)(lvSemanticFunctions* self, LXInstance* report, const void* bytes, int32_t length,
                            void** library, LXInstance** newReport, int32_t* out);
    int32_t (*SetFullStateWithWindow)(lvSemanticFunctions* self, LXInstance* report, lvWindow window,
                                      const void* bytes, int32_t length, uint32_t styleBits,
                                      LXInstance* further, intptr_t a, intptr_t b, void** library,
                                      LXInstance** newReport, lvWindow* newWindow, int32_t* out);
    /* 108, 109: item type 1 string, 2 number (double), 3 date-time,
     * 10 decimal, 11 real, 12 long, 13 unsigned long; value points at it
     * (null: a null item). out 0 stored; -4 the column does not take the
     * type, or no type has that code, or the value is impossible, as its
     * text is to 110 (nothing is stored): a text longer than a char(n)
     * column holds, a date that is no day of the calendar (month 0-11, a
     * day of that month, February 29 in leap years only) or a time past
     * 23:59:59.999999 in a part the column keeps (a date column drops the
     * time part, a time column the date part), a decimal of more than 28
     * places; -1 no such row; -2 no such column; -5 no such buffer. 110:
     * the text read as the column's type; -4 when it does not read as one,
     * or is longer than a char(n) column holds. */
    int32_t (*SetItemPrimary)(lvSemanticFunctions* self, LXInstance* report, int32_t type, int32_t row,
                              int32_t column, const void* value, int32_t* out);
    int32_t (*SetItem)(lvSemanticFunctions* self, LXInstance* report, int32_t type, int32_t row, int32_t column,
                       int32_t buffer, const void* value, int32_t* out);
    int32_t (*SetItemFromString)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                                 const char16_t* text, int32_t buffer, int32_t* out);                /* 110 */
    int32_t (*SetRowByHandle)(lvSemanticFunctions* self, lvWindow window, int32_t row, int32_t* out);
    int32_t (*SetRow)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t* out);
    int32_t (*SetSQLSelect)(lvSemanticFunctions* self, LXInstance* report, const char16_t* text, int32_t* out);
    int32_t (*SetSort)(lvSemanticFunctions* self, LXInstance* report, const char16_t* text, int32_t* out);
    int32_t (*SetTabOrder)(lvSemanticFunctions* self, LXInstance* report, int32_t column, int32_t order,
                           int32_t* out);                                                           /* 115 */
    int32_t (*SetText)(lvSemanticFunctions* self, LXInstance* report, const char16_t* text, int32_t* out);
    int32_t (*SetTransParams)(lvSemanticFunctions* self, LXInstance* report, const char16_t* t1,
                              const char16_t* t2, const char16_t* t3, const char16_t* t4, const char16_t* t5,
                              const char16_t* t6, const char16_t* t7, const char16_t* t8, int32_t* out);
    /* 118: a connection made by the transaction interface (null detaches). */
    int32_t (*SetTransObject)(lvSemanticFunctions* self, LXInstance* report, lvConnection* connection,
                              int32_t* out);
    int32_t (*SetValidate)(lvSemanticFunctions* self, LXInstance* report, int32_t column, const char16_t* rule,
                           int32_t* out);
    int32_t (*SetValue)(lvSemanticFunctions* self, LXInstance* report, int32_t column, const char16_t* entry,
                        int32_t index, int32_t* out);                                               /* 120 */
    int32_t (*Sort)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    /* 122: skipAcceptText non-zero leaves the editor's text unaccepted;
     * keepRowStates non-zero keeps the rows' changed and new flags after a
     * successful update (0 clears them: the rows are as in the database).
     * out 0 the changes are in the database; -1 the database refused them
     * (the rows keep their changes; the error went to the notification
     * callback as 0x600); -9 the host cancelled at update-start.
     * A key the database chooses for a new row (an INSERT that leaves the
     * key out) is read back into the row only when its column is marked
     * identity=yes in the report's source; otherwise the row keeps a null
     * key, and its next update or deletion finds no row: -1 with "Row
     * changed between retrieve and update." and a sentence saying that the
     * key column is unknown and naming identity=yes. */
    int32_t (*Update)(lvSemanticFunctions* self, LXInstance* report, int32_t skipAcceptText, int32_t keepRowStates,
                      int32_t* out);
    int32_t (*SetRowFocusIndicatorPicture)(lvSemanticFunctions* self, LXInstance* report, const char16_t* picture,
                                           intptr_t value, int32_t* out);
    int32_t (*SetRowFocusIndicator)(lvSemanticFunctions* self, LXInstance* report, int32_t kind, intptr_t value,
                                    int32_t* out);
    int32_t (*IsItemNull)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                          int32_t buffer, int32_t original, int32_t* isNull, int32_t* out);           /* 125 */
    int32_t (*SetItemNull)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                           int32_t* out);
    int32_t (*GetObjectInfo)(lvSemanticFunctions* self, LXInstance* report, const char16_t* object,
                             char16_t* text, int32_t capacity, int32_t* out);
    int32_t (*GetColumnObjectInfo)(lvSemanticFunctions* self, LXInstance* report, int32_t column, char16_t* text,
                                   int32_t capacity, int32_t* out);
    int32_t (*GetTabOrder)(lvSemanticFunctions* self, LXInstance* report, const char16_t* object, int16_t* order,
                           int32_t* out);
    int32_t (*SetItemDecimal)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t column,
                              const char16_t* text, int32_t buffer, int32_t* out);                   /* 130 */
    int32_t (*PrintSimple)(lvSemanticFunctions* self, LXInstance* report, int32_t showDialog, int32_t* out);
    int32_t (*Expand)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t level, int32_t* out);
    int32_t (*Collapse)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t level, int32_t* out);
    int32_t (*ExpandAll)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*CollapseAll)(lvSemanticFunctions* self, LXInstance* report, int32_t* out);             /* 135 */
    int32_t (*ExpandAllChildren)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t level,
                                 int32_t* out);
    int32_t (*CollapseAllChildren)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t level,
                                   int32_t* out);
    int32_t (*ExpandLevel)(lvSemanticFunctions* self, LXInstance* report, int32_t level, int32_t* out);
    int32_t (*CollapseLevel)(lvSemanticFunctions* self, LXInstance* report, int32_t level, int32_t* out);
    int32_t (*IsExpanded)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t level,
                          int32_t* expanded, int32_t* out);                                         /* 140 */
    int32_t (*SelectTreeNode)(lvSemanticFunctions* self, LXInstance* report, int32_t row, int32_t level,
                              int32_t select, int32_t* out);
    /* 142: destroys the object (bit 0 of flags set); Release calls it. */
    void (*Destroy)(lvSemanticFunctions* self, uint32_t flags);
} lvSemanticFunctionsSlots;
struct lvSemanticFunctions {
    const lvSemanticFunctionsSlots* slots;
};

/* ---- External interface: reports as objects for the host's tools. ---- */
typedef struct lvExternalFunctions lvExternalFunctions;
typedef struct lvControlClassInfo {
    const char16_t* className;
    uint32_t style;
    uint32_t exStyle;
    void* createParam;
    intptr_t reserved1;
    intptr_t reserved2;
} lvControlClassInfo;
typedef struct lvRect {
    int32_t left, top, right, bottom;
} lvRect;
typedef struct lvExternalFunctionsSlots {
    int32_t (*Release)(lvExternalFunctions* self);                                                   /* 0 */
    void (*Destroy)(lvExternalFunctions* self, uint32_t flags);
    /* 2, 3: a report window over report, answer 1 and the window in *out
     * (null when it could not be made). Whatever the class name (none,
     * or GetControlClassInfo's), style (GetControlClassInfo's included)
     * and window name, the window shows the report given, and every
     * entry keyed by a window takes it; only the style bit 0x80 has the
     * window load the report its window name names instead. */
    int32_t (*CreateControlWindowEx)(lvExternalFunctions* self, uint32_t exStyle, const char16_t* className,
                                     const char16_t* windowName, uint32_t style, int32_t x, int32_t y,
                                     int32_t width, int32_t height, lvWindow parent, intptr_t menu,
                                     void* module, LXInstance* report, lvWindow* out);
    int32_t (*CreateControlWindow)(lvExternalFunctions* self, const char16_t* className,
                                   const char16_t* windowName, uint32_t style, int32_t x, int32_t y,
                                   int32_t width, int32_t height, lvWindow parent, intptr_t menu, void* module,
                                   LXInstance* report, lvWindow* out);
    int32_t (*HasReport)(lvExternalFunctions* self, LXInstance* report, intptr_t a, intptr_t b, intptr_t c);
    /* 5: storage is an lvStorage* holding a saved-report file; its rows
     * (read without row states) take the place of the report's: 1. -8 when
     * it holds no rows that fit the report (no "data" stream, other
     * columns, rows written with row states as a full state holds them, a
     * damaged stream): the report's rows stay as they were. 0 for an
     * unknown report or storage. */
    int32_t (*LoadReportFileData)(lvExternalFunctions* self, LXInstance* report, void* storage);
    int32_t (*SetNotifyCallback)(lvExternalFunctions* self, LXInstance* report, lvNotifyCallback callback);
    int32_t (*LoadReportObject)(lvExternalFunctions* self, const char16_t* const* libraries, int32_t count,
                                const char16_t* object, void* hostContext, LXInstance** out);
    int32_t (*OpenReportFile)(lvExternalFunctions* self, const char16_t* fileName, LXInstance* report,
                              LXInstance** out);
    /* 9: error buffer null or 256 characters; hostContext null or the
     * host's context record. Results as the semantic interface's Compile. */
    int32_t (*Compile)(lvExternalFunctions* self, const char16_t* source, char16_t* errorText, void* hostContext,
                       intptr_t reserved, LXInstance** out);
    int32_t (*IsInstanceValid)(lvExternalFunctions* self, LXInstance* report, lvWindow window, int32_t* out); /* 10 */
    int32_t (*SetActionCode)(lvExternalFunctions* self, lvWindow window, LXInstance* report, int32_t code);
    int32_t (*DestroyRuntime)(lvExternalFunctions* self, LXInstance* report);
    /* 13: which notifications the report sends (the report, else the
     * window's). Every bit of both masks is set when the report gets its
     * window or its run time, so every notification is sent until the host
     * clears its bit; codes without a bit are always sent. mask1: 0x1
     * retrieve start (0x300), 0x2 retrieve row (0x302), 0x4 retrieve end
     * (0x301), 0x8 resized (0x910), 0x10 right button up (0x90b), 0x20
     * right button down (0x90a), 0x40 right double click (0x502), 0x80
     * Enter key (0x904), 0x100 print start (0x913), 0x200 print page
     * (0x914), 0x400 printer changed (0x919), 0x800 print end (0x915),
     * 0x1000 mouse move (0x907), 0x2000 status text (0x922), 0x8000 double
     * click (0x500), 0x10000 click (0x501), 0x20000 lost focus (0x905),
     * 0x40000 key down (0x916), 0x80000 item refused (0x200), 0x100000 item
     * focus changed (0x700), 0x200000 item changed (0x100), 0x400000
     * scrolled horizontally (0x90d), 0x800000 graph data ready (0x918),
     * 0x1000000 drop-down (0x917), 0x20000000 database error (0x600),
     * 0x40000000 edit changed (0x90c), 0x80000000 navigation past the start
     * (0x901). mask2: 0x8000 tree level changed (0xc06), 0x10000 tree level
     * changing (0xc05), 0x20000 node collapsed (0xc04), 0x40000 node
     * expanded (0xc03), 0x80000 node collapsing (0xc02), 0x100000 node
     * expanding (0xc01), 0x200000 web action (0xc00), 0x400000 row focus
     * changing (0x802), 0x800000 scrolled vertically (0x90e), 0x1000000
     * update start (0x400), 0x2000000 update end (0x401), 0x4000000 past the
     * top (0x902), 0x8000000 past the end (0x900), 0x10000000 past the
     * bottom (0x903), 0x20000000 SQL about to be sent (0x90f), 0x40000000
     * got focus (0x906), 0x80000000 row focus changed (0x800). Returns 1. */
    int32_t (*SetEventMasks)(lvExternalFunctions* self, lvWindow window, LXInstance* report, uint32_t mask1,
                             uint32_t mask2);
    int32_t (*SetLibraryList)(lvExternalFunctions* self, LXInstance* report, const char16_t* const* names,
                              int32_t count);
    int32_t (*DestroyInstance)(lvExternalFunctions* self, LXInstance* report);                         /* 15 */
    int32_t (*SaveToLibrary)(lvExternalFunctions* self, LXInstance* report, const char16_t* library,
                             const char16_t* object);
    int32_t (*PoolAlloc)(lvExternalFunctions* self, LXInstance* report, int32_t bytes, void** out);
    int32_t (*PoolAllocByHandle)(lvExternalFunctions* self, lvWindow window, int32_t bytes, void** out);
    int32_t (*PoolFree)(lvExternalFunctions* self, LXInstance* report, void* block);
    int32_t (*PoolFreeByHandle)(lvExternalFunctions* self, lvWindow window, void* block);              /* 20 */
    /* 21, 30: pool is a connection's (the only pools the host is given). */
    int32_t (*HeapFree)(lvExternalFunctions* self, lvConnection* pool, void* block);
    /* 22-24: report source generated for a result set, as a block of a
     * connection's pool (the only pools the host is given; freed with
     * HeapFree), or null with the message in the error buffer (256
     * characters, or null for none). 22: (pool's connection, owner (not
     * used), const lvResultSetDescription*, source text or null, const
     * lvSelectArgumentList* or null, style string or null, error buffer).
     * 24: the same with the lvConnection* that describes the source text in
     * place of the description. 23: the connection gives the pool and
     * describes (source text, arguments, style); the error buffer is a
     * block of its pool, stored as *errorText. Each returns 1 when a text
     * came back, else 0. */
    int32_t (*SyntaxFromDescription)(lvExternalFunctions* self, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                     intptr_t e, intptr_t f, intptr_t g, char16_t** out);
    int32_t (*SyntaxFromSQLWithErrorBuffer)(lvExternalFunctions* self, lvConnection* connection, intptr_t a,
                                            intptr_t b, intptr_t c, char16_t** errorText, char16_t** out);
    int32_t (*SyntaxFromSQL)(lvExternalFunctions* self, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                             intptr_t e, intptr_t f, intptr_t g, char16_t** out);
    int32_t (*SetControlStyle)(lvExternalFunctions* self, lvWindow window, uint32_t style);              /* 25 */
    /* 26: the files a report object of a library needs (picture files,
     * "name.lxo" for its drop-down and nested reports, "name.fun" for each
     * host function it calls; a name may come more than once), as a text
     * list in the connection's pool (owner not used; free it with
     * HeapFree); an empty list when the object cannot be loaded. */
    int32_t (*ListReportDependencies)(lvExternalFunctions* self, lvConnection* pool, void* owner,
                                      const char16_t* library, const char16_t* object, lvTextList** out);
    int32_t (*Reserved27)(lvExternalFunctions* self, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);
    int32_t (*Reserved28)(lvExternalFunctions* self, intptr_t a, intptr_t b);
    /* 29: stores the SELECT ready for a describe-only run (a block of the
     * connection's pool, freed with HeapFree) or null; *index as the
     * external interface's ParseSelectTop of lvSelectArgumentList says. */
    int32_t (*ParseSelectTop)(lvExternalFunctions* self, lvConnection* pool, const char16_t* select,
                              const void* dateContext, const lvSelectArgumentList* arguments, int16_t* index,
                              char16_t** out);
    int32_t (*HeapFreeIfSet)(lvExternalFunctions* self, lvConnection* pool, void* block);              /* 30 */
    int32_t (*GetOleContainer)(lvExternalFunctions* self, lvWindow window, void** out);
    int32_t (*OleDocWindowActivate)(lvExternalFunctions* self, lvWindow window, int32_t activate);
    int32_t (*OleDeactivateInPlace)(lvExternalFunctions* self, lvWindow window, intptr_t a, intptr_t b,
                                    int32_t* out);
    int32_t (*OleResizeBorder)(lvExternalFunctions* self, lvWindow window);
    int32_t (*GetEventArgs)(lvExternalFunctions* self, lvWindow window, LXInstance* report, void** out); /* 35 */
    int32_t (*GetColumnNumber)(lvExternalFunctions* self, LXInstance* report, const char16_t* name, int32_t* out);
    int32_t (*GetDBErrorTextLength)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GetColumnTypedExprLength)(lvExternalFunctions* self, LXInstance* report, int32_t column,
                                        int32_t* out);
    int32_t (*GetColumnType)(lvExternalFunctions* self, LXInstance* report, int32_t column, int32_t* out);
    /* 40, 41: the size of the item's stored value, not of its text: the
     * characters of a text, 8 for a number (a double), the record's size
     * for a date-time or decimal; for a computed field its text's length.
     * A buffer sized from it may cut the text of a number or date (with
     * answer 0): size text buffers from GetItemTextLength. 42-44: the
     * length of the text GetItemString gives, in characters. */
    int32_t (*GetItemStringLength)(lvExternalFunctions* self, LXInstance* report, int32_t row, int32_t column,
                                   int32_t buffer, int32_t original, int32_t* out);                  /* 40 */
    int32_t (*GetItemStringLengthByHandle)(lvExternalFunctions* self, lvWindow window, int32_t row,
                                           int32_t column, int32_t buffer, int32_t original, int32_t* out);
    int32_t (*GetItemTextLength)(lvExternalFunctions* self, LXInstance* report, int32_t row, int32_t column,
                                 int32_t buffer, int32_t original, int32_t* out);
    int32_t (*GetItemTextLengthByHandle)(lvExternalFunctions* self, lvWindow window, int32_t row, int32_t column,
                                         int32_t buffer, int32_t original, int32_t* out);
    int32_t (*GetItemTextLengthAny)(lvExternalFunctions* self, LXInstance* report, int32_t row, int32_t column,
                                    int32_t buffer, int32_t original, int32_t* out);
    int32_t (*GetItemFormattedTextLength)(lvExternalFunctions* self, LXInstance* report, int32_t row,
                                          int32_t column, int32_t buffer, int32_t original, int32_t* out); /* 45 */
    int32_t (*GetTextLength)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    /* 47-54 */
    int32_t (*GetTransParamLength[8])(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GetValidationRuleLength)(lvExternalFunctions* self, LXInstance* report, int32_t column, int32_t* out);
    int32_t (*GetCodeTableValueLength)(lvExternalFunctions* self, LXInstance* report, int32_t column,
                                       int32_t index, int32_t* out);
    int32_t (*InitRuntime)(lvExternalFunctions* self, LXInstance* report);
    int32_t (*RelayMessage)(lvExternalFunctions* self, LXInstance* report, uint32_t message, uintptr_t wParam,
                            intptr_t lParam);
    int32_t (*RelayMessage2)(lvExternalFunctions* self, LXInstance* report, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);
    int32_t (*SwapWindowlessOption)(lvExternalFunctions* self, int32_t value, int32_t* out);          /* 60 */
    int32_t (*GetLibraryObjectListLength)(lvExternalFunctions* self, const char16_t* library, int32_t* out);
    int32_t (*GetLibraryObjectList)(lvExternalFunctions* self, const char16_t* library, char16_t* text,
                                    int32_t capacity);
    int32_t (*GetLibraryEntryListLength)(lvExternalFunctions* self, const char16_t* library, int32_t* out);
    int32_t (*GetLibraryEntryList)(lvExternalFunctions* self, const char16_t* library, char16_t* text,
                                   int32_t capacity);
    int32_t (*GetCurrentChildHandle)(lvExternalFunctions* self, LXInstance* report, intptr_t* out);     /* 65 */
    int32_t (*GetControlClassInfo)(lvExternalFunctions* self, LXInstance* report, lvControlClassInfo* info);
    int32_t (*LoadSavedData)(lvExternalFunctions* self, LXInstance* report, void* storage, intptr_t unused);
    int32_t (*GetPresentationStyle)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GetInstanceKind)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*SetColumnsRightToLeft)(lvExternalFunctions* self, LXInstance* report, int32_t flag,
                                     intptr_t unused);                                              /* 70 */
    int32_t (*GetCreateFlags)(lvExternalFunctions* self, LXInstance* report, uint32_t* out, intptr_t unused);
    int32_t (*SetCreateFlags)(lvExternalFunctions* self, LXInstance* report, uint32_t value, intptr_t unused);
    /* 73: out 0 and *hasGraph 1 when the object named is a graph object
     * whose chart can be built now (the report has its row buffers: a
     * window, or rows retrieved or loaded; before a retrieve the chart is
     * empty, CategoryCount 0), 0 when it cannot; out LV_BAD_HANDLE and
     * *hasGraph 0 for a name that is no graph object (no object, or a
     * column, text or other object). */
    int32_t (*HasGraph)(lvExternalFunctions* self, LXInstance* report, const char16_t* object, int32_t* hasGraph,
                        int32_t* out);
    int32_t (*HasRetrieveSource)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    /* 75, 76: decimal is a 16-byte decimal record. */
    int32_t (*ParseDecimalExact)(lvExternalFunctions* self, const char16_t* text, void* decimal, int32_t* exact);
    int32_t (*FormatDecimal)(lvExternalFunctions* self, const void* decimal, char16_t* text, int32_t capacity,
                             int32_t* done);
    int32_t (*GetDataSourceKind)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*PaintToDC)(lvExternalFunctions* self, LXInstance* report, void* dc, const lvRect* rect);
    int32_t (*SetGraphImageCallback)(lvExternalFunctions* self, LXInstance* report, lvGraphImageCallback callback);
    int32_t (*GetColumnCount)(lvExternalFunctions* self, LXInstance* report, int16_t* count, int32_t* out); /* 80 */
    /* 81: *name the column's name, or null for no such column (0, past the
     * last column, a computed field); answer 1 either way. */
    int32_t (*GetColumnName)(lvExternalFunctions* self, LXInstance* report, int16_t column, const char16_t** name,
                             intptr_t unused);
    /* 82: the Modify Expression dialog over the report (shown also while
     * the report suppresses prompts). text is in and out: after OK it
     * receives the new text (a block of the report's pool, null for an
     * accepted empty text) and out 0; otherwise out is -9. */
    int32_t (*ModifyExpressionDialog)(lvExternalFunctions* self, LXInstance* report, lvWindow parent,
                                      const char16_t* caption, int32_t emptyAllowed, char16_t** text, int32_t* out);
    /* 83: out 0 with the full state in *bytes and *length; -1 when it
     * could not be written; LV_BAD_HANDLE (and 0) for a null bytes or
     * length. 84: the state's rows replace the report's (the definition in
     * the bytes is not used): out 0 loaded; -1 (and 0) the bytes are not a
     * full state; -8 the report's columns differ from the state's (date and
     * datetime match each other) or a row could not be made. Only a row
     * that could not be made leaves the report's rows changed. */
    int32_t (*GetFullStateBytes)(lvExternalFunctions* self, LXInstance* report, void** bytes, int32_t* length,
                                 int32_t* out);
    int32_t (*LoadFullStateBytes)(lvExternalFunctions* self, LXInstance* report, const void* bytes,
                                  int32_t length, int32_t* out);
    int32_t (*GenerateClientScript)(lvExternalFunctions* self, const char16_t* fileName, uint32_t options1,
                                    uint32_t options2, int32_t* out);                               /* 85 */
    int32_t (*SetGraphSampleData)(lvExternalFunctions* self, LXInstance* report, int32_t flag);
    int32_t (*RunSharedService)(lvExternalFunctions* self);
    int32_t (*GenerateHTMLTable)(lvExternalFunctions* self, LXInstance* report);
    int32_t (*SetReportOption)(lvExternalFunctions* self, LXInstance* report, int32_t value);
    int32_t (*GetShareOwner)(lvExternalFunctions* self, LXInstance* report, LXInstance** out);         /* 90 */
    int32_t (*IsDataOwner)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*SetFileNameCallback)(lvExternalFunctions* self, LXInstance* report, lvFileNameCallback callback);
    int32_t (*GetFunctionTemplatesLength)(lvExternalFunctions* self, int32_t scope, int32_t* out);
    int32_t (*GetFunctionTemplates)(lvExternalFunctions* self, int32_t scope, char16_t* text, int32_t capacity);
    /* 95: type code 0-10 picks the kind of expression (11 and others: any). */
    int32_t (*CheckExpression)(lvExternalFunctions* self, LXInstance* report, const char16_t* text, int32_t type,
                               int32_t* ok, char16_t* errorText, int32_t capacity);                 /* 95 */
    int32_t (*VerifyFilterExpression)(lvExternalFunctions* self, LXInstance* report, const char16_t* text,
                                      int32_t* ok, char16_t* errorText, int32_t capacity);
    int32_t (*BuildRetrievalArgs)(lvExternalFunctions* self, LXInstance* report, const char16_t* const* values,
                                  int32_t count, void** out);
    int32_t (*FreeRetrievalArgs)(lvExternalFunctions* self, LXInstance* report, void* args);
    int32_t (*GetChildAt)(lvExternalFunctions* self, LXInstance* report, const char16_t* name, int32_t row,
                          LXInstance** child, lvWindow* childWindow);
    int32_t (*GetChild)(lvExternalFunctions* self, LXInstance* report, const char16_t* name, LXInstance** child,
                        lvWindow* childWindow);                                                     /* 100 */
    int32_t (*Reserved101)(lvExternalFunctions* self, intptr_t a, intptr_t b);
    /* 102: the crosstab's source column names (a name that begins with a
     * digit as "#" and its digits), its columns, rows and values lists:
     * counts and arrays of texts; out 1. -1 without a crosstab (counts 0,
     * arrays null); -2 when a list does not compile over the source. */
    int32_t (*GetCrosstabDefinition)(lvExternalFunctions* self, LXInstance* report, int32_t* count1,
                                     char16_t*** list1, int32_t* count2, char16_t*** list2, int32_t* count3,
                                     char16_t*** list3, int32_t* count4, char16_t*** list4, int32_t* out);
    /* 103: null removes the callback. */
    int32_t (*SetRetrieveCallback)(lvExternalFunctions* self, LXInstance* report, lvCriteriaCallback callback);
    int32_t (*IsQueryModeAllowed)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*GenerateCriteriaSyntax)(lvExternalFunctions* self, LXInstance* report, int32_t flag,
                                      const char16_t* text, char16_t** out);                        /* 105 */
    int32_t (*ApplyCriteriaSettings)(lvExternalFunctions* self, LXInstance* report, LXInstance* criteria);
    int32_t (*SetCriteriaData)(lvExternalFunctions* self, LXInstance* report, void* data);
    int32_t (*IsQueryMode)(lvExternalFunctions* self, LXInstance* report, int32_t* out);
    int32_t (*SetItemFromText)(lvExternalFunctions* self, LXInstance* report, int32_t row, int32_t second,
                               const char16_t* text, int32_t* out);
    int32_t (*CountDropDownChildren)(lvExternalFunctions* self, LXInstance* report, int16_t* out);     /* 110 */
    /* 111, 112: capacity entries at most. */
    int32_t (*ListDropDownChildren)(lvExternalFunctions* self, LXInstance* report, LXInstance** children,
                                    int32_t capacity);
    int32_t (*ListDropDownChildNames)(lvExternalFunctions* self, LXInstance* report, const char16_t** names,
                                      int32_t capacity);
    int32_t (*GetBandHeight)(lvExternalFunctions* self, LXInstance* report, const char16_t* band, int32_t row,
                             int32_t* out);
    int32_t (*GetRowHeaderExtent)(lvExternalFunctions* self, LXInstance* report, int32_t row, int32_t* out);
} lvExternalFunctionsSlots;
struct lvExternalFunctions {
    const lvExternalFunctionsSlots* slots;
};

/* ---- Graph interfaces. ----
 * lvGraphFunctions serves a stand-alone chart: it owns one chart of the
 * graph engine and, once attached, the window that shows it. Getters
 * without an out return the chart's value; setters repaint the attached
 * window. lvReportGraphFunctions serves the graph objects of a report: each
 * slot names the report and a graph object, stores its outcome through
 * out and answers 1; without the report it stores LV_NO_INSTANCE and
 * answers 0, for a name that is no graph object holding a chart it stores
 * LV_NO_GRAPH. Setters that succeed store 1 and repaint the report window.
 *
 * Series and data points count from 1, categories from 1 (position 0
 * appends). Colour kinds: 0 foreground, 1 background, 2 shade, 3 line.
 * Data value selectors: 0 the first value, 1 the second, 2 the series
 * number. A date-time value is a pointer to the host's date-time with a
 * type code (12 date, 13 time, others datetime); the chart reads it and
 * never writes to it. Where a slot takes two values, the chart receives
 * them as a pair of records with the second value first: the second value
 * is the category (the x value), the first the value (so
 * AddDataNumberString(series, 2.5, "Bern") adds 2.5 at the category
 * "Bern"). A value of a kind the chart's axes take turns an axis of
 * another kind to it, which empties the chart's points (and, for the
 * category axis, its categories); a pair the value axis does not take (a
 * text value, or on a pie or stacked chart anything but a number) is
 * refused with -5 by the adding, inserting and setting slots, and a
 * refused call changes nothing. Text and axis attribute records are the
 * graph engine's layout and pass through unread.
 *
 * A report's graph object holds a chart once the report has its row
 * buffers (a window was made over it, or rows were retrieved or loaded):
 * the chart is built from the rows and again whenever they change, and
 * before a retrieve it is empty (CategoryCount 0); the external
 * interface's HasGraph tells whether it holds one now. Every
 * slot of lvReportGraphFunctions stores LV_NO_GRAPH for a name that is no
 * graph object or one without a chart (SeriesCount and the getters
 * alike); GetCategoryLabel and GetSeriesName then hand out an empty text.
 * Texts the slots hand out (GetCategoryLabel, GetSeriesName) are blocks of
 * the report's pool: give each back with lvFreeString, or leave it to the
 * report. The texts lvGraphFunctions hands out (GetTitle, GetCategoryLabel,
 * GetSeriesName) belong to the chart and stay valid until it changes;
 * AllocText's go back through FreeBlock. */
#define LV_NO_GRAPH (-14)

/* A host value as the chart takes and gives it: value points at a double
 * (type 4), a text (6) or a date-time (12 date, 13 time, 14 datetime). */
typedef struct lvGraphValue {
    const void* value;
    uint16_t flags; /* 0x0D00 */
    uint16_t type;
} lvGraphValue;

typedef struct lvGraphFunctions lvGraphFunctions;
typedef struct lvGraphFunctionsSlots {
    int32_t (*Release)(lvGraphFunctions* self); /* 0 */
    int32_t (*IsGraphClassRegistered)(lvGraphFunctions* self); /* 1 */
    int32_t (*AttachWindow)(lvGraphFunctions* self, lvWindow window, void** previous); /* 2 */
    int32_t (*LoadSampleData)(lvGraphFunctions* self); /* 3 */
    int32_t (*SetGraphType)(lvGraphFunctions* self, int32_t type); /* 4 */
    int32_t (*GetGraphType)(lvGraphFunctions* self); /* 5 */
    int32_t (*Reserved6)(lvGraphFunctions* self, intptr_t unused); /* 6 */
    int32_t (*Reserved7)(lvGraphFunctions* self, intptr_t unused); /* 7 */
    int32_t (*SetTitle)(lvGraphFunctions* self, const char16_t* title); /* 8 */
    int32_t (*GetTitle)(lvGraphFunctions* self, const char16_t** title); /* 9 */
    int32_t (*SetColor)(lvGraphFunctions* self, uint32_t color); /* 10 */
    int32_t (*GetColor)(lvGraphFunctions* self); /* 11 */
    int32_t (*SetShadeColor)(lvGraphFunctions* self, uint32_t color); /* 12 */
    int32_t (*GetShadeColor)(lvGraphFunctions* self); /* 13 */
    int32_t (*GetHostOption)(lvGraphFunctions* self); /* 14 */
    int32_t (*SetHostOption)(lvGraphFunctions* self, int32_t option); /* 15 */
    int32_t (*SetBackColor)(lvGraphFunctions* self, uint32_t color); /* 16 */
    int32_t (*GetBackColor)(lvGraphFunctions* self); /* 17 */
    int32_t (*GetOverlap)(lvGraphFunctions* self); /* 18 */
    int32_t (*SetOverlap)(lvGraphFunctions* self, int32_t value); /* 19 */
    int32_t (*GetSpacing)(lvGraphFunctions* self); /* 20 */
    int32_t (*SetSpacing)(lvGraphFunctions* self, int32_t value); /* 21 */
    int32_t (*SetElevation)(lvGraphFunctions* self, int16_t value); /* 22 */
    int32_t (*GetElevation)(lvGraphFunctions* self); /* 23 */
    int32_t (*GetRotation)(lvGraphFunctions* self); /* 24 */
    int32_t (*SetRotation)(lvGraphFunctions* self, int16_t value); /* 25 */
    int32_t (*GetPerspective)(lvGraphFunctions* self); /* 26 */
    int32_t (*SetPerspective)(lvGraphFunctions* self, int16_t value); /* 27 */
    int32_t (*SetDepth)(lvGraphFunctions* self, int16_t value); /* 28 */
    int32_t (*GetDepth)(lvGraphFunctions* self); /* 29 */
    int32_t (*SetSeriesSort)(lvGraphFunctions* self, int32_t sort); /* 30 */
    int32_t (*GetSeriesSort)(lvGraphFunctions* self); /* 31 */
    int32_t (*SetCategorySort)(lvGraphFunctions* self, int32_t sort); /* 32 */
    int32_t (*GetCategorySort)(lvGraphFunctions* self); /* 33 */
    int32_t (*SetPlotNullData)(lvGraphFunctions* self, int32_t on); /* 34 */
    int32_t (*GetPlotNullData)(lvGraphFunctions* self); /* 35 */
    int32_t (*SetLegendLocation)(lvGraphFunctions* self, int32_t location); /* 36 */
    int32_t (*GetLegendLocation)(lvGraphFunctions* self); /* 37 */
    int32_t (*Reserved38)(lvGraphFunctions* self); /* 38 */
    int32_t (*SetTitleTextAttributes)(lvGraphFunctions* self, const void* attributes); /* 39 */
    int32_t (*GetTitleTextAttributes)(lvGraphFunctions* self, void* attributes); /* 40 */
    int32_t (*SetLegendTextAttributes)(lvGraphFunctions* self, const void* attributes); /* 41 */
    int32_t (*GetLegendTextAttributes)(lvGraphFunctions* self, void* attributes); /* 42 */
    int32_t (*SetPieLabelTextAttributes)(lvGraphFunctions* self, const void* attributes); /* 43 */
    int32_t (*GetPieLabelTextAttributes)(lvGraphFunctions* self, void* attributes); /* 44 */
    int32_t (*SetCategoryAxisAttributes)(lvGraphFunctions* self, const void* attributes); /* 45 */
    int32_t (*GetCategoryAxisAttributes)(lvGraphFunctions* self, void* attributes); /* 46 */
    int32_t (*SetSeriesAxisAttributes)(lvGraphFunctions* self, const void* attributes); /* 47 */
    int32_t (*GetSeriesAxisAttributes)(lvGraphFunctions* self, void* attributes); /* 48 */
    int32_t (*SetValueAxisAttributes)(lvGraphFunctions* self, const void* attributes); /* 49 */
    int32_t (*GetValueAxisAttributes)(lvGraphFunctions* self, void* attributes); /* 50 */
    int32_t (*AllocText)(lvGraphFunctions* self, const char16_t* text, char16_t** out); /* 51 */
    int32_t (*FreeBlock)(lvGraphFunctions* self, void* block); /* 52 */
    int32_t (*Paint)(lvGraphFunctions* self, void* dc, int32_t x, int32_t y, int32_t width, int32_t height); /* 53 */
    int32_t (*AddCategoryDateTime)(lvGraphFunctions* self, const void* first, int32_t firstType, int32_t* out); /* 54 */
    int32_t (*AddCategoryNumber)(lvGraphFunctions* self, double first, int32_t* out); /* 55 */
    int32_t (*AddCategoryString)(lvGraphFunctions* self, const char16_t* first, int32_t* out); /* 56 */
    int32_t (*AddDataStringDateTime)(lvGraphFunctions* self, int32_t series, const char16_t* first, const void* second,
                                     int32_t secondType, int32_t* out); /* 57 */
    int32_t (*AddDataStringNumber)(lvGraphFunctions* self, int32_t series, const char16_t* first, double second,
                                   int32_t* out); /* 58 */
    int32_t (*AddDataStringString)(lvGraphFunctions* self, int32_t series, const char16_t* first,
                                   const char16_t* second, int32_t* out); /* 59 */
    int32_t (*AddDataNumberDateTime)(lvGraphFunctions* self, int32_t series, double first, const void* second,
                                     int32_t secondType, int32_t* out); /* 60 */
    int32_t (*AddDataNumberNumber)(lvGraphFunctions* self, int32_t series, double first, double second,
                                   int32_t* out); /* 61 */
    int32_t (*AddDataNumberString)(lvGraphFunctions* self, int32_t series, double first, const char16_t* second,
                                   int32_t* out); /* 62 */
    int32_t (*AddDataDateTimeString)(lvGraphFunctions* self, int32_t series, const void* first, int32_t firstType,
                                     const char16_t* second, int32_t* out); /* 63 */
    int32_t (*AddDataDateTimeNumber)(lvGraphFunctions* self, int32_t series, const void* first, int32_t firstType,
                                     double second, int32_t* out); /* 64 */
    int32_t (*AddDataDateTimeDateTime)(lvGraphFunctions* self, int32_t series, const void* first, int32_t firstType,
                                       const void* second, int32_t secondType, int32_t* out); /* 65 */
    int32_t (*AddDataString)(lvGraphFunctions* self, int32_t series, const char16_t* first, int32_t* out); /* 66 */
    int32_t (*AddDataNumber)(lvGraphFunctions* self, int32_t series, double first, int32_t* out); /* 67 */
    int32_t (*AddDataDateTime)(lvGraphFunctions* self, int32_t series, const void* first, int32_t firstType,
                               int32_t* out); /* 68 */
    int32_t (*AddSeries)(lvGraphFunctions* self, const char16_t* name, int32_t* out); /* 69 */
    int32_t (*AddSeriesAt)(lvGraphFunctions* self, const char16_t* name, int32_t position, int32_t* out); /* 70 */
    int32_t (*CategoryCount)(lvGraphFunctions* self); /* 71 */
    int32_t (*GetCategoryLabel)(lvGraphFunctions* self, int32_t category, const char16_t** out); /* 72 */
    int32_t (*CopyToClipboard)(lvGraphFunctions* self); /* 73 */
    int32_t (*GetDataPointCount)(lvGraphFunctions* self, const char16_t* series, int32_t* out); /* 74 */
    int32_t (*GetDataColor)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t kind, uint32_t* color,
                            int32_t* out); /* 75 */
    int32_t (*GetDataLineStyle)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t* style,
                                int32_t* out); /* 76 */
    int32_t (*GetDataLineStyleWidth)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t* style,
                                     int32_t* width, int32_t* out); /* 77 */
    int32_t (*GetDataFillPattern)(lvGraphFunctions* self, int32_t series, int32_t point, int16_t* pattern,
                                  int32_t* out); /* 78 */
    int32_t (*GetDataSymbol)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t* symbol,
                             int32_t* out); /* 79 */
    int32_t (*DeleteCategoryDateTime)(lvGraphFunctions* self, const void* first, int32_t firstType,
                                      int32_t* out); /* 80 */
    int32_t (*DeleteCategoryNumber)(lvGraphFunctions* self, double first, int32_t* out); /* 81 */
    int32_t (*DeleteCategoryString)(lvGraphFunctions* self, const char16_t* first, int32_t* out); /* 82 */
    int32_t (*DeleteData)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t* out); /* 83 */
    int32_t (*DeleteSeries)(lvGraphFunctions* self, const char16_t* series, int32_t* out); /* 84 */
    int32_t (*FindCategoryDateTime)(lvGraphFunctions* self, const void* first, int32_t firstType,
                                    int32_t* out); /* 85 */
    int32_t (*FindCategoryNumber)(lvGraphFunctions* self, double first, int32_t* out); /* 86 */
    int32_t (*FindCategoryString)(lvGraphFunctions* self, const char16_t* first, int32_t* out); /* 87 */
    int32_t (*FindSeries)(lvGraphFunctions* self, const char16_t* series, int32_t* out); /* 88 */
    int32_t (*GetDataValueSelected)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t selector,
                                    double* out); /* 89 */
    int32_t (*GetDataValue)(lvGraphFunctions* self, int32_t series, int32_t point, double* out); /* 90 */
    int32_t (*GetDataValueObjectSelected)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t selector,
                                          intptr_t unused, lvGraphValue* value); /* 91 */
    int32_t (*GetDataLongSelected)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t selector,
                                   int32_t* out); /* 92 */
    int32_t (*GetDataValueSelected2)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t selector,
                                     double* out); /* 93 */
    int32_t (*GetDataValueObject)(lvGraphFunctions* self, int32_t series, int32_t point, intptr_t unused,
                                  lvGraphValue* value); /* 94 */
    int32_t (*GetDataLong)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t* out); /* 95 */
    int32_t (*GetDataValue2)(lvGraphFunctions* self, int32_t series, int32_t point, double* out); /* 96 */
    int32_t (*GetDataPieExplode)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t* percent,
                                 int32_t* out); /* 97 */
    int32_t (*ImportClipboard)(lvGraphFunctions* self, int32_t kind, int32_t first, int32_t second,
                               int32_t last); /* 98 */
    int32_t (*ImportFile)(lvGraphFunctions* self, int32_t kind, const char16_t* fileName, int32_t first, int32_t second,
                          int32_t last); /* 99 */
    int32_t (*ImportString)(lvGraphFunctions* self, int32_t kind, const char16_t* text, int32_t first, int32_t second,
                            int32_t last); /* 100 */
    int32_t (*InsertCategoryDateTime)(lvGraphFunctions* self, const void* first, int32_t firstType, int32_t position,
                                      int32_t* out); /* 101 */
    int32_t (*InsertCategoryNumber)(lvGraphFunctions* self, double first, int32_t position, int32_t* out); /* 102 */
    int32_t (*InsertCategoryString)(lvGraphFunctions* self, const char16_t* first, int32_t position,
                                    int32_t* out); /* 103 */
    int32_t (*InsertDataDateTimeString)(lvGraphFunctions* self, int32_t series, int32_t position, const void* first,
                                        int32_t firstType, const char16_t* second); /* 104 */
    int32_t (*InsertDataDateTimeNumber)(lvGraphFunctions* self, int32_t series, int32_t position, const void* first,
                                        int32_t firstType, double second); /* 105 */
    int32_t (*InsertDataDateTimeDateTime)(lvGraphFunctions* self, int32_t series, int32_t position, const void* first,
                                          int32_t firstType, const void* second, int32_t secondType); /* 106 */
    int32_t (*InsertDataNumberDateTime)(lvGraphFunctions* self, int32_t series, int32_t position, double first,
                                        const void* second, int32_t secondType); /* 107 */
    int32_t (*InsertDataNumberString)(lvGraphFunctions* self, int32_t series, int32_t position, double first,
                                      const char16_t* second); /* 108 */
    int32_t (*InsertDataNumberNumber)(lvGraphFunctions* self, int32_t series, int32_t position, double first,
                                      double second); /* 109 */
    int32_t (*InsertDataStringDateTime)(lvGraphFunctions* self, int32_t series, int32_t position, const char16_t* first,
                                        const void* second, int32_t secondType); /* 110 */
    int32_t (*InsertDataStringString)(lvGraphFunctions* self, int32_t series, int32_t position, const char16_t* first,
                                      const char16_t* second); /* 111 */
    int32_t (*InsertDataStringNumber)(lvGraphFunctions* self, int32_t series, int32_t position, const char16_t* first,
                                      double second); /* 112 */
    int32_t (*InsertDataString)(lvGraphFunctions* self, int32_t series, int32_t position,
                                const char16_t* first); /* 113 */
    int32_t (*InsertDataNumber)(lvGraphFunctions* self, int32_t series, int32_t position, double first); /* 114 */
    int32_t (*InsertDataDateTime)(lvGraphFunctions* self, int32_t series, int32_t position, const void* first,
                                  int32_t firstType); /* 115 */
    int32_t (*SetDataDateTimeString)(lvGraphFunctions* self, int32_t series, int32_t point, const void* first,
                                     int32_t firstType, const char16_t* second); /* 116 */
    int32_t (*SetDataDateTimeNumber)(lvGraphFunctions* self, int32_t series, int32_t point, const void* first,
                                     int32_t firstType, double second); /* 117 */
    int32_t (*SetDataDateTimeDateTime)(lvGraphFunctions* self, int32_t series, int32_t point, const void* first,
                                       int32_t firstType, const void* second, int32_t secondType); /* 118 */
    int32_t (*SetDataNumberDateTime)(lvGraphFunctions* self, int32_t series, int32_t point, double first,
                                     const void* second, int32_t secondType); /* 119 */
    int32_t (*SetDataNumberString)(lvGraphFunctions* self, int32_t series, int32_t point, double first,
                                   const char16_t* second); /* 120 */
    int32_t (*SetDataNumberNumber)(lvGraphFunctions* self, int32_t series, int32_t point, double first,
                                   double second); /* 121 */
    int32_t (*SetDataStringDateTime)(lvGraphFunctions* self, int32_t series, int32_t point, const char16_t* first,
                                     const void* second, int32_t secondType); /* 122 */
    int32_t (*SetDataStringString)(lvGraphFunctions* self, int32_t series, int32_t point, const char16_t* first,
                                   const char16_t* second); /* 123 */
    int32_t (*SetDataStringNumber)(lvGraphFunctions* self, int32_t series, int32_t point, const char16_t* first,
                                   double second); /* 124 */
    int32_t (*SetDataString)(lvGraphFunctions* self, int32_t series, int32_t point, const char16_t* first); /* 125 */
    int32_t (*SetDataNumber)(lvGraphFunctions* self, int32_t series, int32_t point, double first); /* 126 */
    int32_t (*SetDataDateTime)(lvGraphFunctions* self, int32_t series, int32_t point, const void* first,
                               int32_t firstType); /* 127 */
    int32_t (*HitTestPoint)(lvGraphFunctions* self, int32_t* series, int32_t* point, int32_t* element, int32_t x,
                            int32_t y); /* 128 */
    int32_t (*HitTestCursor)(lvGraphFunctions* self, int32_t* series, int32_t* point, int32_t* element); /* 129 */
    int32_t (*Reset)(lvGraphFunctions* self, int32_t selector, int32_t* out); /* 130 */
    int32_t (*ResetDataStyle)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t* out); /* 131 */
    int32_t (*SaveAs)(lvGraphFunctions* self, const char16_t* fileName, int32_t format, int32_t headers,
                      int32_t encoding, int32_t* out); /* 132 */
    int32_t (*SeriesCount)(lvGraphFunctions* self, int32_t* out); /* 133 */
    int32_t (*GetSeriesName)(lvGraphFunctions* self, int32_t series, const char16_t** out); /* 134 */
    int32_t (*GetSeriesColor)(lvGraphFunctions* self, const char16_t* series, int32_t kind, uint32_t* color,
                              int32_t* out); /* 135 */
    int32_t (*GetSeriesLineStyle)(lvGraphFunctions* self, const char16_t* series, int32_t* style,
                                  int32_t* out); /* 136 */
    int32_t (*GetSeriesLineStyleWidth)(lvGraphFunctions* self, const char16_t* series, int32_t* style, int32_t* width,
                                       int32_t* out); /* 137 */
    int32_t (*GetSeriesFillPattern)(lvGraphFunctions* self, const char16_t* series, int16_t* pattern,
                                    int32_t* out); /* 138 */
    int32_t (*GetSeriesSymbol)(lvGraphFunctions* self, const char16_t* series, int16_t* symbol, int32_t* out); /* 139 */
    int32_t (*GetSeriesOverlay)(lvGraphFunctions* self, const char16_t* series, int32_t* flag, int32_t* out); /* 140 */
    int32_t (*SetDataPieExplode)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t percent,
                                 int32_t* out); /* 141 */
    int32_t (*SetDataColor)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t kind, uint32_t color,
                            int32_t* out); /* 142 */
    int32_t (*SetDataLineStyle)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t style,
                                int32_t* out); /* 143 */
    int32_t (*SetDataLineStyleWidth)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t style,
                                     int32_t width, int32_t* out); /* 144 */
    int32_t (*SetDataFillPattern)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t pattern,
                                  int32_t* out); /* 145 */
    int32_t (*SetDataSymbol)(lvGraphFunctions* self, int32_t series, int32_t point, int32_t symbol,
                             int32_t* out); /* 146 */
    int32_t (*SetSeriesColor)(lvGraphFunctions* self, const char16_t* series, int32_t kind, uint32_t color,
                              int32_t* out); /* 147 */
    int32_t (*SetSeriesLineStyle)(lvGraphFunctions* self, const char16_t* series, int32_t style,
                                  int32_t* out); /* 148 */
    int32_t (*SetSeriesLineStyleWidth)(lvGraphFunctions* self, const char16_t* series, int32_t style, int32_t width,
                                       int32_t* out); /* 149 */
    int32_t (*SetSeriesFillPattern)(lvGraphFunctions* self, const char16_t* series, int32_t pattern,
                                    int32_t* out); /* 150 */
    int32_t (*SetSeriesSymbol)(lvGraphFunctions* self, const char16_t* series, int32_t symbol, int32_t* out); /* 151 */
    int32_t (*SetSeriesOverlay)(lvGraphFunctions* self, const char16_t* series, int32_t flag, int32_t* out); /* 152 */
} lvGraphFunctionsSlots;
struct lvGraphFunctions {
    const lvGraphFunctionsSlots* slots;
};

typedef struct lvReportGraphFunctions lvReportGraphFunctions;
typedef struct lvReportGraphFunctionsSlots {
    int32_t (*Release)(lvReportGraphFunctions* self); /* 0 */
    int32_t (*CategoryCount)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                             int32_t* out); /* 1 */
    int32_t (*GetCategoryLabel)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                int32_t category, const char16_t** out); /* 2 */
    int32_t (*CopyToClipboard)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                               int32_t* out); /* 3 */
    int32_t (*GetDataPointCount)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                 const char16_t* series, int32_t* out); /* 4 */
    int32_t (*FindCategoryDateTime)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                    const void* value, int32_t* out); /* 5 */
    int32_t (*FindCategoryString)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                  const char16_t* value, int32_t* out); /* 6 */
    int32_t (*FindCategoryNumber)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, double value,
                                  int32_t* out); /* 7 */
    int32_t (*FindSeries)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                          const char16_t* series, int32_t* out); /* 8 */
    /* 9, 10: the value into *out, which is also where the faults go: -13.0
     * without the report, -14.0 (LV_NO_GRAPH) without the chart, 0.0 for a
     * series or point the chart does not have; a real value of -14 or 0
     * reads the same. GetDataValueChecked (18) tells them apart. */
    int32_t (*GetDataValue)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t series,
                            int32_t point, double* out); /* 9 */
    int32_t (*GetDataValueSelected)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                    int32_t series, int32_t point, int32_t selector, double* out); /* 10 */
    int32_t (*GetDataPieExplode)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                 int32_t series, int32_t point, int32_t* percent, int32_t* out); /* 11 */
    int32_t (*GetDataColor)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t series,
                            int32_t point, int32_t kind, uint32_t* color, int32_t* out); /* 12 */
    int32_t (*GetDataLineStyleWidth)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                     int32_t series, int32_t point, int32_t* style, int32_t* width,
                                     int32_t* out); /* 13 */
    int32_t (*GetDataFillPattern)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                  int32_t series, int32_t point, int16_t* pattern, int32_t* out); /* 14 */
    int32_t (*GetDataSymbol)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t series,
                             int32_t point, int32_t* symbol, int32_t* out); /* 15 */
    int32_t (*GetDataValueObject)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                  int32_t series, int32_t point, int32_t selector, lvGraphValue* value,
                                  int32_t* out); /* 16 */
    int32_t (*GetDataLong)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t series,
                           int32_t point, int32_t selector, int32_t* value, int32_t* out); /* 17 */
    /* 18: out 1 and the value in *value; -1 for a series or point the
     * chart does not have (series past SeriesCount, point past both its
     * series' points and the categories), LV_NO_GRAPH without the chart,
     * LV_NO_INSTANCE (answer 0) without the report; *value is written only
     * with out 1. */
    int32_t (*GetDataValueChecked)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                   int32_t series, int32_t point, int32_t selector, double* value,
                                   int32_t* out); /* 18 */
    int32_t (*GetSeriesColor)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                              const char16_t* series, int32_t kind, uint32_t* color, int32_t* out); /* 19 */
    int32_t (*GetSeriesLineStyleWidth)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                       const char16_t* series, int32_t* style, int32_t* width, int32_t* out); /* 20 */
    int32_t (*GetSeriesFillPattern)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                    const char16_t* series, int16_t* pattern, int32_t* out); /* 21 */
    int32_t (*GetSeriesSymbol)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                               const char16_t* series, int16_t* symbol, int32_t* out); /* 22 */
    int32_t (*GetSeriesOverlay)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                const char16_t* series, int32_t* flag, int32_t* out); /* 23 */
    int32_t (*HitTestCursor)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t* series,
                             int32_t* point, int32_t* out); /* 24 */
    int32_t (*Reset)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t selector,
                     int32_t* out); /* 25 */
    int32_t (*ResetDataStyle)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t series,
                              int32_t point, int32_t* out); /* 26 */
    int32_t (*SaveAs)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, const char16_t* fileName,
                      int32_t format, int32_t headers, int32_t encoding, int32_t* out); /* 27 */
    int32_t (*SeriesCount)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                           int32_t* out); /* 28 */
    int32_t (*GetSeriesName)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t series,
                             char16_t** out); /* 29 */
    int32_t (*SetDataPieExplode)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                 int32_t series, int32_t point, int32_t percent, int32_t* out); /* 30 */
    int32_t (*SetDataColor)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t series,
                            int32_t point, int32_t kind, uint32_t color, int32_t* out); /* 31 */
    int32_t (*SetDataLineStyleWidth)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                     int32_t series, int32_t point, int32_t style, int32_t width,
                                     int32_t* out); /* 32 */
    int32_t (*SetDataFillPattern)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                  int32_t series, int32_t point, int32_t pattern, int32_t* out); /* 33 */
    int32_t (*SetDataSymbol)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph, int32_t series,
                             int32_t point, int32_t symbol, int32_t* out); /* 34 */
    int32_t (*SetSeriesColor)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                              const char16_t* series, int32_t kind, uint32_t color, int32_t* out); /* 35 */
    int32_t (*SetSeriesLineStyleWidth)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                       const char16_t* series, int32_t style, int32_t width, int32_t* out); /* 36 */
    int32_t (*SetSeriesFillPattern)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                    const char16_t* series, int32_t pattern, int32_t* out); /* 37 */
    int32_t (*SetSeriesSymbol)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                               const char16_t* series, int32_t symbol, int32_t* out); /* 38 */
    int32_t (*SetSeriesOverlay)(lvReportGraphFunctions* self, LXInstance* report, const char16_t* graph,
                                const char16_t* series, int32_t flag, int32_t* out); /* 39 */
} lvReportGraphFunctionsSlots;
struct lvReportGraphFunctions {
    const lvReportGraphFunctionsSlots* slots;
};

/* ---- Transaction interface: the host's database connections. ---- */
/* The host's transaction record. The nine texts are the connection's
 * settings, passed to the database layer as they are: text 1 the database
 * interface ("SQLite" or "PostgreSQL"), 2 the database (file path or
 * connection text), 3 the server, 4 the login id, 5 the login password,
 * 6 the user id, 7 the password, 8 the begin-work mode, 9 the option text.
 * The library never keeps, logs or shows them. Status 1 is the connection's
 * error code (0 success), status 2 its second status value, status 3
 * always 0. The error text is cut at 255 characters; the return text at
 * returnTextCapacity - 1 characters (nothing is written when the buffer is
 * null or the capacity is not positive). */
typedef struct lvHostTransaction {
    const char16_t* texts[9];
    uint8_t reserved;
    int32_t status1;
    int32_t status2;
    int32_t status3;
    char16_t errorText[256];
    char16_t* returnText;
    int32_t returnTextCapacity;
} lvHostTransaction;

typedef struct lvTransactionFunctions lvTransactionFunctions;
typedef struct lvTransactionFunctionsSlots {
    int32_t (*Release)(lvTransactionFunctions* self);                                              /* 0 */
    int32_t (*Connect)(lvTransactionFunctions* self, lvHostTransaction* host, lvConnection** out);
    int32_t (*Disconnect)(lvTransactionFunctions* self, lvConnection* connection, lvHostTransaction* host);
    int32_t (*Commit)(lvTransactionFunctions* self, lvConnection* connection);
    int32_t (*Rollback)(lvTransactionFunctions* self, lvConnection* connection);
    int32_t (*BeginWork)(lvTransactionFunctions* self, lvConnection* connection);                  /* 5 */
    int32_t (*RunRequest)(lvTransactionFunctions* self, lvConnection* connection, int32_t value);
    /* 7: argument 1 the rowid of the last insert, 2 the rows affected,
     * 3 1 while a unit of work is open. */
    int32_t (*QueryValue)(lvTransactionFunctions* self, lvConnection* connection, int32_t argument, int64_t* out);
    int32_t (*FreeBlock)(lvTransactionFunctions* self, lvConnection* connection, void* block);
    int32_t (*GetErrorCode)(lvTransactionFunctions* self, lvConnection* connection, int32_t* out);
    int32_t (*GetStatusValue)(lvTransactionFunctions* self, lvConnection* connection, int32_t* out); /* 10 */
    int32_t (*GetConnection)(lvTransactionFunctions* self, lvConnection* connection, lvConnection** out);
    int32_t (*GetRowsAffected)(lvTransactionFunctions* self, lvConnection* connection, int32_t* out);
    int32_t (*GetReturnText)(lvTransactionFunctions* self, lvConnection* connection, const char16_t** out);
} lvTransactionFunctionsSlots;
struct lvTransactionFunctions {
    const lvTransactionFunctionsSlots* slots;
};

#ifdef __cplusplus
}
#endif

#endif
