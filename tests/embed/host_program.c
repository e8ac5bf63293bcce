/* A host program in C99 (built with -Wall -Wextra -pedantic -Werror) that
 * uses every entry of lorvantine.h as the header documents it, over a
 * report with rows of its own. It prints what it checks and exits 1 at the
 * first answer that is not the documented one. Argument: a folder it may
 * write in. */
#include <signal.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ascii16.h"
#include "lorvantine.h"

/* Runs the library from one main in stages: source checks and compiled images, report runs and
   output files, a library file, a web report, an editing view over SQLite, then function tables
   with a window and storages. Callbacks defined before main stand in for a user, so nothing waits
   for input. Results pass through check, which adds to failures, and main turns that total into
   the exit status. Within a stage, later calls often use files or objects made by earlier ones, so
   their order matters. The expected row counts trace back to the three data rows here. */
static const char kReport[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "header(height=20)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(20) name=name dbname=\"t.name\")\n"
    " column=(type=number name=amount dbname=\"t.amount\"))\n"
    "text(band=header name=t_name text=\"Name\" x=\"0\" y=\"2\" height=\"14\" width=\"96\")\n"
    "column(band=detail id=2 x=\"0\" y=\"2\" height=\"14\" width=\"96\")\n"
    "column(band=detail id=3 x=\"144\" y=\"2\" height=\"14\" width=\"60\")\n"
    "data(1, \"Anna\", 12.5,\n"
    "     2, \"Bo\", -3,\n"
    "     3, null, 0.25)\n";

/* Grows by one for each check that does not hold; main prints it last and returns 1 when it is not
   zero. */
static int failures = 0;

/* Counts a failed check and carries on, so one run can report several. Because it does not stop,
   code after a check must still cope with a null result, as the guards on view, loaded and chart
   do. */
static void check(int ok, const char* what) {
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

/* The context must point to an int, which gains one per call. It adds to what is there, so callers
   set lines back to 0 before any run whose count they compare. */
static int count_lines(void* context, const char* line, size_t bytes) {
    (void)line;
    (void)bytes;
    ++*(int*)context;
    return 0;
}

/* Returns 0 and leaves out unwritten, so it supplies no value for an argument. */
static int no_answer(void* context, const char* name, const char* type, const char* complaint, char* out,
                     size_t capacity) {
    (void)context;
    (void)name;
    (void)type;
    (void)complaint;
    (void)out;
    (void)capacity;
    return 0;
}

static intptr_t on_notify(lvWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam, void* context) {
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
    (void)context;
    return 0;
}

/* Returns 1 without setting newStatement, so the caller gets no replacement statement from it. */
static int32_t on_criteria(LXInstance* report, const char16_t* statement, const char16_t** newStatement,
                           void* context) {
    (void)report;
    (void)statement;
    (void)newStatement;
    (void)context;
    return 1;
}

static int32_t on_file_name(intptr_t first, const char16_t* name, char16_t* buffer, int32_t capacity,
                            intptr_t firstAgain, intptr_t second) {
    (void)first;
    (void)name;
    (void)buffer;
    (void)capacity;
    (void)firstAgain;
    (void)second;
    return 0;
}

static int32_t on_graph_image(void* bitmap, const char16_t* object, int32_t row, char16_t* buffer,
                              int32_t capacity) {
    (void)bitmap;
    (void)object;
    (void)row;
    (void)buffer;
    (void)capacity;
    return 0;
}

/* Answers at once as if the user had pressed Cancel, so a message from the view cannot hold up an
   unattended run. */
static int view_prompt(void* context, const char* text, const char* caption, uint32_t type) {
    (void)context;
    (void)text;
    (void)caption;
    (void)type;
    return 2; /* IDCANCEL */
}

/* Calls the dialog entries one after another and closes the dialog before lvViewDialogRun, so no
   step here depends on a person. Their results are dropped: this proves only that the calls link
   and return. */
static void dialog_runner(void* context, lvViewDialog* dialog) {
    int width = 0, height = 0, stride = 0, x = 0, y = 0, w = 0, h = 0;
    /* Eight integers go with the count of 2 passed below: four for each rectangle. */
    int32_t rects[8];
    (void)context;
    (void)lvViewDialogTitle(dialog);
    lvViewDialogSize(dialog, &width, &height);
    (void)lvViewDialogInput(dialog, 0x0200 /* WM_MOUSEMOVE */, 0, 0);
    (void)lvViewDialogTakeChanges(dialog, rects, 2);
    (void)lvViewDialogPixels(dialog, &width, &height, &stride);
    (void)lvViewDialogCursor(dialog);
    (void)lvViewDialogCaret(dialog, &x, &y, &w, &h);
    (void)lvViewDialogPopup(dialog, &x, &y, &w, &h);
    (void)lvViewDialogPopupPixels(dialog, &width, &height, &stride);
    lvViewDialogClose(dialog);
    (void)lvViewDialogRun(dialog);
}

/* Returns 0 with path and filterIndex untouched, so no file is chosen. */
static int file_chooser(void* context, const lvViewFileRequest* request, char* path, size_t capacity,
                        int* filterIndex) {
    (void)context;
    (void)request;
    (void)path;
    (void)capacity;
    (void)filterIndex;
    return 0;
}

/* Returns 0 and leaves choice alone; this is what makes lvViewPrint answer -1 further down. */
static int print_chooser(void* context, lvViewPrintChoice* choice) {
    (void)context;
    (void)choice;
    return 0;
}

int main(int argc, char** argv) {
    /* Takes off the terminating null that sizeof counts, since the library is given the length of
       the text itself. */
    const size_t length = sizeof kReport - 1;
    /* One buffer serves nearly every call, so its text belongs to the latest call that wrote it
       and must be read before the next. */
    char message[512];
    char path[4096];
    /* The library allocates what text and image receive. Text goes back through lvFreeText and
       images through lvFreeImage, not through free. */
    char* text = NULL;
    unsigned char* image = NULL;
    size_t size = 0;
    int line = 0, column = 0, lines = 0;
    int32_t rows = 0, pages = 0, sheets = 0, row = 0;
    const char* dir = argc > 1 ? argv[1] : ".";
    /* Replaces the header text "Name". "Who" does not occur in kReport, so finding it in a result
       shows that the change was applied. */
    const char* modifies[] = {"t_name.text='Who'"};
    const char* requests[] = {"t_name.text", "lorvantine.units"};
    const char* folders[] = {dir};
    /* Parallel to types: entry 0 of both describes one argument, "low" of type "number", and the
       count passed with them is 1. */
    const char* names[] = {"low"};
    const char* types[] = {"number"};

    (void)WEP(0);
    /* WEP's result is thrown away, so this records only that the call linked and returned. */
    check(1, "WEP");
    check(lvLibraryVersion() != NULL && strlen(lvLibraryVersion()) > 0, "lvLibraryVersion");

    check(lvCheckSource(kReport, length, message, sizeof message) == 0, "lvCheckSource");
    check(lvCheckSourceAt("release 10;\ntable(", 18, message, sizeof message, &line, &column) > 0 && line == 2,
          "lvCheckSourceAt refuses with the position");
    check(lvSyntaxSource(kReport, length, &text, message, sizeof message, &line, &column) == 0 && text != NULL,
          "lvSyntaxSource");
    lvFreeText(text);
    /* The image and its size feed lvSyntaxImage next, so the image is freed only after that call. */
    check(lvCompileImage(kReport, length, 0, &image, &size, message, sizeof message, &line, &column) == 0 &&
              image != NULL && size > 0,
          "lvCompileImage");
    /* Cleared because the freed pointer is still not null and would satisfy the check below even
       if the call set nothing. */
    text = NULL;
    check(lvSyntaxImage(image, size, &text, message, sizeof message) == 0 && text != NULL, "lvSyntaxImage");
    lvFreeText(text);
    lvFreeImage(image);
    text = NULL;
    check(lvSyntaxSourceModified(kReport, length, modifies, 1, &text, message, sizeof message, &line, &column) == 0 &&
              strstr(text, "Who") != NULL,
          "lvSyntaxSourceModified");
    lvFreeText(text);

    check(lvSetReportFolders(folders, 1) == 0, "lvSetReportFolders");
    /* A null list is refused only together with a count: NULL with 1 gives -1, while NULL with 0
       on the next check is a valid empty list. */
    check(lvSetReportFolders(NULL, 1) == -1, "lvSetReportFolders refuses a null list with a count");
    check(lvSetReportFolders(NULL, 0) == 0, "lvSetReportFolders without folders");
    lvSetArgumentPrompt(no_answer, NULL);
    /* Takes the prompt out again, so the later runs do not call no_answer. */
    lvSetArgumentPrompt(NULL, NULL);

    lines = 0;
    /* No database or arguments are passed: the rows come from the data block in kReport, one line
       for each row. */
    check(lvRunReport(kReport, length, NULL, NULL, NULL, 0, count_lines, &lines, message, sizeof message) == 0 &&
              lines == 3,
          "lvRunReport writes the three rows");
    /* Only the return value matters here, so lines is not reset; the next run clears it first. */
    check(lvRunReport(kReport, length, NULL, NULL, NULL, 2, count_lines, &lines, message, sizeof message) == 1,
          "lvRunReport refuses null argument arrays with a count");
    lines = 0;
    /* Still three lines, because the modification changes a heading and not the rows. */
    check(lvRunReportModified(kReport, length, NULL, NULL, NULL, 0, modifies, 1, count_lines, &lines, message,
                              sizeof message, &line, &column) == 0 && lines == 3,
          "lvRunReportModified");
    lines = 0;
    /* The filter drops Bo with -3 and keeps Anna with 12.5 and the third row with 0.25, hence two
       lines. The order of those two is not compared. */
    check(lvRunReportSorted(kReport, length, NULL, NULL, NULL, 0, NULL, 0, "amount A", "amount > 0", count_lines,
                            &lines, message, sizeof message, &line, &column) == 0 && lines == 2,
          "lvRunReportSorted");
    /* Rows count from 1 and no sort or filter is given, so Bo, second in the data block, is row 2. */
    check(lvFindReportRow(kReport, length, NULL, NULL, NULL, 0, NULL, 0, NULL, NULL, "name = 'Bo'", &row, message,
                          sizeof message, &line, &column) == 0 && row == 2,
          "lvFindReportRow");
    lines = 0;
    check(lvRunReportCriteria(kReport, length, NULL, NULL, NULL, 0, NULL, 0, NULL, NULL, NULL, 0, NULL, count_lines,
                              &lines, message, sizeof message, &line, &column) == 0 && lines == 3,
          "lvRunReportCriteria");
    snprintf(path, sizeof path, "%s/pages", dir);
    lines = 0;
    /* Only a lower bound is asked for, since the lines are the renderer's own output and not one
       per row. */
    check(lvRenderReport(kReport, length, NULL, NULL, NULL, 0, path, 0, count_lines, &lines, message, sizeof message,
                         &line, &column) == 0 && lines >= 1,
          "lvRenderReport");
    snprintf(path, sizeof path, "%s/preview", dir);
    lines = 0;
    check(lvRenderPreview(kReport, length, NULL, NULL, NULL, 0, path, 0, count_lines, &lines, message,
                          sizeof message, &line, &column) == 0 && lines >= 1,
          "lvRenderPreview");
    snprintf(path, sizeof path, "%s/report.pdf", dir);
    /* One page is expected because the content is small: a header of 20 and three details of 20
       make a height of 80. */
    check(lvPrintReport(kReport, length, NULL, NULL, NULL, 0, LV_PRINT_TO_PDF, path, "", 1, &pages, &sheets,
                        message, sizeof message, &line, &column) == 0 && pages == 1 && sheets == 1,
          "lvPrintReport");
    /* The range runs backwards, from 9 down to 1, and must give its own refusal code. The NULL
       shows that the sheet count may be left out. */
    check(lvPrintReport(kReport, length, NULL, NULL, NULL, 0, LV_PRINT_TO_PDF, path, "9-1", 1, &pages, NULL,
                        message, sizeof message, &line, &column) == LV_PRINT_PAGES_REFUSED,
          "lvPrintReport refuses a range that is no page range");
    text = NULL;
    check(lvDescribeReport(kReport, length, NULL, NULL, NULL, 0, NULL, 0, requests, 2, &text, message,
                           sizeof message, &line, &column) == 0 && text != NULL,
          "lvDescribeReport");
    lvFreeText(text);
    lines = 0;
    /* Only a refusal of the script fails this check; any other answer passes. The 4 is the length
       of "rows". */
    check(lvEditReport(kReport, length, NULL, NULL, NULL, 0, "rows", 4, count_lines, &lines, message,
                       sizeof message) != LV_EDIT_SCRIPT_REFUSED,
          "lvEditReport");
    snprintf(path, sizeof path, "%s/report.lxr", dir);
    check(lvSaveReport(kReport, length, NULL, NULL, NULL, 0, path, 1, &rows, message, sizeof message, &line,
                       &column) == 0 && rows == 3,
          "lvSaveReport");
    snprintf(path, sizeof path, "%s/report.csv", dir);
    check(lvExportReport(kReport, length, NULL, NULL, NULL, 0, "csv", path, 1, 4, NULL, &rows, message,
                         sizeof message, &line, &column) == 0 && rows == 3,
          "lvExportReport");
    snprintf(path, sizeof path, "%s/report.txt", dir);
    check(lvExportPlainText(kReport, length, NULL, NULL, NULL, 0, path, NULL, 4, &rows, message, sizeof message,
                            &line, &column) == 0,
          "lvExportPlainText");
    /* Must be null beforehand, as the next check also requires that a refused call leaves it null. */
    text = NULL;
    check(lvGenerateSource("sqlite:/nonexistent/none.db", "SELECT 1", NULL, names, types, 1, &text, message,
                           sizeof message) == 1 && text == NULL,
          "lvGenerateSource refuses a database that is not there");
    check(lvGenerateCrosstab("sqlite:/nonexistent/none.db", "SELECT 1 AS a", "a", "a", "count(a for crosstab)", 0,
                             &text, message, sizeof message) == 1,
          "lvGenerateCrosstab refuses a database that is not there");

    snprintf(path, sizeof path, "%s/library.lxl", dir);
    /* Starts a chain on one library file: the list, extract and delete calls below all rely on
       this entry. The list expects exactly one, so the file must not hold other entries
       beforehand. */
    check(lvLibraryAdd(path, kReport, length, "items", message, sizeof message, &line, &column) == 0,
          "lvLibraryAdd");
    lines = 0;
    check(lvLibraryList(path, count_lines, &lines, message, sizeof message) == 0 && lines == 1, "lvLibraryList");
    check(lvLibraryExtract(path, "items", &image, &size, message, sizeof message) == 0 && size > 0,
          "lvLibraryExtract");
    lvFreeImage(image);
    check(lvLibraryDelete(path, "items", message, sizeof message) == 0, "lvLibraryDelete");

    {
        lvWebReport* web = NULL;
        lvWebRequest request;
        lvWebAnswer answer;
        /* Zeroes the whole request so that every field not set below is null or 0 instead of stack
           garbage. */
        memset(&request, 0, sizeof request);
        request.client = "127.0.0.1";
        check(lvWebOpen(kReport, length, NULL, "items", NULL, NULL, 0, &web, message, sizeof message, &line,
                        &column) == 0 && web != NULL,
              "lvWebOpen");
        check(lvWebDeclares(web, "low") == 0, "lvWebDeclares");
        check(strcmp(lvWebName(web), "items") == 0, "lvWebName");
        /* The return value and the HTTP status are separate: 0 says the call worked, 200 is what a
           browser would get. lvWebFile below also returns 0, but with status 404 for a file that
           is not there. */
        check(lvWebGet(web, &request, &answer) == 0 && answer.status == 200 && answer.body != NULL, "lvWebGet");
        /* The same answer struct is filled three times, so each filling is freed before the next
           call overwrites its pointers. */
        lvWebAnswerFree(&answer);
        /* Read between the Get and the Post, so the count of 1 follows from a single Get. */
        check(lvWebPageCount(web) == 1, "lvWebPageCount");
        check(lvWebPost(web, &request, &answer) == 0, "lvWebPost");
        lvWebAnswerFree(&answer);
        check(lvWebFile(web, "p/0/files/none", &answer) == 0 && answer.status == 404, "lvWebFile");
        lvWebAnswerFree(&answer);
        lvWebClose(web);
    }

    {
        /* The view edits rows of a database: one made here. */
        static const char kTable[] =
            "release 10;\n"
            "table(column=(type=long name=id dbname=\"t.id\" key=yes)\n"
            " column=(type=char(20) name=name dbname=\"t.name\" update=yes)\n"
            " retrieve=\"SELECT id, name FROM t ORDER BY id\" update=\"t\")\n"
            "column(band=detail id=2 x=\"0\" y=\"2\" height=\"14\" width=\"96\")\n";
        /* Larger than path because of the prefix: at most 4095 characters plus 7 for "sqlite:" and
           the null make 4103. */
        char database[4200];
        sqlite3* db = NULL;
        lvView* view = NULL;
        int width = 0, height = 0, stride = 0, x = 0, y = 0, w = 0, h = 0;
        int32_t rects[8];
        /* Puts SIGPIPE at its default and keeps the previous handler, so the end of this block can
           both test the setting and restore it. */
        void (*host_sigpipe)(int) = signal(SIGPIPE, SIG_DFL);
        snprintf(path, sizeof path, "%s/view.db", dir);
        /* A database left by an earlier run in the same folder would make CREATE TABLE fail. */
        remove(path);
        check(sqlite3_open(path, &db) == SQLITE_OK &&
                  sqlite3_exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t VALUES (1, 'a');",
                               NULL, NULL, NULL) == SQLITE_OK,
              "the view's database");
        sqlite3_close(db);
        snprintf(database, sizeof database, "sqlite:%s", path);
        /* Set before lvViewOpen, when there is no view yet to name, hence the NULL where the
           choosers below pass view. */
        lvViewSetPrompt(NULL, view_prompt, NULL);
        lvViewSetDialogRunner(NULL, dialog_runner, NULL);
        check(lvViewOpen(kTable, sizeof kTable - 1, database, NULL, NULL, 0, 320, 200, &view, message, sizeof message) == 0 &&
                  view != NULL,
              "lvViewOpen");
        if (view == NULL) printf("  %s\n", message);
        if (view != NULL) {
            lvViewSetFileChooser(view, file_chooser, NULL);
            lvViewSetPrintChooser(view, print_chooser, NULL);
            lvViewResize(view, 300, 180);
            /* The position is packed as Windows does it, x in the low 16 bits and y in the high
               16, so this is the point (10, 10). */
            check(lvViewInput(view, 0x0200 /* WM_MOUSEMOVE */, 0, 10 | (10 << 16)) == 0, "lvViewInput");
            (void)lvViewRun(view);
            (void)lvViewTakeChanges(view, rects, 2);
            /* The width must be the 300 from lvViewResize, not the 320 the view was opened with. */
            check(lvViewPixels(view, &width, &height, &stride) != NULL && width == 300, "lvViewPixels");
            (void)lvViewCursor(view);
            (void)lvViewCaret(view, &x, &y, &w, &h);
            lvViewSetClipboard(view, "text");
            text = NULL;
            /* The text is the caller's to free only when the call returns 1. An empty clipboard is
               accepted too, since no check is made. */
            if (lvViewTakeClipboard(view, &text) == 1) lvFreeText(text);
            /* Nothing has edited a row, only a mouse move, so no change may be waiting. It is
               asked before lvViewSave, which could otherwise hide one. */
            check(lvViewPendingChanges(view) == 0, "lvViewPendingChanges");
            (void)lvViewSave(view, message, sizeof message);
            check(lvViewPrint(view) == -1, "lvViewPrint is cancelled without a print choice");
            lvViewClose(view);
        }
        /* signal returns the handler it replaces, so one call restores the host's handler and
           shows whether the view left SIG_DFL in place. */
        check(signal(SIGPIPE, host_sigpipe) == SIG_DFL, "SIGPIPE stays as the host had it");
    }

    {
        /* These objects are used through their slots table, with the object itself as first
           argument. Unlike the lv calls above that give 0 for success, the slots checked here
           mostly give 1. */
        lvSemanticFunctions* sem = CreateSemanticFunctions();
        lvExternalFunctions* ext = CreateExternalFunctions();
        lvTransactionFunctions* tx = NULL;
        lvReportGraphFunctions* graphs = NULL;
        lvGraphFunctions* chart = NULL;
        LXInstance* report = NULL;
        char16_t error[256];
        char16_t* answer = NULL;
        int32_t out = 0;
        char16_t source[128];
        char16_t request[64];
        /* The capacity is a number of char16_t units, not bytes, hence the division by the element
           size. */
        widen("release 10;\ntable(column=(type=long name=id dbname=\"t.id\"))\ndata(1, 2, 3)\n", source,
              sizeof source / sizeof source[0]);
        widen("evaluate('sum(id for all)',0)", request, sizeof request / sizeof request[0]);
        check(sem != NULL && ext != NULL, "CreateSemanticFunctions, CreateExternalFunctions");
        check(LX_CreateTransactionFunctions(&tx) == 1 && tx != NULL, "LX_CreateTransactionFunctions");
        check(LX_CreateTransactionFunctions(NULL) == 0, "LX_CreateTransactionFunctions with a null out");
        check(LX_CreateGraphFunctions(&graphs) == 1 && graphs != NULL, "LX_CreateGraphFunctions");
        (void)CreateGraphFunctions(&chart);
        /* Every later step in this block works on this report, which lives until DestroyInstance
           near the end. */
        check(sem->slots->Compile(sem, source, error, &report) == 1 && report != NULL, "Compile");
        check(ext->slots->InitRuntime(ext, report) == 1, "InitRuntime");
        check(ext->slots->SetNotifyCallback(ext, report, on_notify) == 1, "SetNotifyCallback");
        check(ext->slots->SetRetrieveCallback(ext, report, on_criteria) == 1, "SetRetrieveCallback");
        check(ext->slots->SetFileNameCallback(ext, report, on_file_name) == 1, "SetFileNameCallback");
        (void)ext->slots->SetGraphImageCallback(ext, report, on_graph_image);
        check(sem->slots->GetRowCount(sem, report, &out) == 1 && out == 3, "GetRowCount");
        check(sem->slots->Describe(sem, report, request, &answer) == 1 && answer != NULL,
              "Describe");
        /* Freed while the report still exists, because the call takes the report along with the
           string. */
        lvFreeString(report, answer);
        check(sem->slots->Update(sem, report, 0, 0, &out) == 1, "Update");
        {
            /* The report in a window, saved by the window into storages and
             * files, and loaded again. */
            lvWindow window = NULL;
            lvStorage* memory = NULL;
            lvStorage* file = NULL;
            LXInstance* loaded = NULL;
            unsigned char* bytes = NULL;
            size_t size = 0;
            /* This text, like size above, hides the outer variable of the same name until the
               block ends. Each array holds 4200 units, more than the 4096 bytes of path. */
            char16_t name[4200], copy[4200], text[4200];
            snprintf(path, sizeof path, "%s/saved.qmr", dir);
            widen(path, name, sizeof name / sizeof name[0]);
            snprintf(path, sizeof path, "%s/copy.qmr", dir);
            widen(path, copy, sizeof copy / sizeof copy[0]);
            snprintf(path, sizeof path, "%s/saved.txt", dir);
            widen(path, text, sizeof text / sizeof text[0]);
            check(ext->slots->CreateControlWindow(ext, NULL, NULL, 0x80000000u, 0, 0, 200, 100, NULL, 0, NULL, report,
                                                  &window) == 1 && window != NULL,
                  "CreateControlWindow");
            check(lvStorageCreate(NULL, LV_STORAGE_COMPOUND, &memory) == 0, "lvStorageCreate in memory");
            check(SaveReportToStorageByWindow(window, memory, 0) == 3, "SaveReportToStorageByWindow");
            check(lvStorageToBytes(memory, &bytes, &size) == 0 && size > 0, "lvStorageToBytes");
            lvStorageRelease(memory);
            check(lvStorageFromBytes(bytes, size, &memory) == 0, "lvStorageFromBytes");
            /* The storage is still used after these bytes are freed, so the code relies on
               lvStorageFromBytes keeping nothing that points into them. */
            lvFreeImage(bytes);
            check(SaveReportDataToStorage(window, memory, 0) == 0, "SaveReportDataToStorage");
            check(SaveReportDefinition(memory, NULL, report) == 1, "SaveReportDefinition");
            check(lvStorageCreate(name, LV_STORAGE_COMPOUND, &file) == 0, "lvStorageCreate");
            /* Carries over the data only, so the definition is written to the file separately on
               the next line. Both must be in place before lvStorageCommit, since the file is
               reopened by name afterwards. */
            check(CopyReportDataStorage(memory, file) == 0, "CopyReportDataStorage");
            check(SaveReportDefinition(file, NULL, report) == 1 && lvStorageCommit(file) == 0, "lvStorageCommit");
            lvStorageRelease(file);
            lvStorageRelease(memory);
            check(lvStorageOpen(name, 0, &file) == 0, "lvStorageOpen");
            loaded = LoadReportFromStorageObject(file, NULL);
            check(loaded != NULL, "LoadReportFromStorageObject");
            /* The loaded report is used after this release, so it must not depend on the open
               storage. */
            lvStorageRelease(file);
            check(ReadDataVersion(name) == 105, "ReadDataVersion");
            /* Creates the copy that the following calls write data and children into and that the
               window then loads from. */
            check(SaveReportFile(report, copy) == 1, "SaveReportFile");
            check(SaveReportDataToFile(window, copy, 0) == 0 && CopyReportDataFile(name, copy) == 0,
                  "SaveReportDataToFile, CopyReportDataFile");
            check(SaveReportChildren(window, copy) == 0 && SaveFileOleObjects(window, copy) == 0 &&
                      LoadFileOleObjects(window, copy) == 0,
                  "SaveReportChildren, SaveFileOleObjects, LoadFileOleObjects");
            check(LoadReportFileDataByWindow(window, copy) == 0, "LoadReportFileDataByWindow");
            /* Still 3 from the first report; cleared so that the count must come from the loaded
               one. */
            out = 0;
            check(loaded != NULL && LoadReportFileDataByInstance(loaded, name) == 0 &&
                      sem->slots->GetRowCount(sem, loaded, &out) == 1 && out == 3,
                  "LoadReportFileDataByInstance");
            check(SaveAsPlainTextByWindow(window, text, NULL, NULL, NULL, 0) == 1, "SaveAsPlainTextByWindow");
            check(ApplyWebActionByWindow(NULL, NULL, NULL) == -5, "ApplyWebActionByWindow");
            if (loaded != NULL) ext->slots->DestroyInstance(ext, loaded);
            /* The operands run left to right: the first call destroys the window and gives 1, the
               second meets a window already gone and gives 0. */
            check(lvDestroyWindow(window) == 1 && lvDestroyWindow(window) == 0, "lvDestroyWindow");
            out = 0;
            /* The report is still alive here; it is the window that no longer exists, so out must
               be 0 without the call itself failing. */
            check(ext->slots->IsInstanceValid(ext, report, window, &out) >= 0 && out == 0,
                  "IsInstanceValid after lvDestroyWindow");
        }
        /* Comes after the window that showed the report is gone and before ext is released, since
           the call goes through ext. */
        check(ext->slots->DestroyInstance(ext, report) == 1, "DestroyInstance");
        /* Guarded because the result of CreateGraphFunctions was not checked and chart may still
           be null. */
        if (chart != NULL) chart->slots->Release(chart);
        graphs->slots->Release(graphs);
        tx->slots->Release(tx);
        ext->slots->Release(ext);
        sem->slots->Release(sem);
    }
    printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
