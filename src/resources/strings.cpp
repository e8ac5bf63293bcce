// The engine's string table. Texts hold printf-style place holders ("%d",
// "%ld", "%s") that shFormatText fills. Id 1 is reserved and has no text.
#include "resources/strings.h"

#include "platform/shr/messages.h"

// Entries are grouped by subject and not sorted by id: 162 stands before 148, and 100 and 102
// follow 166. Each id occurs once, though two ids may share a text, as 8 and 17 do. Callers pass
// bare numbers, so an id must keep its meaning: the crosstab calculation asks for 100, 102 and
// 169. Place holders are filled by position, so their order and types bind the caller too: 1115
// takes a number, then a string. The 300 in text 102 repeats kCrosstabColumnLimit and has to
// change with it. Texts 285, 287 and 290 are adjacent literals that the language joins into one.
const shMessageEntry lxStringTable[] = {
    // Expression compiler.
    {3, u"Group level specified is not valid."},
    {8, u"Expression is not valid."},
    {9, u"Expression cannot contain an aggregate function."},
    {11, u"'(' expected after function name."},
    {12, u"Second and third arguments of IF must be same type."},
    {13, u"')' expected to close expression after function."},
    {14, u"Invalid argument to function."},
    {15, u"Internal Error: Stack improperly maintained."},
    {17, u"Expression is not valid."},
    {18, u"Missing closing parenthesis."},
    {19, u"Internal Error: Operand stack underflow."},
    {20, u"Internal Error: Operator stack underflow."},
    {21, u"Internal Error: Precedence does not support operator."},
    {22, u"Comma missing."},
    {23, u"Expecting TRUE/FALSE expression."},
    {24, u"Expecting DATETIME expression."},
    {25, u"Expecting NUMBER expression."},
    {26, u"Expecting STRING expression."},
    {27, u"Expecting TIME expression."},
    {29, u"Expecting BITMAP expression."},
    {31, u"Column number is not valid."},
    {33, u"One or more values for '%s' must be provided. Only equality (=) is allowed."},
    {34, u"Value required for this item."},
    {35, u"Aggregate functions cannot be nested with an aggregate function."},
    {36, u"Crosstab is not allowed with the percent function."},
    {37, u"Cannot apply criteria to a select statement with a union or nested select or nested report."},
    // Nested reports.
    {39, u"Nest arguments are incorrectly specified."},
    {105, u"Crosstab nested report %s has retrieval arguments and can be used only in composites."},
    {106, u"RTF report %s cannot be used as a nested report."},
    {107, u"Detected recursion of the nested report %s."},
    {108, u"Load of the nested report %s failed."},
    // Database and retrieval.
    {48, u"Select error: %s"},
    {49, u"Select error: Column lists do not match."},
    {50, u"Cannot connect!\r\n\r\n%s"},
    {55, u"%s\r\n\r\nNo changes made to database.\r\n\r\n%s"},
    {62, u"Item '%s' does not pass validation test."},
    {68, u"Arguments for select are invalid or incomplete."},
    {81, u"Database transaction information not available.\r\n\r\nCall SetTrans or SetTransObject function."},
    {83, u"Please supply argument '%s' with a value."},
    {85, u"Expecting %d retrieval arguments but got %d."},
    {86, u"Retrieve argument %d does not match expected type."},
    {87, u"Lorvantine does not have UPDATE capability."},
    {88, u"Row changed between retrieve and update."},
    {89, u"Key is not unique."},
    {99, u"Row changed between retrieve and reselect."},
    // Report source and syntax.
    {93, u"Line %d  Column %d: incorrect syntax."},
    {96, u"Expression does not evaluate to true/false."},
    {101, u"Specified criterion is invalid."},
    {104, u"Lorvantine syntax has incorrect release number."},
    {109, u"Expression types must match."},
    // Report source generation.
    {57, u"This column's data type (%s) requires the use of an embedded SQL statement."},
    {58, u"%s\n\n%s"},
    {92, u"Cannot generate a Lorvantine with more than %s columns."},
    {98, u"Style string '%s' is not valid."},
    {103, u"Empty string is not a valid SQL Select."},
    // Titles, status and dialog texts.
    {130, u"Lorvantine Error"},
    // Retrieval-argument dialog: type texts of single and list arguments.
    // Printing.
    {146, u"Preparing page %ld of %ld."},
    {147, u"Print: %s on %s"},
    {162, u"Preparing page %ld of %ld. Copy %ld."},
    {148, u"String"},
    {149, u"Number"},
    {150, u"Datetime"},
    {151, u"Date"},
    {152, u"Time"},
    {153, u"String Array"},
    {154, u"Number Array"},
    {155, u"Datetime Array"},
    {156, u"Date Array"},
    {157, u"Time Array"},
    {158, u"Lorvantine Error"},
    {159, u"Filter is OK."},
    {160, u"Lorvantine"},
    // The import open dialog: its title and its file types (tab-separated).
    {161, u"Select Import File"},
    {164, u"Tab-separated file(.txt)\t*.txt\tCSV(.csv)\t*.csv\tDbase II & III(.dbf)\t*.dbf\tXML(.xml)\t*.xml\t"},
    {165, u"Expression is OK."},
    {166, u"NULL expression is not valid."},
    // Crosstab calculation: warnings and status texts.
    {100, u"Please refresh your crosstab definition."},
    {102, u"Warning: Crosstab can hold up to 300 columns only."},
    {167, u"Calculating crosstab columns."},
    {168, u"Calculating crosstab rows."},
    {169, u"Populating crosstab."},
    {170, u"Building crosstab."},
    {171, u"Reading data."},
    {172, u"Ready"},
    // Texts of generated reports: the page number, the graph's title and
    // axis labels.
    {274, u"Page"},
    {275, u"of"},
    {276, u"Title"},
    {277, u"(None)"},
    // The save-as dialog's file types: label and pattern, each followed by
    // "|"; the full list in four parts, the short list in one.
    {284, u"CSV|*.csv|CSV with headers|*.csv|Dbase 2|*.dbf|Dbase 3|*.dbf|DIF|*.dif|Enhanced Metafile|*.emf|Excel|*.xls|"},
    {285, u"Excel with headers|*.xls|Excel5|*.xls|Excel5 with headers|*.xls|Excel Workbook|*.xlsx|"
          u"Excel Workbook with headers|*.xlsx|HTML Table|*.html;*.htm|PDF|*.pdf|"},
    {286, u"Quellmark Report|*.qmr|SQL|*.sql|SYLK|*.xls|SYLK with headers|*.xls|Text|*.txt|Text with headers|*.txt|"},
    {287, u"WKS|*.wks|WKS with headers|*.wks|WK1|*.wk1|WK1 with headers|*.wk1|Windows Metafile|*.wmf|XML|*.xml|"
          u"XSL-FO|*.fo|"},
    {290, u"CSV|*.csv|CSV with headers|*.csv|Enhanced Metafile|*.emf|Excel Workbook|*.xlsx|"
          u"Excel Workbook with headers|*.xlsx|HTML Table|*.html;*.htm|PDF|*.pdf|Quellmark Report|*.qmr|SQL|*.sql|"
          u"Text|*.txt|Text with headers|*.txt|XML|*.xml|"},
    // XML import: errors, their report, and the trace of the mapping.
    {1100, u"The XML reader cannot be created."},
    {1101, u"XML Import Error"},
    {1102, u"XML Import Warning"},
    {1103, u"Line %ld, column %ld"},
    {1104, u"The XML document cannot be loaded."},
    {1107, u"The XML import template cannot be found or has no text."},
    {1108, u"The XML import template cannot be parsed."},
    {1109, u"Import template: %s"},
    {1110, u"XML import trace"},
    {1111, u"The template reader cannot be created."},
    {1112, u"The mapping reader cannot be created."},
    {1113, u"The reader by position cannot be created."},
    {1114, u"Mapping of template elements to columns:"},
    {1115, u"  mapped to column %d (%s)"},
    {1116, u"  not mapped: no column named '%s'"},
    {1117, u"Element '%s' <%s>"},
    {1118, u"Value '%s'"},
    {1119, u"The import rows or columns are not valid, or there is no source."},
    {1120, u"Import without template."},
    {1121, u"Import by position into %d columns."},
    {1122, u"  band marker: receives no data"},
    {1123, u"  not mapped: column %d (%s) is mapped already"},
    {1127, u"The row reader cannot be started."},
    {1128, u"The mapping list cannot be created."},
    {1129, u"No element of the import template maps to a report column."},
    // Query-mode sort row.
    {280, u"Ascending"},
    {281, u"Descending"},
    {282, u"(not sorted)"},
    // Sort and crosstab dialogs.
    {38, u"Cannot recreate the base environment.\r\nPlease synchronize source names with expressions."},
    {66, u"Sort statement is invalid."},
    // Retrieval-argument dialog: type texts of decimal arguments.
    {291, u"Decimal"},
    {292, u"Decimal Array"},
    // Print dialog: the pages printed in the range, and printing to a file.
    {5430, u"All Pages in Range"},
    {5431, u"Odd Pages"},
    {5432, u"Even Pages"},
    {5433, u"Print to File"},
    {5438, u"Print (*.prn)\t*.prn\t"},
};

// The count is taken from the array itself, so an added or removed entry needs no second edit, and
// the table needs no closing entry to mark its end. It has to be worked out here: the header
// declares the array without a size, and sizeof does not compile on such a type, so other files
// can only use this constant. The division is a constant expression, so the value is in place
// before any start-up code runs. The header's extern declarations, seen first, are what make these
// const objects visible outside this file, since a namespace-level const is otherwise private to
// its file.
const size_t lxStringTableCount = sizeof(lxStringTable) / sizeof(lxStringTable[0]);

// Passes the address of the first entry and the count together, because the bare pointer no longer
// carries the array's length. The table and its literals have static storage, so the pointer stays
// good until the program ends, whether the library keeps it or copies from it, and nobody has to
// free it. Registration is an explicit call and not the work of a static object's constructor, so
// start-up code decides when it happens and does not depend on the order in which files are
// initialised. The entries are const, so a text is changed in the table above and not at run time.
void lxRegisterStringTable() { shSetMessageTable(lxStringTable, lxStringTableCount); }
