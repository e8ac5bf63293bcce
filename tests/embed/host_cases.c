/* Cases of the C interface as a host program in C meets them, one per
 * run: `host_cases CASE FOLDER` runs the case named CASE with a folder it
 * may write in, prints what it checks and exits 1 when an answer is not
 * the one the header documents. Built with -Wall -Wextra -pedantic -Werror
 * against the installed header alone. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ascii16.h"
#include "lorvantine.h"

/* Runs one named case against the library and turns its findings into an exit status. main creates
   the shared sem and ext objects, calls the case and releases them; a case compiles report sources
   held in memory or read from files, drives them through slot tables and plain functions, and
   hands each finding to check, which prints it and counts the failures here. Out parameters are
   often preset to a value such as -99 that is no expected answer, so a call that stores nothing is
   noticed. Cases destroy a window before its report, and the report before its connection. */
static int failures = 0;
/* Points at the program's own argument once main has run; without one, the current directory is
   used. */
static const char* folder = ".";

/* A failed check does not end the case: it is counted and the next steps still run. A step that
   cannot go on after a failure needs a return of its own, as several cases have. */
static void check(int ok, const char* what) {
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

/* A path in the case's folder, as UTF-16. */
static void path16(const char* name, char16_t* out, size_t capacity) {
    /* snprintf cuts a longer path at 1023 characters. widen turns each byte into one unit, so the
       folder's path has to be ASCII for the library to open the same file. */
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    widen(path, out, capacity);
}

/* Made by main before the case starts and used by the helpers below without a null test. A case
   that releases them must set them to null, or main would release them again. */
static lvSemanticFunctions* sem;
static lvExternalFunctions* ext;

/* Gives a report the caller must destroy, or null after printing the compiler's message. The
   source is widened byte by byte, so it has to be ASCII; text in other scripts would arrive as
   wrong characters. */
static LXInstance* compile(const char* source) {
    /* Counts the closing NUL. widen stops one short of the capacity, so without the extra unit the
       last character of the source would be lost. */
    size_t length = strlen(source) + 1;
    char16_t* wide = malloc(length * sizeof(char16_t));
    char16_t error[256] = {0};
    LXInstance* report = NULL;
    widen(source, wide, length);
    if (ext->slots->Compile(ext, wide, error, NULL, 0, &report) != 1 || report == NULL) {
        char text[256];
        narrow(error, text, sizeof text);
        printf("compile: %s\n", text);
    }
    free(wide);
    return report;
}

/* Makes a 400 by 300 window without a class name. The result is null when no window was made;
   otherwise the caller must destroy it before the report. */
static lvWindow window_of(LXInstance* report, uint32_t style, lvWindow parent) {
    lvWindow window = NULL;
    ext->slots->CreateControlWindow(ext, NULL, u"report", style, 0, 0, 400, 300, parent, 0, NULL, report, &window);
    return window;
}

static int32_t row_count(LXInstance* report) {
    /* If the slot stores nothing, -99 is returned. It equals no expected count, and the loop in
       rows_text then runs zero times. */
    int32_t rows = -99;
    sem->slots->GetRowCount(sem, report, &rows);
    return rows;
}

/* The rows of a report as text: items separated by tabs, rows by new lines. */
static void rows_text(LXInstance* report, int columns, char* out, size_t capacity) {
    int32_t rows = row_count(report);
    size_t used = 0;
    out[0] = 0;
    for (int32_t row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            char16_t text[64] = {0};
            char item[64];
            int32_t rc = 0;
            /* An item is cut at 63 characters, which is enough for the short texts of these
               reports. rc is nonzero for a null item, and the text buffer is then not used. */
            sem->slots->GetItemString(sem, report, row, column, text, 64, 0, 0, &rc);
            narrow(text, item, sizeof item);
            /* snprintf returns the length it wanted to write, so used can pass capacity. The
               return that follows has to come before the next call, where capacity - used would
               wrap round to a huge size. A refused item also prints as <null>, so two outputs
               match only if their nulls stand in the same places. */
            used += (size_t)snprintf(out + used, capacity - used, "%s%s", column > 1 ? "\t" : "",
                                     rc == 0 ? item : "<null>");
            if (used >= capacity) return;
        }
        used += (size_t)snprintf(out + used, capacity - used, "\n");
        if (used >= capacity) return;
    }
}

/* The three rows contain a null name, a negative amount and a fraction, so a comparison of the row
   texts also covers those. Several cases rely on there being three rows and on the first name
   starting with A. */
static const char kInline[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "header(height=20)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes)\n"
    " column=(type=char(20) name=name dbname=\"t.name\")\n"
    " column=(type=number name=amount dbname=\"t.amount\") update=\"t\")\n"
    "column(band=detail id=1 x=\"0\" y=\"2\" height=\"14\" width=\"40\")\n"
    "column(band=detail id=2 x=\"48\" y=\"2\" height=\"14\" width=\"96\")\n"
    "column(band=detail id=3 x=\"150\" y=\"2\" height=\"14\" width=\"60\")\n"
    "data(1, \"Anna\", 12.5,\n"
    "     2, \"Bo\", -3,\n"
    "     3, null, 0.25)\n";

/* The same columns with rows of their own. */
static const char kOther[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes)\n"
    " column=(type=char(20) name=name dbname=\"t.name\")\n"
    " column=(type=number name=amount dbname=\"t.amount\") update=\"t\")\n"
    "column(band=detail id=2 x=\"48\" y=\"2\" height=\"14\" width=\"96\")\n"
    "data(9, \"Zed\", 1)\n";

/* Every entry keyed by a window takes the windows the library made for a
 * report, whatever their class name, style and window name: a report
 * saved with its rows through each loads back with the same rows. */
static void case_window_entries(void) {
    /* Popup, overlapped, visible, overlapped window, and child styles
     * without a parent (a host here has no window to give) and with one;
     * then the class and style GetControlClassInfo gives, with its class
     * name or none, made by CreateControlWindow or (visible) by
     * CreateControlWindowEx. */
    static const struct {
        /* withParent and classInfo are not combined: when classInfo is set the window is made
           without a parent. ex picks the Ex form of the call and counts only together with
           classInfo. */
        uint32_t style;
        int withParent;
        int classInfo; /* 1 its class and style, 2 its style without a class name */
        int ex;
        const char16_t* name;
    } windows[] = {
        {0x80000000u, 0, 0, 0, u"report"}, {0x00000000u, 0, 0, 0, u"report"}, {0x10000000u, 0, 0, 0, u"report"},
        {0x00CF0000u, 0, 0, 0, u"report"}, {0x40000000u, 0, 0, 0, u"report"}, {0x50000000u, 0, 0, 0, u"report"},
        {0x50000000u, 1, 0, 0, u"report"}, {0, 0, 1, 0, u"emp"},   {0, 0, 2, 0, u"emp"},
        {0x10000000u, 0, 1, 1, u"emp"},    {0x10000000u, 0, 2, 1, u"emp"},
    };
    lvWindow parent = NULL;
    /* One parent serves the whole loop, so it has a report of its own and outlives every window
       made under it. */
    LXInstance* parentReport = compile(kInline);
    parent = window_of(parentReport, 0x80000000u, NULL);
    for (size_t s = 0; s < sizeof windows / sizeof windows[0]; ++s) {
        char what[160], before[512], after[512];
        /* A new report for each row of the table, so that no window or changed state carries over
           from the style before. */
        LXInstance* report = compile(kInline);
        lvWindow window = NULL;
        int32_t valid = 0;
        uint32_t style = windows[s].style;
        if (windows[s].classInfo != 0) {
            lvControlClassInfo info;
            memset(&info, 0, sizeof info);
            ext->slots->GetControlClassInfo(ext, report, &info);
            /* The style of the report's class is added to the one in the table. For the two rows
               with style 0, the window gets exactly what GetControlClassInfo gave. */
            style |= info.style;
            if (windows[s].ex)
                ext->slots->CreateControlWindowEx(ext, 0, windows[s].classInfo == 1 ? info.className : NULL,
                                                  windows[s].name, style, 0, 0, 600, 400, NULL, 0, NULL, report,
                                                  &window);
            else
                ext->slots->CreateControlWindow(ext, windows[s].classInfo == 1 ? info.className : NULL,
                                                windows[s].name, style, 0, 0, 600, 400, NULL, 0, NULL, report,
                                                &window);
        } else {
            window = window_of(report, style, windows[s].withParent ? parent : NULL);
        }
        /* Asks whether this window belongs to this report, which a non-null handle alone would not
           show. */
        ext->slots->IsInstanceValid(ext, report, window, &valid);
        snprintf(what, sizeof what, "style %08x: CreateControlWindow makes a window of the report", style);
        check(window != NULL && valid == 1, what);
        /* Taken from the live report before the first save; each load below is compared with this
           text. */
        rows_text(report, 3, before, sizeof before);

        /* GetItemStringByHandle */
        {
            char16_t text[32] = {0};
            int32_t rc = -99;
            /* Reads row 1, column 2 with nothing but the window to identify the report. The item
               is "Anna", so its first unit must be A. */
            sem->slots->GetItemStringByHandle(sem, window, 1, 2, text, 32, 0, 0, &rc);
            snprintf(what, sizeof what, "style %08x: GetItemStringByHandle reads the window's item", style);
            check(rc == 0 && text[0] == 'A', what);
        }
        /* SaveReportToStorageByWindow into memory, loaded back. */
        {
            lvStorage* memory = NULL;
            LXInstance* copy;
            int32_t saved;
            /* A null name keeps the storage in memory, so nothing is committed here, unlike the
               file below. */
            lvStorageCreate(NULL, LV_STORAGE_COMPOUND, &memory);
            /* On success this entry answers the number of rows it saved, where the data-only
               entries further down answer 0. */
            saved = SaveReportToStorageByWindow(window, memory, 0);
            snprintf(what, sizeof what, "style %08x: SaveReportToStorageByWindow (memory) saves 3 rows", style);
            check(saved == 3, what);
            /* Loading takes two steps: the first makes a report from the saved definition, the
               second brings in its rows. */
            copy = LoadReportFromStorageObject(memory, NULL);
            /* Emptied first, so a load that fails compares as different instead of matching the
               text of the block before. */
            after[0] = 0;
            if (copy != NULL && ext->slots->LoadReportFileData(ext, copy, memory) == 1) rows_text(copy, 3, after, sizeof after);
            snprintf(what, sizeof what, "style %08x: the rows load back from memory", style);
            check(copy != NULL && strcmp(before, after) == 0, what);
            if (copy != NULL) ext->slots->DestroyInstance(ext, copy);
            lvStorageRelease(memory);
        }
        /* SaveReportToStorageByWindow into a compound file, committed. */
        {
            char16_t name[1024];
            lvStorage* file = NULL;
            LXInstance* opened = NULL;
            path16("window.qmr", name, 1024);
            lvStorageCreate(name, LV_STORAGE_COMPOUND, &file);
            snprintf(what, sizeof what, "style %08x: SaveReportToStorageByWindow (file) saves 3 rows", style);
            /* The commit runs only after a save of 3 rows, and it has to come before the file is
               opened again by name. The storage is then released, so the file is read back with no
               writer holding it. */
            check(SaveReportToStorageByWindow(window, file, 0) == 3 && lvStorageCommit(file) == 0, what);
            lvStorageRelease(file);
            after[0] = 0;
            ext->slots->OpenReportFile(ext, name, NULL, &opened);
            /* This entry answers 0 for success, whereas LoadReportFileData answers 1; mixing the
               two up would skip the comparison text. */
            if (opened != NULL && LoadReportFileDataByInstance(opened, name) == 0) rows_text(opened, 3, after, sizeof after);
            snprintf(what, sizeof what, "style %08x: the rows load back from the file", style);
            check(opened != NULL && strcmp(before, after) == 0, what);
            if (opened != NULL) ext->slots->DestroyInstance(ext, opened);
        }
        /* SaveReportDataToStorage and SaveReportDataToFile. */
        {
            char16_t name[1024];
            char path[1024];
            lvStorage* memory = NULL;
            /* The copy starts with one row of its own, 9 and Zed, in the same columns. Rows loaded
               from the storage therefore have to replace it: a load that did nothing, or one that
               appended, would give a different text. */
            LXInstance* copy = compile(kOther);
            lvWindow copyWindow = window_of(copy, 0x80000000u, NULL);
            lvStorageCreate(NULL, LV_STORAGE_COMPOUND, &memory);
            snprintf(what, sizeof what, "style %08x: SaveReportDataToStorage writes the rows", style);
            check(SaveReportDataToStorage(window, memory, 0) == 0, what);
            after[0] = 0;
            if (ext->slots->LoadReportFileData(ext, copy, memory) == 1) rows_text(copy, 3, after, sizeof after);
            snprintf(what, sizeof what, "style %08x: the rows load back from the data storage", style);
            check(strcmp(before, after) == 0, what);
            lvStorageRelease(memory);

            lvDestroyWindow(copyWindow);
            ext->slots->DestroyInstance(ext, copy);

            /* Compiled anew, because the first copy now holds the expected rows and would match
               even if the file load did nothing. */
            copy = compile(kOther);
            copyWindow = window_of(copy, 0x80000000u, NULL);
            /* Numbered by the table row, so each pass writes a data file of its own and cannot
               read back the rows of another. */
            snprintf(path, sizeof path, "%s/data%u.qmr", folder, (unsigned)s);
            widen(path, name, 1024);
            snprintf(what, sizeof what, "style %08x: SaveReportDataToFile writes the rows", style);
            check(SaveReportDataToFile(window, name, 0) == 0, what);
            after[0] = 0;
            if (LoadReportFileDataByInstance(copy, name) == 0) rows_text(copy, 3, after, sizeof after);
            snprintf(what, sizeof what, "style %08x: the rows load back from the data file", style);
            check(strcmp(before, after) == 0, what);
            lvDestroyWindow(copyWindow);
            ext->slots->DestroyInstance(ext, copy);
        }
        lvDestroyWindow(window);
        ext->slots->DestroyInstance(ext, report);
    }
    /* Comes after the loop because some windows were made with this one as their parent. */
    lvDestroyWindow(parent);
    ext->slots->DestroyInstance(ext, parentReport);
}

/* LoadReportFileData refuses a storage whose rows do not fit the report
 * (a full state, whose rows carry their states) and leaves the rows. */
static void case_load_refuses(void) {
    LXInstance* report = compile(kInline);
    lvWindow window = window_of(report, 0x80000000u, NULL);
    void* bytes = NULL;
    int32_t length = 0;
    lvStorage* state = NULL;
    lvStorage* other = NULL;
    char before[512], after[512];
    /* The reference for the whole case: two refused loads and one accepted load must each leave
       this text. */
    rows_text(report, 3, before, sizeof before);
    sem->slots->GetFullState(sem, report, &bytes, &length);
    check(bytes != NULL && length > 0, "GetFullState");
    /* The state's bytes open as a valid storage, so the refusal that follows is about what the
       rows look like and not about unreadable data. */
    check(lvStorageFromBytes(bytes, (size_t)length, &state) == 0, "the full state is a storage");
    check(ext->slots->LoadReportFileData(ext, report, state) == -8, "LoadReportFileData refuses a full state (-8)");
    rows_text(report, 3, after, sizeof after);
    check(strcmp(before, after) == 0, "the rows are as they were");
    /* Another report's rows. */
    {
        LXInstance* narrowReport = compile(
            "release 10;\nlorvantine(units=1)\ndetail(height=20)\n"
            "table(column=(type=char(10) name=word dbname=\"w.word\"))\n"
            "data(\"alpha\", \"beta\")\n");
        lvWindow second = window_of(narrowReport, 0x80000000u, NULL);
        lvStorageCreate(NULL, LV_STORAGE_COMPOUND, &other);
        /* This report has one text column and two rows, against three columns in the one that
           loads it, so its rows cannot fit. */
        check(SaveReportToStorageByWindow(second, other, 0) == 2, "another report saved");
        check(ext->slots->LoadReportFileData(ext, report, other) == -8, "LoadReportFileData refuses other columns (-8)");
        rows_text(report, 3, after, sizeof after);
        check(strcmp(before, after) == 0, "the rows are as they were");
        lvStorageRelease(other);
        lvDestroyWindow(second);
        ext->slots->DestroyInstance(ext, narrowReport);
    }
    /* Its own rows load. */
    lvStorageCreate(NULL, LV_STORAGE_COMPOUND, &other);
    /* The counterpart to the refusals: the same entry with a storage saved from this very report
       must answer 1, or the two answers of -8 would prove little. */
    SaveReportToStorageByWindow(window, other, 0);
    check(ext->slots->LoadReportFileData(ext, report, other) == 1, "LoadReportFileData loads the report's own rows");
    rows_text(report, 3, after, sizeof after);
    check(strcmp(before, after) == 0, "the same rows");
    lvStorageRelease(other);
    lvStorageRelease(state);
    /* Freed after the storage built from these bytes is gone and while the report is still there,
       since the call takes the report as well. */
    lvFreeString(report, bytes);
    lvDestroyWindow(window);
    ext->slots->DestroyInstance(ext, report);
}

/* A database the case makes with the sqlite3 library. */
static int make_database(const char* name, const char* sql, char* path, size_t capacity) {
    sqlite3* db = NULL;
    char* error = NULL;
    snprintf(path, capacity, "%s/%s", folder, name);
    /* A file left by an earlier run would make CREATE TABLE fail, so it goes first. That there may
       be none does not matter. */
    remove(path);
    /* sqlite3_open can hand back a handle even when it fails, so the failure path closes it too.
       error stays null if the open itself failed, which is why a fixed text stands in for it. */
    if (sqlite3_open(path, &db) != SQLITE_OK || sqlite3_exec(db, sql, NULL, NULL, &error) != SQLITE_OK) {
        printf("sqlite: %s\n", error != NULL ? error : "cannot open");
        sqlite3_free(error);
        sqlite3_close(db);
        return 0;
    }
    sqlite3_close(db);
    return 1;
}

/* Reads the first column of the first row over a connection of its own, so it sees what reached
   the file and not what a report merely holds. Any failure gives -999, which no check expects. */
static long long query_number(const char* path, const char* sql) {
    sqlite3* db = NULL;
    sqlite3_stmt* statement = NULL;
    long long value = -999;
    if (sqlite3_open(path, &db) == SQLITE_OK && sqlite3_prepare_v2(db, sql, -1, &statement, NULL) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    /* The statement has to be finalized before the close, as sqlite3_close refuses a connection
       with open statements. Finalizing null does nothing. */
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

/* The text of the last database error the report raised (event 0x600). */
static LXInstance* watched;
/* Overwritten at each event and never emptied here. A case that provokes several errors must clear
   it in between, or an old message could pass for a new one. */
static char db_error[512];
static intptr_t on_notify(lvWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam, void* context) {
    (void)window;
    (void)lParam;
    (void)context;
    /* The event code is the upper half of wParam: 0x06000001 shifted right by 16 gives 0x600. The
       callback is told the window and not the report, so the case must set watched first. */
    if (message == 0x111 && (wParam >> 16) == 0x600 && watched != NULL) {
        char16_t text[512] = {0};
        int32_t rc = 0;
        sem->slots->GetDBErrorText(sem, watched, text, 512, &rc);
        narrow(text, db_error, sizeof db_error);
        return 1;
    }
    return 0;
}

/* Gives the transaction object and, through the parameter, the connection, null if connecting
   failed. The caller disconnects first and then releases the object. */
static lvTransactionFunctions* connect_to(const char* path, lvConnection** connection) {
    lvTransactionFunctions* tx = NULL;
    /* Both texts are static, so the pointers put into host stay valid after this function returns.
       A second call overwrites the file path, so one connection at a time is the rule. */
    static char16_t kind[] = u"SQLite";
    static char16_t file[1024];
    lvHostTransaction host;
    /* Connect receives the whole record, so the texts that are not set here must be null and not
       leftover stack contents. */
    memset(&host, 0, sizeof host);
    widen(path, file, 1024);
    host.texts[0] = kind;
    host.texts[1] = file;
    LX_CreateTransactionFunctions(&tx);
    *connection = NULL;
    if (tx != NULL) tx->slots->Connect(tx, &host, connection);
    return tx;
}

/* A key column that the report does not update: a new row with a value
 * there is refused by the update, the database keeps nothing of it, and
 * the report never shows a key the database does not hold. */
static void case_new_row_key(void) {
    char path[1024];
    /* id is the key but has no update=yes, while name has it. An insert made from this report
       therefore carries a name and no id, and the case turns on that. */
    static const char kKeyReport[] =
        "release 10;\n"
        "lorvantine(units=1 processing=0)\n"
        "detail(height=20)\n"
        "table(column=(type=long name=id dbname=\"items.id\" key=yes)\n"
        " column=(type=char(20) name=name dbname=\"items.name\" update=yes)\n"
        " retrieve=\"SELECT id, name FROM items ORDER BY id\" update=\"items\" updatewhere=0)\n"
        "column(band=detail id=1 x=\"0\" y=\"2\" height=\"14\" width=\"40\")\n"
        "column(band=detail id=2 x=\"48\" y=\"2\" height=\"14\" width=\"96\")\n";
    lvTransactionFunctions* tx;
    lvConnection* connection = NULL;
    LXInstance* report;
    lvWindow window;
    int32_t out = -99, row = 0, id = 999;
    char16_t name[] = u"Cedar";
    /* The single row has id 502. An INTEGER PRIMARY KEY left out of an insert gets the largest id
       plus one, so the next row will be 503. */
    if (!make_database("keys.db",
                       "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
                       "INSERT INTO items VALUES (502, 'Ash');",
                       path, sizeof path)) {
        check(0, "database");
        return;
    }
    tx = connect_to(path, &connection);
    check(connection != NULL, "Connect");
    report = compile(kKeyReport);
    window = window_of(report, 0x80000000u, NULL);
    /* Set before the callback is registered, so an event raised at any later step finds the report
       it has to ask for its error text. */
    watched = report;
    ext->slots->SetNotifyCallback(ext, report, on_notify);
    sem->slots->SetTransObject(sem, report, connection, &out);
    sem->slots->Retrieve(sem, report, 0, NULL, &out);
    /* Retrieve stores the number of rows it read, here the single row Ash. */
    check(out == 1, "Retrieve");
    /* Row 0 asks for a place at the end: with one row present, the new one is row 2. Later steps
       use the number that came back. */
    sem->slots->InsertRow(sem, report, 0, 0, &row);
    check(row == 2, "InsertRow");
    /* The value goes in by address and its C type has to agree with the type code before the row:
       code 12 is used with an int32_t, code 1 further down with UTF-16 text. */
    sem->slots->SetItem(sem, report, 12, row, 1, 0, &id, &out);
    check(out == 0, "the new row's key set to 999");
    sem->slots->SetItem(sem, report, 1, row, 2, 0, name, &out);
    /* Reset because the SetItem before it also stores into out; the -1 must come from Update. */
    out = -99;
    sem->slots->Update(sem, report, 0, 0, &out);
    check(out == -1, "Update refuses a new row whose key the report does not insert");
    check(query_number(path, "SELECT count(*) FROM items") == 1, "the database got no row");
    printf("     %s\n", db_error);
    check(strstr(db_error, "key column id") != NULL, "the database error event names the key column");
    /* Without a key, the database chooses it; an update then succeeds. */
    sem->slots->SetItemNull(sem, report, row, 1, &out);
    out = -99;
    sem->slots->Update(sem, report, 0, 0, &out);
    check(out == 0, "Update writes the new row without a key");
    /* Looks for both the name and the id, so it holds only if the row was inserted and SQLite
       picked 503 itself. The 999 that was refused must not turn up. */
    check(query_number(path, "SELECT count(*) FROM items WHERE name = 'Cedar' AND id = 503") == 1,
          "the database chose the key");
    /* The report does not know that key (no identity=yes): the row's next
     * update, and its deletion, find no row, and the message says why. */
    {
        char16_t renamed[] = u"Birch";
        int deleting;
        /* The first pass renames the row and the second deletes it, each followed by its own
           Update. The rename is still pending when the delete is tried, because its update was
           refused. */
        for (deleting = 0; deleting < 2; ++deleting) {
            /* Without this the second pass could pass on the message left from the first. */
            db_error[0] = 0;
            if (deleting) sem->slots->DeleteRow(sem, report, row, 0, &out);
            else sem->slots->SetItem(sem, report, 1, row, 2, 0, renamed, &out);
            out = -99;
            sem->slots->Update(sem, report, 0, 0, &out);
            printf("     %s\n", db_error);
            check(out == -1, deleting ? "Update refuses to delete the row whose key it does not know"
                                      : "Update refuses to change the row whose key it does not know");
            check(strstr(db_error, "key column id is unknown") != NULL && strstr(db_error, "identity=yes") != NULL,
                  "the message says the key is unknown and names identity=yes");
            /* Still named Cedar and still present, so neither the rename to Birch nor the deletion
               reached the database. */
            check(query_number(path, "SELECT count(*) FROM items WHERE name = 'Cedar' AND id = 503") == 1,
                  "the database row stays");
        }
    }
    lvDestroyWindow(window);
    ext->slots->DestroyInstance(ext, report);
    /* After the report is gone, since the report was given this connection by SetTransObject. */
    tx->slots->Disconnect(tx, connection, NULL);
    tx->slots->Release(tx);
}

/* The graph of a report: HasGraph and the graph slots find it by its name,
 * and a name that is no graph gets LV_NO_GRAPH from every slot. */
static void case_graph(void) {
    /* Three rows in two departments, with a appearing twice, so counting categories and summing
       values give results that counting rows would not: two categories, and 10 + 5 for a. */
    static const char kGraphReport[] =
        "release 10;\n"
        "lorvantine(units=1 processing=0)\n"
        "detail(height=20)\n"
        "summary(height=200)\n"
        "table(column=(type=char(10) name=dept dbname=\"e.dept\")\n"
        " column=(type=number name=sal dbname=\"e.sal\"))\n"
        "column(band=detail id=1 x=\"0\" y=\"2\" height=\"14\" width=\"60\")\n"
        "graph(band=summary name=g_sal x=\"0\" y=\"0\" height=\"180\" width=\"300\" graphtype=\"7\" "
        "category=\"dept\" values=\"sum(sal for graph)\" legend=\"0\")\n"
        "data(\"a\", 10, \"b\", 20, \"a\", 5)\n";
    LXInstance* report = compile(kGraphReport);
    lvWindow window = window_of(report, 0x80000000u, NULL);
    lvReportGraphFunctions* graphs = NULL;
    lvGraphFunctions* chart = NULL;
    int32_t has = -99, out = -99;
    double value = 0;
    check(LX_CreateGraphFunctions(&graphs) == 1 && graphs != NULL, "LX_CreateGraphFunctions");
    /* Three results are told apart: the return value says the call ran, out whether the object was
       found to be a graph, and has gives the yes or no. */
    check(ext->slots->HasGraph(ext, report, u"g_sal", &has, &out) == 1 && out == 0 && has == 1,
          "HasGraph answers 1 for the report's graph");
    has = -99;
    check(ext->slots->HasGraph(ext, report, u"G_SAL", &has, &out) == 1 && has == 1, "whatever the case of its name");
    check(ext->slots->HasGraph(ext, report, u"nothing", &has, &out) == 1 && out == LV_BAD_HANDLE,
          "HasGraph: no such object");
    graphs->slots->CategoryCount(graphs, report, u"g_sal", &out);
    /* The rows a, b, a make two categories, because equal texts share one. */
    check(out == 2, "CategoryCount");
    graphs->slots->SeriesCount(graphs, report, u"g_sal", &out);
    check(out == 1, "SeriesCount");
    graphs->slots->GetDataValue(graphs, report, u"g_sal", 1, 1, &value);
    /* Series 1, point 1 is department a, whose rows hold 10 and 5, so the graph's sum is 15. */
    check(value == 15, "GetDataValue");
    /* Set back to 0 so that the code has to be stored by this call. The same is done before each
       of the next two. */
    out = 0;
    graphs->slots->SeriesCount(graphs, report, u"nothing", &out);
    check(out == LV_NO_GRAPH, "SeriesCount stores LV_NO_GRAPH for no graph");
    out = 0;
    graphs->slots->CategoryCount(graphs, report, u"nothing", &out);
    check(out == LV_NO_GRAPH, "CategoryCount stores LV_NO_GRAPH for no graph");
    value = 0;
    graphs->slots->GetDataValue(graphs, report, u"nothing", 1, 1, &value);
    check(value == LV_NO_GRAPH, "GetDataValue stores LV_NO_GRAPH for no graph");
    /* The stand-alone chart works in this build. */
    check(CreateGraphFunctions(&chart) == 1 && chart != NULL, "CreateGraphFunctions makes a chart");
    /* This chart belongs to no report: it is filled by hand and has its own Release, separate from
       the report's graph functions. */
    if (chart != NULL) {
        int32_t series = 0;
        chart->slots->AddSeries(chart, u"s", &series);
        chart->slots->AddDataNumber(chart, series, 4.5, &out);
        check(chart->slots->SeriesCount(chart, &out) == 1 && out == 1, "the chart holds its series");
        chart->slots->Release(chart);
    }
    graphs->slots->Release(graphs);
    lvDestroyWindow(window);
    ext->slots->DestroyInstance(ext, report);
}

/* A refused call changes nothing: on a chart whose categories are texts,
 * a pair whose value the value axis does not take (a text) is refused
 * with -5 by every adding, inserting and setting slot, whatever its
 * category's kind, and the categories and points stay as they were. */
static void case_chart_refusals(void) {
    /* Month 4 counts from 0 and so is May. The time part is marked absent, which makes this a
       plain date. */
    static const lvDateTime kDay = {0, 126, 4, 1, LV_NO_TIME, 0, 0, 0};
    enum { ADD, INSERT, SET };
    static const struct {
        /* how picks the kind of slot and dated the type of the category, so the six rows pair each
           of the three ways with both types. */
        int how;
        int dated; /* the category a date rather than a number */
        const char* what;
    } cases[] = {
        {ADD, 0, "AddDataStringNumber"},    {INSERT, 0, "InsertDataStringNumber"},
        {SET, 0, "SetDataStringNumber"},    {ADD, 1, "AddDataStringDateTime"},
        {INSERT, 1, "InsertDataStringDateTime"}, {SET, 1, "SetDataStringDateTime"},
    };
    /* Each case builds its own chart, so a change that slipped through in one cannot upset the
       counts of the next. */
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        lvGraphFunctions* chart = NULL;
        int32_t series = 0, out = 0, answer = 0, bern = -99, zurich = -99;
        double value = 0;
        char what[160];
        if (CreateGraphFunctions(&chart) != 1 || chart == NULL) {
            check(0, "CreateGraphFunctions");
            return;
        }
        chart->slots->AddSeries(chart, u"s", &series);
        /* The two texts make the category axis one of texts. The later calls bring a third one,
           which would raise the count to 3 if it were kept. */
        chart->slots->AddCategoryString(chart, u"Z\u00fcrich", &out);
        chart->slots->AddCategoryString(chart, u"Bern", &out);
        chart->slots->AddDataNumberString(chart, series, 4.0, u"Bern", &out);
        /* Looked up instead of assumed, since the position is needed both as the target of the set
           slots and for reading the value back. */
        chart->slots->FindCategoryString(chart, u"Bern", &bern);
        /* The add slots store their result through a pointer, while the insert and set slots
           return it, so both kinds are gathered in answer. */
        switch (cases[i].how) {
        case ADD:
            if (cases[i].dated) chart->slots->AddDataStringDateTime(chart, series, u"K\u00f6ln", &kDay, 12, &answer);
            else chart->slots->AddDataStringNumber(chart, series, u"K\u00f6ln", 2.5, &answer);
            break;
        case INSERT:
            answer = cases[i].dated ? chart->slots->InsertDataStringDateTime(chart, series, 1, u"K\u00f6ln", &kDay, 12)
                                    : chart->slots->InsertDataStringNumber(chart, series, 1, u"K\u00f6ln", 2.5);
            break;
        default:
            /* Aimed at the point that holds 4, so a refusal that came after a partial change would
               show in Bern's value. */
            answer = cases[i].dated ? chart->slots->SetDataStringDateTime(chart, series, bern, u"K\u00f6ln", &kDay, 12)
                                    : chart->slots->SetDataStringNumber(chart, series, bern, u"K\u00f6ln", 2.5);
            break;
        }
        snprintf(what, sizeof what, "%s with a text value answers -5: %d", cases[i].what, answer);
        check(answer == -5, what);
        /* Found again after the refusal to show that the older category is still there and not
           merely that the count is right. */
        chart->slots->FindCategoryString(chart, u"Z\u00fcrich", &zurich);
        chart->slots->GetDataValue(chart, series, bern, &value);
        snprintf(what, sizeof what, "%s refused: 2 categories (%d), Zurich found (%d), Bern still 4 (%g)",
                 cases[i].what, chart->slots->CategoryCount(chart), zurich, value);
        /* On this chart CategoryCount returns the number itself, unlike the report graph's slot,
           which stores it. Both lookups started at -99, so at least 1 means they were found. */
        check(chart->slots->CategoryCount(chart) == 2 && zurich >= 1 && bern >= 1 && value == 4.0, what);
        chart->slots->Release(chart);
    }
}

/* SetItem refuses an impossible value with -4, as SetItemFromString
 * refuses its text, and the item keeps its value; the possible values
 * beside each are taken. */
static void case_impossible_items(void) {
    /* One row with a valid value in each of five typed columns, so a refused item has something to
       lose and the row text shows it if it does. */
    static const char kItems[] =
        "release 10;\n"
        "lorvantine(units=1)\n"
        "detail(height=20)\n"
        "table(column=(type=date name=d dbname=\"t.d\")\n"
        " column=(type=time name=t dbname=\"t.t\")\n"
        " column=(type=datetime name=dt dbname=\"t.dt\")\n"
        " column=(type=decimal(2) name=amount dbname=\"t.amount\")\n"
        " column=(type=char(8) name=word dbname=\"t.word\"))\n"
        "data(2024-03-05, 10:11:12, 2024-03-05 10:11:12, 12.5, \"word\")\n";
    /* year less 1900, month from 0 */
    static const lvDateTime kFeb30 = {0, 126, 1, 30, LV_NO_TIME, 0, 0, 0};
    /* Months run from 0 to 11, so 12 is the first one too high, although a host counting from 1
       would mean December by it. */
    static const lvDateTime kMonth12 = {0, 126, 12, 18, LV_NO_TIME, 0, 0, 0};
    static const lvDateTime kDay0 = {0, 126, 0, 0, LV_NO_TIME, 0, 0, 0};
    /* Stands beside the same day one year earlier in the record's count, 124: that year is a leap
       year and this one is not, so the check has to know the year. */
    static const lvDateTime kFeb29Of2025 = {0, 125, 1, 29, LV_NO_TIME, 0, 0, 0};
    static const lvDateTime kFeb29Of2024 = {0, 124, 1, 29, LV_NO_TIME, 0, 0, 0};
    /* LV_NO_DATE marks a plain time. Hour, minute and second are each out of range here, while the
       next record has only the hour one too high. */
    static const lvDateTime kLate = {0, LV_NO_DATE, 0, 0, 25, 61, 99, 0};
    static const lvDateTime kHour24 = {0, LV_NO_DATE, 0, 0, 24, 0, 0, 0};
    static const lvDateTime kMillion = {1000000, LV_NO_DATE, 0, 0, 10, 0, 0, 0};
    /* The highest time that is accepted. The first field counts microseconds, so 999999 fits and
       the 1000000 of the record above is a whole second too many. */
    static const lvDateTime kLastSecond = {999999, LV_NO_DATE, 0, 0, 23, 59, 59, 0};
    static const lvDateTime kBadDateTime = {0, 126, 1, 30, 10, 0, 0, 0};
    /* The day is valid and the minute is not; in the record before it is the other way round. Both
       parts of a date-time are thus checked by themselves. */
    static const lvDateTime kBadTimeOfDateTime = {0, 126, 1, 3, 10, 60, 0, 0};
    static const lvDateTime kDateTime = {0, 126, 1, 28, 23, 59, 59, 0};
    /* The number is 125 divided by 10 to the scale, so scale 2 would mean 1.25. The three records
       show where the limit lies: 28 is taken, 29 and 40 are not. */
    static const lvDecimal kScale40 = {125, 0, 0, 40, 0, 0, 0};
    static const lvDecimal kScale29 = {125, 0, 0, 29, 0, 0, 0};
    static const lvDecimal kScale28 = {125, 0, 0, 28, 0, 0, 0};
    static const struct {
        /* type is the code SetItem is given and column the place it goes to. value must point at
           what that code calls for: a date-time record for 3, 4 and 5, a decimal record for 10,
           UTF-16 text for 1. */
        int32_t type, column;
        const void* value;
        int32_t answer;
        const char* what;
    } cases[] = {
        {4, 1, &kFeb30, -4, "February 30"},
        {4, 1, &kMonth12, -4, "month 12"},
        {4, 1, &kDay0, -4, "day 0"},
        {4, 1, &kFeb29Of2025, -4, "February 29, 2025"},
        {4, 1, &kFeb29Of2024, 0, "February 29, 2024"},
        {5, 2, &kLate, -4, "25:61:99"},
        {5, 2, &kHour24, -4, "24:00:00"},
        {5, 2, &kMillion, -4, "a fraction of 1000000 microseconds"},
        {5, 2, &kLastSecond, 0, "23:59:59.999999"},
        {3, 3, &kBadDateTime, -4, "February 30 at 10:00"},
        {3, 3, &kBadTimeOfDateTime, -4, "February 3 at 10:60"},
        {3, 3, &kDateTime, 0, "February 28 at 23:59:59"},
        {10, 4, &kScale40, -4, "decimal scale 40"},
        {10, 4, &kScale29, -4, "decimal scale 29"},
        {10, 4, &kScale28, 0, "decimal scale 28"},
        {1, 5, u"abcdefghijkl", -4, "12 characters into char(8)"},
        {1, 5, u"abcdefghi", -4, "9 characters into char(8)"},
        {1, 5, u"abcdefgh", 0, "8 characters into char(8)"},
    };
    /* A new report for each case, because an accepted value changes the row and would alter the
       starting point of the next. */
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        LXInstance* report = compile(kItems);
        lvWindow window = window_of(report, 0x80000000u, NULL);
        char before[256], after[256], what[200];
        int32_t out = -99;
        rows_text(report, 5, before, sizeof before);
        sem->slots->SetItem(sem, report, cases[i].type, 1, cases[i].column, 0, cases[i].value, &out);
        rows_text(report, 5, after, sizeof after);
        snprintf(what, sizeof what, "SetItem of %s answers %d: %d", cases[i].what, cases[i].answer, out);
        check(out == cases[i].answer, what);
        /* Only a refused value promises an unchanged row; for an accepted one the answer 0 is what
           is checked. */
        if (cases[i].answer != 0) {
            snprintf(what, sizeof what, "refused %s: the row stays as it was", cases[i].what);
            check(strcmp(before, after) == 0, what);
        }
        lvDestroyWindow(window);
        ext->slots->DestroyInstance(ext, report);
    }
    /* The text forms of the same values, as SetItemFromString reads them. */
    {
        static const struct {
            int32_t column;
            const char* text;
        } texts[] = {{1, "2026-02-30"}, {2, "25:61:99"}, {5, "abcdefghijkl"}};
        LXInstance* report = compile(kItems);
        lvWindow window = window_of(report, 0x80000000u, NULL);
        /* One report is enough for the three texts, since each must be refused and so leaves
           nothing behind for the next. */
        for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
            char16_t text[32];
            char what[96];
            int32_t out = -99;
            widen(texts[i].text, text, 32);
            sem->slots->SetItemFromString(sem, report, 1, texts[i].column, text, 0, &out);
            snprintf(what, sizeof what, "SetItemFromString of %s answers -4: %d", texts[i].text, out);
            check(out == -4, what);
        }
        lvDestroyWindow(window);
        ext->slots->DestroyInstance(ext, report);
    }
}

/* The answers the header documents: one code for one fault in every
 * getter, the date-time and decimal records, the column types, and a
 * missing retrieval argument worded for a host. */
static void case_answers(void) {
    /* Five columns, one for each kind of value the getters are asked for. The last item is null on
       purpose. */
    static const char kTyped[] =
        "release 10;\n"
        "lorvantine(units=1)\n"
        "detail(height=20)\n"
        "table(column=(type=long name=id dbname=\"t.id\")\n"
        " column=(type=date name=d dbname=\"t.d\")\n"
        " column=(type=time name=t dbname=\"t.t\")\n"
        " column=(type=decimal(2) name=amount dbname=\"t.amount\")\n"
        " column=(type=char(8) name=word dbname=\"t.word\"))\n"
        "data(7, 2024-03-05, 10:11:12, -12.5, null)\n";
    LXInstance* report = compile(kTyped);
    lvWindow window = window_of(report, 0x80000000u, NULL);
    /* With five columns, 0 lies below the first, 6 is one past the last and 99 is far outside. */
    static const int columns[] = {0, 6, 99};
    lvDateTime when;
    lvDecimal amount;
    int32_t rc = 0, type = 0;
    for (size_t i = 0; i < sizeof columns / sizeof columns[0]; ++i) {
        char16_t text[16];
        double number = 0;
        /* They start at 0, which would mean success, so a getter that stores nothing fails the
           check. Each getter has a variable of its own, and the label can then show which one
           differs. */
        int32_t a = 0, b = 0, c = 0, d = 0;
        char what[96];
        sem->slots->GetItemString(sem, report, 1, columns[i], text, 16, 0, 0, &a);
        sem->slots->GetItemNumber(sem, report, 1, columns[i], &number, 0, 0, &b);
        sem->slots->GetItemDateTime(sem, report, 1, columns[i], &when, 0, 0, &c);
        ext->slots->GetItemStringLength(ext, report, 1, columns[i], 0, 0, &d);
        snprintf(what, sizeof what, "column %d is no column for every getter (LV_NO_COLUMN): %d %d %d %d", columns[i],
                 a, b, c, d);
        check(a == LV_NO_COLUMN && b == LV_NO_COLUMN && c == LV_NO_COLUMN && d == LV_NO_COLUMN, what);
    }
    sem->slots->GetItemDateTime(sem, report, 1, 2, &when, 0, 0, &rc);
    /* Worked out from 2024-03-05: 2024 less 1900 is 124 and March counted from 0 is 2. A plain
       date has no time of day, and the hour carries that mark. */
    check(rc == 0 && when.year == 124 && when.month == 2 && when.day == 5 && when.hour == LV_NO_TIME,
          "a date: year less 1900, month from 0, no time part");
    sem->slots->GetItemDateTime(sem, report, 1, 3, &when, 0, 0, &rc);
    check(rc == 0 && when.year == LV_NO_DATE && when.hour == 10 && when.minute == 11 && when.second == 12,
          "a time: no date part");
    sem->slots->GetItemDecimal(sem, report, 1, 4, &amount, 0, 0, &rc);
    {
        /* Accepts either way of holding the number: 1250 with scale 2 and 125 with scale 1 both
           come to 12.5. The sign is kept apart from the digits, so the value stays positive here. */
        double value = (double)amount.lo;
        for (int i = 0; i < amount.scale; ++i) value /= 10;
        check(rc == 0 && amount.mid == 0 && amount.hi == 0 && value == 12.5 && amount.sign == LV_DECIMAL_NEGATIVE,
              "a decimal: the whole number over 10 to the scale, negative");
    }
    {
        /* Starts with a letter in it, so an empty text afterwards proves that the getter cleared
           the buffer for the null item. */
        char16_t text[16] = {'x', 0};
        sem->slots->GetItemString(sem, report, 1, 5, text, 16, 0, 0, &rc);
        check(rc == LV_NULL_VALUE && text[0] == 0, "a null item: LV_NULL_VALUE and an empty text");
    }
    ext->slots->GetColumnType(ext, report, 2, &type);
    check(type == 4, "GetColumnType: 4 date");
    ext->slots->GetColumnType(ext, report, 4, &type);
    check(type == 10, "GetColumnType: 10 decimal");
    ext->slots->GetColumnType(ext, report, 5, &type);
    check(type == 1, "GetColumnType: 1 string");
    {
        /* The query needs dept, but the run below passes no arguments at all. It names no table,
           so the missing argument is the fault to be met first. */
        static const char kArgument[] =
            "release 10;\nlorvantine(units=1)\ndetail(height=20)\n"
            "table(column=(type=long name=id dbname=\"t.id\") retrieve=\"SELECT 1 AS id WHERE :dept > 0\" "
            "arguments=((\"dept\", number)))\n";
        char message[256] = "";
        char path[1024], database[1100];
        sqlite3* db = NULL;
        snprintf(path, sizeof path, "%s/empty.db", folder);
        /* Opened and closed just to have a database to connect to; it needs no tables. */
        sqlite3_open(path, &db);
        sqlite3_close(db);
        snprintf(database, sizeof database, "sqlite:%s", path);
        rc = lvRunReport(kArgument, strlen(kArgument), database, NULL, NULL, 0, NULL, NULL, message, sizeof message);
        printf("     %s\n", message);
        /* The message has to name the argument, and it must not contain "--", which would be
           wording meant for someone at a command line. */
        check(rc == 1 && strstr(message, "retrieval argument 'dept'") != NULL && strstr(message, "--") == NULL,
              "a missing retrieval argument is named for a host");
    }
    lvDestroyWindow(window);
    ext->slots->DestroyInstance(ext, report);
}

/* Answers a host tells apart: a text cut before a surrogate pair, never
 * inside it; no buffer; a column name for no column; a data value of a
 * series or point the chart lacks; HasGraph of an object that is no graph. */
static void case_answers_apart(void) {
    /* Two columns and three rows, giving three categories with one value each. The first number
       has many digits for the length check, and the last is negative for the check of data values. */
    static const char kReport[] =
        "release 10;\n"
        "lorvantine(units=1)\n"
        "detail(height=20)\n"
        "summary(height=200)\n"
        "table(column=(type=number name=n dbname=\"t.n\")\n"
        " column=(type=char(20) name=s dbname=\"t.s\"))\n"
        "column(band=detail id=1 x=\"0\" y=\"2\" height=\"14\" width=\"60\" name=n)\n"
        "graph(band=summary name=g x=\"0\" y=\"0\" height=\"180\" width=\"300\" graphtype=\"7\" "
        "category=\"s\" values=\"sum(n for graph)\" legend=\"0\")\n"
        "data(1234567.125, \"a\", 2, \"b\", -14, \"c\")\n";
    /* "a", a pair (U+1F600), "b": what each capacity keeps. */
    static const struct {
        /* The text is four units long: a, the two halves of the pair, b. The capacity counts the
           closing NUL. Capacity 3 has room for two units, but the second would be half a pair, so
           one is kept; capacity 4 holds a and the whole pair, and from 5 on all four fit. */
        int32_t capacity;
        int kept;
    } cuts[] = {{1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 4}, {6, 4}};
    LXInstance* report = compile(kReport);
    lvWindow window = window_of(report, 0x80000000u, NULL);
    lvReportGraphFunctions* graphs = NULL;
    char16_t text[32];
    int32_t out = -99, length = -99, has = -99;
    char what[160];
    sem->slots->SetItem(sem, report, 1, 2, 2, 0, u"a\U0001F600b", &out);
    for (size_t i = 0; i < sizeof cuts / sizeof cuts[0]; ++i) {
        int kept = 0;
        /* Fills each unit with 0x5555, which is not zero, so the count below can end early only at
           a NUL that the getter wrote. */
        memset(text, 0x55, sizeof text);
        sem->slots->GetItemString(sem, report, 2, 2, text, cuts[i].capacity, 0, 0, &out);
        while (kept < 32 && text[kept] != 0) ++kept;
        snprintf(what, sizeof what, "capacity %d keeps %d units, no lone high surrogate: %d (last %04x)",
                 (int)cuts[i].capacity, cuts[i].kept, kept, kept > 0 ? (unsigned)text[kept - 1] : 0u);
        check(out == 0 && kept == cuts[i].kept, what);
    }
    ext->slots->GetItemTextLength(ext, report, 1, 1, 0, 0, &length);
    {
        /* GetItemTextLength leaves out the closing NUL, hence the one extra unit. A length one too
           small would cut the last digit and fail the comparison. */
        char16_t* whole = malloc(((size_t)length + 1) * sizeof(char16_t));
        char shown[32];
        sem->slots->GetItemString(sem, report, 1, 1, whole, length + 1, 0, 0, &out);
        narrow(whole, shown, sizeof shown);
        check(out == 0 && strcmp(shown, "1234567.125") == 0, "a buffer of GetItemTextLength + 1 holds the whole text");
        free(whole);
    }
    /* Set again before each of the two calls, so the second cannot pass on the code the first one
       stored. */
    out = -99;
    sem->slots->GetItemFormattedString(sem, report, 1, 1, text, 0, 0, 0, &out);
    check(out == LV_NO_BUFFER, "GetItemFormattedString of capacity 0 answers LV_NO_BUFFER, as GetItemString does");
    out = -99;
    sem->slots->GetItemFormattedString(sem, report, 1, 1, NULL, 16, 0, 0, &out);
    check(out == LV_NO_BUFFER, "GetItemFormattedString without a buffer answers LV_NO_BUFFER");
    {
        /* The report has two columns, so 3 is the first number past the end, while 0 lies below
           the first. */
        static const int16_t columns[] = {0, 3, 99, 1001};
        for (size_t i = 0; i < sizeof columns / sizeof columns[0]; ++i) {
            /* Not null at the start, so the slot must store the null itself; leaving the pointer
               alone would fail. */
            const char16_t* name = u"left";
            ext->slots->GetColumnName(ext, report, columns[i], &name, 0);
            snprintf(what, sizeof what, "GetColumnName(%d) gives a null name", columns[i]);
            check(name == NULL, what);
        }
    }
    check(LX_CreateGraphFunctions(&graphs) == 1 && graphs != NULL, "LX_CreateGraphFunctions");
    {
        /* The chart: categories a, b, c of one series (the values 1234567.125, 2, -14). */
        static const struct {
            /* answer is 1 for a point that exists and -1 otherwise. The series has three points,
               so 4 and 0 miss it on either side, and series 0, 2 and 9 do not exist in a chart
               with one series. */
            int32_t series, point, answer;
            double value;
        } points[] = {{1, 3, 1, -14}, {1, 1, 1, 1234567.125}, {1, 4, -1, 0}, {1, 0, -1, 0},
                      {9, 1, -1, 0},  {0, 1, -1, 0},          {2, 1, -1, 0}};
        for (size_t i = 0; i < sizeof points / sizeof points[0]; ++i) {
            /* Stays 99 when there is no such point: the slot may write the value only when it
               answers 1. */
            double value = 99;
            out = -99;
            graphs->slots->GetDataValueChecked(graphs, report, u"g", points[i].series, points[i].point, 1, &value, &out);
            snprintf(what, sizeof what, "GetDataValueChecked series %d point %d: out %d value %g", points[i].series,
                     points[i].point, out, value);
            check(out == points[i].answer && value == (points[i].answer == 1 ? points[i].value : 99), what);
        }
        out = -99;
        /* Asked of a column, with no place for a value: the code must arrive through out alone.
           Point 3 really holds -14, so a value by itself could not be relied on to signal an
           error. */
        graphs->slots->GetDataValueChecked(graphs, report, u"n", 1, 1, 1, NULL, &out);
        check(out == LV_NO_GRAPH, "GetDataValueChecked of a column: LV_NO_GRAPH, apart from a value of -14");
    }
    {
        /* One name belongs to a column and the other to nothing; both must give the same answer,
           and has must be set to 0. */
        static const char16_t* const names[] = {u"n", u"nothing"};
        for (size_t i = 0; i < 2; ++i) {
            has = -99;
            out = -99;
            ext->slots->HasGraph(ext, report, names[i], &has, &out);
            snprintf(what, sizeof what, "HasGraph of an object that is no graph: has %d out %d", has, out);
            check(has == 0 && out == LV_BAD_HANDLE, what);
        }
    }
    graphs->slots->Release(graphs);
    lvDestroyWindow(window);
    ext->slots->DestroyInstance(ext, report);
}

/* lvShutdown: refused while the host holds something; then every entry
 * that would make something answers "not started". */
static void case_shutdown(void) {
    LXInstance* report = compile(kInline);
    lvWindow window = window_of(report, 0x80000000u, NULL);
    char message[256] = "";
    lvStorage* storage = NULL;
    lvGraphFunctions* chart = NULL;
    int rc;
    /* Asked with the report and its window alive, then again with just the two interface objects
       left. The two refusals show that either kind of holding is enough to block it. */
    check(lvShutdown() == -1, "lvShutdown refuses while a report lives");
    lvDestroyWindow(window);
    ext->slots->DestroyInstance(ext, report);
    check(lvShutdown() == -1, "lvShutdown refuses while interface objects live");
    ext->slots->Release(ext);
    sem->slots->Release(sem);
    /* Set to null because main still runs its own release after the case and skips null pointers. */
    ext = NULL;
    sem = NULL;
    check(lvShutdown() == 0, "lvShutdown once the host holds nothing");
    check(lvShutdown() == 0, "a second lvShutdown is done already");
    /* From here on the library stays down, so nothing that needs a report can follow in this
       process. */
    check(CreateExternalFunctions() == NULL && CreateSemanticFunctions() == NULL, "the factories make nothing");
    check(CreateGraphFunctions(&chart) == 0 && chart == NULL, "CreateGraphFunctions makes nothing");
    rc = lvCheckSource(kInline, strlen(kInline), message, sizeof message);
    check(rc == -1 && strstr(message, "shut down") != NULL, "lvCheckSource: not started");
    /* The pointer must stay null as well, so a host that tests just the pointer is not misled. */
    check(lvStorageCreate(NULL, LV_STORAGE_COMPOUND, &storage) == -8 && storage == NULL, "lvStorageCreate: -8");
}

/* Printing all day loses nothing: a report with texts in other scripts
 * (Chinese, Japanese, Korean) printed to PDF and PostScript again and
 * again, then lvShutdown; the test runs this under valgrind, which must
 * find no leak. */
static void case_print_clean(void) {
    /* The names are UTF-8 bytes and go to lvPrintReport as they are. They cannot go through
       compile, which widens each byte by itself. */
    static const char kScripts[] =
        "release 10;\n"
        "lorvantine(units=1 processing=0)\n"
        "detail(height=20)\n"
        "table(column=(type=char(30) name=name dbname=\"t.name\"))\n"
        "column(band=detail id=1 x=\"8\" y=\"2\" height=\"16\" width=\"200\")\n"
        "data(\"\xe5\xbc\xa0\xe4\xbc\x9f Anna\", \"\xe3\x81\x82\xe3\x81\x84 Bo\", \"\xe7\x94\xb0\xe4\xb8\xad Kei\",\n"
        " \"\xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80 Min\")\n";
    char path[1024], message[256];
    /* Even rounds print PDF and odd ones PostScript, so each target is used twice and whatever the
       first use sets up is met again by the second. */
    for (int i = 0; i < 4; ++i) {
        int32_t pages = 0;
        int target = i % 2 == 1 ? LV_PRINT_TO_POSTSCRIPT : LV_PRINT_TO_PDF;
        snprintf(path, sizeof path, "%s/print%d.%s", folder, i, target == LV_PRINT_TO_PDF ? "pdf" : "ps");
        check(lvPrintReport(kScripts, strlen(kScripts), NULL, NULL, NULL, 0, target, path, "", 1, &pages, NULL,
                            message, sizeof message, NULL, NULL) == 0 &&
                  pages == 1,
              "printed");
    }
    /* lvShutdown refuses while these live, so they are released here and set to null for main. */
    ext->slots->Release(ext);
    sem->slots->Release(sem);
    ext = NULL;
    sem = NULL;
    check(lvShutdown() == 0, "lvShutdown");
}

/* A whole file's bytes (NUL-ended, malloc'd), or null. */
static char* read_file(const char* path, size_t* length) {
    FILE* f = fopen(path, "rb");
    char* bytes = NULL;
    long size;
    if (f == NULL) return NULL;
    /* The size comes from seeking to the end, and each step runs only if the one before succeeded.
       A failure leaves bytes null, and the file is closed on both paths. length is written only
       after the buffer exists, so callers preset it. */
    if (fseek(f, 0, SEEK_END) == 0 && (size = ftell(f)) >= 0 && fseek(f, 0, SEEK_SET) == 0 &&
        (bytes = malloc((size_t)size + 1)) != NULL) {
        *length = fread(bytes, 1, (size_t)size, f);
        /* The extra byte allows the contents to be used as a C string, while length still gives
           the number of bytes read. */
        bytes[*length] = 0;
    }
    fclose(f);
    return bytes;
}

/* The lines lvRunReport writes, gathered. */
struct lines {
    /* used is the length of text without its NUL and stays below the size of the array. */
    char text[16384];
    size_t used;
};
static int gather(void* context, const char* line, size_t bytes) {
    struct lines* out = context;
    /* Refuses a line that would leave no room for the NUL: with 16380 bytes used, 3 more fit and 4
       do not. Returning 1 tells the run so instead of cutting the text without notice. */
    if (out->used + bytes >= sizeof out->text) return 1;
    memcpy(out->text + out->used, line, bytes);
    out->used += bytes;
    out->text[out->used] = 0;
    return 0;
}

/* The lines of a saved-report file run without a database and without the
 * child report's source. */
static void run_saved(const char* path, struct lines* out) {
    size_t length = 0;
    char* bytes = read_file(path, &length);
    char message[256] = {0};
    /* The same buffer serves both passes of its caller, so the lines of the first have to go
       before the second. */
    out->used = 0;
    out->text[0] = 0;
    /* With no folders set, a child report cannot be found by its source, so its rows can come only
       from the saved file. */
    lvSetReportFolders(NULL, 0);
    if (bytes == NULL || lvRunReport(bytes, length, NULL, NULL, NULL, 0, gather, out, message, sizeof message) != 0)
        printf("run %s: %s\n", path, message);
    free(bytes);
}

/* Every "height.autosize=yes" of a source made blanks. */
static void blank_autosize(char* source) {
    /* The blanks have the same length as the setting, 19 characters, so the rest of the source
       keeps its place and can be edited where it stands. After each change the search goes on from
       the same spot, which no longer matches. */
    static const char kAutosize[] = "height.autosize=yes";
    for (char* at = strstr(source, kAutosize); at != NULL; at = strstr(at, kAutosize))
        memset(at, ' ', sizeof kAutosize - 1);
}

/* A report whose rows show child reports (the master-detail example, or
 * reports nested three deep, given as the folder, the report and the SQL
 * of its database, a path of its own when absolute), retrieved and saved through the storage entries
 * before any child was shown (its rows are not sized by their children,
 * so its window measures none): the file holds every level of children
 * with every row's child rows, so running it with no database and no
 * child source gives what the source gives. The data-only entry writes
 * them too, into a file whose data it replaces. */
static void case_nested_save(const char* examples, const char* report_name, const char* sql_name) {
    char path[1024], sql_path[1024], report_path[1024], file_path[1024];
    char16_t file_name[1024];
    const char* folders[1];
    size_t length = 0, sql_length = 0;
    char* source;
    char* sql;
    char* database;
    /* Too large to place comfortably on the stack, and calloc leaves used at 0 and the text empty,
       as gather needs for its first line. */
    struct lines* want = calloc(1, sizeof *want);
    struct lines* got = calloc(1, sizeof *got);
    char message[256] = {0};
    snprintf(report_path, sizeof report_path, "%s/%s", examples, report_name);
    if (sql_name[0] == '/')
        snprintf(sql_path, sizeof sql_path, "%s", sql_name);
    else
        snprintf(sql_path, sizeof sql_path, "%s/%s", examples, sql_name);
    source = read_file(report_path, &length);
    sql = read_file(sql_path, &sql_length);
    check(source != NULL && sql != NULL && make_database("sample.db", sql, path, sizeof path), "the example and its database");
    folders[0] = examples;
    lvSetReportFolders(folders, 1);
    /* "sqlite:" is 7 characters and the closing NUL makes 8. */
    database = malloc(strlen(path) + 8);
    sprintf(database, "sqlite:%s", path);
    /* Child rows are written as lines that start with two blanks, so finding a line break followed
       by two blanks proves the reference text has some. Without it, two outputs that both lacked
       the children would compare as equal. */
    check(lvRunReport(source, length, database, NULL, NULL, 0, gather, want, message, sizeof message) == 0 &&
              strstr(want->text, "\n  ") != NULL,
          "the source runs with its child rows");
    /* Done after the reference run, so that run uses the source as it was written while the
       reports saved below do not size their rows by their children. */
    blank_autosize(source);
    /* The order of the passes matters: the first writes the whole report to a new file, and the
       second opens that same file and replaces just its data. */
    for (int dataOnly = 0; dataOnly < 2; ++dataOnly) {
        lvConnection* connection = NULL;
        lvTransactionFunctions* tx = connect_to(path, &connection);
        LXInstance* report = compile(source);
        lvWindow window = NULL;
        int32_t out = -99, rows = -99;
        lvStorage* file = NULL;
        snprintf(file_path, sizeof file_path, "%s/staff.qmr", folder);
        widen(file_path, file_name, 1024);
        /* Set on every pass, because run_saved clears the folders at the end of the one before. */
        lvSetReportFolders(folders, 1);
        sem->slots->SetTransObject(sem, report, connection, &out);
        sem->slots->Retrieve(sem, report, 0, NULL, &out);
        /* The number of parent rows, which is also what the save has to answer: child rows are not
           counted in it. */
        rows = row_count(report);
        check(out >= 1 && rows > 1, "the parent rows retrieved");
        /* The window comes after the retrieve, and nothing is drawn. */
        window = window_of(report, 0x80000000u, NULL);
        if (!dataOnly) {
            /* A file from an earlier run would otherwise be in the way. The second pass must not
               do this, since it needs the file of the first. */
            remove(file_path);
            check(lvStorageCreate(file_name, LV_STORAGE_COMPOUND, &file) == 0 &&
                      SaveReportToStorageByWindow(window, file, 0) == rows && lvStorageCommit(file) == 0,
                  "SaveReportToStorageByWindow saves the report unshown");
        } else {
            /* The file saved above; its rows written anew by a report whose
             * children were never shown either. */
            check(lvStorageOpen(file_name, 1, &file) == 0 && SaveReportDataToStorage(window, file, 0) == 0 &&
                      lvStorageCommit(file) == 0,
                  "SaveReportDataToStorage writes the rows of the report unshown");
        }
        /* Released before run_saved reads the same path, so the file is complete and no longer
           held. */
        lvStorageRelease(file);
        lvDestroyWindow(window);
        ext->slots->DestroyInstance(ext, report);
        tx->slots->Disconnect(tx, connection, NULL);
        tx->slots->Release(tx);
        run_saved(file_path, got);
        /* Both passes are measured against the same text from the source run, so a child row lost
           at any level shows as a difference. */
        check(strcmp(want->text, got->text) == 0, dataOnly ? "the data-only save gives every child row"
                                                           : "the saved file gives every child row");
    }
    free(database);
    free(source);
    free(sql);
    free(want);
    free(got);
}

/* The bytes of a whole file equal those given. */
static int file_holds(const char* path, const char* bytes, size_t length) {
    /* A file that cannot be read counts as different, so a deleted file is not taken for an
       unchanged one. */
    size_t now = 0;
    char* held = read_file(path, &now);
    int same = held != NULL && now == length && memcmp(held, bytes, length) == 0;
    free(held);
    return same;
}

/* The portable form of a storage in memory, compared with that of an
 * empty one: 1 when nothing was written into it. */
static int storage_empty(lvStorage* storage) {
    /* Comparing with a fresh storage avoids any assumption about what an empty one looks like in
       bytes. A conversion that fails gives 0, so an error is never reported as empty. The storage
       under test has to be a portable one for the two forms to match. */
    lvStorage* fresh = NULL;
    unsigned char* bytes = NULL;
    unsigned char* empty = NULL;
    size_t size = 0, empty_size = 0;
    int same = lvStorageCreate(NULL, LV_STORAGE_PORTABLE, &fresh) == 0 &&
               lvStorageToBytes(storage, &bytes, &size) == 0 && lvStorageToBytes(fresh, &empty, &empty_size) == 0 &&
               size == empty_size && memcmp(bytes, empty, size) == 0;
    lvFreeImage(bytes);
    lvFreeImage(empty);
    lvStorageRelease(fresh);
    return same;
}

/* The three-level reports (FOLDER) with one report object naming a report
 * that exists nowhere: every storage entry that saves the report refuses
 * and writes nothing, into a storage or a file, since the saved report
 * would lack that child for good. */
static void case_nested_missing_save(const char* reports) {
    static const char kNamed[] = "dataobject=\"projects\"";
    char path[1024], report_path[1024], sql_path[1024], file_path[1024];
    char16_t file_name[1024];
    const char* folders[1];
    size_t length = 0, sql_length = 0, kept_length = 0;
    char* source;
    char* sql;
    char* at;
    char* kept = NULL;
    lvConnection* connection = NULL;
    lvTransactionFunctions* tx;
    LXInstance* report;
    lvWindow window;
    lvStorage* storage = NULL;
    int32_t out = -99;
    snprintf(report_path, sizeof report_path, "%s/depts.lxs", reports);
    snprintf(sql_path, sizeof sql_path, "%s/data.sql", reports);
    source = read_file(report_path, &length);
    sql = read_file(sql_path, &sql_length);
    check(source != NULL && sql != NULL && make_database("data.db", sql, path, sizeof path), "the reports and their database");
    if (source == NULL || sql == NULL) return;
    /* "projects" becomes "nowhered": a report no folder holds. */
    at = strstr(source, kNamed);
    check(at != NULL, "the report names its projects");
    if (at == NULL) return;
    /* "nowhered" has the same 8 letters as "projects", so it can be written over it in place, just
       after the opening quote, with nothing to shift. */
    memcpy(at + strlen("dataobject=\""), "nowhered", 8);
    folders[0] = reports;
    lvSetReportFolders(folders, 1);
    tx = connect_to(path, &connection);
    report = compile(source);
    sem->slots->SetTransObject(sem, report, connection, &out);
    sem->slots->Retrieve(sem, report, 0, NULL, &out);
    /* The missing child does not prevent the retrieve: the three parent rows arrive, and the
       refusal comes when the report is saved. */
    check(out >= 1 && row_count(report) == 3, "the parent rows retrieved");
    window = window_of(report, 0x80000000u, NULL);
    /* This entry signals the refusal with -1, the data-only entry after it with -8. The storage is
       still empty after the first, so the second can use it too. */
    check(lvStorageCreate(NULL, LV_STORAGE_PORTABLE, &storage) == 0 &&
              SaveReportToStorageByWindow(window, storage, 0) == -1 && storage_empty(storage),
          "SaveReportToStorageByWindow refuses and writes nothing");
    check(SaveReportDataToStorage(window, storage, 0) == -8 && storage_empty(storage),
          "SaveReportDataToStorage refuses and writes nothing");
    lvStorageRelease(storage);
    /* A compound file the entries could write into. */
    snprintf(file_path, sizeof file_path, "%s/kept.qmr", folder);
    widen(file_path, file_name, 1024);
    remove(file_path);
    /* The bytes are taken right after the commit, as the state the refused calls must leave. A
       failed step leaves kept null, and the check after that tests for it. */
    check(lvStorageCreate(file_name, LV_STORAGE_COMPOUND, &storage) == 0 && lvStorageCommit(storage) == 0 &&
              (kept = read_file(file_path, &kept_length)) != NULL,
          "an empty compound file");
    /* Let go before the next calls, which are given the file by name and must be stopped by the
       missing child and not by an open storage. */
    lvStorageRelease(storage);
    check(kept != NULL && SaveReportDataToFile(window, file_name, 0) == -8 &&
              SaveReportChildren(window, file_name) == -8 && file_holds(file_path, kept, kept_length),
          "the entries that write a file refuse and leave it as it was");
    free(kept);
    kept = NULL;
    /* This time there is no file at all, so a refusal that had already created an empty one would
       be found out. */
    remove(file_path);
    /* The result of the read is kept so that the buffer can be freed if, against expectation, a
       file was made. */
    check(SaveReportDataToFile(window, file_name, 0) == -8 && (kept = read_file(file_path, &kept_length)) == NULL,
          "SaveReportDataToFile makes no file");
    free(kept);
    lvDestroyWindow(window);
    ext->slots->DestroyInstance(ext, report);
    tx->slots->Disconnect(tx, connection, NULL);
    tx->slots->Release(tx);
    /* The folders are a setting of the library and not of this report, and the array they came
       from ends with this function. */
    lvSetReportFolders(NULL, 0);
    free(source);
    free(sql);
}

/* The report window's message that appends the rows of one data stream of
 * a storage the host keeps (RelayMessage); its lParam points at this. */
#define LOAD_STREAM_DATA 1359u
struct stream_request {
    /* Both pointers are borrowed for the length of the call; the storage is still released by the
       case that made it. */
    lvStorage* storage;
    const char16_t* name;
};

/* The crosstab example retrieved and saved: its "data" stream holds the
 * rows the crosstab is made from, and loading that one stream into the
 * same report, never retrieved, makes the crosstab's cells again. */
static void case_crosstab_stream(const char* examples) {
    char path[1024], report_path[1024], sql_path[1024], want[4096], got[4096];
    size_t length = 0, sql_length = 0;
    char* source;
    char* sql;
    lvConnection* connection = NULL;
    lvTransactionFunctions* tx;
    LXInstance* report;
    LXInstance* loaded;
    lvWindow window, loaded_window;
    lvStorage* storage = NULL;
    int32_t out = -99, rows;
    struct stream_request request;
    snprintf(report_path, sizeof report_path, "%s/sales_by_region_quarter.lxs", examples);
    snprintf(sql_path, sizeof sql_path, "%s/sample.sql", examples);
    source = read_file(report_path, &length);
    sql = read_file(sql_path, &sql_length);
    check(source != NULL && sql != NULL && make_database("sample.db", sql, path, sizeof path), "the example and its database");
    if (source == NULL || sql == NULL) return;
    tx = connect_to(path, &connection);
    report = compile(source);
    sem->slots->SetTransObject(sem, report, connection, &out);
    sem->slots->Retrieve(sem, report, 0, NULL, &out);
    /* Counted and read as the crosstab shows them, not as the database rows behind it. This text
       is what the loaded report has to reproduce. */
    rows = row_count(report);
    rows_text(report, 5, want, sizeof want);
    check(rows >= 2 && strstr(want, "\t") != NULL, "the crosstab retrieved");
    window = window_of(report, 0x80000000u, NULL);
    check(lvStorageCreate(NULL, LV_STORAGE_COMPOUND, &storage) == 0 &&
              SaveReportToStorageByWindow(window, storage, 0) == rows,
          "the crosstab saved into a storage");
    /* Compiled from the same source but given no connection, so its cells can come from nothing
       but the stream. */
    loaded = compile(source);
    loaded_window = window_of(loaded, 0x80000000u, NULL);
    request.storage = storage;
    request.name = u"data";
    /* The record's address travels as the integer lParam. It is a local, so it must stay in place
       until the call returns, and an answer of 0 means the rows were taken. */
    check(ext->slots->RelayMessage(ext, loaded, LOAD_STREAM_DATA, 0, (intptr_t)&request) == 0,
          "the saved data stream loads into the crosstab");
    rows_text(loaded, 5, got, sizeof got);
    check(strcmp(want, got) == 0, "the loaded crosstab has the retrieved cells");
    /* Prints both tables on a mismatch, since the check line alone would not show which cell
       differs. */
    if (strcmp(want, got) != 0) printf("want:\n%sgot:\n%s", want, got);
    lvStorageRelease(storage);
    lvDestroyWindow(loaded_window);
    lvDestroyWindow(window);
    ext->slots->DestroyInstance(ext, loaded);
    ext->slots->DestroyInstance(ext, report);
    tx->slots->Disconnect(tx, connection, NULL);
    tx->slots->Release(tx);
    free(source);
    free(sql);
}

/* A grid report in a window: three columns side by side with their titles
 * above them, and 19 rows. */
static const char kGrid[] =
    "release 10;\n"
    "lorvantine(units=1 processing=1)\n"
    "header(height=20)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=emp_id dbname=\"e.emp_id\" key=yes)\n"
    " column=(type=char(30) name=last_name dbname=\"e.last_name\")\n"
    " column=(type=char(30) name=title dbname=\"e.title\"))\n"
    "text(band=header name=emp_id_t text=\"Id\" x=\"2\" y=\"2\" height=\"16\" width=\"80\")\n"
    "text(band=header name=last_name_t text=\"Name\" x=\"84\" y=\"2\" height=\"16\" width=\"150\")\n"
    "text(band=header name=title_t text=\"Title\" x=\"236\" y=\"2\" height=\"16\" width=\"120\")\n"
    "column(band=detail id=1 name=emp_id x=\"2\" y=\"2\" height=\"16\" width=\"80\")\n"
    "column(band=detail id=2 name=last_name x=\"84\" y=\"2\" height=\"16\" width=\"150\")\n"
    "column(band=detail id=3 name=title x=\"236\" y=\"2\" height=\"16\" width=\"120\")\n"
    "data(1, \"Abel\", \"Clerk\", 2, \"Bond\", \"Clerk\", 3, \"Cole\", \"Chief\", 4, \"Dale\", \"Clerk\",\n"
    "     5, \"Eads\", \"Clerk\", 6, \"Farr\", \"Chief\", 7, \"Gale\", \"Clerk\", 8, \"Hale\", \"Clerk\",\n"
    "     9, \"Ives\", \"Clerk\", 10, \"Jory\", \"Chief\", 11, \"Kent\", \"Clerk\", 12, \"Lowe\", \"Clerk\",\n"
    "     13, \"Mott\", \"Clerk\", 14, \"Nash\", \"Chief\", 15, \"Orme\", \"Clerk\", 16, \"Pike\", \"Clerk\",\n"
    "     17, \"Quin\", \"Clerk\", 18, \"Rees\", \"Chief\", 19, \"Sims\", \"Clerk\")\n";

/* The report's answer to a Describe request, as ASCII. */
static void describe(LXInstance* report, const char* request, char* out, size_t capacity) {
    /* Holds 511 characters of request; a longer one would be cut without notice, so the lists of
       properties asked for have to stay short. */
    char16_t wide[512];
    char16_t* answer = NULL;
    widen(request, wide, 512);
    /* Left empty if the request is not answered, so a caller compares against nothing and fails
       instead of reading old text. */
    out[0] = 0;
    if (sem->slots->Describe(sem, report, wide, &answer) == 1) narrow(answer, out, capacity);
    /* The answer is handed over by the library and freed through the same report, so this has to
       happen before the report is destroyed. */
    lvFreeString(report, answer);
}

/* Modify of a grid report in a window: the columns after one that was
 * widened, moved, hidden, shown, made or destroyed stand side by side again,
 * each with the title above it. Each step starts from the report as
 * compiled. */
static void case_grid_modify(void) {
    /* Ten properties in a single request, answered in this order. The expected texts below follow
       it, so a change here means changing each of them. */
    static const char kPlaces[] =
        "emp_id.x emp_id.width emp_id_t.x emp_id_t.width last_name.x last_name_t.x last_name_t.width "
        "title.x title_t.x title_t.width";
    static const struct {
        /* The positions follow from a gap of 2 between columns: one at 2 that is 80 wide puts the
           next at 84, and 150 more puts the third at 236. Widened to 180, the first moves the
           others to 184 and 336. */
        const char* modify;
        const char* places; /* the answers to kPlaces, one a line */
    } steps[] = {
        /* As compiled. */
        {"", "2\n80\n2\n80\n84\n84\n150\n236\n236\n120"},
        /* A wider first column pushes the others and their titles right. */
        {"emp_id.width=180", "2\n180\n2\n180\n184\n184\n150\n336\n336\n120"},
        /* Narrower, and two widths at once. */
        {"emp_id.width=20 title.width=60", "2\n20\n2\n20\n24\n24\n150\n176\n176\n60"},
        /* The last column moved left of the second: it takes its place. */
        {"title.x=40", "2\n80\n2\n80\n206\n206\n150\n84\n84\n120"},
        /* The first moved past the end: it goes last. */
        {"emp_id.x=900", "276\n80\n276\n80\n2\n2\n150\n154\n154\n120"},
        /* A title moved over another column joins it. */
        {"title_t.x=100", "2\n80\n2\n80\n84\n84\n150\n236\n84\n150"},
        /* Hidden by a constant, the first column goes behind the others; its
         * title goes with it. */
        {"emp_id.visible=0", "276\n80\n276\n80\n2\n2\n150\n154\n154\n120"},
        /* Hidden and shown again. */
        {"emp_id.visible=0 emp_id.visible=1", "2\n80\n2\n80\n84\n84\n150\n236\n236\n120"},
        /* The middle column destroyed: the last one and its title close up;
         * the title left behind stands over the first column and takes its
         * place. */
        {"destroy last_name", "2\n80\n2\n80\n?\n2\n80\n84\n84\n120"},
        /* A column made right of the others, with a title over it. */
        {"create compute(band=detail name=c_new expression=\"emp_id * 2\" x=\"900\" y=\"2\" height=\"16\" width=\"40\")"
         " create text(band=header name=c_new_t text=\"New\" x=\"900\" y=\"2\" height=\"16\" width=\"30\")",
         "2\n80\n2\n80\n84\n84\n150\n236\n236\n120"},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        char what[1024], answer[256];
        char16_t request[512];
        char16_t* error = NULL;
        LXInstance* report = compile(kGrid);
        lvWindow window = window_of(report, 0x80000000u, NULL);
        widen(steps[i].modify, request, 512);
        /* The window was made first, because the columns are set side by side again for a report
           that has one. An error text is stored if the request is rejected; null means it was
           taken. */
        sem->slots->Modify(sem, report, request, &error);
        snprintf(what, sizeof what, "%s: taken", steps[i].modify);
        check(error == NULL, what);
        lvFreeString(report, error);
        describe(report, kPlaces, answer, sizeof answer);
        snprintf(what, sizeof what, "%s: places %s", steps[i].modify, answer);
        /* The properties come back in one text with line breaks between them, and one that no
           longer exists reads as a question mark, as last_name.x does once that column is
           destroyed. */
        check(strcmp(answer, steps[i].places) == 0, what);
        /* The new column is not in kPlaces, so it is asked for separately. The last column ends at
           236 + 120, and the gap of 2 puts the new one at 358. Its title was made 30 wide and
           takes the column's 40. */
        if (strncmp(steps[i].modify, "create", 6) == 0) {
            describe(report, "c_new.x c_new_t.x c_new_t.width", answer, sizeof answer);
            snprintf(what, sizeof what, "%s: the new column comes last, its title over it: %s", steps[i].modify,
                     answer);
            check(strcmp(answer, "358\n358\n40") == 0, what);
        }
        lvDestroyWindow(window);
        ext->slots->DestroyInstance(ext, report);
    }
}

int main(int argc, char** argv) {
    /* Without an argument the name is empty, matches no case and ends in the answer 2. */
    const char* name = argc > 1 ? argv[1] : "";
    if (argc > 2) folder = argv[2];
    sem = CreateSemanticFunctions();
    ext = CreateExternalFunctions();
    if (strcmp(name, "window_entries") == 0) {
        case_window_entries();
    } else if (strcmp(name, "load_refuses") == 0) {
        case_load_refuses();
    } else if (strcmp(name, "new_row_key") == 0) {
        case_new_row_key();
    } else if (strcmp(name, "graph") == 0) {
        case_graph();
    } else if (strcmp(name, "chart_refusals") == 0) {
        case_chart_refusals();
    } else if (strcmp(name, "impossible_items") == 0) {
        case_impossible_items();
    } else if (strcmp(name, "answers") == 0) {
        case_answers();
    } else if (strcmp(name, "grid_modify") == 0) {
        case_grid_modify();
    } else if (strcmp(name, "answers_apart") == 0) {
        case_answers_apart();
    } else if (strcmp(name, "shutdown") == 0) {
        case_shutdown();
    } else if (strcmp(name, "print_clean") == 0) {
        case_print_clean();
    } else if (strcmp(name, "nested_save") == 0 && argc > 3) {
        /* The report and the SQL file are taken only as a pair. With one of them given, argc is 5
           and both names fall back to the defaults. */
        case_nested_save(argv[3], argc > 5 ? argv[4] : "department_staff.lxs", argc > 5 ? argv[5] : "sample.sql");
    } else if (strcmp(name, "nested_missing_save") == 0 && argc > 3) {
        case_nested_missing_save(argv[3]);
    } else if (strcmp(name, "crosstab_stream") == 0 && argc > 3) {
        case_crosstab_stream(argv[3]);
    } else {
        printf("no case %s\n", name);
        /* Kept apart from the 1 of a failed case. It is also reached when a case that needs a
           folder of examples is run without one. */
        return 2;
    }
    /* Null after the cases that shut the library down, which have already released both objects. */
    if (ext != NULL) ext->slots->Release(ext);
    if (sem != NULL) sem->slots->Release(sem);
    printf("%s\n", failures == 0 ? "passed" : "failed");
    return failures == 0 ? 0 : 1;
}
