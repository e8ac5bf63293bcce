/* The public interface of liblorvantine.so: every entry the library
 * exports, and nothing else is exported. Texts of the command-line entries
 * are UTF-8; the interface objects take UTF-16 (lorvantine_interfaces.h).
 *
 * Threads. Reports are independent of each other: several threads may
 * compile, retrieve, render, print, export, save and run reports at the
 * same time, each thread with reports, connections and interface objects
 * of its own. One report (with its connection) is used by one thread at a
 * time; a report with a window, and the window, by the thread that made
 * it. lvSetArgumentPrompt and lvSetReportFolders are process-wide: they
 * may be called while runs go on, and a run uses those in force when it
 * starts. The warnings an entry returns are those its own call raised
 * (a call made from inside a callback, such as a row writer, keeps its
 * own, and the call that called the host does not return them), and
 * print jobs on several threads run at once, each cancelled alone: the
 * CancelPrint slot may be called from any thread for a report another
 * thread prints.
 * Used on one thread only: the desktop view (lvView* and
 * lvViewDialog* entries, one view at a time in a process), the clipboard
 * and stand-alone charts. Calls on one web report may overlap (see the
 * web host's entries).
 *
 * The library changes neither the process's locale nor its signal
 * handling (SIGPIPE stays as the host set it).
 *
 * Results. An entry that takes a pointer it writes through (an out, a
 * message buffer with a capacity) writes nothing through a null one;
 * arrays of texts (argument names and values, Modify texts, requests,
 * criteria) that are null for a non-zero count, or that hold a null
 * argument name or value, are refused with 1 and the reason in message.
 * A view, view dialog or web report the library did not hand out, or one
 * closed already, is never read: the entry answers as for a null one.
 * The library never ends its host: where the drawing libraries cannot be
 * loaded, or memory runs out (a memory limit reached), an entry with a
 * message buffer answers 1 with the reason ("the drawing libraries cannot
 * be loaded: memory ran out (...)", "memory ran out: ..."), and a later
 * call tries again; under a limit on the address space the library starts
 * no thread of its own to load them ahead. */
#ifndef LORVANTINE_H
#define LORVANTINE_H

#include "lorvantine_interfaces.h"

#define LV_PUBLIC __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* The library's exit entry: takes one 32-bit value, does nothing. */
LV_PUBLIC int32_t WEP(int32_t value);

/* Ends the library's work in the process: the window classes, the OLE
 * thread table and what the drawing libraries keep for the whole process
 * (the engine's font files, Pango's font map, cairo's caches, fontconfig's
 * configuration, FcFini) are let go, so that a host under a leak checker
 * (valgrind --leak-check=full --error-exitcode=1) ends clean, with the
 * suppressions installed as PREFIX/share/lorvantine/valgrind.supp where
 * text of other scripts was shaped (Pango keeps the language names it
 * meets for the process's life, which valgrind calls possibly lost) or a
 * PDF or PostScript file embeds a font with PostScript outlines (cairo
 * loses some of what it made for the font as it finishes the file: 768
 * bytes a PDF file, 128 KiB a PostScript file with cairo 1.16, e.g. for
 * Hangul drawn from Noto Sans CJK). The
 * drawing libraries are loaded by one load, on whichever thread first
 * draws, and leave nothing of the loader's behind. Call it last,
 * from the thread that drew, once the host holds nothing of the library
 * (every report destroyed, every window, view, web report, storage,
 * connection and interface object ended or released) and nothing else in
 * the process uses fontconfig: 0 done (or done already); -1 while
 * something is still held, and nothing is let go; LV_SHUTDOWN_OTHER_THREAD
 * (-2) while a thread other than the caller that drew (printed, rendered,
 * measured text) still runs, and nothing is let go: call it from that
 * thread, or once that thread has ended. Afterwards nothing
 * starts again: the entries that make something answer "not started"
 * (those with a message buffer -1 and the text "the library was shut down
 * (lvShutdown): it starts no more work", the factories null or 0, the
 * storage entries -8, lvSetReportFolders -1, ReadDataVersion -1) and the
 * others find no report, window or object, as for a null one. Without it
 * the library lets go of the window classes at exit and leaves the rest
 * to the process's end. */
LV_PUBLIC int32_t lvShutdown(void);
#define LV_SHUTDOWN_OTHER_THREAD (-2)

/* The version of this header and of the library built with it, as
 * lvLibraryVersion answers it ("0.2.0"). LV_SOVERSION is the library's ABI
 * number, the one in its file's name (liblorvantine.so.1): it is raised,
 * and the version with it, whenever a public struct or entry changes so
 * that a host built against an older header would read or write it
 * wrongly, and such a host then finds no library to load instead of one
 * that writes past its structs. */
#define LV_VERSION_MAJOR 0
#define LV_VERSION_MINOR 2
#define LV_VERSION_PATCH 0
#define LV_SOVERSION 1

/* ---- Entries of the command-line host. ---- */
// The library's version text, "MAJOR.MINOR.PATCH" of the macros above.
LV_PUBLIC const char* lvLibraryVersion(void);

// Progress of long work: the engine tells report, from the thread doing
// the work, how far it got every few thousand rows and after each page:
// what counts ("rows retrieved", "rows written", "pages printed"), the
// count so far and the count when done (-1 when not known). Null stops it.
// Install it before the work starts.
typedef void (*lvProgressReporter)(void* context, const char* what, long long done, long long total);
LV_PUBLIC void lvSetProgressReporter(lvProgressReporter report, void* context);

// Every entry below that takes report source also takes the bytes of a
// stored report: a compiled object (as lvCompileImage writes it, and as a
// library entry holds it; the bytes of the entry's companion "NAME.bin",
// its OLE objects' data, may follow it) or a saved-report file (a compound file or the portable storage form, as
// lvSaveReport writes it), which load without compiling; one that does not
// load is refused with -1 and the reason.
//
// A stored report is at most LV_MAX_STORED_REPORT_BYTES bytes (2 GiB less
// one byte: its forms keep 32-bit lengths), and what lvSaveReport writes
// the entries read: a save that would make a larger file writes nothing
// and says so. The command-line host reads report source text of up to
// 16 MiB and stored reports of up to this bound.
#define LV_MAX_STORED_REPORT_BYTES 2147483647u

// Compiles report source text given as UTF-8 (length bytes; invalid UTF-8
// becomes U+FFFD; UTF-16 little- or big-endian when it begins with that
// byte-order mark) and destroys the report again. A NUL character is
// refused as a syntax error at its position (93). Returns 0 when it compiled;
// otherwise the number of the message that refused it (104, 93, ...) or -1
// when the engine could not run, with the message text as UTF-8 in message
// (capacity bytes, always terminated when capacity > 0). No message box is
// shown. An attribute value whose text does not compile as the attribute
// takes it (such a value would stay a constant, as an expression written
// without its constant part and "~t" does) is refused with the expression
// compiler's message number (25 "Expecting NUMBER expression.", ...) at
// the value's position; so is a filter, a computed field's expression, a
// group's columns or a sort whose text does not compile, and a sort key
// that names no column. Every entry that compiles source refuses the same.
// A report that compiles may leave warnings in
// message (one a line), such as a picture that no folder of the picture
// settings holds or a drop-down report that cannot be found.
LV_PUBLIC int lvCheckSource(const char* source, size_t length, char* message, size_t capacity);

// lvCheckSource that also gives the position of the refusal: the line and
// column of a syntax error, 1 and 1 for a refused release line, 0 and 0
// when it compiled (line and column may be null).
LV_PUBLIC int lvCheckSourceAt(const char* source, size_t length, char* message, size_t capacity,
                              int* line, int* column);

// Compiles the source and writes the report back as source text: 0 and
// *text a new UTF-8 text (free it with lvFreeText), or the refusal as
// lvCheckSourceAt gives it (*text null).
LV_PUBLIC int lvSyntaxSource(const char* source, size_t length, char** text, char* message,
                             size_t capacity, int* line, int* column);
LV_PUBLIC void lvFreeText(char* text);

// Compiles the source and writes its compiled form (the definition image in
// the compiled-object container): 0 and *image a new array of *size bytes
// (free it with lvFreeImage), or the refusal as lvCheckSourceAt gives it.
// bigEndian non-zero writes the image in big-endian byte order. A report
// with records that have no compiled form gives -1 with the reason.
LV_PUBLIC int lvCompileImage(const char* source, size_t length, int bigEndian, unsigned char** image, size_t* size,
                             char* message, size_t capacity, int* line, int* column);
LV_PUBLIC void lvFreeImage(unsigned char* image);
// Loads a compiled report and writes it back as source text: 0 and *text a
// new UTF-8 text (free it with lvFreeText), or 1 with the reason the image
// was refused in message (*text null).
LV_PUBLIC int lvSyntaxImage(const unsigned char* image, size_t size, char** text, char* message, size_t capacity);

// lvSyntaxSource after applying Modify texts (modifyCount UTF-8 texts) in
// order. A refused Modify gives -2 with its error text ("Line %d  Column %d:
// incorrect syntax.") and the position within that text; nothing is written.
LV_PUBLIC int lvSyntaxSourceModified(const char* source, size_t length, const char* const* modifies,
                                     size_t modifyCount, char** text, char* message, size_t capacity, int* line,
                                     int* column);

// The folders in which a report object's child report (its dataobject, an
// object name and never a path) is looked for as NAME.lxs, besides the
// report's object libraries; replaces the folders set before (count 0: none).
// The command-line host names the folder of the report it reads. 0, or -1
// for a null list with a count.
LV_PUBLIC int lvSetReportFolders(const char* const* folders, size_t count);

// Receives the output of lvRunReport: one call a row with its line (the
// items' display text separated by tabs, escaped, "\n" at the end; UTF-8).
// Answer 0 to go on; any other answer stops the run.
typedef int (*lvRowWriter)(void* context, const char* line, size_t bytes);

// Compiles the report source (UTF-8), opens the database read-only,
// retrieves with the named retrieval arguments (argCount NAME and VALUE
// texts; a list argument takes values separated by ",") and hands each row
// to writer as soon as it can: while the retrieve runs, or after it when a
// sort, a filter or the display of an item needs every row first. Values are
// bound as parameters, never pasted into the SQL, and a statement that would
// change the database is refused. database names the database:
// "sqlite:PATH" (an existing SQLite file) or "postgresql:CONNINFO" (the
// server a libpq connection text names); a null database writes the rows of
// the report's inline data element instead, or for a saved-report file the
// rows it holds (the primary rows; its filtered and deleted rows and the
// original values come back with them). In each line a backslash, tab,
// line feed and carriage return inside a value are written "\\", "\t",
// "\n" and "\r" (PostgreSQL's COPY text format); a null value is empty.
// The rows of a report object's child report follow their parent row, each
// line indented by two blanks per level of nesting.
// Returns 0 when every row was written; otherwise 1 (or the refusing
// message number of the compile, or -1) with the message as UTF-8 in
// message. Rows written before a failure stay written.
// Asks for the value of a retrieval argument that a run was not given: the
// argument's name and its type as the retrieval-argument dialog shows it
// ("Number", "Date Array", ...), and, when the text given before did not
// read as that type, why (else null). 1 with the text (UTF-8, ended by a
// NUL, at most capacity bytes) in out; 0 when there is no answer, which
// refuses the run as a missing argument.
typedef int (*lvArgumentPrompt)(void* context, const char* name, const char* type, const char* complaint,
                                char* out, size_t capacity);
// Installs the prompt the runs use for missing arguments (null removes it:
// a missing argument refuses the run). The texts convert as the dialog
// converts what the user types: a list's elements are separated by blanks
// and commas, an element in single quotes keeps both.
LV_PUBLIC void lvSetArgumentPrompt(lvArgumentPrompt prompt, void* context);
LV_PUBLIC int lvRunReport(const char* source, size_t length, const char* database, const char* const* argNames,
                          const char* const* argValues, size_t argCount, lvRowWriter writer, void* context,
                          char* message, size_t capacity);
// lvRunReport after applying Modify texts, refused as lvSyntaxSourceModified
// refuses them (nothing is retrieved; line and column may be null).
LV_PUBLIC int lvRunReportModified(const char* source, size_t length, const char* database,
                                  const char* const* argNames, const char* const* argValues, size_t argCount,
                                  const char* const* modifies, size_t modifyCount, lvRowWriter writer,
                                  void* context, char* message, size_t capacity, int* line, int* column);
// lvRunReportModified with the report's sort keys and filter replaced after
// the Modify texts (null: kept as the report has them; an empty text
// removes them). A text that is not a sort list or not a true/false
// expression refuses the run with 1 before anything is retrieved.
LV_PUBLIC int lvRunReportSorted(const char* source, size_t length, const char* database,
                                const char* const* argNames, const char* const* argValues, size_t argCount,
                                const char* const* modifies, size_t modifyCount, const char* sortText,
                                const char* filterText, lvRowWriter writer, void* context, char* message,
                                size_t capacity, int* line, int* column);
// lvRunReportSorted that writes no rows: *row receives the first row (from
// 1, after the sort and filter) where the true/false expression findText
// holds, 0 when none does. A text that is not a true/false expression
// gives 1 with the message.
LV_PUBLIC int lvFindReportRow(const char* source, size_t length, const char* database,
                              const char* const* argNames, const char* const* argValues, size_t argCount,
                              const char* const* modifies, size_t modifyCount, const char* sortText,
                              const char* filterText, const char* findText, int32_t* row, char* message,
                              size_t capacity, int* line, int* column);
// lvRunReportSorted with query criteria: each "COLUMN=TEXT" adds TEXT as a
// criterion of the named column (criteria of different columns must all
// hold, a column's further criteria are alternatives) before the retrieve.
// A text that is no valid criterion for its column refuses the run with 1.
// importFile (null: none; only without a database) names a tab-separated
// (.txt) or CSV (.csv) file whose rows are written instead of the report's
// inline rows; a file that cannot be read or holds a row that does not fit
// the columns refuses the run with 1 and no rows.
LV_PUBLIC int lvRunReportCriteria(const char* source, size_t length, const char* database,
                                  const char* const* argNames, const char* const* argValues, size_t argCount,
                                  const char* const* modifies, size_t modifyCount, const char* sortText,
                                  const char* filterText, const char* const* criteria, size_t criteriaCount,
                                  const char* importFile,
                                  lvRowWriter writer, void* context, char* message, size_t capacity, int* line,
                                  int* column);
// Retrieves as lvRunReport does, lays the rows out as a screen view of
// pages 600 pixels high and as wide as the report (at least 800; zoom in
// percent, 0: 100), one page for each page of the layout's page table, and
// writes each page as DIR/page-1.png, page-2.png, ... (DIR is created when
// missing), handing each path written to writer as a line. 0 on success
// (message then holds a warning, or is empty), 1 when the retrieve failed
// or a page could not be written, otherwise the compile refusal.
LV_PUBLIC int lvRenderReport(const char* source, size_t length, const char* database,
                             const char* const* argNames, const char* const* argValues, size_t argCount,
                             const char* dir, int zoom, lvRowWriter writer, void* context, char* message,
                             size_t capacity, int* line, int* column);
// lvRenderReport's print preview: retrieves, prints the report page by page
// at the screen's 96 dpi and the zoom on the report's printer's paper (the
// default printer's US Letter) and writes each page on the preview's sheet
// (with the printable area's outline and, as the report's preview settings
// say, rulers with margin markers) as DIR/page-1.png, page-2.png, ...,
// handing each path to writer. Results as lvRenderReport's.
LV_PUBLIC int lvRenderPreview(const char* source, size_t length, const char* database,
                              const char* const* argNames, const char* const* argValues, size_t argCount,
                              const char* dir, int zoom, lvRowWriter writer, void* context, char* message,
                              size_t capacity, int* line, int* column);
// Where lvPrintReport sends the printed pages.
#define LV_PRINT_TO_PDF 0        /* destination: a PDF file */
#define LV_PRINT_TO_POSTSCRIPT 1 /* destination: a PostScript file */
#define LV_PRINT_TO_QUEUE 2      /* destination: a print queue of the CUPS server, sent as PostScript */
// Retrieves as lvRunReport does and prints the report on the default
// printer's paper (US Letter at 600 dpi unless the settings say otherwise)
// with the report's print settings (margins, orientation, paper, columns,
// document name), the page range pageRange (null: the report's
// PRINT.PAGE.RANGE; "" every page) and copies (0: the report's
// PRINT.COPIES). A page range is page numbers from 1 and ranges FROM-TO
// (FROM <= TO) separated by commas. The destination is always the
// caller's: the report's PRINT.FILENAME is not used. A file is written
// beside its name and takes the place of a file of that name only once the
// document is complete. A queue is checked before the report is retrieved
// and gets the document only once it is complete (nothing of a cancelled or
// failed job is sent). *pages gets the number of the report's pages
// printed (copies counted) and *sheets (may be null) the number of sheets,
// more than the pages when a page is wider than the paper. 0 on success,
// 1 when the destination, the retrieve or the printing failed (message
// says why, naming the file), LV_PRINT_PAGES_REFUSED when pageRange is no
// page range or selects none of the report's pages (nothing is written),
// otherwise the compile refusal.
#define LV_PRINT_PAGES_REFUSED (-4)
LV_PUBLIC int lvPrintReport(const char* source, size_t length, const char* database, const char* const* argNames,
                            const char* const* argValues, size_t argCount, int target, const char* destination,
                            const char* pageRange, int copies, int32_t* pages, int32_t* sheets, char* message,
                            size_t capacity, int* line, int* column);
// Compiles the report, applies the Modify texts, retrieves as lvRunReport
// does when database is given (null: the report's inline rows, or a
// saved-report file's) and answers
// the Describe requests (joined by blanks into one request text) in *answer
// (free it with lvFreeText): one answer a line, "!" after the last when a
// request failed. 0 when every request was answered, 1 when one was refused
// (with the answers so far) or the retrieve failed, otherwise the refusal as
// lvRunReportModified gives it.
LV_PUBLIC int lvDescribeReport(const char* source, size_t length, const char* database,
                               const char* const* argNames, const char* const* argValues, size_t argCount,
                               const char* const* modifies, size_t modifyCount, const char* const* requests,
                               size_t requestCount, char** answer, char* message, size_t capacity, int* line,
                               int* column);

// Compiles the report, retrieves its rows from the database (opened for
// writing) as lvRunReport does (null: the report's inline rows, or a
// saved-report file's; an update then has no database), and runs an edit script against them: one
// command a line ("set ROW COLUMN VALUE", "insert", "delete ROW", "blob ROW
// COLUMN FILE" (the file's bytes as a blob column's value), "update",
// "rows"; a line starting with "#" is a comment), each handing its outcome
// to writer as lines: accepted edits, refused items with their messages,
// the statements of an update and its outcome, rows as lvRunReport writes
// them. Every line of the script is checked before any runs. 0 when every
// command succeeded, with the warnings of the run in message, one a line
// (a nested or drop-down report that cannot be made; empty when none);
// LV_EDIT_SCRIPT_REFUSED with the message when the script is wrong (nothing
// runs), also when a command's FILE is "-" (standard output, which
// lvEditReportOut takes); 1 with a message when a command was refused or
// failed, or the retrieve failed; the compile's refusal as lvRunReport
// gives it.
#define LV_EDIT_SCRIPT_REFUSED (-3)
LV_PUBLIC int lvEditReport(const char* source, size_t length, const char* database, const char* const* argNames,
                           const char* const* argValues, size_t argCount, const char* script, size_t scriptLength,
                           lvRowWriter writer, void* context, char* message, size_t capacity);
// lvEditReport for a host with a standard output: a command whose FILE is
// "-" ("save -", "changes save -", "ink save|picture ... -", "ole snapshot
// ... -") makes its file whole first and then hands its bytes to out, in
// pieces (answer 0 to go on; any other answer stops the script, which then
// fails). One command of a script may write there; a second is refused as
// a wrong script.
LV_PUBLIC int lvEditReportOut(const char* source, size_t length, const char* database, const char* const* argNames,
                              const char* const* argValues, size_t argCount, const char* script,
                              size_t scriptLength, lvRowWriter writer, void* context, lvRowWriter out,
                              void* outContext, char* message, size_t capacity);
// 1 when a command of the edit script writes its file to standard output
// ("-" for its FILE), so that the host can keep the lines of lvEditReportOut
// apart from the file's bytes; 0 otherwise, also for a script that is
// wrong.
LV_PUBLIC int lvEditScriptWritesOut(const char* script, size_t length);

// Retrieves as lvRunReport does (without a database: the report's inline
// rows, or a saved-report file's) and writes the report with its rows as a saved-report file at path:
// a compound file, or with portable non-zero the engine's portable storage
// form. An existing file of that name is replaced only once the new one is
// complete. The file holds every level of the report's child reports with
// their rows. 0 with *rows the number of rows of the report; 1 with a
// message when the retrieve failed, the file could not be written, or a
// nested report the report shows cannot be found or does not compile (the
// message names it and says why; nothing is written); otherwise the
// refusal as lvRunReport gives it.
LV_PUBLIC int lvSaveReport(const char* source, size_t length, const char* database, const char* const* argNames,
                           const char* const* argValues, size_t argCount, const char* path, int portable,
                           int32_t* rows, char* message, size_t capacity, int* line, int* column);

// Retrieves as lvRunReport does (without a database: the report's inline
// rows, or a saved-report file's) and writes the rows in a save-as format at path: format names
// "text" (the report's layout as plain text, as lvExportPlainText writes it
// with a tab after each field and CR LF after each line), "tsv"
// (tab-separated data), "csv", "excel" (BIFF2 .xls), "excel5", "xlsx",
// "sylk", "wks", "wk1", "dif", "dbase2", "dbase3", "sql" (a CREATE TABLE
// and INSERT statements) or "report" (a saved-report file in the portable
// form) or "xml" (the report's XML export template in use, xmlTemplate
// when given, else one element per row made from the report's bands and
// groups) or "xhtml" (path names a folder, made when missing, that receives
// the report's XHTML page NAME.html with all rows and its side files: style
// sheets, scripts, the XSLT style sheet and the XML data that the browser
// transforms; the page also carries libxslt's transformation of them for a
// browser that cannot load or apply them); "html", "htmlpage", "xslfo",
// "pdf", "wmf" and "emf" are known but not written by this build. headers
// non-zero writes a header
// row of the column names; encoding is that of the text formats (2 ANSI,
// 4 UTF-8, 8 UTF-16LE, 9 UTF-16BE; any other value the format's own:
// UTF-8, but the ANSI code page for "dif", which its readers take). The
// file is written beside path and
// put in its place once complete; memory holds the retrieved rows and no
// copy of the output. 0 with *rows the rows written, and in message a
// warning (empty when none): how many characters of texts the format or
// the ANSI code page cannot carry were written as '?', and where the first
// was; 1 with a message when the format is unknown or not available, the
// rows do not fit the format, the retrieve failed, a value is one the
// format cannot hold (the message names its column, its row and why) or
// the file could not be written; otherwise the refusal as lvRunReport
// gives it.
LV_PUBLIC int lvExportReport(const char* source, size_t length, const char* database, const char* const* argNames,
                             const char* const* argValues, size_t argCount, const char* format, const char* path,
                             int headers, int encoding, const char* xmlTemplate, int32_t* rows, char* message,
                             size_t capacity, int* line, int* column);
// lvExportReport with the report's name (its file's name without the
// extension), after which an output that is named after the report is
// named and titled: the XHTML page NAME.html. Null (as lvExportReport
// gives) or a name that cannot name a file: "report".
LV_PUBLIC int lvExportReportNamed(const char* source, size_t length, const char* name, const char* database,
                                  const char* const* argNames, const char* const* argValues, size_t argCount,
                                  const char* format, const char* path, int headers, int encoding,
                                  const char* xmlTemplate, int32_t* rows, char* message, size_t capacity, int* line,
                                  int* column);

// Writes the data of the report's graph object graphName (its name without
// regard to case) as built from the retrieved rows: one row of series,
// category and value for every point that is not null, series by series.
// format: "excel" or "xls" (Excel 5), "excel8" (Excel 97), "text" or "tsv"
// (tab-separated), "csv", "sylk" or "slk", "wks", "wk1", "dif", "dbase2",
// "dbase3" or "dbf", "sql", "excel5", "xml". headers non-zero writes a
// header row of the axis titles; encoding as for lvExportReport. 0 when
// written; 1 with a message when the format is unknown,
// the report has no such graph or the file could not be written (an older
// file of that name stays); otherwise the refusal as lvRunReport gives it.
LV_PUBLIC int lvExportGraph(const char* source, size_t length, const char* database, const char* const* argNames,
                            const char* const* argValues, size_t argCount, const char* graphName,
                            const char* format, const char* path, int headers, int encoding, char* message,
                            size_t capacity, int* line, int* column);

// The format names lvExportReport takes, by index from 0 (synonyms such as
// "xls" for "excel" included); null past the last.
LV_PUBLIC const char* lvExportFormatName(size_t index);
// The format names lvExportGraph takes, in the same way.
LV_PUBLIC const char* lvExportGraphFormatName(size_t index);

// The layout of plain text: the separator written after every field, the
// quote written before and after every field's value, the line end written
// after every line (each null for none, UTF-8 otherwise), and whether
// carriage returns, line feeds and tabs inside values are kept (0: each
// line break and each tab becomes one blank).
typedef struct lvTextLayout {
    const char* separator;
    const char* quote;
    const char* lineEnd;
    int keepLineBreaks;
} lvTextLayout;

// Retrieves as lvExportReport does and writes the report laid out as it
// would print, as plain text: each band one line per row of its objects'
// grid, each object one field, in the columns the objects share across the
// report. layout null: a tab after each field, no quote, CR LF, line breaks
// and tabs as blanks. Results as lvExportReport's (the warning names the
// object and, in the detail band, the row).
LV_PUBLIC int lvExportPlainText(const char* source, size_t length, const char* database,
                                const char* const* argNames, const char* const* argValues, size_t argCount,
                                const char* path, const lvTextLayout* layout, int encoding, int32_t* rows,
                                char* message, size_t capacity, int* line, int* column);

// Writes report source (UTF-8, lines ended by CR LF) for a SELECT, a query
// form or a procedure call that the database describes without running it:
// the result columns with their types, database names and keys, the table
// updated through its primary key when the select reads one table whose key
// is in the result, and a layout of the presentation style the style string
// asks for (NULL: tabular). argNames and argTypes (argCount of each) declare
// the retrieval arguments the text names as ":name", with the type words of
// report source (number, string, date, datetime, time, decimal, each also
// with "list"). database as lvRunReport takes it; it is opened read-only.
// 0 and *text a new string (free it with lvFreeText), with a warning in
// message when the style string did not parse (its defaults then apply); 1
// with the message (*text null) when nothing was generated.
LV_PUBLIC int lvGenerateSource(const char* database, const char* select, const char* style,
                               const char* const* argNames, const char* const* argTypes, size_t argCount,
                               char** text, char* message, size_t capacity);

// Writes the source of a crosstab report (UTF-8, CR LF) over a SELECT:
// columns, rows and values are the crosstab's lists (expressions over the
// select's columns, separated by commas; a value such as
// "sum(amount for crosstab)"). The select is run once on database (as
// lvRunReport takes it): a static crosstab (dynamic 0) takes its column
// groups from those rows, a dynamic one finds them again at every retrieve.
// The report keeps the select and recalculates its cells whenever it
// retrieves. 0 and *text a new string (free it with lvFreeText), with a
// warning in message when the crosstab was cut at 300 columns; 1 with the
// message when nothing was made.
LV_PUBLIC int lvGenerateCrosstab(const char* database, const char* select, const char* columns, const char* rows,
                                 const char* values, int dynamic, char** text, char* message, size_t capacity);

/* ---- Object libraries: one compound file of named entries, compiled
 * reports "NAME.lxo". A NAME without "." stands for "NAME.lxo". ---- */
// Hands writer one line per entry, in the library's order: the entry's
// name, its size in bytes, its modification time "mm/dd/yyyy hh:mm:ss"
// (empty when not known) and its comment, separated by tabs. 0, or 1 with a
// message when the library cannot be read.
LV_PUBLIC int lvLibraryList(const char* library, lvRowWriter writer, void* context, char* message,
                            size_t capacity);
// Compiles the report (or loads a stored one) and writes its compiled object
// into the library as entry NAME, replacing one of that name; a library that
// does not exist is made. 0; 1 with a message when it could not be written;
// otherwise the refusal as lvCheckSourceAt gives it.
LV_PUBLIC int lvLibraryAdd(const char* library, const char* source, size_t length, const char* name,
                           char* message, size_t capacity, int* line, int* column);
// The bytes of entry NAME: 0 and *bytes a new array of *size bytes (free it
// with lvFreeImage), or 1 with a message.
LV_PUBLIC int lvLibraryExtract(const char* library, const char* name, unsigned char** bytes, size_t* size,
                               char* message, size_t capacity);
// Deletes entry NAME: 0, or 1 with a message (no such library or entry, or
// the library could not be written).
LV_PUBLIC int lvLibraryDelete(const char* library, const char* name, char* message, size_t capacity);

/* ---- The desktop view: one report window of the library's window system
 * that a desktop shell shows and feeds with input. The library draws
 * everything; the shell only carries pixels, input, timers, the cursor and
 * the clipboard across. One view at a time in a process. ---- */
typedef struct lvView lvView;
// Compiles the report (or loads a stored one), opens the database for
// writing as lvEditReport does, makes the report's window width x height
// pixels and retrieves the rows into it (a null database: the report's
// inline rows, or a saved-report file's). 0 with *view and in message the
// warnings of the open, one a line (a picture or a drop-down report that
// cannot be found; empty when none); 1 with a message when the database or
// the retrieve failed; otherwise the compile's refusal as lvRunReport gives
// it.
LV_PUBLIC int lvViewOpen(const char* source, size_t length, const char* database, const char* const* argNames,
                         const char* const* argValues, size_t argCount, int width, int height, lvView** view,
                         char* message, size_t capacity);
// Destroys the window and the report; pending changes are dropped.
LV_PUBLIC void lvViewClose(lvView* view);

/* ---- The web host's reports: each page handed out keeps rows of its own,
 * retrieved for it, and posts its action and context back to them. Calls on
 * one report (lvWebGet, lvWebPost, lvWebFile) may run on several threads at
 * once: a page takes one call at a time (another waits for it), pages of
 * their own run side by side. lvWebSetDeadline and lvWebStop may be called
 * while calls run; lvWebClose only once none runs. ---- */
typedef struct lvWebReport lvWebReport;
// Compiles the report and checks it: with a database (null: the report's
// own data, or a saved-report file's rows) and every retrieval argument
// given, the rows are retrieved once.
// name names the page and its form fields (made of letters, digits and
// "_"). argNames / argValues: the retrieval arguments every page starts
// from (UTF-8 texts read as the declared types; names the report does not
// declare are left out, see lvWebDeclares). 0 with *report and in message
// the warnings of the open, one a line (a drop-down report that cannot be
// found; empty when none); 1 with a message when the database, the
// retrieve or an argument failed;
// otherwise the compile's refusal. Pages end once idle for [web]
// PageIdleSeconds (1800); [web] PagesPerClient (100) and Pages (1000)
// bound how many are kept.
LV_PUBLIC int lvWebOpen(const char* source, size_t length, const char* database, const char* name,
                        const char* const* argNames, const char* const* argValues, size_t argCount,
                        lvWebReport** report, char* message, size_t capacity, int* line, int* column);
// 1 when the report declares the retrieval argument (any case), else 0.
LV_PUBLIC int lvWebDeclares(const lvWebReport* report, const char* name);
// One request of a report's page: the arguments of its address (UTF-8,
// decoded; "form" is html or xhtml, the others retrieval arguments), the
// posted form's fields, and the client's address (pages are counted per
// client).
typedef struct lvWebRequest {
    const char* const* queryNames;
    const char* const* queryValues;
    size_t queryCount;
    const char* const* fieldNames;
    const char* const* fieldValues;
    size_t fieldCount;
    const char* client;
} lvWebRequest;
// The answer: the HTTP status, the body (free it with lvWebAnswerFree), its
// length and content type (a static text), and for a post the web action's
// result (INT32_MIN when none was run): 0 success (1 for a saved update,
// the new row's number for an insert), -2 nothing to edit, -4 vetoed, -5 a
// post refused (not signed by the page it names, posted from an older step
// of its page, or naming rows or columns the page does not have or offer),
// other negative codes from the report (-1 a save the database refused);
// log: null, or a text for the server's log (a database error with the
// statement that failed, which the page does not show); policy: the
// answer's Content-Security-Policy (a page's lets its own scripts run and
// nothing else, and forbids framing it); both freed with the body.
typedef struct lvWebAnswer {
    int status;
    int result;
    char* body;
    size_t length;
    const char* type;
    char* log;
    char* policy;
} lvWebAnswer;
// GET /NAME: a new page with rows of its own, or the form that asks for a
// missing retrieval argument; 503 when no more pages may be kept.
LV_PUBLIC int lvWebGet(lvWebReport* report, const lvWebRequest* request, lvWebAnswer* answer);
// POST /NAME: applies the posted form to the page it names and answers that
// page's next step; a page that ended answers a new one with the post's
// changes applied again, for the user to post them once more.
LV_PUBLIC int lvWebPost(lvWebReport* report, const lvWebRequest* request, lvWebAnswer* answer);
// GET /NAME/PATH for what a page of the XHTML form loads: "p/ID/files/NAME",
// a side file of that page's last form, or "p/ID/transformed", its report
// made on the server from the same style sheet and data; 404 when none.
LV_PUBLIC int lvWebFile(lvWebReport* report, const char* path, lvWebAnswer* answer);
LV_PUBLIC void lvWebAnswerFree(lvWebAnswer* answer);
// The page's name (what lvWebOpen made of its name).
LV_PUBLIC const char* lvWebName(const lvWebReport* report);
// How many pages are kept now.
LV_PUBLIC size_t lvWebPageCount(const lvWebReport* report);
// Bounds each call on the report to so many milliseconds (0, the default:
// no bound). A call past it has the statement it runs stopped (the
// database's "interrupted" error) and answers 503, saying so, with the
// stop in log; a call that waits for its page, busy with another call,
// answers 503 once past it. Work that runs no statement (drawing a page)
// is not stopped: the host that cannot wait answers for it.
LV_PUBLIC void lvWebSetDeadline(lvWebReport* report, unsigned milliseconds);
// Ends the report's calls as soon as they can end: the statements running
// for them are stopped and they answer 503; later calls answer 503 at once.
// Any thread may call it, while calls run.
LV_PUBLIC void lvWebStop(lvWebReport* report);
// Closes the report and its pages; changes not saved are dropped. No call
// on the report may run or begin.
LV_PUBLIC void lvWebClose(lvWebReport* report);
// The window's new size (at least 1 x 1).
LV_PUBLIC void lvViewResize(lvView* view, int width, int height);
// One input message of the window system: WM_MOUSEMOVE, the button downs and
// ups and WM_MOUSEWHEEL / WM_MOUSEHWHEEL (lParam the point in the view,
// the wheel's delta in the high word of wParam, MK_SHIFT and MK_CONTROL in
// its low word), WM_KEYDOWN / WM_KEYUP / WM_SYSKEYDOWN / WM_SYSKEYUP
// (wParam the virtual key), WM_CHAR and WM_SYSCHAR (wParam one UTF-16
// unit; the key messages never make characters here), WM_SETFOCUS /
// WM_KILLFOCUS (the view got or lost the keyboard) and WM_MOUSELEAVE. It
// is queued; lvViewRun hands it on. 0 when queued, -1 for a message the
// view does not take.
LV_PUBLIC int lvViewInput(lvView* view, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Hands on every queued message, runs the timers that are due, paints what
// was invalidated and draws the changed parts into the view's pixels.
// Answers the milliseconds until the next timer falls due, or -1 when none
// is set.
LV_PUBLIC int lvViewRun(lvView* view);
// The parts of the pixels drawn since the last call, as x, y, width,
// height in rects (capacity rectangles); their number. When there are more
// than capacity, one rectangle holding them all.
LV_PUBLIC size_t lvViewTakeChanges(lvView* view, int32_t* rects, size_t capacity);
// The view's pixels: 32-bit premultiplied ARGB in native byte order, rows of
// *stride bytes (valid until the next call that takes the view).
LV_PUBLIC const unsigned char* lvViewPixels(lvView* view, int* width, int* height, int* stride);
// The cursor the report last set: its resource id (32512 the arrow, 32513
// the text beam, ...), 0 when none or a cursor from a file.
LV_PUBLIC int lvViewCursor(lvView* view);
// Where typed text goes, for the desktop's input method to show its
// windows beside: the caret of the report's in-place editor as x, y, width,
// height relative to the view. 1 with the rectangle, 0 when no caret shows
// in the view (no editor has the keyboard, or a dialog's edit field has it).
LV_PUBLIC int lvViewCaret(lvView* view, int* x, int* y, int* width, int* height);
// The clipboard: the desktop's text for the report to paste (UTF-8), and
// the text the report copied since the last call (1 and *text, a new string
// to free with lvFreeText; 0 when it copied nothing).
LV_PUBLIC void lvViewSetClipboard(lvView* view, const char* text);
LV_PUBLIC int lvViewTakeClipboard(lvView* view, char** text);
// Accepts the text being edited and counts the rows with changes that are
// not in the database yet (changed, new or deleted rows); -1 when the
// edited text was refused (it stays in the editor).
LV_PUBLIC int lvViewPendingChanges(lvView* view);
// Writes the pending changes through the report's update; 0 when they are
// in the database, 1 with the database's error in message when it refused
// them (the rows keep their changes for another try).
LV_PUBLIC int lvViewSave(lvView* view, char* message, size_t capacity);
// Saves the data of the graph clicked last (else the report's first named
// graph) through its "Save Graph As" dialog, which the shell's file chooser
// answers: 0 written or cancelled, 1 with the reason in message.
LV_PUBLIC int lvViewSaveGraph(lvView* view, char* message, size_t capacity);
// Whether a graph of the report lies under a point of the view (the
// coordinates of lvViewInput's mouse messages): 1, and the graph is the one
// lvViewGraphProperties opens; 0 over anything else.
LV_PUBLIC int lvViewGraphAt(lvView* view, int x, int y);
// The graph property sheet of the graph lvViewGraphAt found last (else the
// graph clicked last, else the report's first graph), run as a dialog of
// the report (lvViewSetDialogRunner): its pages edit a copy of the graph
// drawn beside them; OK and Apply put the settings into the graph the view
// shows. 0 (also when cancelled), or 1 with the reason in message.
LV_PUBLIC int lvViewGraphProperties(lvView* view, char* message, size_t capacity);
// Asks the shell what the report's message boxes answer: text and caption
// in UTF-8, type the message box's MB_ flags; the answer is an ID value
// (IDOK, IDYES, ...). Without one, each box gets its cancelling answer.
// A null view sets the prompt (and lvViewSetDialogRunner the runner) that
// the next lvViewOpen gives its view: the boxes and dialogs shown while it
// opens (the retrieval-argument dialog) use them too.
typedef int (*lvViewPrompt)(void* context, const char* text, const char* caption, uint32_t type);
LV_PUBLIC void lvViewSetPrompt(lvView* view, lvViewPrompt prompt, void* context);
// The report's modal dialogs (retrieval arguments, sort, crosstab, ...) on
// the desktop. The runner is called with each dialog once it is made and
// shown; it shows the dialog's pixels in a window of its own, hands input
// to it and calls lvViewDialogRun until the dialog has ended (or gives up:
// a dialog that has not ended when the runner returns is cancelled).
// Without a runner every dialog is cancelled, as without a desktop. With a
// runner, lvViewOpen asks for missing retrieval arguments in the dialog
// (all of them; a cancelled dialog refuses the open).
typedef struct lvViewDialog lvViewDialog;
typedef void (*lvViewDialogRunner)(void* context, lvViewDialog* dialog);
LV_PUBLIC void lvViewSetDialogRunner(lvView* view, lvViewDialogRunner runner, void* context);
// The dialog's title (UTF-8, valid while it runs) and its client size.
LV_PUBLIC const char* lvViewDialogTitle(lvViewDialog* dialog);
LV_PUBLIC void lvViewDialogSize(lvViewDialog* dialog, int* width, int* height);
// One input message as lvViewInput takes it, points relative to the
// dialog's client area. Enter, Escape and Tab do what they do in a dialog
// unless the focused control wants them.
LV_PUBLIC int lvViewDialogInput(lvViewDialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Hands on the queued messages, paints and draws the changed parts into the
// dialog's pixels (and the view's): the milliseconds until the next timer
// (-1 none), or -2 once the dialog has ended.
LV_PUBLIC int lvViewDialogRun(lvViewDialog* dialog);
// The dialog's changed parts, pixels and cursor, as for the view.
LV_PUBLIC size_t lvViewDialogTakeChanges(lvViewDialog* dialog, int32_t* rects, size_t capacity);
LV_PUBLIC const unsigned char* lvViewDialogPixels(lvViewDialog* dialog, int* width, int* height, int* stride);
LV_PUBLIC int lvViewDialogCursor(lvViewDialog* dialog);
// The caret of the dialog's focused edit field relative to the dialog's
// client area, as lvViewCaret gives the view's.
LV_PUBLIC int lvViewDialogCaret(lvViewDialog* dialog, int* x, int* y, int* width, int* height);
// The popup the dialog shows over itself, such as a combo box's open list,
// which may pass the dialog's edges: the shell shows it as a window of its
// own. 1 with its place relative to the dialog's client area and its size,
// 2 the same when it was drawn anew since the last call, 0 when there is
// none, -1 when there is none any more since the last call. Input for it
// goes through lvViewDialogInput at the dialog's coordinates.
LV_PUBLIC int lvViewDialogPopup(lvViewDialog* dialog, int* x, int* y, int* width, int* height);
LV_PUBLIC const unsigned char* lvViewDialogPopupPixels(lvViewDialog* dialog, int* width, int* height, int* stride);
// The desktop window was closed: the dialog gets IDCANCEL (handed on by
// the next lvViewDialogRun).
LV_PUBLIC void lvViewDialogClose(lvViewDialog* dialog);
// The report's open and save file dialogs on the desktop. Texts are UTF-8;
// the filter is the file types as description and pattern pairs, each
// followed by a tab ("Text (*.txt)\t*.txt\tAll (*.*)\t*.*\t"; several
// patterns of a type are separated by ";"). The chooser answers 1 with the
// chosen path in path (capacity bytes, NUL included) and the chosen type
// (1-based) in *filterIndex, or 0 when the user cancelled. Without a
// chooser every file dialog is cancelled.
// A list the report adds to its dialog (a save dialog's encodings): its
// label, its items and the item chosen, which the chooser may change.
typedef struct lvViewFileChoice {
    const char* label;
    const char* const* items;
    int count;    /* 0: a check box (selected 1 checked, 0 not) */
    int selected; /* 0-based; -1 none */
} lvViewFileChoice;
typedef struct lvViewFileRequest {
    int save;              /* 1 a file to write, 0 one to read */
    const char* title;
    const char* filter;
    int filterIndex;       /* the type shown first (1-based; 0 the first) */
    const char* folder;    /* the folder shown first ("" the current one) */
    const char* name;      /* the name offered ("" none; it may be a pattern such as "*.prn") */
    const char* extension; /* added to a name typed without one ("" none) */
    int overwritePrompt;   /* ask before replacing an existing file */
    int mustExist;         /* the file must exist */
    lvViewFileChoice* choices; /* the report's own lists in the dialog */
    int choiceCount;
} lvViewFileRequest;
typedef int (*lvViewFileChooser)(void* context, const lvViewFileRequest* request, char* path, size_t capacity,
                                 int* filterIndex);
LV_PUBLIC void lvViewSetFileChooser(lvView* view, lvViewFileChooser chooser, void* context);
// The report's print dialog on the desktop: the chooser shows what the
// report offers and writes back what the user chose; 1 to print, 0 when
// the user cancelled. Without a chooser the print dialog is cancelled. A
// printer chosen is a print queue of the CUPS server (the document goes to
// it as PostScript once it is complete), unless file names a file that the
// document is written to.
typedef struct lvViewPrintChoice {
    int allPages;         /* 1 every page, 0 the pages listed in pages */
    char pages[256];      /* 1-based pages and ranges, "1-3,5" */
    int minPage, maxPage; /* the report's pages (in) */
    int copies;
    int collate;
    int landscape;        /* in: -1 the printer's own orientation; 0 portrait, 1 landscape */
    char printer[256];    /* in: the report's printer ("" the default); out: the one chosen */
    char file[4096];      /* out: the file printed to instead of a printer ("" none) */
    int postScript;       /* out: the file is written as PostScript (else PDF) */
    /* The paper in tenths of a millimetre, its sides upright. In: the paper
     * the report's pages are laid out on (what its preview shows; 0 not
     * known), for the dialog to start on. Out: the paper chosen (0: the
     * printer's own). */
    int paperWidth;
    int paperHeight;
    /* out: how the pages go onto sheets. pageSet 0 every page, 1 the even
     * ones, 2 the odd ones (of the pages chosen); reverse 1 last page first;
     * pagesPerSheet 1, 2, 4, 6, 9 or 16 (others: 1), laid in rows from the
     * top left, each page shrunk to its part of the sheet; scale in percent
     * (0 or 100: as the report lays it out). In: 0, 0, 1 and 100. */
    int pageSet;
    int reverse;
    int pagesPerSheet;
    int scale;
} lvViewPrintChoice;
typedef int (*lvViewPrintChooser)(void* context, lvViewPrintChoice* choice);
LV_PUBLIC void lvViewSetPrintChooser(lvView* view, lvViewPrintChooser chooser, void* context);
// Prints the report after the print dialog: 0 when it was printed, -1 when
// the dialog was cancelled or printing failed.
LV_PUBLIC int lvViewPrint(lvView* view);

/* ---- The interface objects. ---- */

/* The factories of the interface objects. Each object lives until its
 * Release slot is called. */
LV_PUBLIC lvExternalFunctions* CreateExternalFunctions(void);
LV_PUBLIC lvSemanticFunctions* CreateSemanticFunctions(void);
/* 1 and the object in *out, or 0 and null when memory is short (0 for a
 * null out). */
LV_PUBLIC int32_t LX_CreateTransactionFunctions(lvTransactionFunctions** out);
/* The report graph interface and the stand-alone chart (a chart of the
 * graph engine of its own, drawn with its Paint slot or in a window it is
 * attached to): 1 and the object in *out, or 0 and null when memory is
 * short (0 for a null out). */
LV_PUBLIC int32_t LX_CreateGraphFunctions(lvReportGraphFunctions** out);
LV_PUBLIC int32_t CreateGraphFunctions(lvGraphFunctions** out);

/* Gives back a block that a slot handed out for the report (texts, state
 * and change bytes, ink data, list arrays: see "Blocks handed out" in
 * lorvantine_interfaces.h). Any other pointer, or one given back already,
 * is looked up and ignored, never read. */
LV_PUBLIC void lvFreeString(LXInstance* report, void* block);

/* ---- Storages and saved-report files. ----
 * A storage is a tree of named streams and storages: a compound file, a
 * file in the portable storage form, or one in memory. The host makes or
 * opens one here, hands it to the entries below and to the interface
 * slots that take a storage (LoadReportFileData, LoadSavedData), and
 * releases it once. A storage the library did not hand out, or one
 * released already, is never read: the entries answer as for a null one.
 * A report keeps its own reference on a storage it was loaded from, so
 * the host may release it at any time. File names are UTF-16.
 *
 * Results: 0 done, -5 a null or unknown storage, window, report or name,
 * -8 a file or storage that cannot be made, opened, read or written
 * (except where an entry says otherwise). */
typedef struct lvStorage lvStorage;
#define LV_STORAGE_COMPOUND 0 /* a compound file */
#define LV_STORAGE_PORTABLE 1 /* the portable storage form */
/* A new, empty storage in *out: in memory for a null fileName (form not
 * used), else a file of that form, written whole at each lvStorageCommit;
 * a file of that name keeps what it held until then. */
LV_PUBLIC int32_t lvStorageCreate(const char16_t* fileName, int32_t form, lvStorage** out);
/* An existing compound file or file in the portable form; writable
 * non-zero lets the entries write into it (lvStorageCommit writes the
 * file whole). */
LV_PUBLIC int32_t lvStorageOpen(const char16_t* fileName, int32_t writable, lvStorage** out);
/* A storage in memory from bytes in the portable storage form (as the
 * full-state slots hand them out); -8 when they are not a complete form. */
LV_PUBLIC int32_t lvStorageFromBytes(const void* bytes, size_t length, lvStorage** out);
/* The portable form of a storage in memory or of a portable file: 0 and a
 * new array in *bytes of *size bytes (free it with lvFreeImage); -8 for a
 * compound file. */
LV_PUBLIC int32_t lvStorageToBytes(lvStorage* storage, unsigned char** bytes, size_t* size);
/* Writes a file-backed storage to its file (a storage in memory: 0,
 * nothing to write). */
LV_PUBLIC int32_t lvStorageCommit(lvStorage* storage);
/* Gives the host's reference back; a second release is ignored. */
LV_PUBLIC void lvStorageRelease(lvStorage* storage);

/* The saved-report file in a storage: "FSInfo", "source", "object",
 * "RSM", the storages "olestg" (the OLE objects' data) and "lxstg" (child
 * reports), the data streams "data", "data_deleted", "data_filtered" and
 * the original values, and "neststg" (the rows of nested reports). Rows
 * written with rowStates non-zero carry each row's status, id and change
 * counter; they must be read the same way (the full-state slots do; the
 * entries below that load rows read them without). Storages are not
 * committed by the entries that take one; those that take a file name
 * open it (or make a compound file when none exists) and write it. */

/* The report of the window with its rows into the storage: the number of
 * its primary rows; -1 when its definition cannot be written, or when a
 * nested report it shows (at any depth) cannot be found or does not
 * compile (nothing is written then); -5. Every level of its child reports
 * goes in, with the rows of each row's children. */
LV_PUBLIC int32_t SaveReportToStorageByWindow(lvWindow window, lvStorage* storage, int32_t rowStates);
/* A new report (without a window) from a storage's "object" stream, or
 * compiled from its "source" when the object does not read; its rows are
 * not loaded. hostContext as the Compile slot's. Null when neither reads. */
LV_PUBLIC LXInstance* LoadReportFromStorageObject(lvStorage* storage, void* hostContext);
/* The rows of a saved-report file (without row states) in place of the
 * report's: 0; -5; -8 when the file cannot be opened or its rows do not
 * fit the report (the report's rows stay as they were). */
LV_PUBLIC int32_t LoadReportFileDataByWindow(lvWindow window, const char16_t* fileName);
LV_PUBLIC int32_t LoadReportFileDataByInstance(LXInstance* report, const char16_t* fileName);
/* The report's data streams (and "neststg") into a file or storage; a null
 * window writes an empty "data" stream (a 32-bit 0) and an empty
 * "neststg" (and, into a file, an empty "olestg"). -8, with nothing
 * written, when a nested report the report shows cannot be made. */
LV_PUBLIC int32_t SaveReportDataToFile(lvWindow window, const char16_t* fileName, int32_t rowStates);
LV_PUBLIC int32_t SaveReportDataToStorage(lvWindow window, lvStorage* storage, int32_t rowStates);
/* Copies "data" and "neststg" (between storages also "lxstg" and
 * "olestg") from one saved-report file or storage into another; when the
 * copy fails the target gets an empty "data" stream and -8. */
LV_PUBLIC int32_t CopyReportDataFile(const char16_t* from, const char16_t* to);
LV_PUBLIC int32_t CopyReportDataStorage(lvStorage* from, lvStorage* to);
/* The version in the header of the "data" stream of a file (105), or -1. */
LV_PUBLIC int32_t ReadDataVersion(const char16_t* fileName);
/* The saved data of the OLE objects of the window's report from or into
 * the "olestg" storage of a file; an object without a stream stays as it
 * was. */
LV_PUBLIC int32_t LoadFileOleObjects(lvWindow window, const char16_t* fileName);
LV_PUBLIC int32_t SaveFileOleObjects(lvWindow window, const char16_t* fileName);
/* The child reports (drop-down and nested reports, and theirs in turn) of
 * the window's report into "lxstg" of a file; -8, with the file as it was,
 * when a nested report it shows cannot be made. */
LV_PUBLIC int32_t SaveReportChildren(lvWindow window, const char16_t* fileName);
/* A report's definition into a storage: an empty "olestg", "source" (the
 * text given, or the report's own source for null), "object" (the
 * report's compiled object) and "RSM". 1 written; 0 when "source" or
 * "object" cannot be made; -8 when "olestg" cannot; -5. */
LV_PUBLIC int32_t SaveReportDefinition(lvStorage* storage, const char16_t* source, LXInstance* report);
/* The report's definition as a new compound file ("olestg", "source",
 * "object"), put in place once complete: 1, or 0 when it cannot be
 * written or the report is unknown. */
LV_PUBLIC int32_t SaveReportFile(LXInstance* report, const char16_t* fileName);
/* The window's report laid out as it prints, as lines of text in the ANSI
 * code page, as the semantic interface's SaveAsAscii writes it: 1, or -1
 * when the file cannot be written or the window is unknown. */
LV_PUBLIC int32_t SaveAsPlainTextByWindow(lvWindow window, const char16_t* fileName, const char16_t* separator,
                                          const char16_t* quote, const char16_t* lineEnd, int32_t keepLineBreaks);
/* A web action with its posted context on the window's report, as the
 * semantic interface's PerformWebAction: its result, -5 for an unknown
 * window. */
LV_PUBLIC int32_t ApplyWebActionByWindow(lvWindow window, const char16_t* action, const char16_t* context);

/* Ends a report window the external interface's CreateControlWindow(Ex)
 * made, as closing it in the window system does: the report's run time
 * (its rows, editors and timers) goes with it; the report itself stays
 * until DestroyInstance. A host ends the window before the report. 1 when
 * it was a window, 0 otherwise. */
LV_PUBLIC int32_t lvDestroyWindow(lvWindow window);

#ifdef __cplusplus
}
#endif

#endif
