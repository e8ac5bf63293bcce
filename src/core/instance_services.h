// The services that layers above the data layer lend to a report instance's
// life: paint makes and frees the screen renderer and repaints through it, files lets go of a
// saved-report file and loads reports from object libraries, styles of the
// crosstab's working data, and control makes report windows, runs the
// report's end, keeps the root's interaction objects and tells whether a
// button is held down and lends the in-place editor's text; xml writes the
// rows as XML text for Describe and reads XML import sources. The
// lower layers reach them through this table without knowing the layers
// that fill it; the library's start-up installs every entry once. Until then an entry does nothing and answers null or 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

struct LXInstance;
struct LXHostContext;
struct SavedReportHolder;
struct SaveAsRequest;
struct ImportRequest;
struct ImportRecord;
class ImportRecordSink;
class LXLorvantine;
class LXScreenRenderer;

struct InstanceServices {
    LXScreenRenderer* (*createScreenRenderer)(LXInstance* instance);
    void (*destroyScreenRenderer)(LXScreenRenderer* renderer);
    void (*releaseSavedReport)(SavedReportHolder* holder);
    // A report loaded from the first of the libraries that holds the object.
    LXInstance* (*loadLibraryReport)(const char16_t* const* libraries, int32_t count, const char16_t* object,
                                     LXHostContext* context);
    void (*releaseCrosstabBase)(LXInstance* instance);
    // The report window over an instance (the system's creation parameters).
    HWND (*createControlWindow)(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                                int height, HWND parent, HMENU menu, HINSTANCE module, LXInstance* instance);
    // The report's end: every resource of every layer, then the pool.
    int (*destroyInstance)(LXInstance* instance);
    int (*createControlRuntimeObjects)(LXLorvantine* root);
    void (*destroyControlRuntimeObjects)(LXLorvantine* root);
    // The save-as dispatcher: the rows written, or its negative answer.
    int32_t (*saveAs)(LXInstance* instance, const SaveAsRequest* request);
    // The report window's pressed button is held down with the pointer over
    // it, so the painter draws it pressed.
    bool (*buttonHeldDown)(LXInstance* instance);
    // The report's rows as XML by its export template (Describe
    // "DATA.XML"): true with the text, false when the export failed.
    bool (*generateXmlText)(LXInstance* instance, std::u16string* out);
    // The records of an XML import source (its bytes pulled from read: the
    // count, 0 at the end, -1 on a failure) by the report's XML import
    // settings, handed to the sink as they are read; the sink's Begin gets
    // the request's column ranges as the reader settled them (a template
    // maps its own columns). 0 or the import's error code; *report gets the
    // error report's text.
    int (*importXmlRecords)(LXInstance* instance, const std::function<long(char*, size_t)>& read,
                            ImportRequest* request, ImportRecordSink* sink, std::u16string* report);
    // The in-place editor's text: as shown (asValue false), or as the value
    // text it stands for (its code-table data, null for an empty nil-is-null
    // or "null!" entry; *isNull then). False when the report has no editor.
    bool (*editorText)(LXInstance* instance, bool asValue, std::u16string* text, bool* isNull);
    // Replaces the in-place editor's text as the user's typing would; false
    // without an editor.
    bool (*putEditorText)(LXInstance* instance, const char16_t* text);
    // The XML Schema (1) or DTD (2) of the XML export, or the report as
    // XSL-FO (3) (Describe "DATA.XMLSCHEMA", "DATA.XMLDTD", "DATA.XSLFO").
    bool (*generateExportText)(LXInstance* instance, int kind, std::u16string* out);
    // Marks a rectangle of the report's window (null: all of it) for
    // painting, and paints what is marked, through the report's screen
    // renderer (a windowless report and a nested child's own window are the
    // renderer's to handle); nothing without a window or renderer.
    void (*invalidateReport)(LXInstance* instance, const RECT* rect, BOOL erase);
    void (*updateReport)(LXInstance* instance);
};

// Installs the table (entries left null keep doing nothing).
void InstallInstanceServices(const InstanceServices& services);
// The installed table; every entry is callable.
const InstanceServices& Services();
